/*
 * Builds and runs the window where services are gathered for label printing. Candidates come from
 * a group, a typed code or a scanned barcode and land as text items in CheckListBox1; the keys of
 * the ticked ones go into list_, which is the print list itself. DBGrid1 shows only a copy, so
 * each change to list_ is followed by showList, and a row number in that grid serves as a position
 * in list_. SpeedButton2Click hands list_, the firm fields and the chosen template to the report
 * code. Keys for the fields and grids come in through eventFilter.
 */
#include "services/ui/ushkod.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "reports/ui/report_output.h"
#include "services/service_catalog.h"
#include "services/ui/rows_model.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>

namespace services {

// Both models are children of the form, so Qt deletes them with it and the raw pointers need no
// cleanup.
Tf_ushkod::Tf_ushkod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      groups_(new RowsModel({QStringLiteral("FID"), QStringLiteral("FDESCR")}, this)),
      rows_(new RowsModel({QStringLiteral("FID"), QStringLiteral("FDESCR")}, this)) {
  setWindowTitle(QStringLiteral("Печать штрих-кодов услуг"));
  setWindowFlag(Qt::Tool);
  const QString hint = QStringLiteral("Управление через меню правой кнопки мышки");
  DBGrid2 = add<shell::TDBGrid>(QStringLiteral("DBGrid2"),
                                QStringList{QStringLiteral("Код"), QStringLiteral("Группа услуг")});
  DBGrid2->setHint(hint);
  CheckListBox1 = add<shell::TCheckListBox>(QStringLiteral("CheckListBox1"));
  CheckListBox1->setHint(hint);
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                                QStringList{QStringLiteral("Код"), QStringLiteral("Наименование")});
  DBGrid1->setHint(hint);
  Edit3 = add<shell::TEdit>(QStringLiteral("Edit3"));
  Edit3->setPlaceholderText(QStringLiteral("Добавить сканером по штрих-коду"));
  Edit3->setHint(QStringLiteral("Поиск сканером.Очистка по Esc"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Edit2->setPlaceholderText(QStringLiteral("Код услуги"));
  SpeedButton10 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton10"), QStringLiteral("По коду услуги"));
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit1->setHint(QStringLiteral("Выбор открывается по щелчку"));
  DBEdit1->setReadOnly(true);
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  DBEdit3 = add<shell::TDBEdit>(QStringLiteral("DBEdit3"));
  RadioGroup1 = add<shell::TRadioGroup>(
      QStringLiteral("RadioGroup1"), QStringLiteral("Шаблон"),
      QStringList{QStringLiteral("Большой ценник услуги"), QStringLiteral("Малый ценник услуги"),
                  QStringLiteral("Этикетка с штрихкодом")});
  RadioGroup1->setItemIndex(0);
  // Made without a parent; it gets the form as parent once its layout is added to the form's grid.
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setRange(1, 999);
  SpinEdit1->setToolTip(QStringLiteral("Сброс по нажатии клавиши Escape"));
  SpeedButton9 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton9"), QStringLiteral("Повторы"));
  // This button and SpeedButton2 stay off until MenuItem6Click has put services through to the
  // print list.
  SpeedButton9->setEnabled(false);
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Просмотр/Печать"));
  SpeedButton2->setEnabled(false);
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Редактор шаблона "));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Закрыть"));
  MenuItem7 =
      add<shell::TMenuItem>(QStringLiteral("MenuItem7"), QStringLiteral("Загрузить услуги группы в список для выбора"));
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Отметить все"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Снять отметки"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Очистить"));
  MenuItem6 = add<shell::TMenuItem>(QStringLiteral("MenuItem6"), QStringLiteral("Добавить отмеченные в список"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Очистить"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Удалить"));
  DBGrid2->addAction(MenuItem7);
  for (QAction* item : {MenuItem5, MenuItem4, MenuItem3}) CheckListBox1->addAction(item);
  for (QAction* item : {MenuItem6, MenuItem1, MenuItem2}) DBGrid1->addAction(item);
  // With this policy Qt builds the right-click menu of each list from the actions added to it
  // above.
  for (QWidget* list :
       {static_cast<QWidget*>(DBGrid2), static_cast<QWidget*>(CheckListBox1), static_cast<QWidget*>(DBGrid1)})
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
  }
  DBGrid2->setModel(groups_);
  // The code column is hidden but stays in the model, so section numbers still match fields(): the
  // group name remains column 1.
  DBGrid2->hideColumn(0);
  DBGrid1->setModel(rows_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Список групп ")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Список для выбора")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Редактируемый список к печати")), 0, 2);
  grid->addWidget(DBGrid2, 1, 0);
  grid->addWidget(CheckListBox1, 1, 1);
  grid->addWidget(DBGrid1, 1, 2);
  auto* adding = new QGridLayout;
  adding->addWidget(new QLabel(QStringLiteral(" по штрихкоду")), 0, 0);
  adding->addWidget(Edit3, 0, 1);
  adding->addWidget(Edit2, 1, 1);
  adding->addWidget(SpeedButton10, 1, 2);
  grid->addLayout(adding, 2, 0, 1, 2);
  auto* firm = new QGridLayout;
  firm->addWidget(new QLabel(QStringLiteral("Фирма")), 0, 0);
  firm->addWidget(DBEdit1, 0, 1);
  firm->addWidget(new QLabel(QStringLiteral("Сервис")), 1, 0);
  firm->addWidget(DBEdit2, 1, 1);
  firm->addWidget(new QLabel(QStringLiteral("Адрес")), 2, 0);
  firm->addWidget(DBEdit3, 2, 1);
  grid->addLayout(firm, 2, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(RadioGroup1);
  buttons->addWidget(SpinEdit1);
  buttons->addWidget(SpeedButton9);
  buttons->addWidget(SpeedButton2);
  buttons->addWidget(SpeedButton1);
  buttons->addStretch();
  buttons->addWidget(SpeedButton5);
  grid->addLayout(buttons, 3, 0, 1, 3);
  resize(980, 560);

  const std::pair<QAction*, void (Tf_ushkod::*)()> handlers[] = {
      {MenuItem7, &Tf_ushkod::MenuItem7Click}, {MenuItem5, &Tf_ushkod::MenuItem5Click},
      {MenuItem4, &Tf_ushkod::MenuItem4Click}, {MenuItem3, &Tf_ushkod::MenuItem3Click},
      {MenuItem6, &Tf_ushkod::MenuItem6Click}, {MenuItem1, &Tf_ushkod::MenuItem1Click},
      {MenuItem2, &Tf_ushkod::MenuItem2Click}};
  // The handlers take no arguments, so Qt drops the checked flag that triggered carries.
  for (const auto& [item, handler] : handlers) connect(item, &QAction::triggered, this, handler);
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { close(); });
  // eventFilter sees only the widgets named here; a new special case there needs its widget in
  // this list too.
  for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3), static_cast<QWidget*>(DBEdit1),
                     static_cast<QWidget*>(SpinEdit1), static_cast<QWidget*>(DBGrid1), static_cast<QWidget*>(DBGrid2)})
    w->installEventFilter(this);
  DBGrid1->horizontalHeader()->setSectionsClickable(true);
  DBGrid2->horizontalHeader()->setSectionsClickable(true);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid1TitleClick(c); });
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid2TitleClick(c); });
  // The firm picker answers by caller number: kFirmCaller leads it to firmChosen and to bringing
  // this window back. Both callbacks capture this, so they may run only while the form exists.
  firmCaller_ = catalog::PostCallers::shared().add(
      kFirmCaller, {catalog::postListOf(catalog::PostFilter::OwnFirms), catalog::NewEntries::Unchanged,
                    [this](const catalog::PickedFirm& f) { firmChosen(f); },
                    [this] {
                      show();
                      raise();
                    }});
  created();
}

