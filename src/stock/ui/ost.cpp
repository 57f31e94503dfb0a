/*
 * Shows the goods balances of a firm and warehouse on a date, with totals, sorting, printing and a
 * template editor. select reads either the whole list or a first page; after a page, readRest
 * fetches the full list on a connection of its own and showRest puts it in place of the page.
 * SQLot_ost_ holds the rows and knows whether they are complete, and sorting, printing and the
 * editor call completeList before they use them. shownSelection_ and shownHideZero_ keep what the
 * page was read with, so the rest matches it even if the controls have changed since. A read still
 * running is cancelled before another selection is shown and when the window closes.
 */
#include "stock/ui/ost.h"

#include "catalog/ui/gallery.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "reports/prepared_report.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "reports/ui/template_print.h"
#include "shell/db_error.h"
#include "shell/number_text.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "stock/ost_exports.h"
#include "stock/ui/ost_model.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

namespace stock {

namespace {

constexpr int kPage = 16;  // "stockbalance"
// The rows shown before the rest of a selection is read: a few screens.
constexpr int kFirstRows = 100;
// How long a command that needs every row waits for the rest being read
// before it reads it itself.
constexpr int kRestWaitMs = 120'000;

const QString kCaption = QStringLiteral("Остатки");
const QString kWaitCaption = QStringLiteral("Минуточку!Идет расчет остатков.");

QStringList gridTitles() {
  return {QStringLiteral("Код"),    QStringLiteral("Товар"),  QStringLiteral("Упак."),
          QStringLiteral("ЦенаЗ"),  QStringLiteral("ЦенаР."), QStringLiteral("Кол"),
          QStringLiteral("Сумм.з"), QStringLiteral("Сумм.р"), QStringLiteral("Посл.опер."),
          QStringLiteral("Грп."),   QStringLiteral("Грп"),    QStringLiteral("Арт./Сериал")};
}

// The values are positions in gridTitles and in the constructor's widths, so a new column has to
// be added at the same place in all three.
enum Column { kCode, kName, kPacks, kCost, kPrice, kBalance, kCostSum, kPriceSum, kDate, kGroup, kGroupName, kArticle };

}  // namespace

Tf_ost::Tf_ost(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(kCaption);
  setWindowFlag(Qt::Tool);
  // Closing only hides the window. The object is used again by openFromMenu, so closeEvent has to
  // reset what must not survive.
  setAttribute(Qt::WA_DeleteOnClose, false);
  buildComponents();
  buildLayout();

  SQLot_ost_ = new BalanceTableModel(this);
  DBGrid1->setModel(SQLot_ost_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->verticalHeader()->hide();
  // Users may drag columns about. Widths, hiding and sectionClicked work with logical numbers, so
  // the Column values stay right whatever the order on screen.
  DBGrid1->horizontalHeader()->setSectionsMovable(true);
  DBGrid1->horizontalHeader()->setSectionsClickable(true);
  // The two zeros belong to kGroup and kGroupName, which are hidden just below.
  const int widths[] = {37, 150, 45, 53, 56, 37, 54, 55, 80, 0, 0, 85};
  for (int column = 0; column < static_cast<int>(std::size(widths)); ++column)
    DBGrid1->setColumnWidth(column, widths[column]);
  DBGrid1->setColumnHidden(kGroup, true);
  DBGrid1->setColumnHidden(kGroupName, true);
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  DBGrid1->installEventFilter(this);
  CheckListBox1->installEventFilter(this);
  Edit1->installEventFilter(this);
  Edit2->installEventFilter(this);
  DBEdit3->installEventFilter(this);

  SQL_zp_ = new QStandardItemModel(0, 3, this);
  SQL_zp_->setHorizontalHeaderLabels({QStringLiteral("КОД"), QStringLiteral("Наименование"), QStringLiteral("КОЛ.")});

  // A scroll area reports this position in viewport coordinates, hence the mapping from the
  // viewport; mapping from the grid would shift the menu by the headers.
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1_->popup(DBGrid1->viewport()->mapToGlobal(at)); });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_ost::DBGrid1TitleClick);
  // The grid scrolled past the first rows: the rest at once, after the grid's own handling.
  connect(
      SQLot_ost_, &BalanceTableModel::restWanted, this, [this] { completeList(); }, Qt::QueuedConnection);
  // The lambda drops the checked flag that clicked carries, so the handlers need no parameter;
  // onItem does the same for triggered.
  const auto on = [this](QAbstractButton* button, void (Tf_ost::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on(SpeedButton1, &Tf_ost::SpeedButton1Click);
  on(SpeedButton2, &Tf_ost::SpeedButton2Click);
  on(SpeedButton3, &Tf_ost::SpeedButton3Click);
  on(SpeedButton5, &Tf_ost::SpeedButton5Click);
  on(SpeedButton6, &Tf_ost::SpeedButton6Click);
  on(SpeedButton7, &Tf_ost::SpeedButton7Click);
  on(SpeedButton8, &Tf_ost::SpeedButton8Click);
  on(SpeedButton9, &Tf_ost::SpeedButton9Click);
  on(SpeedButton10, &Tf_ost::SpeedButton10Click);
  on(SpeedButton14, &Tf_ost::SpeedButton14Click);
  on(SpeedButton15, &Tf_ost::SpeedButton15Click);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &QWidget::close);
  const auto onItem = [this](QAction* item, void (Tf_ost::*handler)()) {
    connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  onItem(MenuItem1, &Tf_ost::MenuItem1Click);
  onItem(MenuItem2, &Tf_ost::MenuItem2Click);
  onItem(MenuItem3, &Tf_ost::MenuItem3Click);
  onItem(MenuItem5, &Tf_ost::MenuItem5Click);
  onItem(MenuItem6, &Tf_ost::MenuItem6Click);
  onItem(MenuItem7, &Tf_ost::MenuItem7Click);
  onItem(MenuItem8, &Tf_ost::MenuItem8Click);
  onItem(MenuItem12, &Tf_ost::MenuItem12Click);
  onItem(MenuItem10, &Tf_ost::MenuItem10Click);
  // The firm picker answers through this entry: DBEdit3Click opens it under the same kFirmCaller
  // key, the first callback takes the chosen firm's code, and the second shows and activates this
  // window.
  firmCaller_ = catalog::PostCallers::shared().add(
      kFirmCaller,
      {catalog::postListOf(catalog::PostFilter::OwnFirms), catalog::NewEntries::Unchanged,
       [this](const catalog::PickedFirm& firm) { setFirm(firm.code()); },
       [this] {
         show();
         activateWindow();
       }},
      windowClassName());
  created();
  // SpeedButton14Click tests the same setting before it shows the column again, so the two
  // conditions have to stay alike.
  if (!services_.settings.upak) DBGrid1->setColumnHidden(kPacks, true);
  DateEdit3->setDate(QDate::currentDate());
}

Tf_ost::~Tf_ost() = default;

void Tf_ost::buildComponents() {
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("На дату"));
  DateEdit3 = add<shell::TDateEdit>(QStringLiteral("DateEdit3"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("Фирма"));
  DBEdit3 = add<shell::TDBEdit>(QStringLiteral("DBEdit3"));
  Label5 = add<shell::TLabel>(QStringLiteral("Label5"), QStringLiteral("Склад"));
  DBLookupComboBox1 = add<shell::TComboBox>(QStringLiteral("DBLookupComboBox1"));
  CheckBox2 = add<shell::TCheckBox>(QStringLiteral("CheckBox2"), QStringLiteral("Фильтр   по складу"));
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Фильтр по группам"));
  CheckBox4 = add<shell::TCheckBox>(QStringLiteral("CheckBox4"), QStringLiteral("Без нулевых значений"));
  GroupBox4 = add<shell::TGroupBox>(QStringLiteral("GroupBox4"), QString());
  CheckListBox1 = addTo<shell::TCheckListBox>(GroupBox4, QStringLiteral("CheckListBox1"));
  SpeedButton1 = addTo<shell::TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton1"), QStringLiteral("Все  группы"));
  SpeedButton5 = addTo<shell::TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton5"), QStringLiteral("Отметить все"));
  SpeedButton6 =
      addTo<shell::TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton6"), QStringLiteral("Убрать отметки"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Выборка  "));
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), gridTitles());
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"), QString());
  Label1 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label1"), QStringLiteral(" Всего (закупка/розница) :"));
  Label2 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label2"), QStringLiteral("0/0"));
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton3"), QStringLiteral("Печать"));
  SpeedButton9 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton9"), QStringLiteral("Редактор"));
  SpeedButton14 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton14"), QStringLiteral("Упростить"));
  SpeedButton15 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton15"));
  SpeedButton4 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton4"));
  GroupBox2 = add<shell::TGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("По артикулу"));
  Edit1 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("Edit1"));
  SpeedButton7 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton7"));
  GroupBox3 = add<shell::TGroupBox>(QStringLiteral("GroupBox3"), QStringLiteral("По штрихкоду"));
  Edit2 = addTo<shell::TEdit>(GroupBox3, QStringLiteral("Edit2"));
  SpeedButton8 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton8"));
  SpeedButton10 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton10"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Создать заявку"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Добавить в заявку"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Записать заявку в БД"));
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("В Excel"));
  MenuItem6 = add<shell::TMenuItem>(QStringLiteral("MenuItem6"), QStringLiteral("Как WEB-страницу"));
  MenuItem7 = add<shell::TMenuItem>(QStringLiteral("MenuItem7"), QStringLiteral("Прайс-лист (формат ВЕБ-страницы)"));
  MenuItem8 = add<shell::TMenuItem>(QStringLiteral("MenuItem8"), QStringLiteral("В файл обмена"));
  MenuItem12 = add<shell::TMenuItem>(QStringLiteral("MenuItem12"), QStringLiteral("Обмен для ревизии"));
  MenuItem10 = add<shell::TMenuItem>(QStringLiteral("MenuItem10"), QStringLiteral("Выборка по минусам"));
  SaveDialog1 = add<shell::TSaveDialog>(QStringLiteral("SaveDialog1"), QStringLiteral("CSV для Excel|*.csv"));
  SaveDialog2 = add<shell::TSaveDialog>(QStringLiteral("SaveDialog2"), QStringLiteral("HTM формат|*.htm"));
  SaveDialog3 = add<shell::TSaveDialog>(QStringLiteral("SaveDialog3"), QStringLiteral("Книга Excel|*.xlsx"));

  DateEdit3->setMinimumWidth(100);
  DBEdit3->setMinimumWidth(160);
  DBEdit3->setReadOnly(true);
  DBEdit3->setHint(QStringLiteral("Подбор по  щелчку "));
  // Ticked and disabled, because the warehouse always belongs to the selection: select passes
  // warehouseKey without looking at this box.
  CheckBox2->setChecked(true);
  CheckBox2->setEnabled(false);
  // Read at each selection. Changing it later does not alter the rows of a page whose rest is
  // still to come.
  CheckBox4->setChecked(true);
  CheckBox4->setHint(QStringLiteral("Не будут показаны товары с нулевым остатком"));
  SpeedButton1->setHint(QStringLiteral("Для одновременной продажи с двух складов "));
  DBGrid1->setHint(QStringLiteral("Цены указаны по последней операции (Была скидка?)"));
  // Printing and the template editor wait for a successful selection; select enables them.
  SpeedButton3->setEnabled(false);
  SpeedButton9->setEnabled(false);
  SpeedButton9->setHint(QStringLiteral("Настройка шаблона печати"));
  SpeedButton14->setHint(QStringLiteral("Упрощенная таблица остатков"));
  SpeedButton15->setHint(QStringLiteral("Вносим справочный остаток в карточку товара"));
  SpeedButton15->setAutoRaise(true);
  SpeedButton10->setAutoRaise(true);
  SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  Edit1->setHint(QStringLiteral("При нажатии Enter ищем в списке"));
  SpeedButton7->setHint(QStringLiteral("Поиск отдельного товара  по артикулу"));
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  Edit2->setHint(QStringLiteral("При ручном вводе нажать Enter. Ищем в списке"));
  SpeedButton8->setHint(QStringLiteral("Поиск отдельного товара по штрихкоду"));
  SpeedButton8->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  // select enables the first of these as soon as it is called, even if the selection is then
  // refused.
  for (QAction* item : {MenuItem1, MenuItem2, MenuItem3}) item->setEnabled(false);
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->addActions({MenuItem1, MenuItem2, MenuItem3});
  PopupMenu1_->addSeparator();
  PopupMenu1_->addActions({MenuItem5, MenuItem6, MenuItem7, MenuItem8});
  PopupMenu1_->addSeparator();
  PopupMenu1_->addAction(MenuItem12);
  PopupMenu1_->addSeparator();
  PopupMenu1_->addAction(MenuItem10);
}

