// Tf_vvod_sborka: the assembly's quantity dialog, the receipt's quantity dialog design over AssemblyQuantityRules.
#pragma once

#include "receipt/assembly_quantity.h"
#include "receipt/ui/vvod.h"

#include <functional>
#include <memory>

namespace receipt {

// The receipt's quantity dialog with the assembly's rules: its key filter
// (Klava), keypad minus weighing, Enter writing the three sums, Esc and an
// empty close taking the new line back.
class Tf_vvod_sborka : public QuantityDialog {
  Q_OBJECT

 public:
  explicit Tf_vvod_sborka(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  // Shows the dialog for the new line `row` and waits; the accepted quantity
  // (0 when the line was taken back). `weigh` reads the scales (a text
  // beginning "E" is a failure).
  Currency runAssembly(const ReceiptContext& context, AssemblyDocument& document, const QString& name, int row,
                       bool weighed, std::function<QString()> weigh = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void apply(AssemblyQuantityRules::Step step);

  QChar separator_ = u'.';
  std::unique_ptr<AssemblyQuantityRules> rules_;
  std::function<QString()> weigh_;
};

}  // namespace receipt
