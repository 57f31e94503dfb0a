/*
 * Provides the common frame of the reports that are filtered by goods groups, a warehouse and a
 * period. SpeedButton2 gathers the ticked groups and the period and passes control to runReport;
 * showTotals and fail are the two ways to present the outcome. The frame leaves sorting, CSV lines
 * and clearing to sortRows, csvLines and clearReport, and shows the rows through rows_. Warehouse
 * and firm come from picker windows that call back under the two caller numbers given to the
 * constructor. The export button is enabled by showTotals and disabled again on closing.
 */
#include "reports/ui/group_report_window.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/picked_names.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_window_parts.h"
#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace reports {

// The two caller numbers tell the pickers which window to write back to, so they serve both for
// registering here and for opening the pickers later.
GroupReportWindow::GroupReportWindow(const shell::FormEnvironment& environment, shell::ShellServices& services,
                                     int warehouseCaller, int firmCaller, QWidget* parent)
    : ReportWindow(environment, services, parent), warehouseCaller_(warehouseCaller), firmCaller_(firmCaller) {
  setWindowFlag(Qt::Tool);
  Label3 = add<shell::TLabel>("Label3", QStringLiteral("Фирма"));
  DBEdit3 = add<shell::TDBEdit>("DBEdit3");
  DBEdit3->setReadOnly(true);
  DBEdit3->setToolTip(QStringLiteral("Подбор по  щелчку "));
  Label4 = add<shell::TLabel>("Label4", QStringLiteral("Склад"));
  DBEdit2 = add<shell::TDBEdit>("DBEdit2");
  DBEdit2->setReadOnly(true);
  DBEdit2->setToolTip(QStringLiteral("Подбор по  щелчку "));
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  CheckBox1 = add<shell::TCheckBox>("CheckBox1", QStringLiteral("Фильтр по группам"));
  CheckBox1->setChecked(true);
  CheckListBox1 = add<shell::TCheckListBox>("CheckListBox1");
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Отметить все"));
  SpeedButton6 = add<shell::TSpeedButton>("SpeedButton6", QStringLiteral("Убрать отметки"));
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Выборка  "));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("В Excel"));
  SpeedButton7->setToolTip(QStringLiteral("Сохранить в файл формата csv-excel"));
  // There is nothing to save yet; showTotals enables the button.
  SpeedButton7->setEnabled(false);
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Закрыть"));
  DBGrid2 = new QTableView();
  rows_ = new ReportRowsModel({}, this);
  DBGrid2->setModel(rows_);
  Label1 = add<shell::TLabel>("Label1", QStringLiteral("Итого"));
  l_itogo = add<shell::TLabel>("l_itogo", QStringLiteral("0"));
  Label2 = add<shell::TLabel>("Label2", QStringLiteral("В закупочных"));
  l_itogo_z = add<shell::TLabel>("l_itogo_z", QStringLiteral("0"));
  Label5 = add<shell::TLabel>("Label5", QStringLiteral("Маржа"));
  l_itogo_m = add<shell::TLabel>("l_itogo_m", QStringLiteral("0"));
  Label7 = add<shell::TLabel>("Label7", QStringLiteral("Код товара"));
  l_ost1 = add<shell::TLabel>("l_ost1");
  Label6 = add<shell::TLabel>("Label6", QStringLiteral("Остаток"));
  l_ost = add<shell::TLabel>("l_ost");
  LabelBusy = add<shell::TLabel>("LabelBusy");
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("CSV-файлы|*.csv|Все|*"));
  // All the widgets have to exist by now, since layOut places them and also sets up the grid.
  layOut();

  runner_ = std::make_unique<ReportRunner>(services_.db().params(), this);
  // The build button is off from the runner's start to its finish, so a second click cannot start
  // another run in between.
  connect(runner_.get(), &ReportRunner::started, this, [this] {
    LabelBusy->setText(QStringLiteral("Выборка..."));
    SpeedButton2->setEnabled(false);
  });
  connect(runner_.get(), &ReportRunner::finished, this, [this] {
    LabelBusy->clear();
    SpeedButton2->setEnabled(true);
  });
  // Four times a second the label shows how many rows have been read. When the runner is idle the
  // tick leaves the label alone, so the text cleared on finish stays cleared.
  auto* ticker = new QTimer(this);
  connect(ticker, &QTimer::timeout, this, [this] {
    if (runner_->isBusy())
      LabelBusy->setText(QStringLiteral("Выборка... прочитано строк: %1").arg(runner_->rowsCounted()));
  });
  ticker->start(250);

  connect(SpeedButton2, &QToolButton::clicked, this, &GroupReportWindow::SpeedButton2Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &GroupReportWindow::SpeedButton7Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &GroupReportWindow::SpeedButton5Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &GroupReportWindow::SpeedButton6Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &QWidget::close);
  connect(DBGrid2, &QTableView::clicked, this, [this] { balanceLine(); });
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &GroupReportWindow::sortBy);
  // The two read-only fields are watched for clicks that open a picker, the grid for Enter and the
  // group list for typed search text.
  for (QObject* watched : {static_cast<QObject*>(DBEdit2), static_cast<QObject*>(DBEdit3),
                           static_cast<QObject*>(DBGrid2), static_cast<QObject*>(CheckListBox1)})
    watched->installEventFilter(this);

  // The choice brings both key and name, so the fields are filled directly, without the name
  // lookup that setWarehouse makes. The window then comes back to the front.
  catalog::SkladCallers::of(services_).registerWriteBack(warehouseCaller_, this,
                                                         [this](const catalog::WarehouseChoice& choice) {
                                                           warehouse_ = choice.key;
                                                           warehouseName_ = choice.name;
                                                           DBEdit2->setText(choice.name);
                                                           show();
                                                           raise();
                                                           activateWindow();
                                                         });
  firmRegistration_ = catalog::addRaisingCaller(
      firmCaller_, catalog::PostFilter::OwnFirms, *this, [this](const QString& code) { setFirm(code); }, QString());
}

