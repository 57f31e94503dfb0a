// Tf_vzaim, "Взаиморасчеты": a counterparty's goods documents against its cash orders, the check and full balance.
#pragma once

#include "catalog/picker_callers.h"
#include "reports/settlements.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>

namespace reports {

// The window object: its widgets are public and named, its models and the last result private. The
// radio group sets the side of the next calculation, while the visible grids follow the side of
// the last result, so the two may differ until the next run.
class Tf_vzaim : public ReportWindow {
  Q_OBJECT

 public:
  Tf_vzaim(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_vzaim() override;

  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TRadioGroup* RadioGroup1 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TCheckBox* ChBx_skl = nullptr;
  shell::TCheckBox* ChBx_frm = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TButton* Button1 = nullptr;
  shell::TButton* Button2 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TLabel* Label2 = nullptr;
  shell::TLabel* Label3 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TEdit* Edit3 = nullptr;
  shell::TEdit* Edit1 = nullptr;
  shell::TLabel* Label6 = nullptr;
  shell::TEdit* Edit4 = nullptr;
  shell::TEdit* Edit5 = nullptr;
  // DBGrid_kp and DBGrid_dr form the buyer's pair, DBGrid_kr and DBGrid_dp the supplier's; fill
  // shows one pair and hides the other.
  shell::TDBGrid* DBGrid_kp = nullptr;
  shell::TDBGrid* DBGrid_kr = nullptr;
  shell::TDBGrid* DBGrid_dr = nullptr;
  shell::TDBGrid* DBGrid_dp = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  // Both picker sources are handed on when a field is pressed; the window does not set them
  // itself.
  FirmPickerSource counterpartyPicker;
  WarehousePickerSource warehousePicker;

  // m_vzaimClick: the current warehouse, the default buyer, both dates today.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton1Click();  // compute
  void Button1Click();       // check
  void Button2Click();       // full balance
  void RadioGroup1Click();
  void DBEdit1Click();
  void DBEdit2Click();
  // Surrounding blanks in the code are ignored.
  void setCounterparty(const QString& code);
  void setWarehouse(int key);
  const Settlement& shown() const { return shown_; }
  // A cell click on a grid: the linked grid moves to the matching row.
  void gridClicked(shell::TDBGrid* grid, int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  void fill(const Settlement& settlement);
  void showBalance(shell::TEdit* edit, shell::Currency balance, bool zeroGreen);
  void clearLists();
  QString mess(int number) const;

  ReportRowsModel* cashIn_ = nullptr;    // SQL_kp
  ReportRowsModel* cashOut_ = nullptr;   // SQL_kr
  ReportRowsModel* sales_ = nullptr;     // SQL_dr
  ReportRowsModel* receipts_ = nullptr;  // SQL_dp
  // The last result that arrived; fill replaces it whole, and Button1Click works from it.
  Settlement shown_;
  // Empty until setCounterparty finds a firm, and again after a lookup that finds none.
  Counterparty counterparty_;
  int warehouse_ = 0;
  QString warehouseName_;
  // Kept as a member so that the registration is held as long as the window exists.
  catalog::PostCallers::Registration caller_;
};

}  // namespace reports
