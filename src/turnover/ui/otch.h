// Tf_otch, "Обороты товара ": period totals and margin, the reference balance, the turnover grid by day or month.
#pragma once

#include "reports/period_report.h"
#include "reports/report.h"
#include "reports/ui/report_window.h"
#include "shell/currency.h"
#include "shell/ui/date_edit.h"
#include "turnover/period_totals.h"
#include "turnover/reference_balance.h"
#include "turnover/turnover_grid.h"

#include <QPoint>
#include <functional>

class QTableWidget;
class QListWidget;

namespace catalog {
class Tf_sklad;
}
namespace turnover {

class Tf_otch : public reports::ReportWindow {
  Q_OBJECT

 public:
  static constexpr int kWarehouseCaller = 4;

  Tf_otch(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_otch() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TCheckBox* CheckBox5 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;
  shell::TCheckBox* CheckBox3 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TEdit* Edit6 = nullptr;
  shell::TEdit* Edit11 = nullptr;
  shell::TEdit* Edit19 = nullptr;
  shell::TEdit* Edit30 = nullptr;
  shell::TEdit* Edit21 = nullptr;
  shell::TEdit* Edit7 = nullptr;
  shell::TEdit* Edit12 = nullptr;
  shell::TEdit* Edit16 = nullptr;
  shell::TEdit* Edit22 = nullptr;
  shell::TEdit* Edit17 = nullptr;
  shell::TEdit* Edit18 = nullptr;
  shell::TButton* Button2 = nullptr;
  shell::TEdit* Edit20 = nullptr;
  shell::TEdit* Edit23 = nullptr;
  shell::TEdit* Edit24 = nullptr;
  shell::TEdit* Edit25 = nullptr;
  shell::TEdit* Edit26 = nullptr;
  shell::TEdit* Edit29 = nullptr;
  shell::TEdit* Edit28 = nullptr;
  shell::TEdit* Edit27 = nullptr;
  shell::TSpeedButton* SpeedButton6 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TDateEdit* DateEdit5 = nullptr;
  shell::TDateEdit* DateEdit6 = nullptr;
  shell::TComboBox* ComboBox1 = nullptr;
  shell::TCheckBox* CheckBox4 = nullptr;
  QListWidget* DBGrid1 = nullptr;  // the groups; its current row is the chosen group
  QTableWidget* StringGrid1 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  // What the window asks the operator; tests answer at once.
  std::function<void(const QString&)> tellStep;  // a balance message, waited for
  std::function<catalog::Tf_sklad*()> warehousePicker;

  // m_otch_obClick: refused below level 3; else the dates today, the main
  // warehouse, the balance buttons off, the receipt side at retail below 5.
  void openFromMenu(int rights, QPoint mainTopLeft);

  void SpeedButton1Click();  // totals
  void Button2Click();       // margin
  void SpeedButton2Click();  // print the totals
  void SpeedButton6Click();  // balance
  void SpeedButton7Click();  // print the balance
  void SpeedButton5Click();  // the grid
  void SpeedButton3Click();  // the grid to CSV
  void CheckBox4Click();
  void DBEdit1Click();
  void SpeedButton4Click();

  int warehouse() const { return warehouse_; }
  void setWarehouse(int key);
  const TurnoverGrid& grid() const { return grid_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  bool warehouseChosen();
  void fail(const QString& error, const std::vector<shell::TEdit*>& blanked);
  void showGrid();
  void fillGroups();
  QString reportTitle(int message) const;
  void printTemplate(const QString& name, const reports::Report::VariableHandler& variables);

  int warehouse_ = 0;
  bool warehouseFound_ = false;
  QString warehouseName_;
  TurnoverGrid grid_;
};

}  // namespace turnover
