/*
 * Calculates the profit of goods over a period, limited to a chosen firm and warehouse. Goods
 * arrive either one at a time through Stroka, which adds a line at once, or as a whole list
 * through groupComputation, which clears the report and works through the runner. In both cases
 * the rows go into rows_, countRow adds them to the totals and the row count, and then showLines
 * and showTotals refresh the screen. The grid's first row holds the titles, so goods row n is
 * rows_[n - 1], an offset that the display, the growth of the table and the CSV export all depend
 * on.
 */
#include "reports/ui/pribyl.h"

#include "catalog/goods_list_query.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "pricing/ui/podbor3.h"
#include "reports/group_report.h"
#include "reports/period_report.h"
#include "reports/picked_names.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_window_parts.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <algorithm>
#include <iterator>

namespace reports {

namespace {

// The two caller numbers are used both when this window registers for a picker's answer and when
// it opens the picker, so the two places must use the same constant.
constexpr int kProfitFirmCaller = 35;
constexpr int kProfitWarehouseCaller = 21;
// The title row is included, so 49 goods fit before the table has to grow.
constexpr int kProfitStartRows = 50;

// Titles shown from the start until the first clearing, which replaces them with texts from the
// message table.
const QStringList& profitStartTitles() {
  static const QStringList titles{QStringLiteral("Товар"),
                                  QStringLiteral("код"),
                                  QStringLiteral("Цена з. "),
                                  QStringLiteral("Цена р."),
                                  QStringLiteral("Закуплено(кол=сумм)"),
                                  QStringLiteral("Продано (кол=сумм)"),
                                  QStringLiteral("Полученная прибыль"),
                                  QStringLiteral("Ожидаемая прибыль"),
                                  QStringLiteral("Недобор"),
                                  QStringLiteral("Списано")};
  return titles;
}

}  // namespace

Tf_pribyl::Tf_pribyl(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Анализ прибыльности"));
  setWindowFlag(Qt::Tool);
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  DBEdit3 = add<shell::TDBEdit>(QStringLiteral("DBEdit3"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Выбор товара"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Очистить отчет"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("В файл"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Полученная прибыль"));
  Label6 = add<shell::TLabel>(QStringLiteral("Label6"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Ожидаемая прибыль"));
  Label7 = add<shell::TLabel>(QStringLiteral("Label7"));
  Label5 = add<shell::TLabel>(QStringLiteral("Label5"), QStringLiteral("Недобор"));
  Label8 = add<shell::TLabel>(QStringLiteral("Label8"));
  StringGrid1 = new QTableView();
  grid_ = new ReportRowsModel(QStringList(kProfitColumns, QString()), this);
  StringGrid1->setModel(grid_);
  // Must be set before layOut, which already calls showLines and needs the row count.
  shownRows_ = kProfitStartRows;
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  SaveDialog1 = add<shell::TSaveDialog>(QStringLiteral("SaveDialog1"), QStringLiteral("Excel,Calc (*.CSV)|*.CSV"));
  LabelBusy = add<shell::TLabel>(QStringLiteral("LabelBusy"));
  layOut();

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Расчет..."), this);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_pribyl::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_pribyl::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_pribyl::SpeedButton3Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  // The firm list offered is the one for own firms. A choice made there comes back through this
  // callback and changes the filter for the goods calculated afterwards, not the rows already
  // listed.
  caller_ = addFirmCaller(
      kProfitFirmCaller, catalog::postListOf(catalog::PostFilter::OwnFirms),
      [this](const catalog::PickedFirm& firm) { setFirm(firm.code()); }, *this);
  addWarehouseCaller(services_, kProfitWarehouseCaller, *this, [this](int key) { setWarehouse(key); });
  created();
}

Tf_pribyl::~Tf_pribyl() = default;

void Tf_pribyl::layOut() {
  DBEdit2->setReadOnly(true);
  DBEdit3->setReadOnly(true);
  SpeedButton3->setHint(QStringLiteral("Сохранить в файл"));
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->verticalHeader()->setVisible(false);
  // Both headers are hidden because the titles are drawn as row 0 of the table itself.
  StringGrid1->horizontalHeader()->setVisible(false);
  titles_ = profitStartTitles();
  showLines();
  // The two fields are read-only and serve as buttons: the event filter turns a press on them into
  // opening a picker.
  DBEdit2->installEventFilter(this);
  DBEdit3->installEventFilter(this);

  auto* g = new QGridLayout(this);
  addPeriodFields(*g, 0, 0, QStringLiteral("c"), DateEdit1, DateEdit2);
  g->addWidget(new QLabel(QStringLiteral("фирма")), 0, 4);
  g->addWidget(DBEdit3, 0, 5);
  g->addWidget(new QLabel(QStringLiteral("склад")), 0, 6);
  g->addWidget(DBEdit2, 0, 7);
  g->addWidget(SpeedButton1, 1, 0, 1, 2);
  g->addWidget(SpeedButton2, 1, 2, 1, 2);
  g->addWidget(SpeedButton3, 1, 4);
  g->addWidget(LabelBusy, 1, 5, 1, 2);
  g->addWidget(SpeedButton7, 1, 7);
  g->addWidget(StringGrid1, 2, 0, 1, 8);
  g->addWidget(Label1, 3, 0, 1, 2);
  g->addWidget(Label6, 3, 2, 1, 2);
  g->addWidget(Label2, 4, 0, 1, 2);
  g->addWidget(Label7, 4, 2, 1, 2);
  g->addWidget(Label5, 5, 0, 1, 2);
  g->addWidget(Label8, 5, 2, 1, 2);
  g->setRowStretch(2, 1);
  resize(1100, 640);
}

// Sets period, firm and warehouse back to today and the settings at each opening. Rows already in
// the report are not cleared here.
void Tf_pribyl::openFromMenu(QPoint mainTopLeft) {
  setToday({DateEdit1, DateEdit2});
  move(mainTopLeft + QPoint(0, 35));
  setFirm(services_.settings.firm);
  // An unset warehouse reads every warehouse; key 0 is the first one itself.
  bool numbered = false;
  // Surrounding spaces are allowed, so " 3 " selects warehouse 3. The flag is needed because toInt
  // also returns 0 for text that is no number, and 0 is a real key.
  const int sklad = services_.settings.sklad.trimmed().toInt(&numbered);
  if (numbered) {
    setWarehouse(sklad);
  } else {
    warehouse_.reset();
    DBEdit2->clear();
  }
  services_.session.goodsPickerMode = 2;
  show();
  raise();
  DateEdit1->setFocus();
}

// The code is stored before the name is looked up, so the filter works with it even if the lookup
// fails. The field is cleared first, so an error message does not appear beside the name of the
// previous firm.
void Tf_pribyl::setFirm(const QString& code) {
  firm_ = code.trimmed();
  DBEdit3->clear();
  DBEdit3->setText(shownFirmName(services_.db(), firm_, [this](const QString& error) { say(error); }));
}

// Works like setFirm: the key counts for the filter at once, and the name is only for display.
void Tf_pribyl::setWarehouse(int key) {
  warehouse_ = key;
  DBEdit2->clear();
  DBEdit2->setText(shownWarehouseName(services_.db(), key, [this](const QString& error) { say(error); }));
}

// A press that belongs to one of the fields ends here; other events go to the base class.
bool Tf_pribyl::eventFilter(QObject* watched, QEvent* event) {
  if (pickerFieldPressed(watched, event,
                         {{DBEdit2, [this] { DBEdit2Click(); }}, {DBEdit3, [this] { DBEdit3Click(); }}}))
    return true;
  return FormBase::eventFilter(watched, event);
}

// Without the msklad setting a press does nothing, and the warehouse from the settings stays in
// force. DBEdit3Click applies the same condition to the firm.
void Tf_pribyl::DBEdit2Click() {
  if (services_.settings.msklad) showWarehousePicker(warehousePicker, kProfitWarehouseCaller, *this);
}

void Tf_pribyl::DBEdit3Click() {
  if (services_.settings.msklad) showFirmPicker(firmPicker, kProfitFirmCaller, *this);
}

// The goods picker is supplied from outside through a hook, which may be unset or return null. The
// picker mode is set again before each opening because the session is shared and not owned by this
// window.
void Tf_pribyl::SpeedButton1Click() {
  stock::Tf_podbor3* picker = goodsPicker ? goodsPicker() : nullptr;
  if (!picker) return;
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  services_.session.goodsPickerMode = 2;
  picker->openForProfitability(frameGeometry(), screen->availableGeometry());
}

// Empties the report but leaves shownRows_ alone, so a table that has grown keeps its size and
// shows blank rows. Period, firm and warehouse also stay.
void Tf_pribyl::SpeedButton2Click() {
  for (shell::TLabel* label : {Label6, Label7, Label8}) label->clear();
  for (shell::Currency& total : totals_) total = {};
  titles_.clear();
  // Message numbers start at 1 and columns at 0: column 0 takes text 1, column 9 takes text 10.
  for (int c = 0; c < profitStartTitles().size(); ++c) titles_ << services_.messages.mess(kProfitMessagePage, c + 1);
  nextRow_ = 0;
  // Swapping with an empty vector gives up the storage too; clear() would keep the capacity.
  std::vector<ProfitRow>().swap(rows_);
  showLines();
  // The report is gone: its rows' memory goes back to the system.
  releaseFreedMemory();
}

// Hands the model a row count and a function that formats cells on request. Row 0 gives the titles
// and row 1 gives rows_[0]; with three goods, the rows from 4 on are blank.
void Tf_pribyl::showLines() {
  grid_->showRows(shownRows_, [this](int row, int column) {
    if (row == 0) return titles_.value(column);
    const auto at = static_cast<std::size_t>(row - 1);
    return at < rows_.size() ? profitCell(rows_[at], column) : QString();
  });
}

// Returns nothing when the period is not valid, and the callers then stop without changing the
// report. An unset warehouse_ is passed on as unset.
std::optional<ProfitFilter> Tf_pribyl::filter() {
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return std::nullopt;
  // The chosen firm and warehouse limit the documents read.
  return ProfitFilter{*period, firm_, warehouse_};
}

// Counts a row into the totals and the table size but does not store it; the caller puts it into
// rows_. With 49 goods listed, the next one gets r = 50 and the table grows to 51 rows, titles
// included.
void Tf_pribyl::countRow(const ProfitRow& row) {
  const int r = nextRow_ + 1;
  // The table grows with the rows instead of refusing the fiftieth.
  shownRows_ = std::max(shownRows_, r + 1);
  totals_[0] += row.profit;
  totals_[1] += row.expected;
  totals_[2] += row.shortfall;
  ++nextRow_;
}

void Tf_pribyl::showTotals() {
  Label6->setText(amountText(totals_[0]));
  Label7->setText(amountText(totals_[1]));
  Label8->setText(amountText(totals_[2]));
}

// Adds one goods item below the existing rows, each with the filter valid at that moment. An
// unknown item is skipped silently. The same item may be added twice and then counts twice in the
// totals.
void Tf_pribyl::Stroka(int goods) {
  const std::optional<ProfitFilter> period = filter();
  if (!period) return;
  try {
    const std::optional<ProfitGoods> item = profitGoods(services_.db(), goods);
    if (!item) return;
    // Both reads finish before push_back stores anything, so a database error leaves rows and
    // totals as they were.
    rows_.push_back(profitRow(*item, goodsMovement(services_.db(), goods, *period)));
    countRow(rows_.back());
    showLines();
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  showTotals();
}

// Replaces the report with the goods of a list. The period is checked before the clearing, so an
// invalid one leaves the old report standing. The list and the filter are captured by value for
// the run. If the calculation fails, the report stays empty.
void Tf_pribyl::groupComputation(const catalog::GoodsListQuery& list) {
  const std::optional<ProfitFilter> period = filter();
  if (!period) return;
  SpeedButton2Click();
  ProfitFilter grouped = *period;
  grouped.group = goodsListGroup(list);
  runner_->run<std::vector<ProfitRow>>(
      [list, period = grouped](shell::Db& db, RowCounter& counter) {
        return groupProfit(db, profitGoodsList(db, list, &counter), period, &counter);
      },
      [this](std::vector<ProfitRow>& rows) {
        // The table sized to the list, then filled from its first row.
        shownRows_ = std::max(shownRows_, static_cast<int>(rows.size()) + kProfitStartRows);
        // The counting comes before the transfer below, because the swap or move leaves nothing in
        // the received vector to count.
        for (const ProfitRow& row : rows) countRow(row);
        // Taken over whole: a second copy of a catalogue's rows would double the peak.
        if (rows_.empty())
          rows_.swap(rows);
        else
          rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        // Frees what the received vector still holds after the transfer, before the memory is
        // handed back.
        std::vector<ProfitRow>().swap(rows);
        showLines();
        showTotals();
        // What the build used besides its rows goes back to the system.
        releaseFreedMemory();
      },
      [this](const QString& failure) { say(failure); });
}

// Reads a cell through the grid's model, so row 0 gives the titles and the file carries the same
// texts as the screen.
QString Tf_pribyl::cellText(int row, int column) const { return grid_->text(row, column); }

// Saves the titles and the counted goods: with three goods in a table of 50 rows, min(50, 3 + 1)
// gives 4 lines. An empty path means that no file was chosen.
void Tf_pribyl::SpeedButton3Click() {
  const QString path = chooseCsvPath(chooseSaveFile, *SaveDialog1, this);
  if (path.isEmpty()) return;
  // The titles and the goods rows written, not the grid's blank rows below them; Windows-1251 as every
  // report file a spreadsheet opens.
  const int rows = std::min(grid_->rowCount(), nextRow_ + 1);
  const CsvWriteResult written =
      writeCsvFile(path, csvBytes(profitCsvLines(rows, grid_->columnCount(),
                                                 [this](int row, int column) { return cellText(row, column); }),
                                  CsvEncoding::Windows1251));
  say(written.message);  // where it went, or why it did not
}

// The goods picker is hidden along with the report it fills, but not destroyed. The hook is asked
// again here because this window keeps no pointer to the picker.
void Tf_pribyl::closeEvent(QCloseEvent* event) {
  if (stock::Tf_podbor3* picker = goodsPicker ? goodsPicker() : nullptr) picker->hide();
  ReportWindow::closeEvent(event);
}

}  // namespace reports
