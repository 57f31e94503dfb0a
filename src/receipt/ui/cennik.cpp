/*
 * Runs the price tag window, where goods are gathered in two stages and then printed. Groups,
 * purchases, names, codes and scanned barcodes first put item texts into the selection list; the
 * keys of the ticked items are then read back out of those texts and handed to the print list. The
 * right-hand grid shows that print list through a thin table model, so code that changes the list
 * directly must tell the model afterwards, which also loses the current row. The preview takes the
 * print list together with the firm details as they stand in the three edits. Key presses of the
 * lists and edits pass through one event filter, which drives the scanner input and the
 * type-ahead.
 */
#include "receipt/ui/cennik.h"

#include "reports/ui/report_output.h"
#include "shell/db_error.h"
#include "shell/model_search.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QSpinBox>
#include <QVBoxLayout>

namespace receipt {

using namespace shell;

namespace {
// The position is the grid column: column 1 shows and sorts by FDESCR. The order must match the
// titles given to DBGrid1 and the column count of 4.
const char* const kFields[] = {"FKOD", "FDESCR", "FSHKOD", "FID"};

// The type-ahead folds the Latin letters only; Cyrillic compares as typed.
QString foldLatin(QString text) {
  // The two cases of a Latin letter lie 32 apart, so "a" (97) becomes "A" (65).
  for (QChar& c : text)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return text;
}
}  // namespace

// The model works on the window's own list rather than a copy, so the list has to outlive every
// use of the model.
PriceTagListModel::PriceTagListModel(pricetags::PriceTagList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

// A valid parent is a cell, and cells of a flat table have no children, hence 0 rows and 0 columns
// below them.
int PriceTagListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.size(); }
int PriceTagListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }
// The column is not range-checked, so callers pass 0 to 3 only.
QString PriceTagListModel::fieldOf(int column) { return QString::fromLatin1(kFields[column]); }

// The display text is trimmed of its padding, while an editor receives the value as it is stored.
QVariant PriceTagListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const QVariant value = list_.rows()[index.row()].value(fieldOf(index.column()));
  return role == Qt::DisplayRole ? QVariant(value.toString().trimmed()) : value;
}

// Sections without a title of their own, and the row headers, fall back to the base class, which
// numbers them.
QVariant PriceTagListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles_.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  return titles_[section];
}

// Both the edit and the display role are accepted, and the title is stored as text. False tells
// the caller that nothing was changed.
bool PriceTagListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) return false;
  if (role != Qt::EditRole && role != Qt::DisplayRole) return false;
  titles_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

// The value goes into the list under the field name of its column, so a later sort by that column
// sees the edited text.
bool PriceTagListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // Edits stay in memory with the rest of the list.
  list_.setValue(index.row(), fieldOf(index.column()), value);
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags PriceTagListModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Called after the list has changed, not around the change, so the reset only makes the views read
// everything again. A reset also drops the current cell and the selection, which is why callers
// that need a row select it afterwards.
void PriceTagListModel::changed() {
  beginResetModel();
  endResetModel();
}

