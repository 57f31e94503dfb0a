// TF_marga "Маржа за период" and TF_prodagi "Товарный отчет": the group-filtered margin and goods-movement reports.
#pragma once

#include "reports/goods_reports.h"
#include "reports/ui/group_report_window.h"

namespace reports {

class TF_marga : public GroupReportOf<MarginReport> {
  Q_OBJECT

 public:
  // The warehouse picker's code this window shares with the goods report;
  // the firm picker's code of its own.
  static constexpr int kWarehouseCaller = 22;
  static constexpr int kFirmCaller = 37;

  TF_marga(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

 protected:
  void runReport(const Period& period) override;
  QStringList csvLines() const override;
};

class TF_prodagi : public GroupReportOf<MovementReport> {
  Q_OBJECT

 public:
  static constexpr int kWarehouseCaller = 22;
  static constexpr int kFirmCaller = 36;

  TF_prodagi(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TRadioGroup* RadioGroup1 = nullptr;

 protected:
  void runReport(const Period& period) override;
  QStringList csvLines() const override;
};

}  // namespace reports
