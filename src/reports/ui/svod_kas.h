// Tf_svod_kas, "Сводный кассовый отчет": a day a line with the cash receipts, outflows and the till's balance.
#pragma once

#include "reports/period_report.h"
#include "reports/prepared_report.h"
#include "reports/sales_summary.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/template_editor.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

class QTableView;

namespace shell {
class ShellServices;
}

namespace reports {

struct TemplatePrint;

class Tf_svod_kas : public shell::FormBase {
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

  std::function<void(const PreparedReport&)> preview;

  // MenuItem24Click: both dates today; the grid keeps its rows.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton9Click();  // build
  void SpeedButton1Click();  // print
  void SpeedButton2Click();  // edit the template
  bool waitForReport(int ms = 60000);
  TemplateEditor* editor() const { return editor_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void fill(const std::vector<CashDay>& days);

  ReportRowsModel* grid_ = nullptr;
  TemplatePrint printOf() const;

  shell::ShellServices& services_;
  std::unique_ptr<ReportRunner> runner_;
  QPointer<TemplateEditor> editor_;
};

}  // namespace reports