Tf_cennik::Tf_cennik(const FormEnvironment& environment, ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Ценники"));
  auto* groupsLabel = add<TLabel>(QStringLiteral("Label1"), QStringLiteral("Список групп товара"));
  DBGrid2 = add<TDBGrid>(QStringLiteral("DBGrid2"), QStringList{QStringLiteral("Группа товаров")});
  auto* selectionLabel = add<TLabel>(QStringLiteral("Label2"), QStringLiteral("Список для выбора"));
  CheckListBox1 = add<TCheckListBox>(QStringLiteral("CheckListBox1"));
  auto* printLabel = add<TLabel>(QStringLiteral("Label3"), QStringLiteral("Редактируемый список к печати"));
  DBGrid1 = add<TDBGrid>(QStringLiteral("DBGrid1"), QStringList{QStringLiteral("Код"), QStringLiteral("Наименование"),
                                                                QStringLiteral("Штрихкод"), QStringLiteral("R")});
  CheckBox1 = add<TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Скрыть список"));
  auto* firmBox = add<TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("Реквизиты"));
  DBEdit1 = addTo<TDBEdit>(firmBox, QStringLiteral("DBEdit1"));
  DBEdit1->setToolTip(QStringLiteral("Выбор открывается по щелчку"));
  DBEdit2 = addTo<TDBEdit>(firmBox, QStringLiteral("DBEdit2"));
  DBEdit3 = addTo<TDBEdit>(firmBox, QStringLiteral("DBEdit3"));
  auto* addBox = add<TGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("Добавить"));
  Edit3 = addTo<TEdit>(addBox, QStringLiteral("Edit3"), QStringLiteral("Добавить сканером по штрих-коду"));
  Edit3->setToolTip(QStringLiteral("Поиск сканером.Очистка по Esc"));
  Edit2 = addTo<TEdit>(addBox, QStringLiteral("Edit2"));
  Edit2->setToolTip(QStringLiteral("Для ввода кода товара"));
  SpeedButton10 = addTo<TSpeedButton>(addBox, QStringLiteral("SpeedButton10"), QStringLiteral("По коду товара"));
  auto* templateBox = add<TGroupBox>(QStringLiteral("GroupBox3"), QStringLiteral("Шаблон"));
  RadioGroup1 = addTo<TRadioGroup>(templateBox, QStringLiteral("RadioGroup1"), QString(),
                                   QStringList{QStringLiteral("Большой ценник"), QStringLiteral("Малый ценник"),
                                               QStringLiteral("Этикетка с штрихкодом")});
  // The position of a choice is cast to pricetags::TemplateKind when printing, so the order of the
  // captions has to follow that enumeration.
  RadioGroup1->setItemIndex(0);
  SpeedButton1 = addTo<TSpeedButton>(templateBox, QStringLiteral("SpeedButton1"), QStringLiteral("Редактор шаблона "));
  SpeedButton3 = addTo<TSpeedButton>(templateBox, QStringLiteral("SpeedButton3"), QStringLiteral("Спецвыбор"));
  SpeedButton3->setToolTip(QStringLiteral("Спецвыбор (forms\\cennik...)"));
  auto* printBox = add<TGroupBox>(QStringLiteral("GroupBox4"), QString());
  SpeedButton9 = addTo<TSpeedButton>(printBox, QStringLiteral("SpeedButton9"), QStringLiteral("Повторы"));
  SpinEdit1 = new QSpinBox(printBox);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  // The value is passed to the print list as the repeat count, so this range is what keeps it
  // between 1 and 100.
  SpinEdit1->setRange(1, 100);
  SpinEdit1->setToolTip(QStringLiteral("Сброс по нажатии клавиши Escape"));
  SpeedButton2 = addTo<TSpeedButton>(printBox, QStringLiteral("SpeedButton2"), QStringLiteral("Просмотр/Печать"));
  SpeedButton5 = addTo<TSpeedButton>(printBox, QStringLiteral("SpeedButton5"), QStringLiteral("Закрыть"));
  StatusLabel = add<TLabel>(QStringLiteral("StatusLabel"));
  // Printing and repeating stay off until showAdded has run once; clearing the print list later
  // does not turn them off again.
  SpeedButton2->setEnabled(false);
  SpeedButton9->setEnabled(false);

  groups_ = new QStandardItemModel(this);
  DBGrid2->setModel(groups_);
  listModel_ = new PriceTagListModel(list_, this);
  DBGrid1->setModel(listModel_);
  for (QWidget* list : std::initializer_list<QWidget*>{DBGrid1, DBGrid2, CheckListBox1}) {
    list->setToolTip(QStringLiteral("Управление через меню правой кнопки мышки"));
    // With this policy Qt builds the context menu from the widget's own actions, in the order the
    // calls below add them.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  // Each item is both added to its list, where it appears in the menu, and connected to the slot
  // that handles it.
  auto menuItem = [this](QWidget* owner, const QString& name, const QString& caption, void (Tf_cennik::*slot)()) {
    auto* item = add<TMenuItem>(name, caption);
    owner->addAction(item);
    connect(item, &QAction::triggered, this, slot);
  };
  menuItem(DBGrid2, QStringLiteral("MenuItem7"), QStringLiteral("Загрузить товары группы в список для выбора"),
           &Tf_cennik::MenuItem7Click);
  menuItem(CheckListBox1, QStringLiteral("MenuItem8"), QStringLiteral("Загрузить по закупке"),
           &Tf_cennik::MenuItem8Click);
  menuItem(CheckListBox1, QStringLiteral("MenuItem9"), QStringLiteral("Загрузить по наименованию"),
           &Tf_cennik::MenuItem9Click);
  menuItem(CheckListBox1, QStringLiteral("MenuItem5"), QStringLiteral("Отметить все"), &Tf_cennik::MenuItem5Click);
  menuItem(CheckListBox1, QStringLiteral("MenuItem4"), QStringLiteral("Снять отметки"), &Tf_cennik::MenuItem4Click);
  menuItem(CheckListBox1, QStringLiteral("MenuItem3"), QStringLiteral("Очистить"), &Tf_cennik::MenuItem3Click);
  menuItem(DBGrid1, QStringLiteral("MenuItem6"), QStringLiteral("Добавить отмеченные в список"),
           &Tf_cennik::MenuItem6Click);
  menuItem(DBGrid1, QStringLiteral("MenuItem12"), QStringLiteral("Загрузить  \"в ассортименте\" "),
           &Tf_cennik::MenuItem12Click);
  menuItem(DBGrid1, QStringLiteral("MenuItem13"), QStringLiteral("Добавить в количестве по закупке"),
           &Tf_cennik::MenuItem13Click);
  menuItem(DBGrid1, QStringLiteral("MenuItem10"), QStringLiteral("Изменить"), &Tf_cennik::MenuItem10Click);
  menuItem(DBGrid1, QStringLiteral("MenuItem2"), QStringLiteral("Удалить"), &Tf_cennik::MenuItem2Click);
  menuItem(DBGrid1, QStringLiteral("MenuItem1"), QStringLiteral("Очистить"), &Tf_cennik::MenuItem1Click);

  // Layout: three lists side by side, the panels below.
  auto* grid = new QGridLayout(this);
  grid->addWidget(groupsLabel, 0, 0);
  grid->addWidget(selectionLabel, 0, 1);
  grid->addWidget(printLabel, 0, 2);
  grid->addWidget(CheckBox1, 0, 3);
  grid->addWidget(DBGrid2, 1, 0);
  grid->addWidget(CheckListBox1, 1, 1);
  grid->addWidget(DBGrid1, 1, 2, 1, 2);
  auto* firmLayout = new QVBoxLayout(firmBox);
  for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit2, DBEdit3}) firmLayout->addWidget(w);
  auto* addLayout = new QVBoxLayout(addBox);
  addLayout->addWidget(Edit3);
  auto* codeRow = new QHBoxLayout;
  codeRow->addWidget(Edit2);
  codeRow->addWidget(SpeedButton10);
  addLayout->addLayout(codeRow);
  auto* templateLayout = new QVBoxLayout(templateBox);
  for (QWidget* w : std::initializer_list<QWidget*>{RadioGroup1, SpeedButton1, SpeedButton3})
    templateLayout->addWidget(w);
  auto* printLayout = new QVBoxLayout(printBox);
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton9, SpinEdit1, SpeedButton2, SpeedButton5})
    printLayout->addWidget(w);
  grid->addWidget(firmBox, 2, 0);
  grid->addWidget(addBox, 2, 1);
  grid->addWidget(templateBox, 2, 2);
  grid->addWidget(printBox, 2, 3);
  grid->addWidget(StatusLabel, 3, 0, 1, 4);
  grid->setRowStretch(1, 1);
  resize(982, 622);

  connect(SpeedButton10, &QToolButton::clicked, this, &Tf_cennik::SpeedButton10Click);
  connect(SpeedButton9, &QToolButton::clicked, this, &Tf_cennik::SpeedButton9Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_cennik::SpeedButton2Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_cennik::SpeedButton1Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_cennik::SpeedButton3Click);
  // Closing by this button only hides the window, so both lists, the firm and the chosen template
  // kind are still there when it is shown again.
  connect(SpeedButton5, &QToolButton::clicked, this, &QWidget::hide);
  connect(CheckBox1, &QCheckBox::toggled, DBGrid1, &QWidget::setHidden);
  // Sorts the print list itself and not merely its display, so row numbers keep meaning the same
  // entry in the grid and in the list. The model is told afterwards.
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (list_.isEmpty()) return;
    list_.sortBy(PriceTagListModel::fieldOf(column));
    listModel_->changed();
  });
  for (QObject* watched : std::initializer_list<QObject*>{Edit2, Edit3, SpinEdit1, DBEdit1, CheckListBox1, DBGrid1})
    watched->installEventFilter(this);
  // The own firms only; the chosen one's details go on the tags.
  firmCaller_ = catalog::PostCallers::shared().add(
      kFirmCaller, {.filter = catalog::postListOf(catalog::PostFilter::OwnFirms),
                    .newEntries = catalog::NewEntries::Unchanged,
                    .writeBack = [this](const catalog::PickedFirm& firm) { setFirm(firm.code()); },
                    .afterClose =
                        [this] {
                          // Brings this window back to the front once the firm picker has closed.
                          raise();
                          activateWindow();
                        }});
  created();
}

