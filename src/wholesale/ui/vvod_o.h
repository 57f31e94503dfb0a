// Tf_vvod_o, "Ввод количества (Enter)": the shipment list's modal quantity dialog for a typed goods key.
#pragma once

#include "wholesale/shipment_list.h"
#include "wholesale/ui/quantity_dialog.h"

namespace shipment {

// The user types the quantity of the goods whose key was typed into the
// shipment list; Enter hands it to the list, which adds or counts the line.
// Esc does not close it; the close box adds nothing; "." and "," become ",".
class Tf_vvod_o : public wholesale::WholesaleQuantityDialog {
  Q_OBJECT

 public:
  explicit Tf_vvod_o(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  // Shows the list's request and waits. `owner` is the shipment window: on a
  // second screen the dialog opens there. The outcome of the Enter that
  // closed it; Unchanged for the close box.
  Outcome run(ShipmentList& list, const QWidget* owner);
};

}  // namespace shipment
