// The rules of the assembly's quantity dialog Tf_vvod_sborka: Enter, Esc and closing over one new component line.
#pragma once

#include "receipt/assembly_document.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_line_adding.h"

namespace receipt {

// One showing of the quantity dialog over the line `row` just added.
class AssemblyQuantityRules {
 public:
  AssemblyQuantityRules(const ReceiptContext& context, AssemblyDocument& document, int row);

  using Step = QuantityStep;
  // Enter: the quantity and the three sums written, Itogo, the dialog closes.
  // A quantity that is no number, not above 0 or beyond shell::Currency is
  // told naming the line; the dialog stays open and the line is unchanged.
  Step enter(const QString& text);
  // Esc: the new line is taken back.
  Step escape();
  // Every way of closing: a line closed with an empty field is taken back, once.
  Step closing(const QString& text);

  Currency last_qty() const { return last_qty_; }
  int row() const { return row_; }

 private:
  Step withdraw();

  const ReceiptContext& context_;
  AssemblyDocument& document_;
  int row_ = 0;
  Currency last_qty_;
  bool handled_ = false;
};

}  // namespace receipt