void Tf_ost::buildLayout() {
  auto* top = new QHBoxLayout;
  for (QWidget* widget : std::initializer_list<QWidget*>{Label3, DateEdit3, Label4, DBEdit3, Label5, DBLookupComboBox1,
                                                         CheckBox2, CheckBox1, CheckBox4, SpeedButton2})
    top->addWidget(widget);
  top->addStretch(1);
  auto* groups = new QVBoxLayout(GroupBox4);
  groups->addWidget(SpeedButton1);
  groups->addWidget(CheckListBox1, 1);
  groups->addWidget(SpeedButton5);
  groups->addWidget(SpeedButton6);
  GroupBox4->setFixedWidth(200);
  auto* middle = new QHBoxLayout;
  middle->addWidget(DBGrid1, 1);
  middle->addWidget(GroupBox4);
  auto* article = new QHBoxLayout(GroupBox2);
  article->addWidget(Edit1);
  article->addWidget(SpeedButton7);
  auto* barcode = new QHBoxLayout(GroupBox3);
  barcode->addWidget(Edit2);
  barcode->addWidget(SpeedButton8);
  auto* totals = new QHBoxLayout(GroupBox1);
  for (QWidget* widget : std::initializer_list<QWidget*>{Label1, Label2, SpeedButton3, SpeedButton9, SpeedButton14,
                                                         SpeedButton15, SpeedButton4})
    totals->addWidget(widget);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(SpeedButton10);
  bottom->addWidget(GroupBox2);
  bottom->addWidget(GroupBox3);
  bottom->addWidget(GroupBox1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);
  resize(1000, 640);
}

