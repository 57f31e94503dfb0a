/*
 * Builds a consolidated report for a period, a warehouse and the ticked groups, and writes it to a
 * CSV file on request. BitBtn1Click collects the request and starts the runner; showReport takes
 * over the finished report, from which the grid makes its cells and BitBtn2Click its file. The
 * grid model reads report_ directly, so rows are dropped from the model before report_ is emptied,
 * and report_ is filled before the model is told of its rows. Closing the window discards the
 * report.
 */
#include "reports/ui/svod2.h"

#include "reports/ui/report_window_parts.h"
#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace reports {

Tf_svod2::Tf_svod2(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Сводный 2"));
  setWindowFlag(Qt::Tool);
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  DBEdit2 = add<shell::TDBEdit>("DBEdit2");
  DBEdit2->setReadOnly(true);
  DBEdit2->setToolTip(QStringLiteral("Подбор по  щелчку "));
  auto* GroupBox1 = new QGroupBox();
  CheckListBox1 = addTo<shell::TCheckListBox>(GroupBox1, "CheckListBox1");
  SpeedButton5 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton5", QStringLiteral("Отметить все"));
  SpeedButton6 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton6", QStringLiteral("Убрать отметки"));
  BitBtn1 = add<shell::TBitBtn>("BitBtn1", QStringLiteral("Сформировать отчет"));
  BitBtn2 = add<shell::TBitBtn>("BitBtn2", QStringLiteral("В файл для Excel"));
  sg1 = new QTableView();
  rows_ = new ReportRowsModel(consolidatedCaptions(), this);
  sg1->setModel(rows_);
  auto* GroupBox2 = new QGroupBox();
  // Makes a read-only total field that starts at "0", the same text BitBtn1Click puts back before
  // a new report.
  const auto total = [this, GroupBox2](const char* name) {
    auto* edit = addTo<shell::TEdit>(GroupBox2, name);
    edit->setReadOnly(true);
    edit->setText(QStringLiteral("0"));
    return edit;
  };
  Edit1 = total("Edit1");
  Edit2 = total("Edit2");
  Edit3 = total("Edit3");
  Edit4 = total("Edit4");
  Edit5 = total("Edit5");
  Label7 = add<shell::TLabel>("Label7", QStringLiteral("Минуточку...."));
  Label7->hide();
  ProgressBar1 = new QProgressBar();
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("CSV - кодировка utf8  |*.csv|Все|*"));

  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel(QStringLiteral("c")));
  top->addWidget(DateEdit1);
  top->addWidget(new QLabel(QStringLiteral("по")));
  top->addWidget(DateEdit2);
  top->addWidget(new QLabel(QStringLiteral("Склад")));
  top->addWidget(DBEdit2);
  top->addWidget(BitBtn1);
  top->addWidget(BitBtn2);
  top->addWidget(Label7);
  top->addStretch();
  auto* groups = new QVBoxLayout(GroupBox1);
  groups->addWidget(CheckListBox1, 1);
  groups->addWidget(SpeedButton5);
  groups->addWidget(SpeedButton6);
  GroupBox1->setFixedWidth(260);
  auto* middle = new QHBoxLayout();
  middle->addWidget(sg1, 1);
  middle->addWidget(GroupBox1);
  auto* totals = new QGridLayout(GroupBox2);
  int column = 0;
  for (auto [caption, edit] :
       std::initializer_list<std::pair<const char*, shell::TEdit*>>{{"Итого в закупке", Edit1},
                                                                    {"Продано", Edit2},
                                                                    {"Остаток", Edit3},
                                                                    {"Итого сумма закупки", Edit4},
                                                                    {"Итого сумма продажи", Edit5}}) {
    // The caption goes above its field in the same column, so the column moves on only after both
    // are placed.
    totals->addWidget(new QLabel(QString::fromUtf8(caption)), 0, column);
    totals->addWidget(edit, 1, column++);
  }
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(middle, 1);
  main->addWidget(ProgressBar1);
  main->addWidget(GroupBox2);
  sg1->verticalHeader()->hide();
  sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resize(1100, 650);

  runner_ = std::make_unique<ReportRunner>(services_.db().params(), this);
  // The button is off while a report is read, so a click cannot start a second one over it.
  connect(runner_.get(), &ReportRunner::started, this, [this] { BitBtn1->setEnabled(false); });
  connect(runner_.get(), &ReportRunner::finished, this, [this] { BitBtn1->setEnabled(true); });
  // The worker only changes counters; this timer, on the window's side, carries them to the
  // progress bar five times a second. It runs as long as the window exists and does nothing while
  // the runner is idle.
  auto* ticker = new QTimer(this);
  connect(ticker, &QTimer::timeout, this, [this] {
    if (!runner_->isBusy()) return;
    // The total is 0 until the worker first reports, and a QProgressBar whose minimum and maximum
    // are both 0 turns into a busy indicator; at least 1 keeps it an ordinary bar.
    ProgressBar1->setMaximum(std::max(1, goodsTotal_->load()));
    ProgressBar1->setValue(static_cast<int>(runner_->rowsCounted()));
  });
  ticker->start(200);

  connect(BitBtn1, &QPushButton::clicked, this, &Tf_svod2::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &Tf_svod2::BitBtn2Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_svod2::SpeedButton5Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_svod2::SpeedButton6Click);
  created();
}