GroupReportWindow::~GroupReportWindow() = default;

// Builds three bands: the filters on top, the grid with the group list beside it, and the totals
// below. Only the middle band stretches with the window's height.
void GroupReportWindow::layOut() {
  auto* top = new QGridLayout();
  top->addWidget(Label3, 0, 0);
  top->addWidget(DBEdit3, 0, 1);
  top->addWidget(Label4, 0, 2);
  top->addWidget(DBEdit2, 0, 3);
  addPeriodFields(*top, 0, 4, QStringLiteral("c"), DateEdit1, DateEdit2);
  top->addWidget(SpeedButton2, 0, 8);
  top->addWidget(SpeedButton7, 0, 9);
  top->setColumnStretch(10, 1);

  auto* groups = new QVBoxLayout();
  groups->addWidget(CheckBox1);
  groups->addWidget(CheckListBox1, 1);
  auto* marks = new QHBoxLayout();
  marks->addWidget(SpeedButton5);
  marks->addWidget(SpeedButton6);
  groups->addLayout(marks);
  auto* middle = new QHBoxLayout();
  middle->addWidget(DBGrid2, 1);
  middle->addLayout(groups);
  CheckListBox1->setFixedWidth(260);

  auto* bottom = new QHBoxLayout();
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, l_itogo, Label2, l_itogo_z, Label5, l_itogo_m, Label7,
                                                    l_ost1, Label6, l_ost, LabelBusy})
    bottom->addWidget(w);
  bottom->addStretch();
  bottom->addWidget(SpeedButton4);

  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(middle, 1);
  main->addLayout(bottom);
  DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid2->verticalHeader()->hide();
  resize(1000, 600);
}

