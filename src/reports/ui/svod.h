// Tf_svod, "Сводный отчет": purchases and sales of a warehouse by counterparty, less their returns, and their prints.
#pragma once

#include "reports/period_report.h"
#include "reports/prepared_report.h"
#include "reports/sales_summary.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "reports/ui/template_editor.h"
#include "shell/ui/date_edit.h"

#include <QPoint>
#include <functional>

class QTabWidget;

namespace reports {

// A window of two tabs with the same build, one for purchases and one for sales. The private
// methods take the side as a bool, and the click handlers only choose it. The widget pointers are
// null until the constructor fills them.
class Tf_svod : public ReportWindow {
  Q_OBJECT

 public:
  Tf_svod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_svod() override;

  QTabWidget* PageControl1 = nullptr;
  // "Закупки"
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TDBGrid* DBGrid3 = nullptr;
  shell::TLabel* Label3 = nullptr;
  shell::TLabel* Label16 = nullptr;
  shell::TLabel* Label18 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  // "Продажи"
  shell::TDateEdit* DateEdit3 = nullptr;
  shell::TDateEdit* DateEdit4 = nullptr;
  shell::TDBEdit* DBEdit3 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TSpeedButton* SpeedButton6 = nullptr;
  shell::TDBGrid* DBGrid2 = nullptr;
  shell::TDBGrid* DBGrid4 = nullptr;
  shell::TLabel* Label4 = nullptr;
  shell::TLabel* Label19 = nullptr;
  shell::TLabel* Label22 = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  // Asked before a sales read; false stops it, and an empty function lets it go on.
  std::function<bool(const QString& text, const QString& title)> askOkCancel;
  // Gives the picker opened by a press on a warehouse field; while it is empty such a press has no
  // effect.
  WarehousePickerSource warehousePicker;

  // MenuItem18Click: the current warehouse, all four dates today.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton2Click();  // purchases
  void SpeedButton3Click();  // sales
  void SpeedButton1Click();  // print purchases
  void SpeedButton4Click();  // edit the purchases template
  void SpeedButton5Click();  // print sales
  void SpeedButton6Click();  // edit the sales template
  // Serves DBEdit3 as well, since the warehouse is common to both tabs.
  void DBEdit2Click();
  int warehouse() const { return warehouse_; }
  void setWarehouse(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Called once a side from the constructor, after the widgets exist.
  QWidget* page(bool sales);
  void run(bool sales);
  void showPage(bool sales, const SummaryPage& page);
  TemplatePrint printOf(bool sales) const;
  void print(bool sales);
  void design(bool sales);

  // Index 0 is purchases and 1 sales, plus 2 for the returns: sales returns are 1 + 2 = 3.
  ReportRowsModel* models_[4] = {};
  // The last page of each side, 0 purchases and 1 sales, as showPage stored it; a failed read
  // replaces it with an empty one.
  SummaryPage shown_[2];
  // The key the reads use; warehouseName_ is its text for the fields and the print, empty when the
  // lookup failed.
  int warehouse_ = 0;
  QString warehouseName_;
};

}  // namespace reports
