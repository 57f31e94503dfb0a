// Tf_otchinv "Последние ревизии": every goods item's newest stocktaking line, its CSV, and the hiding of goods never
// counted.
#pragma once

#include "reports/goods_stock_reports.h"
#include "reports/period_report.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"

#include <QPoint>
#include <functional>

class QProgressBar;
class QTableView;

namespace reports {

class Tf_otchinv : public ReportWindow {
  Q_OBJECT

 public:
  Tf_otchinv(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_otchinv() override;

  QTableView* StringGrid1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Выбрать (Процесс длительный!)"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "В файл (Excel, Calc)"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // "Спрятать в номенклатуре не прошедшие ревизию"
  QProgressBar* ProgressBar1 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;

  std::function<bool(const QString& title, const QString& text)> askYesNo;  // true: Yes
  std::function<void()> showList;                                           // the stocktaking list, on closing

  // The stocktaking list's "Последние": at the screen's left edge, 60 below the main window's top.
  void openFromList(int mainTop);

  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  ReportRowsModel* gridRows() const { return grid_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showRows(const std::vector<LastStocktakingRow>& rows);

  std::vector<LastStocktakingRow> rows_;
  ReportRowsModel* grid_ = nullptr;
};

}  // namespace reports
