// Tf_pirog, "Структура продаж по группам товара": the outgoing retail sum of each goods group as a bar.
#pragma once

#include "reports/period_report.h"
#include "reports/sales_charts.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>

namespace reports {

class BarChart;

class Tf_pirog : public ReportWindow {
  Q_OBJECT

 public:
  Tf_pirog(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_pirog() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TLabel* LabelBusy = nullptr;
  BarChart* BarChart1 = nullptr;

  // m_structClick: shown where the menu puts it; the dates are kept.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton1Click();  // build
  void SpeedButton3Click();  // clear and close

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
};

}  // namespace reports
