// Tf_oem_ost "Остатки в разрезе Доп. свойства": stock of the goods sharing an extra property, by warehouse, group or
// scan.
#pragma once

#include "reports/goods_stock_reports.h"
#include "reports/ui/report_rows_model.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>

class QTableView;

namespace shell {
class ShellServices;
}

namespace reports {

class Tf_oem_ost : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_oem_ost(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TComboBox* DBLookupComboBox1 = nullptr;  // the warehouses; the key is the item's data
  shell::TCheckBox* chbx_scl = nullptr;
  shell::TEdit* e_dop = nullptr;
  shell::TCheckBox* chbx_grp = nullptr;
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Отметить все"
  shell::TSpeedButton* SpeedButton7 = nullptr;  // "Убрать отметки"
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Выборка"
  shell::TSpeedButton* SpeedButton9 = nullptr;  // "В Excel"
  QTableView* sg1 = nullptr;
  shell::TRadioGroup* rg1 = nullptr;  // "Артикул" / "Штрих код"
  shell::TEdit* Edit2 = nullptr;      // the scanner
  shell::TLabel* Label1 = nullptr;
  shell::TEdit* Edit1 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;

  std::function<QString(shell::TSaveDialog*)> chooseSaveFile;  // empty: cancelled
  std::function<void()> showMainWindow;

  // MenuItem8Click: shown below the main window; the warehouses (all with
  // several), the configured one chosen; the groups afresh.
  void openFromMenu(QPoint mainTopLeft);

  void SpeedButton2Click();  // "Выборка"
  void SpeedButton9Click();  // CSV
  void chbx_sclClick();
  void sum_oem(const QString& value);
  // Enter in the scanner field: the goods sharing the scanned goods' property.
  void scan();
  const std::vector<PropertyRow>& rows() const { return rows_; }
  ReportRowsModel* gridRows() const { return grid_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  PropertyRequest request();
  void showRows();
  void rowChosen();

  shell::ShellServices& services_;
  std::vector<PropertyRow> rows_;
  ReportRowsModel* grid_ = nullptr;
};

}  // namespace reports
