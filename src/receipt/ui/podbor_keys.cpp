// The goods pickers' keys: type-ahead, the barcode field's key filter and search, hiding and closing keys.
#include "receipt/ui/podbor.h"

#include "sale/sale_picker.h"
#include "shell/db_error.h"
#include "shell/message_table.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace receipt {

namespace {

constexpr int kMainformPage = 1;
constexpr int kTypeAheadHint = 28;  // "Нажмите Esc для очистки условия поиска"

}  // namespace

void GoodsPicker::clearGoodsSearch() {
  searchText().clear();
  setWindowTitle(QString());
  if (kind_.rowFeedback) DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void GoodsPicker::DBGrid1KeyPress(const QString& typed) {
  if (typed.isEmpty()) return;
  const QModelIndex index = DBGrid1->currentIndex();
  const QString field = shown().columnField(index.isValid() ? index.column() : kCodeColumn);
  if (!sale::pickerAccepts(field, typed.front())) return;
  QString& text = searchText();
  text = sale::pickerSearchAppend(text, typed);
  setWindowTitle(text + QLatin1Char(' ') + services_.messages.mess(kMainformPage, kTypeAheadHint));
  core_->seekTyped([&] { return typeAhead(services_.db(), shown().query(), field, text); },
                   index.isValid() ? index.column() : kCodeColumn);
  if (kind_.rowFeedback) DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void GoodsPicker::DBGrid2KeyPress(const QString& typed) {
  QString& text = searchText();
  text += typed;
  if (kind_.rowFeedback) DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  const QModelIndex index = DBGrid2->currentIndex();
  core_->seekGroup(text, index.isValid() ? index.column() : 1);
}

// ---- the barcode field ----------------------------------------------------------------------------

void GoodsPicker::typeIntoEdit1(const QString& typed) {
  for (const QChar c : typed) {
    const QChar separator = services_.settings.mydelimitter.isNull() ? QChar(u',') : services_.settings.mydelimitter;
    Edit1->insert(QString(barcodeKey(kind_.document, c, separator)));
  }
}

// The code is searched in the list shown, so that the row found is the one
// the operator sees; an unknown code leaves the list and says so.
void GoodsPicker::Edit1Enter() {
  const QString typed = Edit1->text().trimmed();
  if (typed.isEmpty()) return;
  std::optional<int> fid;
  try {
    fid = locateBarcode(services_.db(), shown().query(), typed);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  if (!fid || !moveToGoods(*fid)) {
    setStatus(barcodeNotFound(typed));
    return;
  }
  setStatus({});
}

bool GoodsPicker::edit1Key(QKeyEvent* event) {
  const int key = event->key();
  if (shell::isEnterKey(key)) {
    Edit1Enter();
    return true;
  }
  if (key == Qt::Key_Backspace || (event->modifiers() & Qt::ControlModifier)) return false;
  const QString text = event->text();
  if (text.isEmpty() || !text.front().isPrint()) return false;
  typeIntoEdit1(text);
  return true;
}

// ---- the grids' keys --------------------------------------------------------------------------------

bool GoodsPicker::hideKey(const QKeyEvent& event) const {
  if (event.key() != Qt::Key_F8) return false;
  return kind_.controlHides == static_cast<bool>(event.modifiers() & Qt::ControlModifier);
}

bool GoodsPicker::goodsGridKey(QKeyEvent* event) {
  const int key = event->key();
  if (shell::isEnterKey(key)) {
    handOverEnter();
    return true;
  }
  if (hideKey(*event)) {
    hidePicker();
    return true;
  }
  switch (key) {
    case Qt::Key_F9:
      DBGrid2->setFocus();
      return true;
    case Qt::Key_F7:
      showPicture();
      return true;
    case Qt::Key_F3:
      m_addClick();
      return true;
    case Qt::Key_F4:
      m_editClick();
      return true;
    case Qt::Key_F5:
      MenuItem1Click();
      return true;
    case Qt::Key_F6:
      MenuItem2Click();
      return true;
    default:
      break;
  }
  return core_->sharedGoodsKey(
      *event, [this] { clearGoodsSearch(); }, [this](const QString& text) { DBGrid1KeyPress(text); });
}

bool GoodsPicker::groupGridKey(QKeyEvent* event) {
  const int key = event->key();
  if (shell::isEnterKey(key)) {
    DBGrid2CellClick(DBGrid2->currentIndex().row());
    return true;
  }
  if (key == Qt::Key_F9) {
    DBGrid1->setFocus();
    return true;
  }
  if (hideKey(*event)) {
    close();
    if (hooks.focusEntryLine) hooks.focusEntryLine();
    return true;
  }
  if (key == Qt::Key_Escape) {
    groupsEscape();
    return true;
  }
  const QString text = event->text();
  if ((event->modifiers() & Qt::ControlModifier) || text.isEmpty() || !text.front().isPrint()) return false;
  DBGrid2KeyPress(text);
  return true;
}

bool GoodsPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == DBGrid1) return goodsGridKey(key);
    if (watched == DBGrid2) return groupGridKey(key);
    if (watched == Edit1) return edit1Key(key);
  } else if (event->type() == QEvent::MouseButtonPress && watched == DBGrid2->viewport()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      const QModelIndex index = DBGrid2->indexAt(mouse->position().toPoint());
      if (index.isValid()) {
        selectGroupRow(index.row());
        DBGrid2RightClick(index.row());
      }
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace receipt
