/*
 * Puts the assembly's quantity rules behind the shared quantity dialog, shown without a host and
 * so as a window.
 */
#include "receipt/ui/sborka_vvod.h"

namespace receipt {

Tf_vvod_sborka::Tf_vvod_sborka(const shell::FormEnvironment& environment, QWidget* parent)
    : QuantityDialog(environment, QStringLiteral("Ввод количества (Enter)"), false, parent) {
  created();
}

Currency Tf_vvod_sborka::runAssembly(const ReceiptContext& context, AssemblyDocument& document, const QString& name,
                                     int row, bool weighed, std::function<QString()> weigh) {
  if (isShownModal()) return {};
  // The callbacks refer to this local object, which works because wait() drops them before it
  // returns.
  AssemblyQuantityRules rules(context, document, row);
  return wait(lineRules(rules), document.decimalSeparator, name, weighed, QStringLiteral("0"), std::move(weigh),
              nullptr);
}

}  // namespace receipt
