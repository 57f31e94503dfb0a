/*
 * Computes and shows a counterparty's settlements: goods documents in one list, cash orders in the
 * other, with totals and a balance. The radio group picks the side, and each side has its own pair
 * of grids and models, of which one pair is visible. SpeedButton1Click gathers the fields into a
 * request and gives it to the runner; the result comes back to fill, which keeps it in shown_ for
 * the later check and rebuilds the lists. Clicking a row in one visible list moves the other to
 * the row with the same document number.
 */
#include "reports/ui/vzaim.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/period_report.h"
#include "reports/picked_names.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_window_parts.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace reports {

namespace {

// The same number registers the window for picked firms in the constructor and goes to the picker
// in DBEdit1Click; the two uses must agree. The warehouse number below works the same way with
// DBEdit2Click.
constexpr int kSettlementCounterpartyCaller = 25;
constexpr int kSettlementWarehouseCaller = 17;
constexpr int kSettlementPage = 36;  // settlements
// The role under which the models are given their sort values; gridClicked reads document numbers
// through it, so it gets the number and not the shown text.
constexpr int kSettlementSortRole = Qt::UserRole + 1;

QString settlementDateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }
QString settlementTimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

// A cell shows its text and sorts by its value, so that sums and dates
// sort as numbers and dates do.
void addSettlementCash(SortedCells& cells, const SettlementCash& c) {
  // The order of the six cells is the column order of both cash grids. gridClicked relies on the
  // document number being in column 1.
  cells.add(QString::number(c.fid), c.fid);
  cells.add(QString::number(c.document), c.document);
  cells.add(amountText(c.sum), c.sum.toDouble());
  cells.add(settlementDateText(c.date), c.date);
  cells.add(settlementTimeText(c.time), c.time);
  cells.add(c.author, c.author);
}

// Makes a model of the given width with blank titles. Cells are added one after another with no
// mark between rows, so the width must equal the number of cells added per row.
ReportRowsModel* settlementListModel(int columns, QObject* parent) {
  return new ReportRowsModel(QStringList(columns, QString()), parent);
}

// Selects the first row, in the current sort order, whose value in the column equals key. When
// several rows match, the later ones are not visited; when none does, the grid keeps its place.
void settlementMoveTo(shell::TDBGrid* grid, ReportRowsModel* model, int column, int key) {
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->sortValue(row, column).toInt() == key) {
      grid->setCurrentIndex(model->index(row, column));
      grid->scrollTo(model->index(row, column));
      return;
    }
}

}  // namespace