Tf_ushkod::~Tf_ushkod() = default;

QChar Tf_ushkod::decimalPoint() const { return QLocale().decimalPoint().at(0); }

void Tf_ushkod::openFromCatalogue(QPoint topLeft, int rights) {
  move(topLeft);
  // Rights of 3 switch the template editor off; 4 and above leave the button as it is.
  if (rights < 4) SpeedButton1->setEnabled(false);
  try {
    showFirm(pricetags::loadFirm(services_.db(), services_.settings));
  } catch (const shell::DbError& error) {
    // A failed read of the firm is told and the window still opens, with the firm fields left as
    // they were.
    say(error.text());
  }
  show();
  raise();
  loadGroups();
}

void Tf_ushkod::loadGroups() {
  try {
    // groupRows finishes before setRows starts, so a failed read leaves the old groups on view.
    groups_->setRows(groupRows(services_.db(), ServiceView::Active, groupsOrder_));
    // Column 1, because column 0 is hidden in this grid.
    if (groups_->rowCount() > 0) DBGrid2->setCurrentIndex(groups_->index(0, 1));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_ushkod::DBGrid2TitleClick(int column) {
  if (groups_->rowCount() == 0) return;
  // A click on section 1 gives FDESCR. The name is kept, so later loads use the same order.
  groupsOrder_ = groups_->fields().value(column);
  loadGroups();
}

void Tf_ushkod::DBGrid1TitleClick(int column) {
  if (list_.size() == 0) return;
  // The list itself is sorted, not just its picture in the grid; otherwise deleting or repeating a
  // grid row would hit another entry of list_.
  list_.sortByColumn(column);
  showList(0);
}

void Tf_ushkod::showFirm(const pricetags::FirmDetails& firm) {
  DBEdit1->setText(firm.shortName.trimmed());
  DBEdit2->setText(firm.fullName.trimmed());
  DBEdit3->setText(firm.address.trimmed());
}

void Tf_ushkod::firmChosen(const catalog::PickedFirm& firm) {
  // Only the code of the picked firm is used; its names and address are read from the database.
  showFirm(pricetags::firmByCode(services_.db(), firm.code()));
}

void Tf_ushkod::DBEdit1Click() {
  catalog::Tf_post* picker = output.firmPicker ? output.firmPicker() : nullptr;
  // Without the msklad setting or a picker the click does nothing. The picker opens 50 pixels
  // below the top of this window and gets kFirmCaller to know whom to answer.
  if (services_.settings.msklad && picker) picker->showFor(kFirmCaller, QPoint(x(), y() + 50), windowClassName());
}

void Tf_ushkod::addChoice(const QStringList& items, bool select) {
  for (const QString& item : items) {
    // Giving the list as parent both appends the item and hands over its ownership.
    auto* row = new QListWidgetItem(item, CheckListBox1);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    // An item shows no check box until it has a check state, so the flag alone would not do.
    row->setCheckState(Qt::Unchecked);
    // The current item moves with each one added, so it ends on the last.
    if (select) CheckListBox1->setCurrentItem(row);
  }
}

void Tf_ushkod::MenuItem7Click() {
  const QModelIndex i = DBGrid2->currentIndex();
  if (!i.isValid()) return;
  // Loading a group replaces the candidates and their ticks, while a code or a scan adds to them.
  CheckListBox1->clear();
  addChoice(labelGroupItems(services_.db(), groups_->keyAt(i.row())), false);
}

void Tf_ushkod::MenuItem5Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, true);
}