// The grid lets go of the print list first: the list is a member and goes
// before the widgets, which still lay out their rows while the window closes.
Tf_cennik::~Tf_cennik() { DBGrid1->setModel(nullptr); }

// The firm and the groups are loaded in one try block, firm first, so a failure there leaves the
// groups as they were and a failure while reading rows keeps the rows already read. `replace`
// empties only the selection list; the print list survives every opening.
void Tf_cennik::openWith(const QStringList& items, int rights, const QPoint& place, bool replace) {
  move(place);
  if (rights < 4) SpeedButton1->setEnabled(false);  // stays so for the run
  try {
    setFirm(QString());
    groups_->clear();
    QSqlQuery q = services_.db().exec(QStringLiteral("select FID, FDESCR from TPGROUP where FUD = 0 order by FDESCR"));
    while (Db::next(q)) {
      auto* item = new QStandardItem(q.value(1).toString().trimmed());
      // The group's key travels with its row, and MenuItem7Click reads it from this role to load
      // the goods.
      item->setData(q.value(0), Qt::UserRole);
      item->setEditable(false);
      groups_->appendRow(item);
    }
  } catch (const DbError&) {
    // The openers' loading shows nothing; the window opens all the same.
  }
  // Clearing a QStandardItemModel removes its header texts too, so the title is set again after
  // each load.
  DBGrid2->setColumnTitles({QStringLiteral("Группа товаров")});
  show();
  raise();
  if (replace) CheckListBox1->clear();
  appendItems(items);
}

