// Tf_vvod_sborka: the assembly's quantity dialog, the receipt's quantity dialog design over AssemblyQuantityRules.
#pragma once

#include "receipt/assembly_quantity.h"
#include "receipt/ui/vvod.h"

#include <functional>

namespace receipt {

// The receipt's quantity dialog with the assembly's rules: its key filter
// (Klava, "," and "." the separator), keypad minus weighing, Enter writing
// the three sums, Esc and an empty close taking the new line back.
class Tf_vvod_sborka : public QuantityDialog {
  Q_OBJECT

 public:
  explicit Tf_vvod_sborka(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  // Shows the dialog for the new line `row` and waits; the accepted quantity
  // (0 when the line was taken back). `weigh` reads the scales (a text
  // beginning "E" is a failure).
  Currency runAssembly(const ReceiptContext& context, AssemblyDocument& document, const QString& name, int row,
                       bool weighed, std::function<QString()> weigh = {});
};

}  // namespace receipt