// Without a configured character the decimal point of the default locale is used, so the result
// differs between systems.
QChar Tf_ost::separator() const {
  const QChar configured = services_.settings.mydelimitter;
  return configured.isNull() ? QLocale().decimalPoint().at(0) : configured;
}

// The combo box index is also the index into warehouses_, since openFromMenu fills both in one
// loop. Returns -1 when nothing is chosen or the index has no key.
int Tf_ost::warehouseKey() const {
  const int index = DBLookupComboBox1->currentIndex();
  return index >= 0 && index < static_cast<int>(warehouses_.size()) ? warehouses_[static_cast<size_t>(index)] : -1;
}

int Tf_ost::currentRow() const { return DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1; }

// Keeps the current column, so moving to another row does not scroll sideways. Without a current
// index the column is -1, which max turns into 0. A row out of range changes nothing.
void Tf_ost::selectRow(int row) {
  if (row < 0 || row >= SQLot_ost_->rowCount()) return;
  DBGrid1->setCurrentIndex(SQLot_ost_->index(row, std::max(0, DBGrid1->currentIndex().column())));
  DBGrid1->selectRow(row);
}

// Runs on each opening and sets the date, firm, warehouses and groups afresh. After a database
// error the window still opens, with whatever was filled before it.
void Tf_ost::openFromMenu(QPoint mainWindowTopLeft) {
  const shell::Settings& settings = services_.settings;
  shell::Db& db = services_.db();
  if (QDir(settings.changfolder).exists()) SaveDialog2->setInitialDir(settings.changfolder);
  Label2->clear();
  DateEdit3->setDate(QDate::currentDate());
  applyColumnRights();
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + 35);
  try {
    setFirm(settings.firm);
    // The setting is text; anything that is not a number gives 0.
    const int own = settings.sklad.trimmed().toInt();
    DBLookupComboBox1->clear();
    warehouses_.clear();
    int current = 0;
    for (const KeyedName& warehouse : balanceWarehouses(db, settings.msklad, own)) {
      // The size is taken before the key is added, so it is the index the key will get: with keys
      // 4, 9 and 12 and own 9, the size is 1 and the second entry becomes current. If own is not
      // listed, the first entry stays current.
      if (warehouse.key == own) current = static_cast<int>(warehouses_.size());
      warehouses_.push_back(warehouse.key);
      DBLookupComboBox1->addItem(warehouse.name);
    }
    // The index -1 leaves the box without a choice, and warehouseKey then returns -1.
    DBLookupComboBox1->setCurrentIndex(warehouses_.empty() ? -1 : current);
    fillGroups();
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
  show();
  raise();
  DateEdit3->setFocus();
}

