/*
 * Gives Qt widgets a common way to hand their wording to the language files and take it back:
 * texts() packs it into a ComponentTexts, and setTexts() writes such a pack over the component.
 * Where the pack carries items or column titles, they are renamed position by position, so new
 * wording changes no counts. File dialogs keep only settings until execute() builds a dialog from
 * them. In the grid, a new model, a reset, new titles, a resize or a first showing leads to
 * fitColumns(), which remembers the name column's width in properties of the header.
 */
#include "shell/ui/components.h"

#include "shell/program_folder.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace shell {

// A hint without a bar comes back whole; one that starts with a bar gives an empty tooltip.
QString tooltipOfHint(const QString& hint) { return hint.section(u'|', 0, 0); }

namespace {

ComponentTexts hintOnly(const QString& hint) {
  ComponentTexts texts;
  texts.hint = hint;
  return texts;
}

ComponentTexts captionAndHint(const QString& caption, const QString& hint) {
  ComponentTexts texts;
  texts.caption = caption;
  texts.hint = hint;
  return texts;
}

}  // namespace

FieldLineEdit::FieldLineEdit(QWidget* parent) : QLineEdit(parent) {
  // Only a field that shows what the program put there: in a field one types
  // into, the keys (a window's own filters among them) go on at the end.
  connect(this, &QLineEdit::textChanged, this, [this] {
    // Moving the cursor to 0 scrolls a long text back to its first letter. With the focus in the
    // field the cursor stays, so the operator can still walk through the text or select it.
    if (isReadOnly() && !hasFocus() && cursorPosition() != 0) setCursorPosition(0);
  });
}

TEdit::TEdit(const QString& text) { setText(text); }
ComponentTexts TEdit::texts() const { return hintOnly(hint()); }
void TEdit::setTexts(const ComponentTexts& texts) { setHint(texts.hint); }

TDBEdit::TDBEdit(const QString& text) { setText(text); }
ComponentTexts TDBEdit::texts() const { return hintOnly(hint()); }
void TDBEdit::setTexts(const ComponentTexts& texts) { setHint(texts.hint); }

TLabel::TLabel(const QString& caption) { setText(caption); }
ComponentTexts TLabel::texts() const { return captionAndHint(text(), hint()); }
// The caption is written even when it is empty, so a pack must carry every text that is to stay.
// The other captioned components here do the same.
void TLabel::setTexts(const ComponentTexts& texts) {
  setText(texts.caption);
  setHint(texts.hint);
}

TGroupBox::TGroupBox(const QString& caption) { setTitle(caption); }
ComponentTexts TGroupBox::texts() const { return captionAndHint(title(), hint()); }
void TGroupBox::setTexts(const ComponentTexts& texts) {
  setTitle(texts.caption);
  setHint(texts.hint);
}

TCheckBox::TCheckBox(const QString& caption) { setText(caption); }
ComponentTexts TCheckBox::texts() const { return captionAndHint(text(), hint()); }
void TCheckBox::setTexts(const ComponentTexts& texts) {
  setText(texts.caption);
  setHint(texts.hint);
}

TButton::TButton(const QString& caption) { setText(caption); }
ComponentTexts TButton::texts() const { return captionAndHint(text(), hint()); }
void TButton::setTexts(const ComponentTexts& texts) {
  setText(texts.caption);
  setHint(texts.hint);
}

TSpeedButton::TSpeedButton(const QString& caption) {
  setText(caption);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setAutoRaise(true);
}
ComponentTexts TSpeedButton::texts() const { return captionAndHint(text(), hint()); }
void TSpeedButton::setTexts(const ComponentTexts& texts) {
  setText(texts.caption);
  setHint(texts.hint);
}

TBitBtn::TBitBtn(const QString& caption) { setText(caption); }
ComponentTexts TBitBtn::texts() const { return captionAndHint(text(), hint()); }
void TBitBtn::setTexts(const ComponentTexts& texts) {
  setText(texts.caption);
  setHint(texts.hint);
}

TComboBox::TComboBox(const QStringList& items) { addItems(items); }

QStringList TComboBox::items() const {
  QStringList list;
  for (int i = 0; i < count(); ++i) list << itemText(i);
  return list;
}

// The old choice goes with the old items. To reword a list and keep what is chosen, use
// setTexts().
void TComboBox::setItems(const QStringList& items) {
  clear();
  addItems(items);
}

