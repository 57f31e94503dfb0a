/*
 * Runs the shared quantity dialog for a shipment list: the Enter rule hands the typed text to the
 * list, and run() returns what the list answered.
 */
#include "wholesale/ui/vvod_o.h"

namespace shipment {

Tf_vvod_o::Tf_vvod_o(const shell::FormEnvironment& environment, QWidget* parent)
    : WholesaleQuantityDialog(environment, {.fontPixels = 75, .followsOwner = true}, parent) {
  created();
}

Outcome Tf_vvod_o::run(ShipmentList& list, const QWidget* owner) {
  Outcome outcome = Outcome::Unchanged;
  wholesale::QuantityDialogRules rules;
  rules.separator = u',';
  // Capturing locals by reference works because runWith() waits until the dialog closes.
  rules.enter = [&list, &outcome](const QString& text) {
    // The limit counts UTF-8 bytes, not characters.
    if (text.trimmed().isEmpty() || text.toUtf8().size() > kLongestQuantityText) return false;
    const Outcome entered = list.enterQuantity(text);
    if (entered == Outcome::Refused) return false;  // told; the text stays for correcting
    outcome = entered;
    return true;
  };
  const QuantityRequest& request = list.request();
  if (!runWith(std::move(rules), QString::number(request.goods), request.name, request.colour, owner))
    return Outcome::Unchanged;
  return outcome;
}

}  // namespace shipment
