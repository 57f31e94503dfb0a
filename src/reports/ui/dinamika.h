// Tf_dinamika, "Динамика продаж": one bar per day of a period, the day's sales or its average receipt.
#pragma once

#include "reports/period_report.h"
#include "reports/sales_charts.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>
#include <vector>

class QBarSeries;
class QChart;
class QChartView;

namespace reports {

class Tf_dinamika : public ReportWindow {
  Q_OBJECT

 public:
  Tf_dinamika(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_dinamika() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TRadioGroup* RadioGroup1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TLabel* LabelBusy = nullptr;
  QChartView* Chart1 = nullptr;
  QBarSeries* Chart1BarSeries1 = nullptr;

  // M_dynamoClick: both dates today.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton1Click();  // build
  // The points the chart shows.
  const std::vector<DayPoint>& points() const { return points_; }
  QChart* chart() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showPoints(const std::vector<DayPoint>& points);

  std::vector<DayPoint> points_;
};

}  // namespace reports
