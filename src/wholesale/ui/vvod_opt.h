// Tf_vvod_opt, "Ввод количества (Enter)": the wholesale document's modal quantity dialog over one line.
#pragma once

#include "wholesale/opt_quantity_rules.h"
#include "wholesale/ui/quantity_dialog.h"

#include <functional>

namespace wholesale {

// The user types the quantity of one wholesale line: Enter writes it within
// the stock rules, Esc or the close box take a just-added line back, the
// keypad minus reads the scales for goods sold by the kilogram. The work is
// OptQuantityRules'; the dialog passes the keys on.
class Tf_vvod_opt : public WholesaleQuantityDialog {
  Q_OBJECT

 public:
  explicit Tf_vvod_opt(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  // Shows the line of `request` and waits. `scales` reads one weight (a text
  // beginning "E" is a failure). A dialog already waiting returns at once.
  void run(WholesaleEntry& entry, const QuantityRequest& request, std::function<QString()> scales);
};

}  // namespace wholesale