ComponentTexts TComboBox::texts() const {
  ComponentTexts texts = hintOnly(hint());
  texts.items = items();
  return texts;
}

void TComboBox::setTexts(const ComponentTexts& texts) {
  setHint(texts.hint);
  // Renaming in place keeps the current index and the count: with three items and two texts, the
  // third item keeps its wording, and surplus texts are ignored.
  for (int i = 0; i < count() && i < texts.items.size(); ++i) setItemText(i, texts.items[i]);
}

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items) : group_(new QButtonGroup(this)) {
  setTitle(caption);
  // The layout installs itself on the box and must exist before setItems(), which adds its buttons
  // through layout().
  new QVBoxLayout(this);
  setItems(items);
}

QStringList TRadioGroup::items() const {
  QStringList list;
  for (QAbstractButton* button : group_->buttons()) list << button->text();
  return list;
}

// Builds the buttons anew, so the earlier choice is lost and none is checked afterwards. Pointers
// to the old buttons are dead after this call.
void TRadioGroup::setItems(const QStringList& items) {
  // buttons() returns a list of its own, so taking buttons out of the group inside the loop does
  // not disturb the iteration.
  for (QAbstractButton* button : group_->buttons()) {
    group_->removeButton(button);
    delete button;
  }
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    // The id is the item's position, which is what lets itemIndex() and setItemIndex() work with
    // plain indexes.
    group_->addButton(button, i);
    layout()->addWidget(button);
  }
}

int TRadioGroup::itemIndex() const { return group_->checkedId(); }

// An index that matches no button clears the choice: with three items, both -1 and 3 leave all of
// them unchecked.
void TRadioGroup::setItemIndex(int index) {
  if (QAbstractButton* button = group_->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item chosen: an exclusive group will not uncheck its last button itself.
  group_->setExclusive(false);
  for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
  // Exclusiveness must come back, or the operator could then check several buttons at once.
  group_->setExclusive(true);
}

ComponentTexts TRadioGroup::texts() const {
  ComponentTexts texts = captionAndHint(title(), hint());
  texts.items = items();
  return texts;
}

void TRadioGroup::setTexts(const ComponentTexts& texts) {
  setTitle(texts.caption);
  setHint(texts.hint);
  const QList<QAbstractButton*> buttons = group_->buttons();
  for (int i = 0; i < buttons.size() && i < texts.items.size(); ++i) buttons[i]->setText(texts.items[i]);
}

TCheckListBox::TCheckListBox(const QStringList& items) { setItems(items); }

void TCheckListBox::setItems(const QStringList& items) {
  clear();
  appendItems(items);
}

void TCheckListBox::appendItems(const QStringList& items) {
  for (const QString& text : items) {
    // Constructed with the list as its parent, the item appends itself to the list, which then
    // owns it.
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A check state has to be set for the box to be drawn at all; the flag alone only lets the
    // user toggle it.
    item->setCheckState(Qt::Unchecked);
  }
}

// An index outside the list counts as unchecked, and setChecked() ignores one.
bool TCheckListBox::checked(int index) const {
  const QListWidgetItem* row = item(index);
  return row && row->checkState() == Qt::Checked;
}

void TCheckListBox::setChecked(int index, bool checked) {
  if (QListWidgetItem* row = item(index)) row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::setAllChecked(bool checked) {
  for (int i = 0; i < count(); ++i) setChecked(i, checked);
}

// A checked line that does not start with a number still adds an entry, 0, because toInt() gives 0
// on failure. Leading spaces are trimmed first, so "  12 Bread" gives 12.
std::vector<int> TCheckListBox::checkedKeys() const {
  std::vector<int> keys;
  for (int i = 0; i < count(); ++i)
    if (checked(i)) keys.push_back(item(i)->text().trimmed().section(u' ', 0, 0).toInt());
  return keys;
}

bool TCheckListBox::selectFirst(const std::function<bool(const QString&)>& matches) {
  for (int i = 0; i < count(); ++i)
    if (matches(item(i)->text())) {
      setCurrentRow(i);
      return true;
    }
  // With no match the current row stays as it was.
  return false;
}

ComponentTexts TCheckListBox::texts() const { return hintOnly(hint()); }
void TCheckListBox::setTexts(const ComponentTexts& texts) { setHint(texts.hint); }

TOpenDialog::TOpenDialog(const QString& filter, const QString& title) : filter_(filter), title_(title) {}

ComponentType TOpenDialog::componentType() const { return ComponentType::OpenDialog; }

ComponentTexts TOpenDialog::texts() const {
  ComponentTexts texts;
  texts.filter = filter_;
  texts.title = title_;
  texts.hint = hint();
  return texts;
}

// The filter comes from the pack as well, so it must keep the "description|pattern" form that
// qtFileFilter() and makeDialog() split.
void TOpenDialog::setTexts(const ComponentTexts& texts) {
  filter_ = texts.filter;
  title_ = texts.title;
  setHint(texts.hint);
}

QString qtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // Takes description and pattern two at a time; an odd part at the end is left for the check
  // below. "Text|*.txt|*.csv" gives "Text (*.txt);;*.csv (*.csv)", and an empty filter gives an
  // empty string.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    // Both values go into one arg() call, so a "%1" or "%2" inside a description is not replaced
    // in its turn. simplified() evens out the spaces when the source was written "*.txt; *.csv".
    filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.simplified());
  }
  // A lone pattern without a description still filters.
  if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty())
    filters << QStringLiteral("%1 (%1)").arg(parts.last().trimmed());
  return filters.join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> TOpenDialog::makeDialog(QWidget* parent) const {
  auto dialog = std::make_unique<QFileDialog>(parent, title_, dialogStartFolder(initialDir_), qtFileFilter(filter_));
  dialog->setAcceptMode(saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!fileName_.isEmpty()) dialog->selectFile(fileName_);
  // A name typed without its extension gets the first filter's ("*.xlsx").
  if (saving()) {
    // "Excel|*.xlsx;*.xls" gives the pattern "*.xlsx" and the suffix "xlsx".
    const QString pattern = filter_.section(u'|', 1, 1).section(u';', 0, 0).trimmed();
    const QString suffix = pattern.startsWith(QStringLiteral("*.")) ? pattern.mid(2) : QString();
    // Only plain letters and digits make a suffix: "*.*" would otherwise add a literal star to the
    // name. "*.tar.gz" sets none either, because of its inner dot.
    if (!suffix.isEmpty() && std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber(); }))
      dialog->setDefaultSuffix(suffix);
  }
  return dialog;
}

