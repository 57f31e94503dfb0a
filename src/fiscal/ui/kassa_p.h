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

  // Its own components, between CashOrderForm's head (Label2 to SpeedButton4) and foot.
  shell::TRadioGroup* rg2 = nullptr;            // "Принтер" / "ККМ"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Печать ордера"
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TRadioGroup* rg1 = nullptr;            // "Товар" / "Услуга"
  shell::TCheckBox* chbx_beznal = nullptr;      // "безнал"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Чек ККМ"

  // "Печать ордера": through the print window with the template of forder_p,
  // only with "Принтер" chosen.
  void SpeedButton5Click();
  // "Чек ККМ": the register receipt of the posted order.
  void SpeedButton6Click();
};

}  // namespace fiscal
