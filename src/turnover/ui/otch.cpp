/*
 * Shows the turnover of goods over a period: totals of receipts and sales, a reference balance
 * built on them, and a grid split by days or months. The three selection buttons copy the fields
 * into a request and pass it with a query function to the one shared runner_, which hands back a
 * result to display or an error text. The steps have an order: only a totals result can enable the
 * balance, and only a finished balance enables its print. Both prints take their figures from the
 * texts of the fields, while the CSV comes from grid_. The chosen warehouse lives in warehouse_,
 * warehouseName_ and warehouseFound_, which change together, either from the settings or from the
 * picker.
 */
#include "turnover/ui/otch.h"

#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/group_report.h"
#include "reports/ui/report_window_parts.h"
#include "reports/ui/template_print.h"
#include "shell/shell_services.h"
#include "shell/whole_file.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>

namespace turnover {

using shell::Currency;

namespace {

constexpr int kTurnoverPage = 22;  // the message table's page "turnover"

// Amounts reach the fields as text in the form amountText gives; Button2Click and the prints later
// read that text back, so the format matters beyond display.
void setAmount(shell::TEdit* edit, Currency value) { edit->setText(reports::amountText(value)); }

}  // namespace

// The order matters: layOut places the widgets made above it, showGrid needs StringGrid1, and the
// signal connections need both runner_ and the buttons.
Tf_otch::Tf_otch(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : reports::ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Обороты товара "));
  setWindowFlag(Qt::Tool);
  // Made without a parent, like DBGrid1 and StringGrid1 below; placing them in the layouts gives
  // them their owner.
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  DBEdit1 = add<shell::TDBEdit>("DBEdit1");
  DBEdit1->setReadOnly(true);
  DBEdit1->setToolTip(QStringLiteral("Подбор склада по  щелчку "));
  CheckBox5 = add<shell::TCheckBox>("CheckBox5", QStringLiteral("Включен фильтр по складу"));
  CheckBox5->setChecked(true);
  CheckBox2 = add<shell::TCheckBox>("CheckBox2", QStringLiteral("В ценах закупки"));
  CheckBox2->setChecked(true);
  CheckBox3 = add<shell::TCheckBox>("CheckBox3", QStringLiteral("В ценах закупки"));
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Выполнить выборку"));
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Печать"));
  // Makes one result field: read-only, because its text is an output that the prints pass on as it
  // stands.
  const auto field = [this](const char* name, const QString& hint = {}) {
    auto* edit = add<shell::TEdit>(name);
    edit->setReadOnly(true);
    edit->setToolTip(hint);
    return edit;
  };
  Edit6 = field("Edit6");
  Edit11 = field("Edit11");
  Edit19 = field("Edit19");
  Edit30 = field("Edit30");
  Edit21 = field("Edit21");
  Edit7 = field("Edit7");
  Edit12 = field("Edit12");
  Edit16 = field("Edit16");
  Edit22 = field("Edit22", QStringLiteral("Скидки учитываются только в рознице"));
  Edit17 = field("Edit17", QStringLiteral("Продажи без возвратов"));
  Edit18 = field("Edit18", QStringLiteral("продажи в закупочных ценах"));
  Button2 = add<shell::TButton>("Button2", QStringLiteral("="));
  Edit20 = field("Edit20", QStringLiteral("продажи в рознице минус продажи в закупочных ценах"));
  Edit23 = field("Edit23", QStringLiteral(" в  ценах на дату конца дня перед началом периода"));
  Edit24 = field("Edit24", QStringLiteral("закупки-возвраты-перемещения"));
  Edit25 = field("Edit25", QStringLiteral(" в усредненных  ценах "));
  Edit26 = field("Edit26");
  Edit29 = field("Edit29", QStringLiteral("Переоценки+Округление"));
  Edit28 = field("Edit28", QStringLiteral("продажи+скидки-возвраты"));
  Edit27 = field("Edit27", QStringLiteral("остаток  в   ценах на конец периода"));
  SpeedButton6 = add<shell::TSpeedButton>("SpeedButton6", QStringLiteral("Рассчитать"));
  SpeedButton6->setToolTip(QStringLiteral("Для активации включите/выключите  оба чек-бокса перед выборкой"));
  // Stays off until a totals run reports balanceEnabled; SpeedButton1Click and openFromMenu switch
  // it off again.
  SpeedButton6->setEnabled(false);
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Печать"));
  SpeedButton7->setEnabled(false);
  DateEdit5 = new shell::TDateEdit();
  DateEdit6 = new shell::TDateEdit();
  // The order of the entries counts: SpeedButton5Click takes index 1 as months and any other index
  // as days.
  ComboBox1 = add<shell::TComboBox>("ComboBox1", QStringList{QStringLiteral("по дням"), QStringLiteral("по месяцам")});
  CheckBox4 = add<shell::TCheckBox>("CheckBox4", QStringLiteral("фильтр по группе товара"));
  DBGrid1 = new QListWidget();
  // One row more than there are value rows, since row 0 holds the day or month labels.
  StringGrid1 = new QTableWidget(turnover::kGridValueRows + 1, 1);
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Выбрать"));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Сохранить в файл (csv)"));
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("CSV-files|*.csv"));
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Закрыть"));
  LabelBusy = add<shell::TLabel>("LabelBusy");

  layOut();
  // Nothing has been read yet, so this draws the captions alone.
  showGrid();

  // Totals, balance and grid share this one runner, so the two handlers below serve all three
  // kinds of run. It is given connection parameters, not the window's own Db, and the query
  // functions work on the Db they receive as an argument.
  runner_ = std::make_unique<reports::ReportRunner>(services_.db().params(), this);
  // While a report runs its own button waits; another run cancels it and starts anew.
  connect(runner_.get(), &reports::ReportRunner::started, this, [this] {
    LabelBusy->setText(QStringLiteral("Выборка..."));
    SpeedButton1->setEnabled(false);
    SpeedButton5->setEnabled(false);
  });
  // SpeedButton6 is left alone here on purpose: whether it may be pressed depends on the totals
  // result, not on the end of a run.
  connect(runner_.get(), &reports::ReportRunner::finished, this, [this] {
    LabelBusy->clear();
    SpeedButton1->setEnabled(true);
    SpeedButton5->setEnabled(true);
  });
  // The busy line counts the rows read so far.
  auto* ticker = new QTimer(this);
  // Without the busy check a tick after the end of a run would write the text back over the line
  // that the finished handler has just cleared.
  connect(ticker, &QTimer::timeout, this, [this] {
    if (runner_->isBusy())
      LabelBusy->setText(QStringLiteral("Выборка... прочитано строк: %1").arg(runner_->rowsCounted()));
  });
  ticker->start(250);

  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_otch::SpeedButton1Click);
  connect(Button2, &QPushButton::clicked, this, &Tf_otch::Button2Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_otch::SpeedButton2Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_otch::SpeedButton6Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &Tf_otch::SpeedButton7Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_otch::SpeedButton5Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_otch::SpeedButton3Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_otch::SpeedButton4Click);
  connect(CheckBox4, &QCheckBox::clicked, this, &Tf_otch::CheckBox4Click);
  // A line edit has no clicked signal, so eventFilter catches the mouse press instead.
  DBEdit1->installEventFilter(this);

  // Registered under the same kWarehouseCaller that DBEdit1Click passes to the picker; the two
  // must match for the choice to come back here. A picked warehouse counts as found without
  // another query, and the window then comes back to the front.
  catalog::SkladCallers::of(services_).registerWriteBack(kWarehouseCaller, this,
                                                         [this](const catalog::WarehouseChoice& choice) {
                                                           warehouse_ = choice.key;
                                                           warehouseFound_ = true;
                                                           warehouseName_ = choice.name;
                                                           DBEdit1->setText(choice.name);
                                                           show();
                                                           activateWindow();
                                                         });
  created();
}