// A failed read leaves the items empty, and the window opens regardless.
void Tf_cennik::openForDocument(const QString& number, pricetags::DocumentOpener opener, int rights,
                                const QPoint& place) {
  QStringList items;
  try {
    items = pricetags::documentItems(services_.db(), number, opener);
  } catch (const DbError&) {
  }
  openWith(items, rights, place);
}

// An empty code means the firm given by the settings, any other code that very firm. The edits
// filled here are also what the print reads, so the tags carry what is shown.
void Tf_cennik::setFirm(const QString& firmCode) {
  const pricetags::FirmDetails firm = firmCode.isEmpty() ? pricetags::loadFirm(services_.db(), services_.settings)
                                                         : pricetags::firmByCode(services_.db(), firmCode);
  // Each field from its start: a long address shows its beginning, not its end.
  for (auto [edit, text] : {std::pair{DBEdit1, firm.shortName}, {DBEdit2, firm.fullName}, {DBEdit3, firm.address}}) {
    edit->setText(text);
    edit->setCursorPosition(0);
  }
}

// Gives the texts in list order, ticked or not.
QStringList Tf_cennik::selectionItems() const {
  QStringList items;
  for (int i = 0; i < CheckListBox1->count(); ++i) items << CheckListBox1->item(i)->text();
  return items;
}

