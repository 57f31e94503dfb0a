/*
 * Turns checked batch entries into lines for the repricing list, either with fixed prices or with
 * the retail price moved by a percentage. Prices travel as text and become Currency only for the
 * percentage, which is worked out in 128-bit whole numbers so that no binary fraction enters. The
 * fill stops at the first entry it can't price, and the lines gathered until then stay in the
 * result beside the refusal.
 */
#include "pricing/repricing_batch.h"

#include "shell/shared_routines.h"

#include <algorithm>

namespace stock {

namespace {

using Wide = __int128;

// a / b rounded to the nearest whole number, halves to the even one (b > 0).
Wide divideHalfEven(Wide a, Wide b) {
  // Division truncates towards zero, so a negative remainder is first shifted to the floor. For -7
  // / 2 the pair -3, -1 becomes -4, 1; that is an exact half and -4 is even, so -4 stays.
  Wide quotient = a / b;
  Wide remainder = a % b;
  if (remainder < 0) {
    remainder += b;
    quotient -= 1;
  }
  const Wide twice = remainder * 2;
  if (twice > b || (twice == b && quotient % 2 != 0)) quotient += 1;
  return quotient;
}

}  // namespace

QString BatchItem::text() const {
  return code + QStringLiteral("  ") + retail + QStringLiteral("    ") + purchase + QStringLiteral("  ") + name;
}

BatchItem batchItem(const QString& code, shell::Currency retail, shell::Currency purchase, const QString& name) {
  return {code.trimmed(), retail.toString(), purchase.toString(), name.trimmed(), true};
}

std::optional<shell::Currency> percentPrice(shell::Currency price, int percent, int decimals) {
  decimals = std::clamp(decimals, 0, 4);
  // Currency units have four decimals, so each place dropped makes the step ten times larger. For
  // 12.34 plus 5 percent at two decimals, 123400 * 105 = 12957000, divided by 10000 rounds to
  // 1296, and times 100 gives 129600 units, or 12.96.
  Wide step = 100;  // the percentage's own hundred
  for (int i = decimals; i < 4; ++i) step *= 10;
  const Wide scaled = static_cast<Wide>(price.units()) * (100 + percent);
  Wide units = divideHalfEven(scaled, step) * (step / 100);
  if (units < 0 || units > shell::Currency::kLimitUnits) return std::nullopt;
  return shell::Currency::fromUnits(static_cast<std::int64_t>(units));
}

BatchResult batchLines(const std::vector<BatchItem>& items, const BatchRequest& request) {
  BatchResult result;
  const QString fixedRetail = request.retail.trimmed();
  const QString fixedPurchase = request.purchase.trimmed();
  if (request.mode == BatchMode::FixedPrice) {
    // Both fixed prices are checked before the first entry, so a refusal here comes with no lines.
    for (const QString& price : {fixedRetail, fixedPurchase}) {
      QString reason;
      if (!price.isEmpty() && !shell::readAmount(price, shell::AmountRule::NotNegative, &reason)) {
        result.refusal = QStringLiteral("Новая цена: ") + reason;
        return result;
      }
    }
  }
  for (const BatchItem& item : items) {
    if (!item.checked) continue;
    BatchLine line{item.code.trimmed(), item.name.trimmed(), item.retail.trimmed(), item.purchase.trimmed()};
    if (request.mode == BatchMode::FixedPrice) {
      if (!fixedRetail.isEmpty()) line.retail = fixedRetail;
      // At zero percent the retail text is copied unread, so it is neither rounded nor refused.
      if (!fixedPurchase.isEmpty()) line.purchase = fixedPurchase;
    } else if (request.percent != 0) {
      // Blanks go and a comma becomes a point before parsing, so "1 250,50" is read as 1250.50.
      // The line keeps its original text for the message.
      QString text = line.retail;
      text.remove(u' ');
      const std::optional<shell::Currency> price = shell::Currency::parse(text.replace(u',', u'.'));
      if (!price) {
        result.refusal = QStringLiteral("Error! Код ") + line.code + QStringLiteral(": цена «") + line.retail +
                         QStringLiteral("» не число");
        return result;
      }
      const std::optional<shell::Currency> changed = percentPrice(*price, request.percent, request.decimals);
      if (!changed) {
        result.refusal = QStringLiteral("Код ") + line.code +
                         QStringLiteral(
                             ": новая цена получается меньше нуля или слишком большой. Строки после "
                             "этого товара не внесены.");
        return result;
      }
      line.retail = changed->toString();
    }
    result.lines.push_back(std::move(line));
  }
  return result;
}

}  // namespace stock