// On cancel fileName_ keeps its earlier value. After a choice the new name is also the one
// preselected the next time the dialog opens.
bool TOpenDialog::execute() {
  QWidget* parentWidget = qobject_cast<QWidget*>(parent());
  if (!parentWidget) parentWidget = QApplication::activeWindow();
  const std::unique_ptr<QFileDialog> dialog = makeDialog(parentWidget);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  fileName_ = dialog->selectedFiles().constFirst();
  return true;
}

TMenuItem::TMenuItem(const QString& caption) { setText(caption); }
ComponentTexts TMenuItem::texts() const { return captionAndHint(text(), hint()); }
void TMenuItem::setTexts(const ComponentTexts& texts) {
  setText(texts.caption);
  setHint(texts.hint);
}

TDBGrid::TDBGrid(const QStringList& columnTitles) : titles_(columnTitles) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void TDBGrid::setColumnTitles(const QStringList& titles) {
  titles_ = titles;
  showTitles();
}

void TDBGrid::setModel(QAbstractItemModel* model) {
  // Dropped first, so that setting a model again does not lay the titles on twice at each reset.
  disconnect(resetConnection_);
  // Has to be compared before the base class takes the new model, after which the two would always
  // be equal.
  const bool anotherModel = model != QTableView::model();
  QTableView::setModel(model);
  // A query model forgets nothing on a new query, but other models may; the
  // titles are laid on again after every reset.
  if (model) {
    resetConnection_ = connect(model, &QAbstractItemModel::modelReset, this, [this] { showTitles(); });
    // Rows read or changed since: the columns grow to what they now show,
    // while the grid still shows this model (a model given again is heard once).
    const auto fit = [this, model] {
      if (isVisible() && this->model() == model) fitColumns(this);
    };
    if (anotherModel) {
      connect(model, &QAbstractItemModel::rowsInserted, this, fit);
      connect(model, &QAbstractItemModel::dataChanged, this, fit);
      connect(model, &QAbstractItemModel::layoutChanged, this, fit);
    }
  }
  showTitles();
}