// New items go below the existing ones and start unticked; a text already in the list is added
// again. Constructing an item with the list as its parent inserts it, so no separate add is
// needed.
void Tf_cennik::appendItems(const QStringList& items) {
  for (const QString& text : items) {
    auto* item = new QListWidgetItem(text, CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  selectLast();
}

// Leaves the newest entry current after an append; an empty list is left alone.
void Tf_cennik::selectLast() {
  if (CheckListBox1->count() > 0) CheckListBox1->setCurrentRow(CheckListBox1->count() - 1);
}

// `answer` is both the text offered and the text returned. When the dialog is cancelled it is
// overwritten with an empty text, so a caller that needs the old value must keep its own copy, as
// MenuItem10Click does. A set `output.ask` replaces the dialog entirely.
bool Tf_cennik::askText(const QString& caption, const QString& prompt, QString* answer) {
  if (output.ask) return output.ask(caption, prompt, answer);
  bool ok = false;
  *answer = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, *answer, &ok);
  return ok;
}

// The grid shows groups_ directly, with no sorting layer between, so the row of the current cell
// is also the row in the model.
void Tf_cennik::MenuItem7Click() {
  const QModelIndex current = DBGrid2->currentIndex();
  if (!current.isValid()) return;
  try {
    appendItems(pricetags::groupItems(services_.db(), groups_->item(current.row())->data(Qt::UserRole).toInt()));
  } catch (const DbError& error) {
    say(error.what());
  }
}

// Trimming serves only the test for a blank answer; the number is searched for as typed. A
// database failure adds nothing and shows nothing, unlike the group load above.
void Tf_cennik::MenuItem8Click() {
  QString number;
  if (!askText(QStringLiteral("Загрузить по закупке"), QStringLiteral("Введите номер закупки"), &number) ||
      number.trimmed().isEmpty())
    return;
  try {
    appendItems(pricetags::documentItems(services_.db(), number, pricetags::DocumentOpener::Selection));
  } catch (const DbError&) {
  }
}

// Works like the load by purchase: cancelled or blank adds nothing, and the goods found join the
// list unticked.
void Tf_cennik::MenuItem9Click() {
  QString name;
  if (!askText(QStringLiteral("По номенклатуре"), QStringLiteral("Введите наименование товара"), &name) ||
      name.trimmed().isEmpty())
    return;
  try {
    appendItems(pricetags::nameItems(services_.db(), name));
  } catch (const DbError&) {
  }
}

void Tf_cennik::SpeedButton10Click() { addByCode(Edit2->text()); }

// Also shows the code in Edit2, so a call from elsewhere looks the same as typing it. The result
// is false both when no goods were found and when the query failed.
bool Tf_cennik::addByCode(const QString& code) {
  Edit2->setText(code);
  QStringList items;
  try {
    items = pricetags::codeItems(services_.db(), code);
  } catch (const DbError&) {
  }
  appendItems(items);
  return !items.isEmpty();
}

// Takes one character at a time and does nothing more until the buffer returns a complete code.
// Escape is fed to the buffer before the edit is cleared. After a database error the edit keeps
// its text, while an unknown barcode clears it and is named in the status label, ready for the
// next scan.
void Tf_cennik::scan(QChar character) {
  const QString code = scanBuffer_.feed(character);
  if (character == QChar(0x1b)) {
    Edit3->clear();
    return;
  }
  if (code.isEmpty()) return;
  QStringList items;
  try {
    items = pricetags::barcodeItems(services_.db(), code);
  } catch (const DbError& error) {
    say(error.what());
    return;
  }
  Edit3->clear();
  if (items.isEmpty()) {
    StatusLabel->setText(QStringLiteral("Штрихкод %1 не найден").arg(code));
    return;
  }
  StatusLabel->clear();
  appendItems(items);
}

void Tf_cennik::MenuItem5Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, true);
}

void Tf_cennik::MenuItem4Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, false);
}

void Tf_cennik::MenuItem3Click() { CheckListBox1->clear(); }

// The key is parsed out of the item's text, so the texts built by the pricetags queries and
// itemKey have to agree on their form. A ticked item whose text yields no key is skipped. Keys
// come in list order, repeated if the item stands there twice.
QList<int> Tf_cennik::checkedKeys() const {
  QList<int> keys;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    bool ok = false;
    const int key = pricetags::itemKey(CheckListBox1->item(i)->text(), &ok);
    if (CheckListBox1->checked(i) && ok) keys << key;
  }
  return keys;
}

