/*
 * Decides what happens to a shipment line while its quantity is being entered. enter() reads the
 * text, adds it to the line if asked, compares the result with the stock and either writes it or
 * returns an empty Step, which keeps the dialog open. escape() and closing() both go through
 * withdraw(), which can take the line back. finished_ links them: once a quantity is written or
 * the line withdrawn, a later closing() does nothing.
 */
#include "wholesale/opt_quantity_rules.h"

#include "shell/db.h"
#include "wholesale/shipment_list.h"
#include "wholesale/wholesale_totals.h"

#include <QDate>

namespace wholesale {

OptQuantityRules::OptQuantityRules(WholesaleEntry& entry, QuantityRequest request, bool keepRow)
    : entry_(entry), request_(std::move(request)), keepRow_(keepRow) {}

// Gives zero when the goods or warehouse key is not a number, so a typed quantity then counts as a
// shortage unless the document is a return.
Currency OptQuantityRules::stock() const {
  bool known = false;
  const int goods = request_.goods.trimmed().toInt(&known);
  bool warehouseKnown = false;
  const int warehouse = entry_.document.warehouseKey().toInt(&warehouseKnown);
  if (!known || !warehouseKnown) return {};
  return Currency::fromVariant(entry_.context.db().scalarPrepared(
      QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = ? and FTOVAR = ?"), {warehouse, goods}));
}

// The order matters: the line is recalculated from the new quantity, and the totals come after it.
void OptQuantityRules::write(Currency quantity) {
  entry_.document.setAmount(request_.row, ColQuantity, quantity);
  last_qty_ = quantity;
  entry_.recalculate(request_.row);
  Itogo(entry_.document);
  finished_ = true;
}

OptQuantityRules::Step OptQuantityRules::enter(const QString& text) {
  const sale::SaleContext& context = entry_.context;
  const shell::Settings& s = context.settings();
  const std::optional<Currency> typed = shipment::readTypedQuantity(text);
  if (!typed) {
    if (s.s_err && entry_.hooks.sound) entry_.hooks.sound(s.fsound);
    context.tell(context.mess(41, 4));
    return {};
  }
  Currency quantity = *typed;
  // The sum is what gets checked and written: 2 in the line and 3 typed means 5 against the stock.
  if (request_.addToLine && !entry_.document.cell(request_.row, ColQuantity).trimmed().isEmpty()) {
    const std::optional<Currency> sum = entry_.document.amount(request_.row, ColQuantity).checkedSum(quantity);
    if (!sum || !sum->withinLimit()) {
      context.tell(context.mess(41, 4));
      return {};
    }
    quantity = *sum;
  }
  bool known = false;
  const int goodsKey = request_.goods.trimmed().toInt(&known);
  const std::optional<catalog::GoodsRecord> goods =
      known ? catalog::loadGoods(context.db(), goodsKey) : std::optional<catalog::GoodsRecord>();
  // Warns of a fraction in goods sold by the piece, such as 1.5. It runs after write(), so it
  // informs and does not refuse.
  const auto pieceWarning = [&] {
    if (goods && goods->FIZM.contains(QStringLiteral("шт")) && quantity.units() % Currency::kScale != 0)
      context.tell(context.mess(41, 3));
  };
  // A return is tested first, so its stock is not read.
  if (entry_.document.isReturn() || quantity <= stock()) {
    write(quantity);
    pieceWarning();
    return {true, false};
  }
  // With stop_ost on, a shortage needs minus_ost and a "-" in the goods' FSROK; goods that were
  // not loaded are refused.
  const bool shortageAllowed = !s.stop_ost || (s.minus_ost && goods && goods->FSROK.contains(u'-'));
  if (!shortageAllowed) {
    if (s.s_err && entry_.hooks.sound) entry_.hooks.sound(s.fsound);
    context.tell(context.mess(41, 1));
    return {};
  }
  if (s.s_warn && entry_.hooks.sound) entry_.hooks.sound(s.fsound1);
  // Yes means back to the entry with nothing written; No accepts the shortage.
  const bool again = entry_.hooks.ask ? entry_.hooks.ask(context.mess(41, 1), context.mess(41, 2))
                                      : context.question(context.mess(41, 2));
  if (again) return {};
  write(quantity);
  context.services.logs.WriteLogP(QStringLiteral("vvod-minus-ost-") +
                                  QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") +
                                  request_.goods.trimmed());
  pieceWarning();
  return {true, false};
}

OptQuantityRules::Step OptQuantityRules::withdraw() {
  finished_ = true;
  entry_.state.repeat_line = false;
  WholesaleDocument& document = entry_.document;
  // Row 0 is not removed either; only the totals are refreshed.
  if (keepRow_ || request_.row <= 0 || request_.row >= document.rowCount()) {
    Itogo(document);
    return {true, false};
  }
  document.removeLine(request_.row);
  // Removing row 4 of five leaves four rows, so the current row becomes 3.
  document.currentRow = std::min(request_.row, document.rowCount() - 1);
  last_qty_ = Currency();
  Itogo(document);
  return {true, true};
}

OptQuantityRules::Step OptQuantityRules::escape() { return withdraw(); }

OptQuantityRules::Step OptQuantityRules::closing() {
  if (finished_) return {false, false};
  return withdraw();
}

std::optional<QString> OptQuantityRules::weigh(const std::function<QString()>& scales) {
  if (!entry_.document.cell(request_.row, ColUnit).contains(QStringLiteral("кг"))) return std::nullopt;
  const QString weight = scales ? scales() : QString();
  // A reply that begins with "E" is treated as a failure, like an empty one.
  if (weight.trimmed().isEmpty() || weight.startsWith(u'E')) {
    entry_.context.tell(QStringLiteral("Весы не ответили: количество не изменено."));
    return std::nullopt;
  }
  return weight.left(6);
}

}  // namespace wholesale
