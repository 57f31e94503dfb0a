/*
 * Settles the fate of one freshly added line when its quantity dialog ends: a valid quantity keeps
 * it, while Esc or closing on a blank field removes it and recounts the totals. Whichever comes
 * first sets handled_, so the closing that follows Enter or Esc changes nothing more.
 */
#include "receipt/assembly_quantity.h"

#include "receipt/assembly_lines.h"
#include "shell/db.h"

namespace receipt {

AssemblyQuantityRules::AssemblyQuantityRules(const ReceiptContext& context, AssemblyDocument& document, int row)
    : context_(context), document_(document), row_(row) {}

AssemblyQuantityRules::Step AssemblyQuantityRules::enter(const QString& text) {
  if (handled_) return {true, false};
  if (const std::optional<QString> refused = setLineQuantity(document_, row_, text, false)) {
    context_.tell(*refused);
    return {};
  }
  last_qty_ = document_.amount(row_, assembly::ColQuantity);
  handled_ = true;
  document_.currentRow = row_;
  try {
    Itogo(context_, document_);
  } catch (const shell::DbError&) {
    // The line information only; the line and the totals are written.
  }
  return {true, false};
}

AssemblyQuantityRules::Step AssemblyQuantityRules::escape() { return withdraw(); }

AssemblyQuantityRules::Step AssemblyQuantityRules::closing(const QString& text) {
  // Text left in the field without Enter, such as "5", keeps the line but is not written to it.
  if (handled_ || !text.trimmed().isEmpty()) return {true, false};
  return withdraw();
}

AssemblyQuantityRules::Step AssemblyQuantityRules::withdraw() {
  if (handled_) return {true, false};
  handled_ = true;
  if (row_ >= 1 && row_ < document_.rowCount()) document_.removeLine(row_);
  if (document_.doc_row > 0) --document_.doc_row;
  try {
    Itogo(context_, document_);
  } catch (const shell::DbError&) {
  }
  return {true, true};
}

}  // namespace receipt
