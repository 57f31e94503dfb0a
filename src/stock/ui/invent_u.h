// Tf_invent_u, "Ревизия": the package balances of a warehouse on a date, a counted change, the deletions.
#pragma once

#include "reports/prepared_report.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"
#include "stock/package_stocktaking.h"

#include <QPoint>
#include <functional>

class QStandardItemModel;

namespace stock {

class Tf_invent_u : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_invent_u(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TGroupBox* GroupBox1;
  shell::TLabel* Label1;
  shell::TDBEdit* DBEdit2;
  shell::TSpeedButton* SpeedButton5;
  shell::TLabel* Label2;
  shell::TDateEdit* DateEdit3;
  shell::TSpeedButton* SpeedButton11;
  shell::TDBGrid* DBGrid1;
  shell::TDBGrid* DBGrid2;
  shell::TGroupBox* GroupBox2;
  shell::TLabel* Label3;
  shell::TDBEdit* DBEdit3;
  shell::TLabel* Label4;
  shell::TDBEdit* DBEdit4;
  shell::TEdit* Edit1;
  shell::TLabel* Label5;
  shell::TDBEdit* DBEdit5;
  shell::TEdit* Edit2;
  shell::TLabel* Label6;
  shell::TDBEdit* DBEdit6;
  shell::TSpeedButton* SpeedButton3;
  shell::TMenuItem* MenuItem1;
  shell::TMenuItem* MenuItem2;

  // The questions and the preview; tests answer them without a screen.
  std::function<bool(const QString& caption, const QString& text)> confirm;
  std::function<void(const reports::PreparedReport& report)> preview;

  // The stocktaking list's "Упаковки" (Btn_upakClick): placed below the main
  // window, today's date, the warehouses read anew, the balances closed.
  void openFromStocktakingList(const QPoint& mainTopLeft);

  void SpeedButton5Click();   // balances
  void SpeedButton11Click();  // "Справка"
  void SpeedButton3Click();   // change a count
  void MenuItem1Click();      // clear the warehouse
  void MenuItem2Click();      // delete the goods item from the warehouse

  int currentWarehouse() const;
  std::optional<PackageBalance> currentBalance() const;
  const std::vector<PackageBalance>& balances() const;
  bool balancesOpen() const { return balancesOpen_; }

 private:
  void readWarehouses(int keepWarehouse);
  void showCurrent();

  shell::ShellServices& services_;
  QStandardItemModel* warehouses_;
  // The balances listed, shown as they are read.
  class BalanceModel;
  BalanceModel* balanceModel_;
  bool balancesOpen_ = false;
};

}  // namespace stock
