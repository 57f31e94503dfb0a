/*
 * Lists the latest stocktaking of goods, saves that list as CSV and hides goods that were never
 * counted. The selection goes through the runner, and its result is kept in rows_, from which both
 * the grid and the CSV file are made. Hiding works differently: it runs directly on services_.db()
 * and reports its progress through a callback. Both share the one progress bar, so each sets the
 * bar's maximum for itself.
 */
#include "reports/ui/otchinv.h"

#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace reports {

namespace {
constexpr int kPage = 30;  // the message table's page of this window
}

Tf_otchinv::Tf_otchinv(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Последние ревизии"));
  setWindowFlag(Qt::Tool);
  StringGrid1 = new QTableView();
  grid_ = new ReportRowsModel(lastStocktakingCaptions(), this);
  StringGrid1->setModel(grid_);
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Выбрать (Процесс длительный!)"));
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("В файл (Excel, Calc)"));
  SpeedButton3 =
      add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Спрятать в номенклатуре не прошедшие ревизию"));
  ProgressBar1 = new QProgressBar();
  ProgressBar1->setValue(0);
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("csv (Excel)|*.csv"));

  auto* buttons = new QHBoxLayout();
  buttons->addWidget(SpeedButton1);
  buttons->addWidget(SpeedButton2);
  buttons->addWidget(SpeedButton3);
  buttons->addStretch();
  auto* main = new QVBoxLayout(this);
  main->addLayout(buttons);
  main->addWidget(StringGrid1, 1);
  main->addWidget(ProgressBar1);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  int column = 0;
  // The widths can be set only after the model is attached, since the header has no sections
  // before that. The fifth column stays a narrow strip, and showRows gives it no text.
  for (int width : {105, 467, 133, 114, 11}) StringGrid1->setColumnWidth(column++, width);
  resize(900, 600);

  runner_ = std::make_unique<ReportRunner>(services_.db().params(), this);
  // The button stays off while a selection runs, so a second one cannot be started from it. A
  // range of 0 to 0 makes QProgressBar show a moving busy mark.
  connect(runner_.get(), &ReportRunner::started, this, [this] {
    SpeedButton1->setEnabled(false);
    ProgressBar1->setMaximum(0);  // busy: the count of goods is not known yet
  });
  // The maximum has to leave 0 again, or the bar would go on showing the busy mark after the work
  // is done.
  connect(runner_.get(), &ReportRunner::finished, this, [this] {
    SpeedButton1->setEnabled(true);
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(100);
  });
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_otchinv::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_otchinv::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_otchinv::SpeedButton3Click);
  // A double click anywhere in the grid saves the file, just as the button does.
  connect(StringGrid1, &QTableView::doubleClicked, this, &Tf_otchinv::SpeedButton2Click);
  created();
}

Tf_otchinv::~Tf_otchinv() = default;

void Tf_otchinv::openFromList(int mainTop) {
  move(0, mainTop + 60);
  show();
  raise();
}

// The work takes no input from the window and ignores the row counter. An error is only reported,
// so the rows of the previous selection stay in the grid.
void Tf_otchinv::SpeedButton1Click() {
  runner_->run<std::vector<LastStocktakingRow>>([](shell::Db& db, RowCounter&) { return lastStocktakings(db); },
                                                [this](const std::vector<LastStocktakingRow>& rows) { showRows(rows); },
                                                [this](const QString& error) { say(error); });
}

// The grid gets a row count and a function that looks up a cell in rows_ when asked. rows_ must
// therefore be replaced before the model is told the new count.
void Tf_otchinv::showRows(const std::vector<LastStocktakingRow>& rows) {
  rows_ = rows;
  grid_->showRows(static_cast<int>(rows_.size()), [this](int r, int column) {
    // Protects the lookup from a row past the present list: with 40 rows held, row 40 gives an
    // empty text.
    if (r >= static_cast<int>(rows_.size())) return QString();
    const LastStocktakingRow& row = rows_[static_cast<std::size_t>(r)];
    switch (column) {
      case 0:
        return QString::number(row.goods);
      case 1:
        return row.name;
      case 2:
        return row.counted;
      case 3:
        return row.document;
      default:
        return QString();
    }
  });
}

// Writes all of rows_, not what the grid displays. The chooseSaveFile hook, if set, takes the
// place of the dialog, and an empty path means that no file was chosen.
void Tf_otchinv::SpeedButton2Click() {
  const QString path = chooseSaveFile ? chooseSaveFile(SaveDialog1) : shell::chosenFile(*SaveDialog1);
  if (path.isEmpty()) return;
  say(writeCsvFile(path, csvBytes(lastStocktakingCsvLines(rows_), CsvEncoding::Utf8)).message);
}

// Asks first, because the answer changes the goods themselves. The askYesNo hook, if set, replaces
// the message box. The button is off during the work and is enabled again on both outcomes before
// the message appears.
void Tf_otchinv::SpeedButton3Click() {
  const QString title = services_.messages.mess(kPage, 17);
  const QString text = services_.messages.mess(kPage, 16);
  const bool yes =
      askYesNo ? askYesNo(title, text)
               : QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  if (!yes) return;
  SpeedButton3->setEnabled(false);
  try {
    hideNeverStocktaken(services_.db(), [this](int done, int total) {
      // The maximum goes first because QProgressBar ignores a value above it: step 150 of 250
      // would be lost while the maximum is still 100. At least 1 is used, since 0 would turn the
      // bar into a busy mark.
      ProgressBar1->setMaximum(std::max(1, total));
      ProgressBar1->setValue(done);
      // Lets the bar repaint during the loop, while clicks and keys wait, so no other action of
      // the user starts in the middle of the marking.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    SpeedButton3->setEnabled(true);
    say(services_.messages.mess(kPage, 15));
  } catch (const shell::DbError& error) {
    // Nothing was marked: the unit went back as a whole.
    SpeedButton3->setEnabled(true);
    say(error.text());
  }
}

// The list that opened this window is brought back before the base class handles the closing.
// rows_ is not cleared here.
void Tf_otchinv::closeEvent(QCloseEvent* event) {
  if (showList) showList();
  ReportWindow::closeEvent(event);
}

}  // namespace reports