// The titles are written into the model's own header data, as far as the shorter of the two lists
// goes: three titles over five columns leave the last two as the model names them. A hidden grid
// is not fitted here; showEvent() does that.
void TDBGrid::showTitles() {
  QAbstractItemModel* source = model();
  if (!source) return;
  for (int column = 0; column < titles_.size() && column < source->columnCount(); ++column)
    source->setHeaderData(column, Qt::Horizontal, titles_[column]);
  if (isVisible()) fitColumns(this);
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The room for the name column follows the viewport's width, so a new size needs a new fit.
  if (isVisible()) fitColumns(this);
}

void TDBGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  fitColumns(this);
}

// The first two are matched as beginnings, the last as the whole title: "Наименование товара" is a
// name column, "Товар" is one, "Товар, код" is not. Case and outer spaces do not matter.
bool isNameColumnTitle(const QString& title) {
  const QString t = title.trimmed().toLower();
  return t.startsWith(QStringLiteral("наимен")) || t.startsWith(QStringLiteral("назван")) ||
         t == QStringLiteral("товар");
}

// Works in two steps: the loop widens columns that are too narrow and finds the name column, then
// the rest gives that column the free room. Without a name column, or with the titles hidden, only
// the first step applies.
void fitColumns(QTableView* grid) {
  QAbstractItemModel* source = grid->model();
  QHeaderView* header = grid->horizontalHeader();
  if (!source || header->count() == 0) return;
  // A grid without a title row holds its titles in its first rows.
  const bool titled = !header->isHidden();
  // Only the rows in sight are measured: a grid of thousands of lines refilled
  // at every scan would otherwise lay out each of its cells again.
  const int precision = header->resizeContentsPrecision();
  header->setResizeContentsPrecision(0);
  int name = -1;
  int lastShown = -1;
  // Goes in the order seen on screen, which differs from the model's once columns are moved, so
  // the leftmost matching title wins and lastShown ends as the rightmost visible column.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int column = header->logicalIndex(visual);
    if (header->isSectionHidden(column)) continue;
    lastShown = column;
    // Fixed, stretched and content-sized columns keep their width and cannot become the name
    // column, though they still count for lastShown.
    if (header->sectionResizeMode(column) != QHeaderView::Interactive) continue;
    const bool isName = titled && name < 0 && isNameColumnTitle(source->headerData(column, Qt::Horizontal).toString());
    if (isName) name = column;
    // As wide as the title, and as the widest value shown but for the name,
    // which takes the room left over.
    const QAbstractItemView* view = grid;  // the table's own measure of the rows it shows
    const int needed =
        std::max(titled ? header->sectionSizeHint(column) : 0, isName ? 0 : view->sizeHintForColumn(column));
    // Columns only grow here, so a width the operator has made larger survives.
    if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
  }
  // Put back before the early returns, since the precision also governs the header's other content
  // measuring.
  header->setResizeContentsPrecision(precision);
  if (name < 0) return;
  // The last column stretched would take the room the name needs.
  if (header->stretchLastSection() && name != lastShown) header->setStretchLastSection(false);
  // Still stretching means the name column is the last one shown, and the header itself gives it
  // the room.
  if (header->stretchLastSection()) return;
  static const char* const kBase = "nameColumnBase";
  static const char* const kGiven = "nameColumnGiven";
  const int width = header->sectionSize(name);
  // A width set since the last fit (the operator's drag, the window's own) is the new base.
  const int base = header->property(kGiven).toInt() == width ? header->property(kBase).toInt() : width;
  const int others = header->length() - width;
  const int target = std::max(base, grid->viewport()->width() - others);
  header->setProperty(kBase, base);
  header->setProperty(kGiven, target);
  if (target != width) header->resizeSection(name, target);
}

ComponentTexts TDBGrid::texts() const {
  ComponentTexts texts = hintOnly(hint());
  texts.items = titles_;
  return texts;
}

// Renames the titles the grid already has, never adding columns, and showTitles() carries them
// into the model and fits a visible grid again.
void TDBGrid::setTexts(const ComponentTexts& texts) {
  setHint(texts.hint);
  for (int i = 0; i < titles_.size() && i < texts.items.size(); ++i) titles_[i] = texts.items[i];
  showTitles();
}

TPanel::TPanel() { setFrameShape(QFrame::StyledPanel); }

}  // namespace shell