// The common end of every addition. The row is selected after the model reset, since the reset
// would wipe an earlier selection, and the last row is chosen so that a following repeat or edit
// applies to it.
void Tf_cennik::showAdded(const pricetags::AddResult& result) {
  for (const QString& message : result.messages) say(message);
  listModel_->changed();
  SpeedButton2->setEnabled(true);
  SpeedButton9->setEnabled(true);
  if (!list_.isEmpty()) DBGrid1->selectRow(list_.size() - 1);
}

// Only an empty selection list stops this; with goods loaded but none ticked, an empty set of keys
// is passed on.
void Tf_cennik::MenuItem6Click() {
  if (CheckListBox1->count() == 0) return;
  showAdded(list_.addChecked(services_.db(), checkedKeys()));
}

// Differs from MenuItem6Click only in the list method that receives the ticked keys.
void Tf_cennik::MenuItem12Click() {
  if (CheckListBox1->count() == 0) return;
  showAdded(list_.addAssortment(services_.db(), checkedKeys()));
}

void Tf_cennik::MenuItem13Click() {
  QString number;
  askText(QStringLiteral("Загрузить по закупке"), QStringLiteral("Введите номер закупки"), &number);
  // With no goods to choose from the print list is not touched, but the view is still refreshed
  // and the two buttons are turned on.
  if (CheckListBox1->count() == 0) {
    showAdded({});
    return;
  }
  showAdded(list_.addByPurchase(services_.db(), number, checkedKeys()));
}

// Without a current cell the last row stands in: 3 entries give row 2, and an empty list gives -1.
int Tf_cennik::currentRow() const {
  const QModelIndex current = DBGrid1->currentIndex();
  return current.isValid() ? current.row() : list_.size() - 1;
}

void Tf_cennik::MenuItem10Click() {
  const int row = currentRow();
  if (row < 0 || row >= list_.size()) return;
  const QString old = list_.rows()[row].name().trimmed();
  QString name = old;
  // The dialog wipes `name` when cancelled, so the old one is put back and the rename below leaves
  // the trimmed name in place.
  if (!askText(QStringLiteral("Изменить"), QString(), &name)) name = old;
  list_.rename(row, name);
  listModel_->changed();
  // The reset has dropped the current row, so the edited one is selected again.
  DBGrid1->selectRow(row);
}

void Tf_cennik::MenuItem2Click() {
  list_.remove(currentRow());
  listModel_->changed();
}

void Tf_cennik::MenuItem1Click() {
  list_.clear();
  listModel_->changed();
}

// Repeats the current entry, or the last one when none is current, by the count in SpinEdit1, then
// moves to the end of the list.
void Tf_cennik::SpeedButton9Click() {
  list_.repeat(currentRow(), SpinEdit1->value());
  listModel_->changed();
  if (!list_.isEmpty()) DBGrid1->selectRow(list_.size() - 1);
}

// Resets more than the counter: the whole print list is emptied as well. Escape in SpinEdit1 leads
// here.
void Tf_cennik::resetRepeats() {
  SpinEdit1->setValue(1);
  MenuItem1Click();
}

void Tf_cennik::SpeedButton2Click() {
  // With no template chosen the index is -1, which is raised to 0, the first choice.
  const auto kind = static_cast<pricetags::TemplateKind>(qMax(0, RadioGroup1->itemIndex()));
  const pricetags::FirmDetails firm{DBEdit1->text(), DBEdit2->text(), DBEdit3->text()};
  reports::PreparedReport prepared;
  QString message;
  // A refusal arrives as a message and ends the printing before any preview opens.
  if (!pricetags::preparePriceTags(frReport1, pricetags::templateSetting(services_.settings, kind), list_, firm,
                                   &prepared, &message)) {
    say(message);
    return;
  }
  if (output.preview)
    output.preview(prepared);
  else
    reports::showPreview(prepared, this);
}