// Builds the widgets, then the models, then calls layOut, which ties the two together and so needs
// both. Signals and picker callers are connected after that, and created() comes last, when the
// window is complete.
Tf_vzaim::Tf_vzaim(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Взаиморасчеты"));
  setWindowFlag(Qt::Tool);
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("Контрагент"));
  DBEdit1 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit1"));
  RadioGroup1 =
      addTo<shell::TRadioGroup>(GroupBox1, QStringLiteral("RadioGroup1"), QString(),
                                QStringList{QStringLiteral("Как покупатель"), QStringLiteral("Как поставщик")});
  // Buyer is the starting side; it matches the pair of grids that layOut leaves visible.
  RadioGroup1->setItemIndex(0);
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  // Both date fields are made without a name or parent here; layOut hands them to addPeriodFields.
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  ChBx_skl = add<shell::TCheckBox>(QStringLiteral("ChBx_skl"), QStringLiteral("фильтр кассы по складу"));
  ChBx_frm = add<shell::TCheckBox>(QStringLiteral("ChBx_frm"), QStringLiteral("фильтр  по контрагенту"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Рассчитать"));
  Button1 = add<shell::TButton>(QStringLiteral("Button1"), QStringLiteral("Проверка таблиц "));
  Button2 = add<shell::TButton>(QStringLiteral("Button2"), QStringLiteral("Сальдо по контрагенту (полный расчет)"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("КАССА"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("ТОВАР"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Edit3 = add<shell::TEdit>(QStringLiteral("Edit3"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Label6 = add<shell::TLabel>(QStringLiteral("Label6"), QStringLiteral("возвраты/списания"));
  Edit4 = add<shell::TEdit>(QStringLiteral("Edit4"));
  Edit5 = add<shell::TEdit>(QStringLiteral("Edit5"));
  const QStringList cashTitles{QStringLiteral("Сумма"), QStringLiteral("Дата"), QStringLiteral("Время"),
                               QStringLiteral("Кассир")};
  DBGrid_kp = add<shell::TDBGrid>(QStringLiteral("DBGrid_kp"),
                                  QStringList{QStringLiteral("П.Ордер"), QStringLiteral("Продажа")} + cashTitles);
  DBGrid_kr =
      add<shell::TDBGrid>(QStringLiteral("DBGrid_kr"),
                          QStringList{QStringLiteral("Р.Ордер"), QStringLiteral("Закупка/Возврат")} + cashTitles);
  DBGrid_dr = add<shell::TDBGrid>(
      QStringLiteral("DBGrid_dr"),
      QStringList{QStringLiteral("Продажа"), QStringLiteral("Сумма р."), QStringLiteral("Ордер"),
                  QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Кассир"), QStringLiteral("Тип")});
  DBGrid_dp =
      add<shell::TDBGrid>(QStringLiteral("DBGrid_dp"),
                          QStringList{QStringLiteral("Закупка"), QStringLiteral("Сумма з."), QStringLiteral("Сумма р."),
                                      QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Кассир")});
  LabelBusy = add<shell::TLabel>(QStringLiteral("LabelBusy"));
  // Widths follow the cells that fill adds: a sale has 7, with the basis at the end, while a
  // receipt and a cash order have 6.
  cashIn_ = settlementListModel(6, this);
  cashOut_ = settlementListModel(6, this);
  sales_ = settlementListModel(7, this);
  receipts_ = settlementListModel(6, this);
  layOut();

  // The runner takes the busy label by reference, so the label has to exist by now.
  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Расчет..."), this);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_vzaim::SpeedButton1Click);
  connect(Button1, &QPushButton::clicked, this, &Tf_vzaim::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &Tf_vzaim::Button2Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  connect(RadioGroup1->buttons(), &QButtonGroup::idClicked, this, [this](int) { RadioGroup1Click(); });
  // The filter reads the radio group when it is called, not now, so it follows a side chosen after
  // the window was built. A picked firm comes back through setCounterparty, which looks the name
  // up by code.
  caller_ = addFirmCaller(
      kSettlementCounterpartyCaller,
      [this]() -> std::optional<catalog::PostFilter> {
        return RadioGroup1->itemIndex() == 0 ? catalog::PostFilter::Buyers : catalog::PostFilter::Suppliers;
      },
      [this](const catalog::PickedFirm& firm) { setCounterparty(firm.code()); }, *this);
  addWarehouseCaller(services_, kSettlementWarehouseCaller, *this, [this](int key) { setWarehouse(key); });
  created();
}

Tf_vzaim::~Tf_vzaim() = default;

// Sets the starting state of the widgets, binds each grid to its model and places everything. It
// runs once, from the constructor, after the models are made.
void Tf_vzaim::layOut() {
  DBEdit1->setReadOnly(true);
  DBEdit1->setHint(QStringLiteral("Подбор по  щелчку "));
  DBEdit2->setReadOnly(true);
  DBEdit2->setHint(QStringLiteral("Подбор по  щелчку "));
  DBGrid_kp->setHint(QStringLiteral("Для \"Как поставщик\" выводится касса по расходу"));
  // There is no result to check yet; fill enables the button.
  Button1->setEnabled(false);
  for (shell::TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5}) edit->setReadOnly(true);
  const std::pair<shell::TDBGrid*, ReportRowsModel*> grids[] = {
      {DBGrid_kp, cashIn_}, {DBGrid_kr, cashOut_}, {DBGrid_dr, sales_}, {DBGrid_dp, receipts_}};
  for (const auto& [grid, model] : grids) {
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionsClickable(true);
    // A title click sorts a list that has rows, ascending.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [model](int column) {
      // The model itself is reordered, so a row number taken before a sort may point at another
      // document after it. That is why the linked lists are matched by number and not by row.
      if (model->rowCount() > 0) model->sort(column, Qt::AscendingOrder);
    });
    connect(grid, &QAbstractItemView::clicked, this,
            [this, grid](const QModelIndex& index) { gridClicked(grid, index.row()); });
  }
  // The supplier pair starts hidden, in step with radio index 0; fill switches the pairs when a
  // result arrives.
  DBGrid_kr->hide();
  DBGrid_dp->hide();
  // The two fields are read-only, so a press on them is free to open a picker; eventFilter catches
  // it.
  DBEdit1->installEventFilter(this);
  DBEdit2->installEventFilter(this);

  auto* party = new QGridLayout(GroupBox1);
  party->addWidget(DBEdit1, 0, 0);
  party->addWidget(RadioGroup1, 1, 0);
  auto* g = new QGridLayout(this);
  g->addWidget(GroupBox1, 0, 0, 2, 2);
  g->addWidget(new QLabel(QStringLiteral("склад")), 0, 2);
  g->addWidget(DBEdit2, 0, 3, 1, 2);
  addPeriodFields(*g, 1, 2, QStringLiteral("c"), DateEdit1, DateEdit2);
  g->addWidget(ChBx_skl, 2, 0);
  g->addWidget(ChBx_frm, 2, 1);
  g->addWidget(SpeedButton1, 2, 3);
  g->addWidget(Button1, 2, 4);
  g->addWidget(Button2, 2, 5);
  g->addWidget(Label3, 3, 0, 1, 3);
  g->addWidget(Label2, 3, 3, 1, 3);
  // Panel2 and Panel1: one grid of each shown at a time.
  auto* goodsPanel = new QVBoxLayout;
  goodsPanel->addWidget(DBGrid_dr);
  goodsPanel->addWidget(DBGrid_dp);
  auto* cashPanel = new QVBoxLayout;
  cashPanel->addWidget(DBGrid_kp);
  cashPanel->addWidget(DBGrid_kr);
  g->addLayout(goodsPanel, 4, 0, 1, 3);
  g->addLayout(cashPanel, 4, 3, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Итого в товаре")), 5, 0);
  g->addWidget(Edit3, 5, 1);
  g->addWidget(new QLabel(QStringLiteral("Итого по кассе")), 5, 3);
  g->addWidget(Edit2, 5, 4);
  g->addWidget(Label6, 6, 0);
  g->addWidget(Edit4, 6, 1);
  g->addWidget(new QLabel(QStringLiteral("сальдо")), 6, 3);
  g->addWidget(Edit1, 6, 4);
  g->addWidget(Edit5, 7, 4, 1, 2);
  g->addWidget(LabelBusy, 7, 0, 1, 2);
  g->addWidget(SpeedButton7, 7, 3);
  g->setRowStretch(4, 1);
  resize(1000, 640);
}

// Texts are looked up by number on this window's page of the message table.
QString Tf_vzaim::mess(int number) const { return services_.messages.mess(kSettlementPage, number); }

// Fills the fields from the settings before showing the window. A warehouse setting that is not a
// number becomes 0, as toInt gives.
void Tf_vzaim::openFromMenu(QPoint mainTopLeft) {
  setWarehouse(services_.settings.sklad.trimmed().toInt());
  setCounterparty(services_.settings.pokup);
  setToday({DateEdit1, DateEdit2});
  showBelowMenu(*this, mainTopLeft);
}

void Tf_vzaim::setCounterparty(const QString& code) {
  // The old counterparty is dropped before the lookup. An unknown code or a database error
  // therefore leaves an empty counterparty and a blank field, never the previous firm under a new
  // choice.
  counterparty_ = {};
  DBEdit1->clear();
  try {
    if (const std::optional<QString> name = pickedFirmName(services_.db(), code.trimmed())) {
      counterparty_ = {code.trimmed(), *name};
      DBEdit1->setText(counterparty_.name);
    }
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// The key is kept whatever the name lookup brings; an error there goes to the operator through
// say, and the request still carries this key.
void Tf_vzaim::setWarehouse(int key) {
  warehouse_ = key;
  warehouseName_ = shownWarehouseName(services_.db(), key, [this](const QString& error) { say(error); });
  DBEdit2->setText(warehouseName_);
}

// Returning true stops the press from reaching the field once its picker action has been run;
// other events go on to the base class.
bool Tf_vzaim::eventFilter(QObject* watched, QEvent* event) {
  if (pickerFieldPressed(watched, event,
                         {{DBEdit1, [this] { DBEdit1Click(); }}, {DBEdit2, [this] { DBEdit2Click(); }}}))
    return true;
  return FormBase::eventFilter(watched, event);
}

void Tf_vzaim::DBEdit1Click() { showFirmPicker(counterpartyPicker, kSettlementCounterpartyCaller, *this); }

void Tf_vzaim::DBEdit2Click() { showWarehousePicker(warehousePicker, kSettlementWarehouseCaller, *this); }

// The result on hand was computed for a side that may no longer be the chosen one, so the check
// waits for the next fill.
void Tf_vzaim::RadioGroup1Click() { Button1->setEnabled(false); }

// Starts a calculation from the fields as they stand. The totals are cleared first, so old sums
// are not read as the answer while the new one is being worked out.
void Tf_vzaim::SpeedButton1Click() {
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();
  // The headings go back to their bare text on each run because fill appends a count to them;
  // without this the counts would pile up from run to run.
  Label3->setText(mess(1));
  Label2->setText(mess(2));
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  // Without a valid period nothing is run and the lists stay as they were.
  if (!period) return;
  SettlementRequest request;
  request.side = RadioGroup1->itemIndex() == 1 ? SettlementSide::Supplier : SettlementSide::Buyer;
  request.warehouse = warehouse_;
  request.period = *period;
  request.counterparty = counterparty_;
  request.cashByWarehouse = ChBx_skl->isChecked();
  request.goodsByCounterparty = ChBx_frm->isChecked();
  // The request is captured by value, so the job reads no widgets and a field changed meanwhile
  // does not alter it.
  runner_->run<Settlement>([request](shell::Db& db, RowCounter& counter) { return settlement(db, request, &counter); },
                           [this](const Settlement& result) { fill(result); },
                           [this](const QString& failure) {
                             clearLists();
                             say(failure);
                           });
}

// Shows a finished calculation. The side comes from the result and not from the radio group, which
// the operator may have switched since the request was made.
void Tf_vzaim::fill(const Settlement& result) {
  shown_ = result;
  const bool buyer = result.side == SettlementSide::Buyer;
  // Empties the models of both sides, so the pair about to be hidden keeps no rows of an earlier
  // run.
  clearLists();
  SortedCells documents;
  for (const SettlementDocument& d : result.documents) {
    documents.add(QString::number(d.fid), d.fid);
    // The cells must follow the grid titles. A sale gives number, sum, cash order, date, time,
    // author, basis; a receipt gives number, two sums, date, time, author. Leaving one out would
    // shift the cells after it.
    if (buyer) {
      documents.add(amountText(d.sumR), d.sumR.toDouble());
      documents.add(QString::number(d.cashOrder), d.cashOrder);
    } else {
      documents.add(amountText(d.sumZ), d.sumZ.toDouble());
      documents.add(amountText(d.sumR), d.sumR.toDouble());
    }
    documents.add(settlementDateText(d.date), d.date);
    documents.add(settlementTimeText(d.time), d.time);
    documents.add(d.author, d.author);
    if (buyer) documents.add(d.basis, d.basis);
  }
  (buyer ? sales_ : receipts_)->showTexts(std::move(documents), kSettlementSortRole);
  SortedCells cash;
  for (const SettlementCash& c : result.cash) addSettlementCash(cash, c);
  (buyer ? cashIn_ : cashOut_)->showTexts(std::move(cash), kSettlementSortRole);
  // Adds the row count to the heading set in SpeedButton1Click: with 12 documents it reads message
  // 1, message 3, then 12.
  Label3->setText(Label3->text() + mess(3) + QString::number(result.documents.size()));
  Label2->setText(Label2->text() + mess(3) + QString::number(result.cash.size()));
  Edit2->setText(amountText(result.cashTotal));
  Edit3->setText(amountText(result.goodsTotal));
  // A zero balance is black here, while the full balance in Button2Click shows zero in green.
  showBalance(Edit1, result.balance, false);
  DBGrid_kp->setVisible(buyer);
  DBGrid_dr->setVisible(buyer);
  DBGrid_kr->setVisible(!buyer);
  DBGrid_dp->setVisible(!buyer);
  for (shell::TDBGrid* grid : {DBGrid_kp, DBGrid_kr, DBGrid_dr, DBGrid_dp}) grid->resizeColumnsToContents();
  Button1->setEnabled(true);
  // The caption beside the returns sum depends on the side: message 4 for a buyer, 6 for a
  // supplier.
  Label6->setText(mess(buyer ? 4 : 6));
  Edit4->setText(amountText(result.returns));
}

// Colours the balance by its sign: above zero green, below zero red. Zero is green when zeroGreen
// is set and black otherwise.
void Tf_vzaim::showBalance(shell::TEdit* edit, shell::Currency balance, bool zeroGreen) {
  edit->setText(amountText(balance));
  const int sign = balanceSign(balance);
  const char* colour = sign > 0 || (sign == 0 && zeroGreen) ? "green" : (sign < 0 ? "red" : "black");
  edit->setStyleSheet(QStringLiteral("color: %1").arg(QString::fromLatin1(colour)));
}

// Empties the rows alone; shown_, the totals and the headings are left to the callers.
void Tf_vzaim::clearLists() {
  for (ReportRowsModel* model : {cashIn_, cashOut_, sales_, receipts_}) model->clear();
}

// Checks the result kept in shown_, without asking the database again, and gives one message per
// finding. The document number stands between two message texts: for a supplier's document 42 with
// no cash, message 13, then 42, then message 14; any other finding ends with message 12.
void Tf_vzaim::Button1Click() {
  const bool buyer = shown_.side == SettlementSide::Buyer;
  for (const SettlementFinding& finding : checkSettlement(shown_)) {
    const QString number = QString::number(finding.document);
    if (finding.kind == FindingKind::NoCash)
      say(buyer ? mess(10) + number + mess(11) : mess(13) + number + mess(14));
    else
      say((buyer ? mess(10) : mess(15)) + number + mess(12));
  }
}

// Computes the balance from the counterparty alone; period, warehouse and check boxes play no
// part. The answer goes to Edit5, apart from the period's balance in Edit1.
void Tf_vzaim::Button2Click() {
  clearLists();
  // A copy, so that picking another firm later does not change what the job works on.
  const Counterparty counterparty = counterparty_;
  runner_->run<shell::Currency>([counterparty](shell::Db& db, RowCounter&) { return fullBalance(db, counterparty); },
                                [this](const shell::Currency& balance) {
                                  showBalance(Edit5, balance, true);
                                  say(QStringLiteral("Ок!"));
                                },
                                [this](const QString& failure) { say(failure); });
}

// Links the lists by document number, which is column 0 in the goods grids and column 1 in the
// cash grids. Clicking sale 120 selects the first cash row whose column 1 holds 120, and clicking
// that row leads back to sale 120. Moving the current cell from code does not emit clicked, so the
// two grids do not keep calling each other.
void Tf_vzaim::gridClicked(shell::TDBGrid* grid, int row) {
  if (row < 0) return;
  const auto key = [grid, row](int column) {
    return grid->model()->index(row, column).data(kSettlementSortRole).toInt();
  };
  if (grid == DBGrid_dr) settlementMoveTo(DBGrid_kp, cashIn_, 1, key(0));
  if (grid == DBGrid_dp) settlementMoveTo(DBGrid_kr, cashOut_, 1, key(0));
  if (grid == DBGrid_kp) settlementMoveTo(DBGrid_dr, sales_, 0, key(1));
  if (grid == DBGrid_kr) settlementMoveTo(DBGrid_dp, receipts_, 0, key(1));
}

void Tf_vzaim::closeEvent(QCloseEvent* event) {
  // A closed window keeps no rows, so reopening it does not show the old lists.
  clearLists();
  ReportWindow::closeEvent(event);
}

}  // namespace reports
