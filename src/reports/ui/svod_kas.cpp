/*
 * Runs a cash query for a period in the background runner, shows one row per day in a four-column
 * grid and prints or edits the svod_kas.lrf template from the same grid. The query result goes
 * through fill into the grid's texts, and printOf reads those texts back, so the print shows what
 * the grid holds. Row 0 of the grid is the title row, a rule that fill and printOf share.
 */
#include "reports/ui/svod_kas.h"

#include "reports/ui/report_window_parts.h"
#include "reports/ui/template_print.h"
#include "shell/shell_services.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTableView>

namespace reports {

Tf_svod_kas::Tf_svod_kas(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Сводный кассовый отчет"));
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  SpeedButton9 = add<shell::TSpeedButton>("SpeedButton9", QStringLiteral("Выбрать"));
  SpeedButton9->setHint(QStringLiteral("Выбрать за период"));
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Печать"));
  SpeedButton1->setHint(QStringLiteral("Печать"));
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Шаблон"));
  SpeedButton2->setHint(QStringLiteral("Редактор шаблона"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Закрыть"));
  LabelBusy = add<shell::TLabel>("LabelBusy");
  // No parent is given here; adding the grid to the window's layout below makes the window its
  // owner.
  sg1 = new QTableView();
  // Four untitled columns: the titles are the grid's first row, as the template expects.
  grid_ = new ReportRowsModel(QStringList(4, QString()), this);
  sg1->setModel(grid_);
  sg1->horizontalHeader()->hide();
  sg1->verticalHeader()->hide();
  sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With no days the grid still gets its title row, so the columns are labelled before the first
  // query.
  fill({});

  auto* g = new QGridLayout(this);
  addPeriodFields(*g, 0, 0, QStringLiteral("с"), DateEdit1, DateEdit2);
  g->addWidget(SpeedButton9, 0, 4);
  g->addWidget(SpeedButton1, 0, 5);
  g->addWidget(SpeedButton2, 0, 6);
  g->addWidget(LabelBusy, 0, 7);
  g->addWidget(SpeedButton7, 0, 8);
  g->addWidget(sg1, 1, 0, 1, 9);
  g->setRowStretch(1, 1);
  g->setColumnStretch(7, 1);
  resize(640, 520);

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Выборка..."), this);
  connect(SpeedButton9, &QToolButton::clicked, this, &Tf_svod_kas::SpeedButton9Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_svod_kas::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_svod_kas::SpeedButton2Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  created();
}

Tf_svod_kas::~Tf_svod_kas() = default;

void Tf_svod_kas::openFromMenu(QPoint mainTopLeft) {
  setToday({DateEdit1, DateEdit2});
  showBelowMenu(*this, mainTopLeft);
}

// Cells go in row by row, four to a row, with the titles first. Two days give (2 + 1) * 4 = 12
// cells, that is three grid rows. Adding a column means changing the titles, the 4 here, the
// model's column count and the loop in printOf together.
void Tf_svod_kas::fill(const std::vector<CashDay>& days) {
  std::vector<QString> cells{QString(), QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Остаток")};
  cells.reserve((days.size() + 1) * 4);
  for (const CashDay& day : days) {
    cells.push_back(day.day.toString(QStringLiteral("dd.MM.yyyy")));
    cells.push_back(amountText(day.receipts));
    cells.push_back(amountText(day.outflows));
    cells.push_back(amountText(day.balance));
  }
  grid_->showTexts(std::move(cells));
}

// An unusable period ends the call before the grid is touched, so the earlier rows stay.
void Tf_svod_kas::SpeedButton9Click() {
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  // The query captures the period by value and uses the Db it is handed, not the window's fields.
  // The two handlers after it are the ones that touch the grid.
  runner_->run<std::vector<CashDay>>(
      [period = *period](shell::Db& db, RowCounter& counter) { return cashSummary(db, period, &counter); },
      [this](const std::vector<CashDay>& days) { fill(days); },
      [this](const QString& failure) {
        // Rows of an earlier period must not remain under a failed query, so the grid falls back
        // to its titles.
        fill({});
        say(failure);
      });
}

TemplatePrint Tf_svod_kas::printOf() const {
  TemplatePrint print;
  print.form = QStringLiteral("svod_kas.lrf");
  // The grid's day rows as the template's rows.
  DataSource rows;
  rows.name = QStringLiteral("frUserDataset1");
  rows.fields = {QStringLiteral("KOL0"), QStringLiteral("KOL1"), QStringLiteral("KOL2"), QStringLiteral("KOL3")};
  // Starts at 1 to skip the title row, so a grid with titles alone gives the template no rows.
  for (int r = 1; r < grid_->rowCount(); ++r) {
    QVector<QVariant> row;
    for (int c = 0; c < 4; ++c) row << grid_->text(r, c);
    rows.rows << row;
  }
  print.sources = {rows};
  print.variables =
      variableTable({{QStringLiteral("date1"), DateEdit1->text()}, {QStringLiteral("date2"), DateEdit2->text()}});
  return print;
}

// The print data is gathered inside the function passed on, so each call of it reads the grid and
// dates afresh.
void Tf_svod_kas::SpeedButton1Click() {
  showPrint([this](PreparedReport* report, QString* error) { return printOf().prepare(report, error); });
}

void Tf_svod_kas::SpeedButton2Click() { editTemplate(printOf()); }

}  // namespace reports