void Tf_cennik::SpeedButton1Click() {
  QString error;
  // Without a design hook the button does nothing. A hook that returns false with no error text is
  // passed over silently.
  if (output.design && !output.design(frReport1.fileName(), &error) && !error.isEmpty()) say(error);
}

void Tf_cennik::SpeedButton3Click() {
  const QString path = output.chooseTemplate ? output.chooseTemplate()
                                             : QFileDialog::getOpenFileName(this, QString(), programFolder(),
                                                                            QStringLiteral("Шаблоны (*.lrf)"));
  // An empty path means the choice was cancelled, and the report keeps the template it has.
  if (path.isEmpty()) return;
  reports::ReportError error;
  if (!frReport1.loadFromFile(path, &error)) say(error.text());
}

void Tf_cennik::DBEdit1Click() {
  // The firm can be changed only when the msklad setting is on and a picker has been supplied;
  // otherwise the click has no effect.
  if (services_.settings.msklad && output.chooseFirm) output.chooseFirm(this);
}

// The print list's type-ahead: the first row whose value in the current
// column begins with the text typed, case as typed; whole rows show while it runs.
bool Tf_cennik::printListKey(int key, const QString& text) {
  // Escape forgets the typed text and returns the grid to selecting single cells.
  if (key == Qt::Key_Escape) {
    typeAhead_.clear();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    return true;
  }
  // Keys without a printable character, such as the arrows or Backspace, are left to the grid.
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  // The text grows even when nothing matches, and then the current row stays put. The same text
  // serves the selection list, which also clears it.
  typeAhead_ += text;
  const QModelIndex current = DBGrid1->currentIndex();
  // With no current cell the search runs in the first column, the code.
  const int column = current.isValid() ? current.column() : 0;
  const int row = shell::findRowStartingWith(*listModel_, column, typeAhead_);
  if (row >= 0) DBGrid1->setCurrentIndex(listModel_->index(row, column));
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  return true;
}

// Returning true swallows an event; the rest goes on to the base filter. The mouse release on
// DBEdit1 opens the firm choice and is still passed on, so the edit behaves as usual.
bool Tf_cennik::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched == DBEdit1) DBEdit1Click();
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Typed characters go both to the scan buffer and on to the edit, so the operator sees the code
  // while it is collected. Enter becomes a carriage return for the buffer and is swallowed, so it
  // triggers nothing else in the window.
  if (watched == Edit3) {
    if (key->key() == Qt::Key_Escape)
      scan(QChar(0x1b));
    else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      scan(QLatin1Char('\r'));
      return true;
    } else if (!key->text().isEmpty() && key->text().at(0).isPrint())
      scan(key->text().at(0));
    return FormBase::eventFilter(watched, event);
  }
  if (watched == Edit2) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      SpeedButton10Click();
      return true;
    }
    // Digits only; editing keys pass.
    const QString text = key->text();
    // "7" passes and "a" is swallowed. Backspace and the arrows carry no printable text and so get
    // through.
    if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit()) return true;
    return FormBase::eventFilter(watched, event);
  }
  if (watched == SpinEdit1 && key->key() == Qt::Key_Escape) {
    resetRepeats();
    return true;
  }
  // Must come before the base filter: keys taken by the type-ahead never reach the grid's own key
  // handling.
  if (watched == DBGrid1 && printListKey(key->key(), key->text())) return true;
  if (watched == CheckListBox1) {
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace) {
      typeAhead_.clear();
      setWindowTitle(QString());
      return true;
    }
    const QString text = key->text();
    // The space is left out because the list uses it to tick the current item.
    if (!text.isEmpty() && text.at(0).isPrint() && text.at(0) != QLatin1Char(' ')) {
      // Unlike the print list, the text may stand anywhere in the item, and Latin case is ignored:
      // "col" finds "Cola". The first match from the top becomes current; with none the current
      // row stays.
      typeAhead_ += text;
      for (int i = 0; i < CheckListBox1->count(); ++i)
        if (foldLatin(CheckListBox1->item(i)->text()).contains(foldLatin(typeAhead_))) {
          CheckListBox1->setCurrentRow(i);
          break;
        }
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace receipt
