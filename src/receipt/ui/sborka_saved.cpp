// Tf_sborka's saved-lines grid DBGrid1 (keys, weighing, sorting, type-ahead), F7, Ctrl+F3 and the window's states.
#include "receipt/ui/sborka.h"

#include "receipt/ui/sborka_saved_model.h"
#include "shell/db.h"
#include "shell/shell_services.h"

#include <QEvent>
#include <QHeaderView>

namespace receipt {

void Tf_sborka::buildSavedGrid() {
  savedModel_ = new AssemblySavedLinesModel(savedLines_, this);
  DBGrid1->setModel(savedModel_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);  // PopupMenu1 on the right button
  DBGrid1->addAction(MenuItem1);
  DBGrid1->addAction(MenuItem2);
  DBGrid1->setVisible(false);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { DBGrid1TitleClick(column); });
}

void Tf_sborka::loadSavedLines() {
  try {
    savedLines_.load(services_.db(), document_.ed_num);
  } catch (const shell::DbError& error) {
    savedLines_.clear();
    tell(error.text());
  }
  savedModel_->reset();
  gridSearchText_.clear();
  DBGrid1->setVisible(true);
  if (!savedLines_.isEmpty()) DBGrid1->setCurrentIndex(savedModel_->index(0, saved::Kol));
}

int Tf_sborka::savedRow() const {
  const QModelIndex current = DBGrid1->currentIndex();
  return current.isValid() && current.row() < savedLines_.size() ? current.row() : -1;
}

bool Tf_sborka::DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_F4:
      Edit2->setFocus();
      return true;
    case Qt::Key_Minus:
      if (!modifiers.testFlag(Qt::KeypadModifier) || DBGrid1->currentIndex().column() != saved::Kol) return false;
      DBGrid1Weigh();
      return true;
    case Qt::Key_Delete:
      DBGrid1Delete();
      return true;
    case Qt::Key_Down:
      // No new row is started below the last line.
      return savedRow() >= savedLines_.size() - 1;
    default:
      return false;
  }
}

bool Tf_sborka::DBGrid1KeyPress(const QString& text) {
  if (text.isEmpty()) return false;
  if (text == u"!") {
    Edit2->setFocus();
    Edit2->clear();
    return true;
  }
  const auto column = static_cast<saved::Column>(DBGrid1->currentIndex().column());
  if (column != saved::Kod && column != saved::Descr) return false;
  if (text.at(0) == QChar(0x1b)) {
    gridSearchText_.clear();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    return true;
  }
  if (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f) return false;
  gridSearchText_ += text;
  const int found = savedLines_.findPrefix(column, gridSearchText_);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  if (found >= 0) DBGrid1->setCurrentIndex(savedModel_->index(found, column));
  return true;
}

void Tf_sborka::DBGrid1TitleClick(int column) {
  if (column < 0 || column >= saved::ColumnCount) return;
  try {
    if (savedLines_.sortBy(services_.db(), static_cast<saved::Column>(column), document_.doc_posted))
      savedModel_->reset();
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_sborka::DBGrid1Weigh() {
  const int row = savedRow();
  if (row < 0 || !neighbours_.weighSavedLine) return;
  // Shown in the grid only: the stored line keeps its quantity.
  const std::optional<QString> weight = neighbours_.weighSavedLine();
  if (!weight) return;
  savedLines_.setCell(row, saved::Kol, *weight);
  savedModel_->lineChanged(row);
}

void Tf_sborka::DBGrid1Delete() {
  // A saved assembly is a posted one in this window (its saving is part of
  // the posting): its lines stay until a new document.
  if (document_.doc_saved || document_.doc_posted) return;
  const int row = savedRow();
  if (row < 0) return;
  if (document_.doc_row > 0) --document_.doc_row;
  savedLines_.removeAt(row);
  savedModel_->reset();
}

void Tf_sborka::showPicture() {
  // The picture follows the saved lines' current record; none read yet: nothing.
  if (savedLines_.number().isEmpty() || !neighbours_.showPicture) return;
  const int row = savedRow();
  const QString goods = row >= 0                ? savedLines_.at(row).cells[saved::Kod].trimmed()
                        : savedLines_.isEmpty() ? QString()
                                                : savedLines_.at(0).cells[saved::Kod].trimmed();
  neighbours_.showPicture(goods);
}

void Tf_sborka::showSupplierPicker() {
  if (document_.doc_posted || !neighbours_.showSupplierPicker) return;
  neighbours_.showSupplierPicker();
}

void Tf_sborka::changeEvent(QEvent* event) {
  FormBase::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) placeForState();
}

void Tf_sborka::placeForState() {
  // Maximised, the layouts give the grids the room; back to normal, the
  // window takes its design size again.
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  if (normalSize_.isValid()) resize(normalSize_);
}

}  // namespace receipt
