// Tf_kassa_r, "Касса_Расход": the cash outflow order window and its paper print.
#pragma once

#include "fiscal/ui/cash_order_form.h"
#include "shell/ui/components.h"

namespace fiscal {

// The cash outflow order: money out of the till by hand, for a purchase
// receipt or a sale return prepared by its window, or out of a client's account.
class Tf_kassa_r : public CashOrderForm {
  Q_OBJECT

 public:
  Tf_kassa_r(const shell::FormEnvironment& environment, shell::ShellServices& services, CashOrderState& state,
             QWidget* parent = nullptr);
  ~Tf_kassa_r() override;

  shell::TLabel* Label2 = nullptr;              // "Расходный ордер №"
  shell::TDBEdit* DBEdit4 = nullptr;            // FID
  shell::TDBEdit* DBEdit5 = nullptr;            // FDATE
  shell::TDBEdit* DBEdit6 = nullptr;            // FTIME
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Наша фирма"
  shell::TDBEdit* DBEdit1 = nullptr;            // our firm
  shell::TDBEdit* DBEdit2 = nullptr;            // the counterparty
  shell::TEdit* Edit1 = nullptr;                // the paid document's key
  shell::TEdit* Edit2 = nullptr;                // "Доп.инфа" (FFIO)
  shell::TLabel* Label1 = nullptr;              // "Сумма"
  shell::TDBEdit* DBEdit3 = nullptr;            // the amount
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Провести"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Печать"
  shell::TLabel* Label3 = nullptr;              // "Инф."
  QLabel* DBText1 = nullptr;                    // the operator of the order
  shell::TSpeedButton* SpeedButton7 = nullptr;  // closes the window

  // "Печать": through the print window with the template of forder_r.
  void SpeedButton5Click();
};

}  // namespace fiscal