Tf_otch::~Tf_otch() = default;

// Builds three group boxes side by side over the grid by days or months. In each box the counter
// row moves on only with the second addWidget, so a label and its field share a row, and after the
// loop row is the next free one.
void Tf_otch::layOut() {
  auto* top = new QGroupBox();
  auto* grid = new QGridLayout(top);
  reports::addPeriodFields(*grid, 0, 0, QStringLiteral("с "), DateEdit1, DateEdit2);
  grid->addWidget(DBEdit1, 0, 4, 1, 2);
  grid->addWidget(CheckBox5, 0, 6, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Обороты за период")), 1, 0, 1, 2);
  grid->addWidget(SpeedButton1, 1, 2, 1, 2);
  grid->addWidget(SpeedButton2, 1, 4);

  auto* receipts = new QGroupBox(QStringLiteral("Закупки"));
  auto* r = new QGridLayout(receipts);
  int row = 0;
  r->addWidget(CheckBox2, row++, 0, 1, 2);
  for (auto [label, edit] : std::initializer_list<std::pair<const char*, QWidget*>>{{"Закупки", Edit6},
                                                                                    {"Списания", Edit11},
                                                                                    {"Возвраты", Edit19},
                                                                                    {"Перемещения", Edit30},
                                                                                    {"Закупки - возвраты =", Edit21}}) {
    // The labels are narrow UTF-8 literals with Cyrillic text, hence the explicit fromUtf8.
    r->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
    r->addWidget(edit, row++, 1);
  }
  auto* sales = new QGroupBox(QStringLiteral("Продажи"));
  auto* s = new QGridLayout(sales);
  row = 0;
  s->addWidget(CheckBox3, row++, 0, 1, 2);
  for (auto [label, edit] :
       std::initializer_list<std::pair<const char*, QWidget*>>{{"Продажи", Edit7},
                                                               {"Возвраты", Edit12},
                                                               {"Скидки", Edit16},
                                                               {"Продажи - возвраты - скидки =", Edit22},
                                                               {"Продано в рознице", Edit17},
                                                               {"Продано в закупочных", Edit18}}) {
    s->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
    s->addWidget(edit, row++, 1);
  }
  // Here row is 7: the check box took row 0 and the six fields rows 1 to 6.
  s->addWidget(Button2, row, 0);
  s->addWidget(Edit20, row, 1);
  auto* balance = new QGroupBox(QStringLiteral("Справочный баланс (по выборкам  из оборотов в рознице)"));
  auto* b = new QGridLayout(balance);
  row = 0;
  for (auto [label, edit] : std::initializer_list<std::pair<const char*, QWidget*>>{{"Остаток на начало", Edit23},
                                                                                    {"+Закуплено", Edit24},
                                                                                    {"- Списано ", Edit25},
                                                                                    {"+Ревизии", Edit26},
                                                                                    {"+Переоценки и округ.", Edit29},
                                                                                    {"- Продано", Edit28},
                                                                                    {"=Остаток", Edit27}}) {
    b->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
    b->addWidget(edit, row++, 1);
  }
  // The seven fields filled rows 0 to 6, so both buttons stand in row 7.
  b->addWidget(SpeedButton6, row, 0);
  b->addWidget(SpeedButton7, row, 1);
  grid->addWidget(receipts, 2, 0, 1, 3);
  grid->addWidget(sales, 2, 3, 1, 3);
  grid->addWidget(balance, 2, 6, 1, 2);

  auto* lower = new QGroupBox(QStringLiteral("Обороты с разбивкой по дням / месяцам"));
  auto* l = new QGridLayout(lower);
  reports::addPeriodFields(*l, 0, 0, QStringLiteral("за период с "), DateEdit5, DateEdit6);
  l->addWidget(ComboBox1, 0, 4);
  l->addWidget(CheckBox4, 0, 5);
  l->addWidget(SpeedButton5, 0, 6);
  l->addWidget(SpeedButton3, 0, 7);
  l->addWidget(StringGrid1, 1, 0, 1, 6);
  l->addWidget(DBGrid1, 1, 6, 1, 2);
  l->addWidget(LabelBusy, 2, 0, 1, 6);
  l->addWidget(SpeedButton4, 2, 7);

  // Setting this layout on the window makes the two outer group boxes its children. The stretch of
  // 1 gives spare height to the lower box with the grid.
  auto* main = new QVBoxLayout(this);
  main->addWidget(top);
  main->addWidget(lower, 1);
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->horizontalHeader()->setDefaultSectionSize(140);
  resize(1100, 720);
}

// Below level 3 the user gets a message and the window is not shown. Otherwise the balance buttons
// are locked, the warehouse is taken from the settings and all four dates become today, whatever
// an earlier opening left in them.
void Tf_otch::openFromMenu(int rights, QPoint mainTopLeft) {
  if (rights < 3) {
    say(services_.messages.mainform(13));
    return;
  }
  SpeedButton6->setEnabled(false);
  SpeedButton7->setEnabled(false);
  // An empty or non-numeric setting becomes 0 here, and key 0 is looked up like any other.
  setWarehouse(services_.settings.sklad.trimmed().toInt());
  const QDate today = QDate::currentDate();
  for (shell::TDateEdit* edit : {DateEdit1, DateEdit2, DateEdit5, DateEdit6}) edit->setDate(today);
  // Levels 3 and 4 cannot ask for receipts at purchase prices: the box is cleared as well as
  // disabled, because the requests read its tick. From level 5 it is enabled again but keeps the
  // tick it had.
  if (rights < 5) {
    CheckBox2->setChecked(false);
    CheckBox2->setEnabled(false);
  } else {
    CheckBox2->setEnabled(true);
  }
  move(mainTopLeft + QPoint(0, 35));
  show();
  raise();
}

// Sets the key first and then looks up its name. warehouseFound_ becomes true only if the query
// yields a value, so after an unknown key or a database error the name is empty and
// warehouseChosen stops any run that filters by warehouse.
void Tf_otch::setWarehouse(int key) {
  warehouse_ = key;
  warehouseName_.clear();
  // Key 0 is a warehouse like any other (the new database's own one).
  warehouseFound_ = false;
  try {
    const QVariant found = services_.db().scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {key});
    // Judged by whether a value came back, not by its text: a warehouse with a blank name still
    // counts as found.
    warehouseFound_ = found.isValid();
    warehouseName_ = found.toString().trimmed();
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  DBEdit1->setText(warehouseName_);
}

// A press of any mouse button on the warehouse field opens the picker. Returning true keeps the
// press from reaching the edit itself.
bool Tf_otch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBEdit1 && event->type() == QEvent::MouseButtonPress) {
    DBEdit1Click();
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

// With no warehousePicker set, or when it gives null, the click does nothing. The choice does not
// return from this call; it arrives through the write-back registered in the constructor.
void Tf_otch::DBEdit1Click() {
  catalog::Tf_sklad* picker = warehousePicker ? warehousePicker() : nullptr;
  if (!picker) return;
  picker->showForCaller(kWarehouseCaller, this);
}

// Guards the totals and the grid. With the filter unticked the run covers no particular warehouse,
// so a missing one does not matter; with it ticked, an unfound warehouse gives the message and
// false.
bool Tf_otch::warehouseChosen() {
  if (!CheckBox5->isChecked() || warehouseFound_) return true;
  say(QStringLiteral("Не выбран склад: щелкните по полю склада и выберите его"));
  return false;
}

// Blanks the fields rather than leaving the "0" set before the run, so that a failed selection
// cannot be read as a turnover of zero.
void Tf_otch::fail(const QString& error, const std::vector<shell::TEdit*>& blanked) {
  for (shell::TEdit* edit : blanked) edit->clear();
  say(error);
}

// Checks the period and the warehouse before touching anything, so a refused run leaves the
// earlier figures in place.
void Tf_otch::SpeedButton1Click() {
  const auto chosen = periodOf(*DateEdit1, *DateEdit2);
  if (!chosen || !warehouseChosen()) return;
  TotalsRequest request;
  request.period = *chosen;
  request.byWarehouse = CheckBox5->isChecked();
  request.warehouse = warehouse_;
  request.receiptsAtCost = CheckBox2->isChecked();
  request.salesAtCost = CheckBox3->isChecked();
  // Wider than the eleven fields the result fills: Edit20 and the seven balance fields are reset
  // too, or an old margin and balance would stand beside new totals.
  const std::vector<shell::TEdit*> fields = {Edit6,  Edit11, Edit19, Edit30, Edit21, Edit7,  Edit12,
                                             Edit16, Edit22, Edit17, Edit18, Edit20, Edit23, Edit24,
                                             Edit25, Edit26, Edit29, Edit28, Edit27};
  for (shell::TEdit* edit : fields) edit->setText(QStringLiteral("0"));
  // An earlier balance no longer belongs to the totals being read, so both its calculation and its
  // print are locked until the new result arrives.
  SpeedButton6->setEnabled(false);
  SpeedButton7->setEnabled(false);
  // The query function captures a copy of the request and nothing of the window, so changes to the
  // dates or check boxes during the run do not affect it. Only the two later functions touch the
  // fields.
  runner_->run<PeriodTotals>(
      [request](shell::Db& db, reports::RowCounter& counter) { return periodTotals(db, request, &counter); },
      [this](const PeriodTotals& t) {
        setAmount(Edit6, t.purchases);
        setAmount(Edit11, t.writeOffs);
        setAmount(Edit19, t.supplierReturns);
        setAmount(Edit30, t.transfers);
        setAmount(Edit21, t.purchasesLessReturns);
        setAmount(Edit7, t.sales);
        setAmount(Edit12, t.saleReturns);
        setAmount(Edit16, t.discounts);
        setAmount(Edit22, t.netSales);
        setAmount(Edit17, t.retailSold);
        setAmount(Edit18, t.costSold);
        // The one place that can unlock the balance; after a failed run it stays locked.
        SpeedButton6->setEnabled(t.balanceEnabled);
      },
      [this, fields](const QString& error) { fail(error, fields); });
}

// Works from the texts of Edit17 and Edit18. If they give no margin, as after a failed run has
// blanked them, Edit20 keeps what it had.
void Tf_otch::Button2Click() {
  if (const auto margin = marginOf(Edit17->text(), Edit18->text())) setAmount(Edit20, *margin);
}

// Joins the opening words, the first date, message 3, the second date, message 4 and the warehouse
// name. The argument selects only the opening words: 2 for the totals, 5 for the balance.
QString Tf_otch::reportTitle(int message) const {
  return services_.messages.mess(kTurnoverPage, message) + DateEdit1->text() +
         services_.messages.mess(kTurnoverPage, 3) + DateEdit2->text() + services_.messages.mess(kTurnoverPage, 4) +
         warehouseName_;
}

// The inner function holds name and variables by reference, so it may be used only while this call
// lasts; it must not be stored for later.
void Tf_otch::printTemplate(const QString& name, const reports::Report::VariableHandler& variables) {
  showPrint([&](reports::PreparedReport* prepared, QString* error) {
    return reports::TemplatePrint{name, {}, variables}.prepare(prepared, error);
  });
}

void Tf_otch::SpeedButton2Click() {
  // The margin printed is the figures' own, whether "=" was pressed or not;
  // the field's text only where the figures are no numbers.
  const std::optional<Currency> margin = marginOf(Edit17->text(), Edit18->text());
  const QString marginText = margin ? reports::amountText(*margin) : Edit20->text();
  // Two keys are easily confused: "vozv" carries returns from buyers (Edit12), "vozvp" returns to
  // suppliers (Edit19).
  const QHash<QString, QVariant> values = {
      {QStringLiteral("titl"), reportTitle(2)},   {QStringLiteral("zak"), Edit6->text()},
      {QStringLiteral("prod"), Edit7->text()},    {QStringLiteral("spis"), Edit11->text()},
      {QStringLiteral("vozv"), Edit12->text()},   {QStringLiteral("vozvp"), Edit19->text()},
      {QStringLiteral("skidki"), Edit16->text()}, {QStringLiteral("prod_z"), Edit18->text()},
      {QStringLiteral("prod_p"), marginText}};
  printTemplate(QStringLiteral("svodo.lrf"), reports::variableTable(values));
}

// Calculates the balance for the period in the upper date fields. Unlike the totals it ignores
// CheckBox5 and insists on a found warehouse, because the request always names a single one.
void Tf_otch::SpeedButton6Click() {
  const auto chosen = periodOf(*DateEdit1, *DateEdit2);
  if (!chosen) return;
  if (!warehouseFound_) {
    say(QStringLiteral("Не выбран склад: щелкните по полю склада и выберите его"));
    return;
  }
  BalanceRequest request;
  request.period = *chosen;
  request.warehouse = warehouse_;
  request.firmCode =
      balanceFirm(warehouse_, services_.settings.sklad, services_.settings.firm, services_.settings.firm2);
  request.receiptsAtCost = CheckBox2->isChecked();
  request.salesAtCost = CheckBox3->isChecked();
  // No balance is calculated with receipts at purchase prices. The exit comes before the fields
  // are reset, so they keep their contents.
  if (request.receiptsAtCost) return;
  const std::vector<shell::TEdit*> fields = {Edit23, Edit24, Edit25, Edit26, Edit29, Edit28, Edit27};
  for (shell::TEdit* edit : fields) edit->setText(QStringLiteral("0"));
  runner_->run<BalanceResult>(
      [request](shell::Db& db, reports::RowCounter& counter) { return referenceBalance(db, request, &counter); },
      [this](const BalanceResult& result) {
        // Adapter through which showBalance reports its messages: they go to tellStep if one is
        // set, which replaces the message box, otherwise to say.
        struct Steps : BalanceDialogs {
          Tf_otch* window;
          void tell(const QString& message) override {
            if (window->tellStep)
              window->tellStep(message);
            else
              window->say(message);
          }
        } dialogs;
        // The pointer has no initial value, so it must be set before showBalance can call tell.
        dialogs.window = this;
        showBalance(result, dialogs, [this](BalanceField field, Currency value) {
          // Member pointers name the field without naming a window, which lets one static table
          // serve every instance. A new BalanceField needs an entry here, since a value not in the
          // table is dropped without a sign.
          static const std::pair<BalanceField, shell::TEdit * Tf_otch::*> edits[] = {
              {BalanceField::Opening, &Tf_otch::Edit23},    {BalanceField::Purchased, &Tf_otch::Edit24},
              {BalanceField::WrittenOff, &Tf_otch::Edit25}, {BalanceField::Stocktaking, &Tf_otch::Edit26},
              {BalanceField::Repricing, &Tf_otch::Edit29},  {BalanceField::Sold, &Tf_otch::Edit28},
              {BalanceField::Closing, &Tf_otch::Edit27}};
          for (const auto& [f, edit] : edits)
            if (f == field) setAmount(this->*edit, value);
        });
        // The only place that unlocks the balance print, reached after showBalance has returned.
        SpeedButton7->setEnabled(true);
      },
      [this, fields](const QString& error) { fail(error, fields); });
}

void Tf_otch::SpeedButton7Click() {
  // "spis" is also a key in the totals print, but there it carries Edit11; here it is the
  // balance's own write-off figure, Edit25.
  const QHash<QString, QVariant> values = {
      {QStringLiteral("titl"), reportTitle(5)},  {QStringLiteral("ost1"), Edit23->text()},
      {QStringLiteral("zak2"), Edit24->text()},  {QStringLiteral("spis"), Edit25->text()},
      {QStringLiteral("rev"), Edit26->text()},   {QStringLiteral("pcn"), Edit29->text()},
      {QStringLiteral("prod2"), Edit28->text()}, {QStringLiteral("ost2"), Edit27->text()}};
  printTemplate(QStringLiteral("balans.lrf"), reports::variableTable(values));
}

// Runs on a user's click only, as setChecked does not emit clicked. Each tick reads the groups
// afresh, and unticking leaves the list empty.
void Tf_otch::CheckBox4Click() {
  DBGrid1->clear();
  if (CheckBox4->isChecked()) fillGroups();
}

// Fills the list with names for the eye and keeps each FID under UserRole, where SpeedButton5Click
// reads it.
void Tf_otch::fillGroups() {
  try {
    QSqlQuery query =
        services_.db().exec(QStringLiteral("select FID, FDESCR from TPGROUP where FUD = 0 order by FDESCR"));
    while (shell::Db::next(query)) {
      auto* item = new QListWidgetItem(query.value(1).toString().trimmed());
      item->setData(Qt::UserRole, query.value(0).toInt());
      DBGrid1->addItem(item);
    }
    // Preselects the first group, so that a selection can run straight after ticking the box.
    if (DBGrid1->count() > 0) DBGrid1->setCurrentRow(0);
  } catch (const shell::DbError& error) {
    // Rows added before the error are dropped, so a partly read list is not offered as the full
    // one.
    DBGrid1->clear();
    say(error.text());
  }
}

// Has a period of its own, DateEdit5 to DateEdit6, but shares the warehouse and its filter box
// with the totals above.
void Tf_otch::SpeedButton5Click() {
  const auto chosen = periodOf(*DateEdit5, *DateEdit6);
  if (!chosen || !warehouseChosen()) return;
  GridFilter filter;
  filter.byWarehouse = CheckBox5->isChecked();
  filter.warehouse = warehouse_;
  filter.byGroup = CheckBox4->isChecked();
  filter.unit = ComboBox1->currentIndex() == 1 ? ColumnUnit::Months : ColumnUnit::Days;
  if (filter.byGroup) {
    // Null when the list is empty, for instance after fillGroups failed; the run then stops with a
    // message instead of going on without the filter.
    QListWidgetItem* group = DBGrid1->currentItem();
    if (!group) {
      say(QStringLiteral("Не выбрана группа товара"));
      return;
    }
    filter.group = group->data(Qt::UserRole).toInt();
  }
  runner_->run<TurnoverGrid>(
      [period = *chosen, filter](shell::Db& db, reports::RowCounter& counter) {
        return turnoverGrid(db, period, filter, &counter);
      },
      [this](const TurnoverGrid& grid) {
        // Kept as a member because the CSV export reads grid_, not the table on the screen.
        grid_ = grid;
        showGrid();
      },
      [this](const QString& error) {
        // Never half a grid: the captions alone, and the error.
        grid_ = TurnoverGrid();
        showGrid();
        say(error);
      });
}

// Redraws the table from grid_, with captions in column 0 and labels in row 0, so values are
// shifted by one both ways. With three columns of data the table has four, and its cell at row 2,
// column 3 shows values[1][2]. gridCaptions must supply kGridValueRows + 1 texts, the first for
// the label row.
void Tf_otch::showGrid() {
  const QStringList captions = gridCaptions();
  StringGrid1->setColumnCount(grid_.columns() + 1);
  for (int row = 0; row <= kGridValueRows; ++row) {
    // The table owns its items and deletes the one it replaces, so repeated redraws do not pile
    // up.
    StringGrid1->setItem(row, 0, new QTableWidgetItem(captions[row]));
    for (int c = 0; c < grid_.columns(); ++c)
      StringGrid1->setItem(
          row, c + 1, new QTableWidgetItem(row == 0 ? grid_.labels[c] : reports::amountText(grid_.values[row - 1][c])));
  }
}

// A chooseSaveFile that is set replaces the dialog; either way an empty path means cancelled, and
// nothing is written.
void Tf_otch::SpeedButton3Click() {
  const QString path =
      chooseSaveFile ? chooseSaveFile(SaveDialog1) : (SaveDialog1->execute() ? SaveDialog1->fileName() : QString());
  if (path.isEmpty()) return;
  // An older file of that name stays whole unless the new one is on the disk.
  // As every report file: where it went, or why it did not.
  const QString error = shell::writeWholeFile(path, gridCsv(grid_));
  say(error.isEmpty() ? reports::savedMessage(path) : error);
}

// The close call goes on to closeEvent, which resets the group filter, so that need not be done
// here.
void Tf_otch::SpeedButton4Click() {
  for (shell::TEdit* edit : {Edit6, Edit11, Edit7, Edit12, Edit16, Edit17}) edit->clear();
  close();
}

// List and tick are reset together: a ticked filter over an empty list would make
// SpeedButton5Click refuse to run. The list is cleared directly because setChecked does not
// trigger CheckBox4Click.
void Tf_otch::closeEvent(QCloseEvent* event) {
  DBGrid1->clear();
  CheckBox4->setChecked(false);
  reports::ReportWindow::closeEvent(event);
}

}  // namespace turnover
