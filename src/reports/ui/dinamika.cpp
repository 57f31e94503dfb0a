/*
 * Draws a period's sales as green bars, one for each point that salesDynamics returns. A click on
 * SpeedButton1 reads the dates and the mode, and runner_ runs the query and calls back with points
 * or an error text. Both outcomes end in showPoints, which replaces points_ and the bars together,
 * so the two always agree. Closing the window takes the same path with an empty list.
 */
#include "reports/ui/dinamika.h"

#include "reports/ui/report_window_parts.h"
#include "shell/shell_services.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QValueAxis>

namespace reports {

Tf_dinamika::Tf_dinamika(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Динамика продаж"));
  setWindowFlag(Qt::Tool);
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  RadioGroup1 = add<shell::TRadioGroup>("RadioGroup1", QStringLiteral("Режим"),
                                        QStringList{QStringLiteral("Объем продаж"), QStringLiteral("\"Средний чек\"")});
  RadioGroup1->setItemIndex(0);
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Построить"));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Закрыть"));
  LabelBusy = add<shell::TLabel>("LabelBusy");

  auto* chart = new QChart();
  // The bars' labels and the axis read as the grids do: the regional separator.
  chart->setLocalizeNumbers(true);
  Chart1BarSeries1 = new QBarSeries();
  Chart1BarSeries1->setLabelsVisible(true);
  // Above the bar, turned, so that a month's values stay apart.
  Chart1BarSeries1->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  Chart1BarSeries1->setLabelsAngle(-90);
  Chart1BarSeries1->setLabelsPrecision(10);
  chart->addSeries(Chart1BarSeries1);
  chart->legend()->hide();
  auto* axisX = new QBarCategoryAxis();
  axisX->setTitleText(QStringLiteral("Период"));
  axisX->setLabelsAngle(-90);
  auto* axisY = new QValueAxis();
  axisY->setTitleText(QStringLiteral("Сумма"));
  axisY->setLabelFormat(QStringLiteral("%.10g"));
  // The order counts: attachAxis works only when the chart already holds both the series and the
  // axis, so all of them are added first.
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisY, Qt::AlignLeft);
  Chart1BarSeries1->attachAxis(axisX);
  Chart1BarSeries1->attachAxis(axisY);
  Chart1 = new QChartView(chart);
  Chart1->setRenderHint(QPainter::Antialiasing);

  auto* g = new QGridLayout(this);
  addPeriodFields(*g, 0, 0, QStringLiteral("с"), DateEdit1, DateEdit2);
  g->addWidget(RadioGroup1, 0, 4);
  g->addWidget(SpeedButton1, 0, 5);
  g->addWidget(LabelBusy, 0, 6);
  g->addWidget(SpeedButton3, 0, 7);
  g->addWidget(Chart1, 1, 0, 1, 8);
  g->setRowStretch(1, 1);
  g->setColumnStretch(6, 1);
  resize(900, 560);

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Выборка..."), this);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_dinamika::SpeedButton1Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &QWidget::close);
  created();
}

Tf_dinamika::~Tf_dinamika() = default;

QChart* Tf_dinamika::chart() const { return Chart1->chart(); }

void Tf_dinamika::openFromMenu(QPoint mainTopLeft) {
  setToday({DateEdit1, DateEdit2});
  showBelowMenu(*this, mainTopLeft);
}

void Tf_dinamika::SpeedButton1Click() {
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  // Without a period nothing runs, and the bars on show stay.
  if (!period) return;
  // Only index 1 selects the average receipt; any other index falls back to the volume.
  const DynamicsMode mode = RadioGroup1->itemIndex() == 1 ? DynamicsMode::AverageReceipt : DynamicsMode::Volume;
  // The query works on copies of the period and the mode, so changing the controls while it runs
  // does not alter it.
  runner_->run<std::vector<DayPoint>>(
      [period = *period, mode](shell::Db& db, RowCounter& counter) {
        return salesDynamics(db, period, mode, &counter);
      },
      [this](const std::vector<DayPoint>& points) { showPoints(points); },
      [this](const QString& failure) {
        // The old bars go, so that after a failure they are not taken for the new period.
        showPoints({});
        say(failure);
      });
}

void Tf_dinamika::showPoints(const std::vector<DayPoint>& points) {
  points_ = points;
  // Clearing the series also deletes its bar set, so a new set is made below for each result.
  Chart1BarSeries1->clear();
  // The casts rely on the constructor, which gives the chart one horizontal category axis and one
  // vertical value axis.
  auto* axisX = static_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0));
  auto* axisY = static_cast<QValueAxis*>(chart()->axes(Qt::Vertical).value(0));
  axisX->clear();
  if (points.empty()) return;
  auto* set = new QBarSet(QStringLiteral("Сумма"));
  set->setColor(Qt::green);
  set->setLabelColor(Qt::black);
  QStringList labels;
  double top = 0;
  for (const DayPoint& point : points) {
    *set << point.value;
    labels << point.label;
    top = std::max(top, point.value);
  }
  Chart1BarSeries1->append(set);
  axisX->append(labels);
  // A fifth of headroom leaves room for the labels above the bars: a top of 500 gives the range 0
  // to 600. With no value above zero the range is 0 to 1, so it is not left without height.
  axisY->setRange(0, top > 0 ? top * 1.2 : 1);
}

void Tf_dinamika::closeEvent(QCloseEvent* event) {
  showPoints({});
  ReportWindow::closeEvent(event);
}

}  // namespace reports
