// TF_marga "Маржа за период" and TF_prodagi "Товарный отчет": the group-filtered margin and goods-movement reports.
#pragma once

#include "reports/goods_reports.h"
#include "reports/ui/group_report_window.h"

#include <optional>

namespace reports {

class TF_marga : public GroupReportWindow {
  Q_OBJECT

 public:
  // The warehouse picker's code this window shares with the goods report;
  // the firm picker's code of its own.
  static constexpr int kWarehouseCaller = 22;
  static constexpr int kFirmCaller = 37;

  TF_marga(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  const std::optional<MarginReport>& report() const { return report_; }

 protected:
  void runReport(const Period& period) override;
  QStringList csvLines() const override;
  int rowCount() const override;
  void sortRows(int column) override;
  void showRows() override;
  void clearReport() override { report_.reset(); }

 private:
  std::optional<MarginReport> report_;
};

class TF_prodagi : public GroupReportWindow {
  Q_OBJECT

 public:
  static constexpr int kWarehouseCaller = 22;
  static constexpr int kFirmCaller = 36;

  TF_prodagi(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TRadioGroup* RadioGroup1 = nullptr;

  const std::optional<MovementReport>& report() const { return report_; }

 protected:
  void runReport(const Period& period) override;
  QStringList csvLines() const override;
  int rowCount() const override;
  void sortRows(int column) override;
  void showRows() override;
  void clearReport() override { report_.reset(); }

 private:
  std::optional<MovementReport> report_;
};

}  // namespace reports
