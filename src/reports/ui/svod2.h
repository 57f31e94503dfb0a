// Tf_svod2 "Сводный 2": the consolidated goods report of the ticked groups over a period, with five totals and CSV.
#pragma once

#include "reports/goods_reports.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>
#include <atomic>
#include <functional>
#include <memory>

class QProgressBar;
class QTableView;

namespace reports {

class Tf_svod2 : public ReportWindow {
  Q_OBJECT

 public:
  Tf_svod2(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_svod2() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TSpeedButton* SpeedButton6 = nullptr;
  shell::TBitBtn* BitBtn1 = nullptr;  // "Сформировать отчет"
  shell::TBitBtn* BitBtn2 = nullptr;  // "В файл для Excel"
  QTableView* sg1 = nullptr;
  shell::TEdit* Edit1 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TEdit* Edit3 = nullptr;
  shell::TEdit* Edit4 = nullptr;
  shell::TEdit* Edit5 = nullptr;
  shell::TLabel* Label7 = nullptr;  // "Минуточку...."
  QProgressBar* ProgressBar1 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;

  std::function<bool(const QString& title, const QString& text)> askOkCancel;  // true: OK
  std::function<void()> showMainWindow;

  // MenuItem29Click: the configured warehouse, today's dates, its groups unticked.
  void openFromMenu(QPoint mainTopLeft);

  void BitBtn1Click();
  void BitBtn2Click();
  void SpeedButton5Click();
  void SpeedButton6Click();
  ReportRowsModel* gridRows() const { return rows_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showReport(ConsolidatedReport&& report);

  std::shared_ptr<std::atomic<int>> goodsTotal_ = std::make_shared<std::atomic<int>>(0);
  int warehouse_ = 0;
  ConsolidatedReport report_;
  ReportRowsModel* rows_ = nullptr;
};

}  // namespace reports
