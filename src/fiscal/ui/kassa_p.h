// Tf_kassa_p, "Касса_Приход": the cash receipt order window, its paper print and its register receipt.
#pragma once

#include "fiscal/ui/cash_order_form.h"
#include "shell/ui/components.h"

namespace fiscal {

// The cash receipt order: money into the till by hand, for a sale prepared
// by the sale window, or into a client's account.
class Tf_kassa_p : public CashOrderForm {
  Q_OBJECT

 public:
  Tf_kassa_p(const shell::FormEnvironment& environment, shell::ShellServices& services, CashOrderState& state,
             QWidget* parent = nullptr);
  ~Tf_kassa_p() override;

  shell::TLabel* Label2 = nullptr;              // "Приходный ордер №"
  shell::TDBEdit* DBEdit4 = nullptr;            // FNUMDOC
  shell::TDBEdit* DBEdit5 = nullptr;            // FDATE
  shell::TDBEdit* DBEdit6 = nullptr;            // FTIME
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Наша фирма"
  shell::TDBEdit* DBEdit1 = nullptr;            // our firm
  shell::TDBEdit* DBEdit2 = nullptr;            // the client
  shell::TEdit* Edit1 = nullptr;                // the linked sale's key
  shell::TEdit* Edit2 = nullptr;                // the person paying (FFIO)
  shell::TLabel* Label1 = nullptr;              // "Сумма"
  shell::TDBEdit* DBEdit3 = nullptr;            // the amount
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Провести"
  shell::TRadioGroup* rg2 = nullptr;            // "Принтер" / "ККМ"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Печать ордера"
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TRadioGroup* rg1 = nullptr;            // "Товар" / "Услуга"
  shell::TCheckBox* chbx_beznal = nullptr;      // "безнал"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Чек ККМ"
  shell::TLabel* Label3 = nullptr;              // "Инф."
  QLabel* DBText1 = nullptr;                    // the operator of the order
  shell::TSpeedButton* SpeedButton7 = nullptr;  // closes the window

  // "Печать ордера": through the print window with the template of forder_p,
  // only with "Принтер" chosen.
  void SpeedButton5Click();
  // "Чек ККМ": the register receipt of the posted order.
  void SpeedButton6Click();
};

}  // namespace fiscal
