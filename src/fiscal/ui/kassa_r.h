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

  // Its own components, between CashOrderForm's head (Label2 to SpeedButton4) and foot.
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Печать"

  // "Печать": through the print window with the template of forder_r.
  void SpeedButton5Click();
};

}  // namespace fiscal