void Tf_ushkod::MenuItem4Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, false);
}

void Tf_ushkod::MenuItem3Click() { CheckListBox1->clear(); }

void Tf_ushkod::showList(int current) {
  std::vector<ListRow> rows;
  int index = 0;
  // The row key is the position in the print list, counted from 0; the service key is only shown,
  // as the first cell.
  for (const LabelRow& r : list_.rows()) rows.push_back({index++, {r.key, r.name}});
  rows_->setRows(std::move(rows));
  // Resetting the model loses the current cell, so it is set again here. Callers pass -1 for an
  // emptied list, which leaves no current row.
  if (current >= 0 && current < rows_->rowCount()) DBGrid1->setCurrentIndex(rows_->index(current, 0));
  DBGrid1->resizeColumnsToContents();
}

void Tf_ushkod::MenuItem6Click() {
  if (CheckListBox1->count() == 0) {
    say(QStringLiteral("Error!"));
    return;
  }
  QList<int> keys;
  // The text of an item is all that carries its service key, and itemKey takes it back out. A
  // change to that text has to go together with itemKey.
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->checked(i)) keys << pricetags::itemKey(CheckListBox1->item(i)->text());
  if (keys.isEmpty()) return;
  try {
    // Warnings are told one by one after the call and do not stop the handler.
    const QStringList warnings = list_.add(services_.db(), keys, decimalPoint());
    for (const QString& warning : warnings) say(warning);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  SpeedButton2->setEnabled(true);
  SpeedButton9->setEnabled(true);
  // Reached after a failed add too, so the grid shows whatever list_ then holds. The last row
  // becomes current: row 4 of a list of 5.
  showList(list_.size() - 1);
}