// The trimmed code is what select asks the database with; the edit shows just the short name. The
// lookup may throw a database error, which openFromMenu catches.
void Tf_ost::setFirm(const QString& code) {
  firmCode_ = code.trimmed();
  DBEdit3->setText(firmShortName(services_.db(), firmCode_));
}

void Tf_ost::DBEdit3Click() {
  // An unset hook or a null picker makes the click do nothing. The choice comes back through the
  // callbacks registered in the constructor.
  if (catalog::Tf_post* picker = neighbours_.firmPicker ? neighbours_.firmPicker() : nullptr)
    picker->showFor(kFirmCaller, pos(), windowClassName());
}

// Only hides and never shows. SpeedButton14Click has the same limit of 4 and must keep it, or the
// full table would bring these columns back for lower rights.
void Tf_ost::applyColumnRights() {
  if (services_.session.rights < 4) {
    DBGrid1->setColumnHidden(kCost, true);
    DBGrid1->setColumnHidden(kCostSum, true);
  }
}

// Each line starts with the group's key, so key 12 named "Чай" becomes "12 Чай"; select gets the
// keys back through checkedKeys. Database errors go to the callers, and both of them catch.
void Tf_ost::fillGroups() {
  QStringList lines;
  for (const KeyedName& group : balanceGroups(services_.db())) lines << QString::number(group.key) + u' ' + group.name;
  CheckListBox1->setItems(lines);
}

