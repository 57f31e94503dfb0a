// Tf_pribyl, "Анализ прибыльности": a row per goods item from its picker, the three running totals, the CSV file.
#pragma once

#include "catalog/picker_callers.h"
#include "reports/profitability.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>
#include <functional>

class QTableView;

namespace catalog {
struct GoodsListQuery;
}
namespace stock {
class Tf_podbor3;
}

namespace reports {

class Tf_pribyl : public ReportWindow {
  Q_OBJECT

 public:
  Tf_pribyl(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_pribyl() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TDBEdit* DBEdit3 = nullptr;            // firm
  shell::TDBEdit* DBEdit2 = nullptr;            // warehouse
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Выбор товара"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Очистить отчет"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // CSV
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TLabel* Label1 = nullptr;
  shell::TLabel* Label6 = nullptr;
  shell::TLabel* Label2 = nullptr;
  shell::TLabel* Label7 = nullptr;
  shell::TLabel* Label5 = nullptr;
  shell::TLabel* Label8 = nullptr;
  QTableView* StringGrid1 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  std::function<stock::Tf_podbor3*()> goodsPicker;
  FirmPickerSource firmPicker;
  WarehousePickerSource warehousePicker;

  // m_otch_pribylClick: today, the own firm and warehouse, picker mode 2;
  // the table and the totals stay.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void DBEdit2Click();
  void DBEdit3Click();
  void setFirm(const QString& code);
  void setWarehouse(int key);
  // The picker's Enter: one row for the goods item.
  void Stroka(int goods);
  // The picker's "Рассчитать для группы": the report cleared, a row for
  // every goods item of the list.
  void groupComputation(const catalog::GoodsListQuery& list);
  int rowsWritten() const { return nextRow_; }
  shell::Currency totalProfit() const { return totals_[0]; }
  shell::Currency totalExpected() const { return totals_[1]; }
  shell::Currency totalShortfall() const { return totals_[2]; }
  QString cellText(int row, int column) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  std::optional<ProfitFilter> filter();
  void countRow(const ProfitRow& row);
  void showLines();
  void showTotals();

  int nextRow_ = 0;
  // The grid's rows: the titles first, then a row per goods item, whose
  // texts the grid makes as it shows them; the grid shows at least its
  // starting rows and never shrinks, blank rows included.
  QStringList titles_;
  std::vector<ProfitRow> rows_;
  int shownRows_ = 0;
  ReportRowsModel* grid_ = nullptr;
  shell::Currency totals_[3];
  QString firm_;
  std::optional<int> warehouse_;
  catalog::PostCallers::Registration caller_;
};

}  // namespace reports
