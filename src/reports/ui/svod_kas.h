// Tf_svod_kas, "Сводный кассовый отчет": a day a line with the cash receipts, outflows and the till's balance.
#pragma once

#include "reports/period_report.h"
#include "reports/prepared_report.h"
#include "reports/sales_summary.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "reports/ui/template_editor.h"
#include "shell/ui/date_edit.h"

#include <QPoint>

class QTableView;

namespace reports {

class Tf_svod_kas : public ReportWindow {
  Q_OBJECT

 public:
  Tf_svod_kas(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_svod_kas() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton9 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TLabel* LabelBusy = nullptr;
  QTableView* sg1 = nullptr;
  ReportRowsModel* gridRows() const { return grid_; }

  // MenuItem24Click: both dates today; the grid keeps its rows.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton9Click();  // build
  void SpeedButton1Click();  // print
  void SpeedButton2Click();  // edit the template

 protected:
 private:
  void fill(const std::vector<CashDay>& days);

  ReportRowsModel* grid_ = nullptr;
  TemplatePrint printOf() const;
};

}  // namespace reports