void Tf_ost::SpeedButton1Click() {
  try {
    fillGroups();
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

void Tf_ost::SpeedButton5Click() { CheckListBox1->setAllChecked(true); }

void Tf_ost::SpeedButton6Click() { CheckListBox1->setAllChecked(false); }

void Tf_ost::SpeedButton2Click() { select(false); }

void Tf_ost::MenuItem10Click() { select(true); }

// Reads the balances for the present state of the controls. The negative variant starts at once,
// without the question or the waiting caption, and does not enable SpeedButton9. The new rows are
// read completely into a local object before the model is touched, so a failed read costs nothing
// that was on screen.
void Tf_ost::select(bool negative) {
  MenuItem1->setEnabled(true);
  BalanceSelection selection;
  selection.firm = firmCode_;
  selection.warehouse = warehouseKey();
  selection.date = DateEdit3->date();
  selection.negativeOnly = negative;
  // With the box unticked the groups stay empty, whatever is marked in the list.
  if (CheckBox1->isChecked()) selection.groups = CheckListBox1->checkedKeys();
  // Nothing runs on a date or warehouse that cannot be asked for.
  if (const QString problem = selectionProblem(selection); !problem.isEmpty()) {
    inform(problem);
    return;
  }
  const shell::MessageTable& messages = services_.messages;
  if (!negative) {
    // Without an ask hook the question counts as answered with yes.
    const bool go = ask ? ask(messages.mess(kPage, 4), messages.mess(kPage, 3)) : true;
    if (!go) return;
  }
  const QString caption = windowTitle();
  if (!negative) {
    setWindowTitle(kWaitCaption);
    // Painted immediately, because the read below occupies this thread and a queued update would
    // come only after it.
    repaint();
  }
  try {
    // Where a first page will not do, all rows are read here and no background read follows.
    // shownSelection_ is stored only for a page, as only a page has a rest to fetch.
    if (pageServes(selection)) {
      BalancePage page = selectFirstBalances(services_.db(), selection, CheckBox4->isChecked(), kFirstRows);
      // Kept for the reports: they print the date the rows were read for, not what the edit holds
      // by then.
      lastDateText_ = DateEdit3->text();
      shownSelection_ = selection;
      showPage(std::move(page));
    } else {
      BalanceList list = selectBalances(services_.db(), selection);
      lastDateText_ = DateEdit3->text();
      // Has to come before showList, or the rest of an earlier page could arrive and replace this
      // list. showPage does the same itself.
      cancelRest();
      showList(std::move(list));
    }
    SpeedButton3->setEnabled(true);
    if (!negative) SpeedButton9->setEnabled(true);
  } catch (const shell::DbError& error) {
    // The list shown before stays; the caption comes back.
    setWindowTitle(caption);
    inform(error.text());
    return;
  }
  setWindowTitle(caption);
}

void Tf_ost::showList(BalanceList list) {
  // Set before the list goes into the model, so that the row count below already leaves out the
  // hidden zero rows.
  list.setHideZero(CheckBox4->isChecked());
  SQLot_ost_->setList(std::move(list));
  if (SQLot_ost_->rowCount() > 0) {
    selectRow(0);
    showTotals();
  } else {
    Label2->clear();  // the totals belong to the rows shown: none
  }
}

// Shows the first rows and starts reading the others. The box's state is stored in shownHideZero_
// for showRest, so that the full list hides the same rows as the page.
void Tf_ost::showPage(BalancePage page) {
  cancelRest();
  shownHideZero_ = CheckBox4->isChecked();
  page.list.setHideZero(shownHideZero_);
  SQLot_ost_->setList(std::move(page.list), page.complete);
  if (SQLot_ost_->rowCount() > 0) {
    selectRow(0);
    // Totals of a partial list cannot be summed from its rows. A complete page is summed,
    // otherwise the totals delivered with the page are shown, and without those the label stays
    // empty until showRest fills it.
    if (page.complete)
      showTotals();
    else if (page.totals)
      Label2->setText(totalsText(*page.totals, services_.session.rights, shell::regionalDecimalPoint()));
    else
      Label2->clear();  // the whole list's, when it comes
  } else {
    Label2->clear();  // the totals belong to the rows shown: none
  }
  // Started last, when the page is already in the model, and also when none of its rows is
  // visible.
  if (!page.complete) readRest();
}

void Tf_ost::readRest() {
  shell::Db& db = services_.db();
  if (!db.isConnected()) return;  // the rest is read when a command needs it
  // The reader is kept between selections and made anew only when the database name has changed;
  // otherwise it would go on reading the former database.
  if (!rest_ || rest_->params().databaseName != db.params().databaseName) {
    rest_ = std::make_unique<shell::BackgroundReader>(db.params());
    rest_->setCloseWhenIdle(true);
  }
  // The worker's QVariant only says that it finished; the list itself passes through this shared
  // object, which both lambdas keep alive. The first lambda works on a copy of the selection and
  // does not touch the window.
  auto read = std::make_shared<std::optional<BalanceList>>();
  rest_->run(
      [selection = shownSelection_, read](shell::Db& own) {
        *read = selectBalances(own, selection);
        return QVariant(true);
      },
      [this, read](const QVariant&) {
        // If the model has become complete in the meantime, this result is dropped, so it cannot
        // undo a sort the user has already made.
        if (*read && !SQLot_ost_->isComplete()) showRest(std::move(**read));
      });
  // A failed read leaves the first rows; a command that needs the rest reads it then and tells why it cannot.
}

void Tf_ost::cancelRest() {
  // There is no reader until the first page with a rest.
  if (rest_) rest_->cancelAll();
}

void Tf_ost::showRest(BalanceList list) {
  // The current goods item stays current.
  const int row = currentRow();
  // Remembered by goods key, because the same item may stand elsewhere in the full list: an item
  // at row 3 of the page and row 5 of the full list is selected at row 5. If it is not found
  // there, or nothing was current, row 0 is taken.
  const std::optional<int> goods =
      row >= 0 && row < SQLot_ost_->rowCount() ? std::optional<int>(SQLot_ost_->list().at(row).goods) : std::nullopt;
  // The stored state is used instead of the check box, which may have been changed since the page
  // was shown.
  list.setHideZero(shownHideZero_);
  SQLot_ost_->setList(std::move(list), true);
  if (SQLot_ost_->rowCount() > 0) {
    selectRow(goods ? SQLot_ost_->list().rowOfGoods(*goods).value_or(0) : 0);
    showTotals();
  } else {
    Label2->clear();
  }
}

bool Tf_ost::holdsWholeList() const { return SQLot_ost_->isComplete(); }

// Makes sure the model holds every row; false means that the error has already been told and the
// caller should stop. The list may be replaced and the current row may move during the call, so
// callers have to fetch rows after it, not before.
bool Tf_ost::completeList() {
  if (SQLot_ost_->isComplete()) return true;
  // The rest being read is nearer its end than a read begun now, which would
  // also share the processor with it: its end is awaited. Only when it failed
  // (or none runs) is the rest read here, telling why it cannot be.
  if (rest_ && rest_->isBusy() && rest_->waitForIdleWithoutInput(kRestWaitMs) && SQLot_ost_->isComplete()) return true;
  // Reached with the reader still busy if kRestWaitMs, two minutes, has run out; it is cancelled
  // so that only one read delivers the list.
  cancelRest();
  try {
    showRest(selectBalances(services_.db(), shownSelection_));
  } catch (const shell::DbError& error) {
    inform(error.text());
    return false;
  }
  return true;
}

// Waits at most ms for the background read and reports whether the list is whole. Unlike
// completeList it never starts a read of its own.
bool Tf_ost::waitForRest(int ms) {
  if (!SQLot_ost_->isComplete() && rest_) rest_->waitForIdle(ms);
  return SQLot_ost_->isComplete();
}

void Tf_ost::showTotals() {
  // Sums the rows held, so it is right only for a complete list. The user's rights go into the
  // text as well.
  Label2->setText(totalsText(SQLot_ost_->list().totals(), services_.session.rights, shell::regionalDecimalPoint()));
}

void Tf_ost::DBGrid1TitleClick(int column) {
  const auto sortColumn = balanceColumn(BalanceTableModel::fields().value(column));
  // completeList stands last, so a click that sorts nothing does not wait for the rest. Sorting
  // just the first rows would order a part and miss rows that belong on top.
  if (!sortColumn || SQLot_ost_->rowCount() == 0 || !completeList()) return;
  // The rows held are reordered; the database is not asked again.
  SQLot_ost_->list().sortBy(*sortColumn);
  SQLot_ost_->refresh();
  selectRow(0);
}

QString Tf_ost::templatePath(const QString& stored) const { return shell::resolveProgramPath(stored); }

void Tf_ost::SpeedButton3Click() {
  // No visible rows is not enough to stop: when all balances are zero and hidden, the list still
  // holds rows and the report goes on. Only a list that holds nothing is refused.
  if (SQLot_ost_->rowCount() == 0 && SQLot_ost_->list().heldRows() == 0) return;
  if (!completeList()) return;
  // The print order is applied to the very list the grid shows, hence the refresh; the grid keeps
  // that order afterwards.
  SQLot_ost_->list().sortForPrint();
  SQLot_ost_->refresh();
  reports::PreparedReport prepared;
  QString error;
  if (!prepareBalanceReport(templatePath(services_.settings.ostatki), SQLot_ost_->list(), lastDateText_, &prepared,
                            &error)) {
    inform(services_.messages.mess(kPage, 26) + u'\n' + error);
    return;
  }
  if (neighbours_.preview)
    neighbours_.preview(prepared);
  else
    reports::showPreview(prepared, this);
}

void Tf_ost::SpeedButton9Click() {
  if (!completeList()) return;
  SQLot_ost_->list().sortForPrint();
  SQLot_ost_->refresh();
  const QString path = templatePath(services_.settings.ostatki);
  // Prepares a report from the text passed in. The path is copied, so a later change of the
  // setting does not reach this editor, but the list and date are read at each call and follow the
  // selection shown then.
  auto prepareText = [this, path](const QString& text, reports::PreparedReport* prepared, QString* failure) {
    return prepareBalanceReport(path, SQLot_ost_->list(), lastDateText_, prepared, failure, text);
  };
  QString error;
  // A failure without a text is passed over in silence.
  if (!reports::openTemplateEditor(editor_, environment(), path, prepareText, &error) && !error.isEmpty())
    inform(error);
}

// Hiding takes all six columns unconditionally, while showing returns only those allowed: the date
// and the retail sum always, the cost columns from rights 4, the packs if upak is set. kGroup is
// not shown again, as the constructor hides it too.
void Tf_ost::SpeedButton14Click() {
  const int rights = services_.session.rights;
  if (fullTable_) {
    for (int column : {kDate, kPriceSum, kCostSum, kCost, kPacks, kGroup}) DBGrid1->setColumnHidden(column, true);
  } else {
    for (int column : {kDate, kPriceSum}) DBGrid1->setColumnHidden(column, false);
    if (rights >= 4) {
      DBGrid1->setColumnHidden(kCostSum, false);
      DBGrid1->setColumnHidden(kCost, false);
    }
    if (services_.settings.upak) DBGrid1->setColumnHidden(kPacks, false);
  }
  fullTable_ = !fullTable_;
}

// The special service window's call sites: filled by the special service.
void Tf_ost::SpeedButton10Click() {
  // Needs rights of 6 or more and a filled hook; otherwise the click has no effect.
  if (services_.session.rights > 5 && neighbours_.specialService) neighbours_.specialService();
}

void Tf_ost::SpeedButton15Click() {
  if (services_.session.rights > 5 && neighbours_.specialService) neighbours_.specialService();
}

void Tf_ost::closeEvent(QCloseEvent* event) {
  // Comes first, so that no rest is delivered to a window that is closing.
  cancelRest();
  // The request's unwritten lines go with the window.
  request_ = BalanceRequest();
  // The table shows the lines of request_, so the two are emptied together.
  SQL_zp_->removeRows(0, SQL_zp_->rowCount());
  // Printing is available again only after a new selection.
  SpeedButton3->setEnabled(false);
  if (neighbours_.mainWindow)
    if (QWidget* main = neighbours_.mainWindow()) main->show();
  shell::FormBase::closeEvent(event);
}

}  // namespace stock
