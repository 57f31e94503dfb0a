#include "receipt/assembly_quantity.h"

#include "receipt/assembly_lines.h"
#include "shell/db.h"

namespace receipt {

AssemblyQuantityRules::AssemblyQuantityRules(const ReceiptContext& context, AssemblyDocument& document, int row,
                                             bool more)
    : context_(context), document_(document), row_(row), more_(more) {}

AssemblyQuantityRules::Step AssemblyQuantityRules::enter(const QString& text) {
  if (handled_) return {true, false};
  QString quantity = text;
  Currency before;
  if (more_) {
    QString typed = text.trimmed();
    typed.replace(u',', u'.');
    const std::optional<Currency> added = Currency::parse(typed);
    if (!added || *added <= Currency()) {
      context_.tell(lineText(row_) + QStringLiteral("количество «") + text.trimmed() +
                    QStringLiteral("» — нужно число больше нуля"));
      return {};
    }
    before = document_.amount(row_, assembly::ColQuantity);
    // A sum past what an amount holds: the typed text alone is refused as beyond the limit.
    const std::optional<Currency> total = before.checkedSum(*added);
    quantity = total ? total->toString() : typed;
  }
  if (const std::optional<QString> refused = setLineQuantity(document_, row_, quantity, false)) {
    context_.tell(*refused);
    return {};
  }
  last_qty_ = document_.amount(row_, assembly::ColQuantity) - before;
  handled_ = true;
  document_.currentRow = row_;
  try {
    Itogo(context_, document_);
  } catch (const shell::DbError&) {
    // The line information only; the line and the totals are written.
  }
  return {true, false};
}

AssemblyQuantityRules::Step AssemblyQuantityRules::escape() {
  if (more_) return {true, false};
  return withdraw();
}

AssemblyQuantityRules::Step AssemblyQuantityRules::closing(const QString& text) {
  if (handled_ || more_ || !text.trimmed().isEmpty()) return {true, false};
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