void Tf_ushkod::MenuItem1Click() {
  list_.clear();
  showList(-1);
}

void Tf_ushkod::MenuItem2Click() {
  const QModelIndex i = DBGrid1->currentIndex();
  if (!i.isValid() || list_.size() == 0) return;
  list_.remove(i.row());
  // The row that moves into the gap becomes current. Deleting row 2 of 5 leaves the cursor on 2,
  // deleting row 4 moves it to 3, and deleting the only row gives qMin(0, -1), so none.
  showList(qMin(i.row(), list_.size() - 1));
}

void Tf_ushkod::SpeedButton9Click() {
  const QModelIndex i = DBGrid1->currentIndex();
  if (!i.isValid()) return;
  // repeat changes list_ before showList reads it, and its result is the row made current. The
  // count comes from SpinEdit1, which allows 1 to 999.
  showList(list_.repeat(i.row(), SpinEdit1->value(), decimalPoint()));
}

void Tf_ushkod::SpeedButton10Click() {
  try {
    addChoice(labelCodeItems(services_.db(), Edit2->text()), true);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// Collects the code key by key in code_, beside the text the field shows. Typing 1, 2 and Enter
// looks up "12"; Esc empties both. SpeedButton10Click looks up the text of the field instead.
void Tf_ushkod::Edit2KeyPress(QChar key) {
  if (key == QChar(0x1b)) {
    code_.clear();
    Edit2->clear();
    return;
  }
  if (key != u'\r') {
    code_ += key;
    return;
  }
  const QStringList found = labelCodeItems(services_.db(), code_);
  // A miss keeps both texts, so further characters extend the same code.
  if (found.isEmpty()) return;
  code_.clear();
  Edit2->clear();
  addChoice(found, true);
}

void Tf_ushkod::Edit3KeyPress(QChar key) {
  if (key == QChar(0x1b)) Edit3->clear();
  // The scan buffer gets every key passed in, Enter and Esc included, and an empty result means
  // there is no code to look up yet.
  const QString code = scan_.feed(key);
  // Emptied on Enter as well, whether or not the service is found, so the next scan starts in a
  // blank field.
  if (key == u'\r' || key == QChar(0x1b)) Edit3->clear();
  if (code.isEmpty()) return;
  try {
    const QStringList found = labelBarcodeItems(services_.db(), code);
    if (found.isEmpty()) {
      say(QStringLiteral("Услуга со штрих-кодом ") + code + QStringLiteral(" не найдена"));
      return;
    }
    addChoice(found, true);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_ushkod::SpeedButton2Click() {
  // The position of the radio button is cast straight to TemplateKind, so the captions and the
  // enum must keep the same order. A negative index, with nothing chosen, counts as 0.
  const auto kind = static_cast<pricetags::TemplateKind>(qMax(0, RadioGroup1->itemIndex()));
  // Taken from the fields, not from the settings, so the labels get the firm that the window
  // shows.
  const pricetags::FirmDetails firm{DBEdit1->text(), DBEdit2->text(), DBEdit3->text()};
  // The first lambda refers to the locals kind and firm, so it must run before this method
  // returns.
  reports::prepareAndShow(
      [&](reports::PreparedReport* prepared, QString* message) {
        return prepareServiceLabels(frReport1, pricetags::templateSetting(services_.settings, kind), list_, firm,
                                    prepared, message);
      },
      output.preview, this, [this](const QString& message) { say(message); });
}

void Tf_ushkod::SpeedButton1Click() {
  QString error;
  // Only a failure that comes with a text is told; false with an empty error passes in silence.
  if (output.design && !output.design(frReport1.fileName(), &error) && !error.isEmpty()) say(error);
}

bool Tf_ushkod::eventFilter(QObject* watched, QEvent* event) {
  // No return here: the click opens the picker and still reaches the field.
  if (watched == DBEdit1 && event->type() == QEvent::MouseButtonRelease) DBEdit1Click();
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int k = key->key();
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  if (watched == DBGrid1 || watched == DBGrid2) {
    // A key used by the search is kept from the grid, whose own keyboard search would otherwise
    // move the cursor too.
    if (typeAhead(static_cast<shell::TDBGrid*>(watched), key)) return true;
    return FormBase::eventFilter(watched, event);
  }
  // Esc in the repeat count does two things: it sets the count back to 1 and empties the whole
  // print list.
  if (watched == SpinEdit1 && k == Qt::Key_Escape) {
    SpinEdit1->setValue(1);
    MenuItem1Click();
    return true;
  }
  if (watched == Edit2 || watched == Edit3) {
    // Both Enter keys become a carriage return and Esc becomes 0x1b, the forms the two handlers
    // test for. Any other key gives a null character and takes the branch below.
    const QChar typed = enter ? QChar(u'\r') : (k == Qt::Key_Escape ? QChar(0x1b) : QChar());
    if (typed.isNull()) {
      // Arrows, Backspace and Tab have no printable text; they go on to the field without reaching
      // the handlers.
      if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
        if (watched == Edit2)
          Edit2KeyPress(key->text().at(0));
        else
          Edit3KeyPress(key->text().at(0));
      }
      return false;  // the field shows what was typed
    }
    if (watched == Edit2)
      Edit2KeyPress(typed);
    else
      Edit3KeyPress(typed);
    // Enter and Esc end here, since the handlers have already done the clearing and the lookup.
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

// Esc ends the search; a character extends it and finds the first row in
// the current column: a name by its beginning, a code whole.
bool Tf_ushkod::typeAhead(shell::TDBGrid* grid, QKeyEvent* key) {
  if (key->key() == Qt::Key_Escape) {
    search_.clear();
    // Selecting single cells shows that no search is running; the next character brings whole-row
    // selection back.
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    return true;
  }
  const QString text = key->text();
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  // One text serves both grids, and a miss does not shorten it: once "abx" finds nothing the
  // cursor stays put until Esc clears the text.
  search_ += text;
  RowsModel* model = grid == DBGrid1 ? rows_ : groups_;
  const QModelIndex current = grid->currentIndex();
  // With no current cell the search runs over the name column.
  const int column = current.isValid() ? current.column() : 1;
  // For codes, typing 1 and then 2 goes first to the row with code 1, if there is one, and then to
  // code 12. For names each prefix moves to the first name that begins with it.
  const bool textColumn = model->fields().value(column) == QStringLiteral("FDESCR");
  const int row = model->findTyped(column, search_, textColumn);
  if (row >= 0) grid->setCurrentIndex(model->index(row, column));
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  return true;
}

void Tf_ushkod::closeEvent(QCloseEvent* event) {
  // The print list does not outlive the window's closing; the grid is refreshed so that it shows
  // no rows of the old list.
  list_.clear();
  showList(-1);
  if (showMainWindow) showMainWindow();
  FormBase::closeEvent(event);
}

}  // namespace services