Tf_svod2::~Tf_svod2() = default;

// Prepares the window before showing it. The group list is rebuilt for the current warehouse, so
// ticks from an earlier opening are lost.
void Tf_svod2::openFromMenu(QPoint mainTopLeft) {
  move(mainTopLeft + QPoint(0, 35));
  warehouse_ = services_.settings.sklad.trimmed().toInt();
  setToday({DateEdit1, DateEdit2});
  CheckListBox1->clear();
  // The name and the groups share one try: if the name cannot be read, the groups are not asked
  // for and the list stays empty. The window opens even so, after the error has been told.
  try {
    DBEdit2->setText(services_.db()
                         .scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {warehouse_})
                         .toString()
                         .trimmed());
    addGroupItems(*CheckListBox1, liveGroups(services_.db(), warehouse_));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  show();
  raise();
  DateEdit1->setFocus();
}

void Tf_svod2::SpeedButton5Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

void Tf_svod2::SpeedButton6Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

void Tf_svod2::BitBtn1Click() {
  const QString title = services_.messages.mess(16, 4);
  const QString text = services_.messages.mess(16, 3);
  const bool go =
      askOkCancel ? askOkCancel(title, text)
                  : QMessageBox::question(this, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  if (!go) return;
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  // The request is filled completely here and copied into the worker, so later changes to the
  // ticks, dates or settings do not affect a read under way.
  ConsolidatedRequest request;
  request.period = *period;
  request.warehouse = warehouse_;
  request.sizes = services_.settings.siz;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->item(i)->checkState() == Qt::Checked)
      request.groups.push_back(CheckListBox1->item(i)->data(Qt::UserRole).toInt());
  Label7->show();
  // The model goes first, because its cell function reads report_.rows, which the next line
  // empties.
  rows_->clear();
  report_ = ConsolidatedReport();
  for (shell::TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5}) edit->setText(QStringLiteral("0"));
  ProgressBar1->setValue(0);
  // Reset before the run, so the timer does not show the previous report's total.
  goodsTotal_->store(0);
  // The worker gets its own copy of the pointer and so reaches the total without going through the
  // window.
  auto total = goodsTotal_;
  runner_->run<ConsolidatedReport>(
      [request, total](shell::Db& db, RowCounter& counter) {
        // done is a running count while the counter takes increments, so only the difference is
        // added: with 40 counted and done at 55 it adds 15. A repeated or smaller done adds
        // nothing.
        return consolidatedReport(db, request, [&counter, total](int done, int all) {
          total->store(all);
          if (done > counter.rows()) counter.add(done - counter.rows());
        });
      },
      [this](ConsolidatedReport& report) {
        Label7->hide();
        // The grid and totals were already cleared at the click, so an empty report needs only the
        // message.
        if (report.rows.empty()) {
          say(QStringLiteral("Не выбраны группы"));
          return;
        }
        showReport(std::move(report));
      },
      [this](const QString& failure) {
        Label7->hide();
        say(failure);
      });
}

// Takes the report over by move, without copying its rows, and then points the model at them.
void Tf_svod2::showReport(ConsolidatedReport&& report) {
  report_ = std::move(report);
  rows_->showRows(static_cast<int>(report_.rows.size()), [this](int row, int column) {
    // A row past the end gives an empty text instead of an access outside the vector.
    if (row >= static_cast<int>(report_.rows.size())) return QString();
    return consolidatedCell(report_.rows[static_cast<std::size_t>(row)], column);
  });
  // Sets the bar to full whatever the last tick showed; the 1 again covers a maximum of 0.
  ProgressBar1->setMaximum(std::max(1, static_cast<int>(report_.rows.size())));
  ProgressBar1->setValue(static_cast<int>(report_.rows.size()));
  Edit1->setText(amountText(report_.received));
  Edit2->setText(amountText(report_.sold));
  Edit3->setText(amountText(report_.stock));
  Edit4->setText(amountText(report_.purchaseSum));
  Edit5->setText(amountText(report_.saleSum));
  // Starts at 1, so column 0 keeps its width.
  for (int c = 1; c < kConsolidatedColumns; ++c) sg1->resizeColumnToContents(c);
  // What the build of a year's report used besides its rows goes back to the system.
  releaseFreedMemory();
}

void Tf_svod2::BitBtn2Click() {
  const QString path = chooseSaveFile ? chooseSaveFile(SaveDialog1) : shell::chosenFile(*SaveDialog1);
  // The path is asked for first, so with no report the dialog still appears but no file is
  // written.
  if (path.isEmpty() || report_.rows.empty()) return;
  // UTF-8 as its save dialog says, with the mark that has a spreadsheet
  // program read it so.
  say(writeCsvFile(path, csvBytes(consolidatedCsvLines(report_), CsvEncoding::Utf8WithMark)).message);
}

void Tf_svod2::closeEvent(QCloseEvent* event) {
  // The report goes with the window, as the group reports' do: a year's rows
  // are not kept while it is closed.
  rows_->clear();
  // The model has let go of its rows above, so they can be freed here; only after that does
  // releaseFreedMemory have their memory to give back.
  report_ = ConsolidatedReport();
  releaseFreedMemory();
  Label7->hide();
  if (showMainWindow) showMainWindow();
  // Comes last and cancels a read still under way.
  ReportWindow::closeEvent(event);
}

}  // namespace reports
