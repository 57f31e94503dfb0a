/*
 * Draws the sales of a period as one bar for each goods group. The button sends the period to the
 * runner, and the returned bars replace the whole chart; closing the window empties it.
 */
#include "reports/ui/pirog.h"

#include "reports/ui/bar_chart.h"
#include "reports/ui/report_window_parts.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>

namespace reports {

Tf_pirog::Tf_pirog(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Структура продаж по группам товара"));
  setWindowFlag(Qt::Tool);
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Построить"));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Закрыть"));
  LabelBusy = add<shell::TLabel>("LabelBusy");
  BarChart1 = new BarChart();

  auto* g = new QGridLayout(this);
  g->setContentsMargins(0, 4, 0, 0);
  addPeriodFields(*g, 0, 0, QStringLiteral("с"), DateEdit1, DateEdit2);
  g->addWidget(SpeedButton1, 0, 4);
  g->addWidget(LabelBusy, 0, 5);
  g->addWidget(SpeedButton3, 0, 6);
  g->addWidget(BarChart1, 1, 0, 1, 7);
  g->setRowStretch(1, 1);
  g->setColumnStretch(5, 1);
  resize(870, 600);

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Выборка..."), this);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_pirog::SpeedButton1Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_pirog::SpeedButton3Click);
  created();
}

Tf_pirog::~Tf_pirog() = default;

void Tf_pirog::openFromMenu(QPoint mainTopLeft) { showBelowMenu(*this, mainTopLeft); }

// The old chart stays visible while the new one is computed. Without a valid period nothing is
// started.
void Tf_pirog::SpeedButton1Click() {
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  runner_->run<std::vector<GroupBar>>(
      [period = *period](shell::Db& db, RowCounter& counter) { return salesStructure(db, period, &counter); },
      [this](const std::vector<GroupBar>& bars) {
        // Clearing and adding are bracketed as one update of the chart. The color is read as a
        // plain RGB value, and fromRgb makes it opaque.
        BarChart1->BeginUpdate();
        BarChart1->Clear();
        for (const GroupBar& bar : bars) BarChart1->AddBar(bar.name, bar.value, QColor::fromRgb(bar.color));
        BarChart1->EndUpdate();
      },
      [this](const QString& failure) {
        // A failed build leaves an empty chart, so bars of another period are not mistaken for the
        // requested one.
        BarChart1->Clear();
        BarChart1->update();
        say(failure);
      });
}

void Tf_pirog::SpeedButton3Click() {
  BarChart1->Clear();
  close();
}

// Clears here as well, since a close from the window frame does not pass through
// SpeedButton3Click.
void Tf_pirog::closeEvent(QCloseEvent* event) {
  BarChart1->Clear();
  ReportWindow::closeEvent(event);
}

}  // namespace reports
