#include "turnover/reference_balance.h"

#include "shell/transaction_options.h"
#include "stock/stock_on_date.h"
#include "turnover/period_totals.h"

#include <QSqlQuery>
#include <algorithm>
#include <future>
#include <optional>
#include <vector>

namespace turnover {

using shell::Currency;

QString balanceFirm(int warehouse, const QString& mainWarehouse, const QString& firm, const QString& firm2) {
  return QString::number(warehouse) == mainWarehouse.trimmed() ? firm : firm2;
}

Currency stockValue(shell::Db& db, const QString& /*firmCode*/, int warehouse, const QDate& day) {
  // Exact decimals (four places each, as the program reads them), the product
  // cut to kopecks and the remainder deciding: above half up, half to the
  // even kopeck. Sums whole kopecks, so no double is ever rounded.
  const QString sql = QStringLiteral(
      "select sum(c + case when abs(d) > 0.005 then sign(d) when abs(d) = 0.005 then abs(mod(c, 2)) * sign(d) "
      "else 0 end) from (select cast(t * 100 as bigint) as c, p - t as d from (select p, cast(trunc(p, 2) as "
      "numeric(18, 2)) as t from (select cast(FITOGO as numeric(18, 4)) * cast(FCENAR as numeric(18, 4)) as p "
      "from (%1) o) a) b) c");
  const stock::StockStatement stock = stock::stockValuesOnDate(db, warehouse, day);
  const QVariant cents = db.scalar(sql.arg(stock.sql), stock.values);
  return Currency::fromUnits(cents.toLongLong() * 100);
}

namespace {

// Receipts at a new retail price revalue what was on hand before them: the
// first receipt of a goods item in the period against its opening price,
// each later one against the receipt before it.
struct OpeningStock {
  Currency value;
  QHash<int, Currency> price;  // by goods
};

// The opening stock read once: its value (each quantity × price to the even
// kopeck, as stockValue counts it) and the prices the receipts compare with.
OpeningStock openingStock(shell::Db& db, const BalanceRequest& request, reports::RowCounter* counter) {
  OpeningStock opening;
  const stock::StockStatement stock = stock::stockValuesOnDate(db, request.warehouse, request.period.from.addDays(-1));
  QSqlQuery query =
      db.exec(QStringLiteral("select o.FTOVAR, o.FITOGO, o.FCENAR from (%1) o").arg(stock.sql), stock.values);
  while (shell::Db::next(query)) {
    const Currency price = Currency::fromVariant(query.value(2));
    opening.price.insert(query.value(0).toInt(), price);
    // Rounded once, from the exact product: no four-place step in between.
    opening.value += Currency::fromVariant(query.value(1)).checkedProduct(price, 2).value_or(Currency());
    if (counter) counter->add();
  }
  return opening;
}

// Receipts of the period in the warehouse, by goods and key.
struct Receipt {
  int goods;
  qint64 key;
  Currency before;  // the balance before the receipt
  Currency price;
};

std::vector<Receipt> periodReceipts(shell::Db& db, const BalanceRequest& request, reports::RowCounter* counter) {
  // Read in the index's order and put in goods and key order here: the
  // server's sort would write every receipt row of the period out first.
  std::vector<Receipt> receipts;
  QSqlQuery query =
      db.exec(QStringLiteral("select FTOVAR, FID, FKOL, FITOGO, FCENAR from TOSTATOK where FSCLAD = ? and FDATE "
                             "between ? and ? and FKODOB = 1 and FCODEDOC = 1"),
              {request.warehouse, request.period.from, request.period.to});
  while (shell::Db::next(query)) {
    if (counter) counter->add();
    receipts.push_back({query.value(0).toInt(), query.value(1).toLongLong(),
                        Currency::fromVariant(query.value(3)) - Currency::fromVariant(query.value(2)),
                        Currency::fromVariant(query.value(4))});
  }
  std::sort(receipts.begin(), receipts.end(),
            [](const Receipt& a, const Receipt& b) { return a.goods != b.goods ? a.goods < b.goods : a.key < b.key; });
  return receipts;
}

Currency receiptRepricing(const std::vector<Receipt>& receipts, const QHash<int, Currency>& openingPrice) {
  Currency total;
  int previousGoods = 0;
  Currency previousPrice;
  bool previousKnown = false;
  for (const Receipt& receipt : receipts) {
    std::optional<Currency> base;
    if (receipt.goods != previousGoods) {
      const auto found = openingPrice.constFind(receipt.goods);
      if (found != openingPrice.constEnd()) base = *found;
    } else if (previousKnown) {
      base = previousPrice;
    }
    if (base && *base != receipt.price)
      total += receipt.before.checkedProduct(receipt.price - *base, 2).value_or(Currency());
    previousGoods = receipt.goods;
    previousPrice = receipt.price;
    previousKnown = true;
  }
  return total;
}

// The opening stock on a connection of its own; none when no second
// connection opens. Run beside the caller's reads of the period: the stock
// on the eve of the period is the balance's longest step.
std::optional<OpeningStock> openingOnOwnConnection(const shell::ConnectionParams& params, const BalanceRequest& request,
                                                   reports::RowCounter* counter) {
  shell::Db own;
  try {
    own.open(params);
  } catch (const shell::DbError&) {
    return std::nullopt;
  }
  return openingStock(own, request, counter);
}

}  // namespace

BalanceResult referenceBalance(shell::Db& db, const BalanceRequest& request, reports::RowCounter* counter) {
  BalanceResult result;
  if (request.receiptsAtCost) return result;
  result.ran = true;
  result.valued = !request.salesAtCost;
  // The future waits for its read when it goes, also when a read here throws first.
  // A job that reads one moment reads the opening in its own snapshot too: a
  // second connection's moment is not its own, and a document posted between
  // the two would show as a repricing that never happened.
  std::future<std::optional<OpeningStock>> beside;
  if (result.valued && !shell::ReadOnlySnapshots::active())
    beside = std::async(std::launch::async, openingOnOwnConnection, db.params(), request, counter);

  TotalsRequest totals;
  totals.period = request.period;
  totals.byWarehouse = true;
  totals.warehouse = request.warehouse;
  totals.receiptsAtCost = request.receiptsAtCost;
  totals.salesAtCost = request.salesAtCost;
  // The balance moves by the journals' sums alone: no discount enters it.
  const JournalSums sums = journalSums(db, totals, counter, DiscountSums::Skipped);
  result.purchased = sums.purchases - sums.supplierReturns - sums.transfers;
  result.writtenOff = sums.writeOffs;
  result.sold = sums.sales - sums.saleReturns;

  result.stocktaking = reports::roundedSum(
      db.scalar(QStringLiteral("select sum(FSUMD) from TINV where FREG = 1 and FDATE between ? and ? and FSKLAD = ?"),
                {request.period.from, request.period.to, request.warehouse}));

  if (!result.valued) return result;
  {
    QSqlQuery query = db.exec(QStringLiteral("select sum(a.FSUMRN), sum(a.FSUMRO) from TPCN a join TNOMENKL b on b.FID "
                                             "= a.FTOVAR where a.FDATE between ? and ? and b.FSKLAD = ?"),
                              {request.period.from, request.period.to, request.warehouse});
    if (shell::Db::next(query))
      result.repricingDocuments = reports::roundedSum(query.value(0)) - reports::roundedSum(query.value(1));
  }
  const std::vector<Receipt> receipts = periodReceipts(db, request, counter);
  result.closing = stockValue(db, request.firmCode, request.warehouse, request.period.to);
  std::optional<OpeningStock> read = beside.valid() ? beside.get() : std::nullopt;
  const OpeningStock stock = read ? std::move(*read) : openingStock(db, request, counter);
  result.opening = stock.value;
  result.receiptRepricing = receiptRepricing(receipts, stock.price);
  result.repricing =
      result.closing - result.opening - result.stocktaking - result.purchased + result.writtenOff + result.sold;
  return result;
}

std::vector<BalanceStep> balanceSteps(const BalanceResult& r) {
  std::vector<BalanceStep> steps;
  if (!r.ran) return steps;
  steps.push_back(
      {QStringLiteral("Расчитываем входные остатки на 0 часов начала периода"), BalanceField::Opening, r.opening});
  steps.push_back({QStringLiteral("Расчитываем закуплено"), BalanceField::Purchased, r.purchased});
  steps.push_back({QStringLiteral("Расчитываем списано"), BalanceField::WrittenOff, r.writtenOff});
  steps.push_back({QStringLiteral("Расчитываем продано"), BalanceField::Sold, r.sold});
  steps.push_back({QStringLiteral("Расчитываем ревизии"), BalanceField::Stocktaking, r.stocktaking});
  // Without the valuation the repricing field keeps its zero.
  steps.push_back({QStringLiteral("Расчитываем документы- переоценки"), BalanceField::Repricing,
                   r.valued ? r.repricingDocuments : Currency()});
  steps.push_back({QStringLiteral("Расчитываем переоценки при закупке"), BalanceField::Repricing,
                   r.valued ? r.receiptRepricing : Currency()});
  if (r.valued)
    steps.push_back(
        {QStringLiteral("Расчитываем общую сумму переоценки + округление"), BalanceField::Repricing, r.repricing});
  steps.push_back({QStringLiteral("Расчитываемый остаток"), BalanceField::Closing, r.closing});
  return steps;
}

void showBalance(const BalanceResult& result, BalanceDialogs& dialogs,
                 const std::function<void(BalanceField, Currency)>& setField) {
  for (const BalanceStep& step : balanceSteps(result)) {
    dialogs.tell(step.message);
    setField(step.field, step.value);
  }
}

}  // namespace turnover