// Starts from the firm and warehouse of the settings, reloads the groups and sets both dates to
// today, so earlier picks are not kept. All this is done before show, so the window appears
// filled.
void GroupReportWindow::openFromMenu(QPoint mainTopLeft) {
  move(mainTopLeft + QPoint(0, 35));
  setFirm(services_.settings.firm);
  // Text that is not a number, blank included, gives key 0.
  setWarehouse(services_.settings.sklad.trimmed().toInt());
  fillGroups();
  setToday({DateEdit1, DateEdit2});
  show();
  raise();
}

// A code without a name empties the field; a database error is reported and leaves the previous
// text.
void GroupReportWindow::setFirm(const QString& code) {
  try {
    DBEdit3->setText(pickedFirmName(services_.db(), code).value_or(QString()));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void GroupReportWindow::setWarehouse(int key) {
  // The key is stored before the name is looked up, so it holds even when the lookup reports an
  // error.
  warehouse_ = key;
  warehouseName_ = shownWarehouseName(services_.db(), key, [this](const QString& error) { say(error); });
  DBEdit2->setText(warehouseName_);
}

void GroupReportWindow::fillGroups() {
  CheckListBox1->clear();
  try {
    addGroupItems(*CheckListBox1, liveGroups(services_.db()));
  } catch (const shell::DbError& error) {
    // After an error the list is left empty rather than partly filled.
    CheckListBox1->clear();
    say(error.text());
  }
}

// Returns the keys in list order, taken from each item's Qt::UserRole data. CheckBox1 is not
// consulted here, so the result depends on the ticks alone.
std::vector<int> GroupReportWindow::tickedGroups() const {
  std::vector<int> keys;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->checkState() == Qt::Checked)
      keys.push_back(CheckListBox1->item(i)->data(Qt::UserRole).toInt());
  return keys;
}

void GroupReportWindow::SpeedButton5Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

void GroupReportWindow::SpeedButton6Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

// The totals go back to 0 and keyList_ is renewed before the period is checked. Without a period
// the run stops there, with the totals already reset; otherwise runReport finds the fresh group
// list in keyList_.
void GroupReportWindow::SpeedButton2Click() {
  l_itogo->setText(QStringLiteral("0"));
  l_itogo_z->setText(QStringLiteral("0"));
  l_itogo_m->setText(QStringLiteral("0"));
  keyList_ = groupKeyList(tickedGroups());
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  runReport(*period);
}

// Called with the totals of a finished report, it also opens the way to the export. The margin's
// caption and value are shown or hidden together; the value is written even while hidden.
void GroupReportWindow::showTotals(shell::Currency retail, shell::Currency cost, bool marginShown,
                                   shell::Currency margin) {
  SpeedButton7->setEnabled(true);
  l_itogo->setText(amountText(retail));
  l_itogo_z->setText(amountText(cost));
  Label5->setVisible(marginShown);
  l_itogo_m->setVisible(marginShown);
  l_itogo_m->setText(amountText(margin));
}

// Drops the displayed rows and the report data before the message, so no earlier result stands
// beside the error.
void GroupReportWindow::fail(const QString& error) {
  rows_->clear();
  clearReport();
  say(error);
}

void GroupReportWindow::SpeedButton7Click() {
  // A chooseSaveFile function, when set, replaces the standard dialog; an empty path from either
  // ends the export.
  const QString path = chooseSaveFile ? chooseSaveFile(SaveDialog1) : shell::chosenFile(*SaveDialog1);
  if (path.isEmpty()) return;
  const QStringList lines = csvLines();
  // Without lines no file is created or overwritten; the user gets a message instead.
  if (lines.isEmpty()) {
    say(unwritableMessage(path));
    return;
  }
  say(writeCsvFile(path, csvBytes(lines, CsvEncoding::Windows1251)).message);
}

// Like DBEdit3Click, this opens a picker only when the msklad setting is on; otherwise the field
// keeps its value and the click has no effect.
void GroupReportWindow::DBEdit2Click() {
  if (services_.settings.msklad) showWarehousePicker(warehousePicker, warehouseCaller_, *this);
}

void GroupReportWindow::DBEdit3Click() {
  if (services_.settings.msklad) showFirmPicker(firmPicker, firmCaller_, *this);
}

// Shows the latest balance of the goods in the current row, whose code is read from column 0. Runs
// on a click in the grid and on Enter.
void GroupReportWindow::balanceLine() {
  const int row = DBGrid2->currentIndex().row();
  // With no current cell the row is -1, and after a shorter report it could lie past the end.
  if (row < 0 || row >= rows_->rowCount()) return;
  const int goods = rows_->text(row, 0).toInt();
  try {
    const auto balance = latestBalance(services_.db(), goods);
    // Goods without a balance get a blank field, which keeps them apart from a balance of 0.
    l_ost->setText(balance ? numberText(*balance) : QString());
    l_ost1->setText(QString::number(goods));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void GroupReportWindow::sortBy(int column) {
  if (rowCount() == 0) return;
  // The rows are sorted where they lie: the grid keeps its current cell, as before.
  sortRows(column);
  rows_->rowsChanged();
}

// Finds a group by typed letters. Each key adds to the text kept in the session, and the first
// item that contains it anywhere, in either case, becomes current: "мо" and then "л" looks for
// "МОЛ". Without a match the current row stays, but the text keeps the new letter until it is
// cleared.
void GroupReportWindow::groupListKey(const QString& text, bool clear) {
  QString& typed = services_.session.typeAheadText;
  if (clear) {
    typed.clear();
    setWindowTitle(QString());
    return;
  }
  typed += text;
  const QString wanted = typed.toUpper();
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->text().toUpper().contains(wanted)) {
      CheckListBox1->setCurrentRow(i);
      return;
    }
}

void GroupReportWindow::setColumns(const QStringList& captions) { rows_->setCaptions(captions); }

// Formats a number with at most two decimals and the system's decimal point, without trailing
// zeros: 12.50 becomes 12.5 and 100.00 becomes 100. Infinity and NaN give an empty text.
QString GroupReportWindow::shown(double value) {
  if (!std::isfinite(value)) return {};
  QString text = QString::number(value, 'f', 2);
  // The zeros are cut only behind a point, and the loop stops at the point itself, so the zeros of
  // 100 survive.
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  // A small negative value such as -0.001 is rounded to -0.00 and trimmed to -0; the sign is
  // dropped here.
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  const QString point = QLocale::system().decimalPoint();
  // The replacement comes last because the trimming above looks for a plain point.
  if (point != QStringLiteral(".")) text.replace(u'.', point);
  return text;
}

bool GroupReportWindow::eventFilter(QObject* watched, QEvent* event) {
  if (pickerFieldPressed(watched, event,
                         {{DBEdit2, [this] { DBEdit2Click(); }}, {DBEdit3, [this] { DBEdit3Click(); }}}))
    return true;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Both the main Enter key and the one on the keypad show the balance, and the grid does not
    // get the key.
    if (watched == DBGrid2 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      balanceLine();
      return true;
    }
    if (watched == CheckListBox1) {
      // Either key drops the whole search text, not just its last letter.
      if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace) {
        groupListKey({}, true);
        return true;
      }
      // Keys without printable text, such as the arrows, go on to the list and still move through
      // it. A space counts as printable, so it extends the search text instead of changing a tick.
      if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
        groupListKey(key->text(), false);
        return true;
      }
    }
  }
  return FormBase::eventFilter(watched, event);
}

void GroupReportWindow::closeEvent(QCloseEvent* event) {
  // The report goes with the window: nothing is left to save until the next build.
  rows_->clear();
  clearReport();
  // Comes after both clears, when the rows and the report data have been let go.
  releaseFreedMemory();
  SpeedButton7->setEnabled(false);
  // The main window is brought back only if a function for it was set.
  if (showMainWindow) showMainWindow();
  ReportWindow::closeEvent(event);
}

}  // namespace reports
