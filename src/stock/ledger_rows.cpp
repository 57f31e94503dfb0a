#include "stock/ledger_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

namespace stock {

namespace {

// Each row's insert locks its pair's kept balance (the trigger writes
// TOSTATOK_LAST) until the transaction ends. Taken in the rows' own order,
// two desks selling the same two goods in opposite order would hold one each
// and wait for the other until the server's deadlock timeout. Every posting
// goes through here, so one order for all of them: by warehouse, then goods,
// rows of one pair in their given order.
std::vector<std::size_t> lockOrder(const std::vector<LedgerRow>& rows) {
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) {
    if (rows[a].warehouse != rows[b].warehouse) return rows[a].warehouse < rows[b].warehouse;
    return rows[a].goods < rows[b].goods;
  });
  return order;
}

// In a transaction that reads committed rows nothing refuses a stale read
// at commit, and the ledger's insert trigger reads the pair's newest row
// before it writes the pair's kept balance. So the kept balances are locked
// first, in the lock order: once a lock is had, the other desk that held it
// has committed, and the trigger's read sees its rows. A pair without a kept
// balance yet has nothing to lock; its first row inserts one, which a second
// desk cannot insert again. The rows' keys must be taken after the locks:
// writeLedgerRowsAt, whose keys its caller took, serves work that has the
// database to itself (the trimming).
void lockKeptBalances(shell::Db& db, const std::vector<LedgerRow>& rows, const std::vector<std::size_t>& order) {
  if (!db.readsCommitted()) return;
  const QString lock = QStringLiteral("update TOSTATOK_LAST set FID = FID where FSCLAD = ? and FTOVAR = ?");
  const LedgerRow* previous = nullptr;
  for (const std::size_t i : order) {
    const LedgerRow& row = rows[i];
    if (previous && previous->warehouse == row.warehouse && previous->goods == row.goods) continue;
    previous = &row;
    try {
      db.lockRows(lock, {row.warehouse, row.goods},
                  QStringLiteral("товар %1 (склад %2)").arg(row.goods).arg(row.warehouse));
    } catch (const shell::DbError& error) {
      throw LedgerRowFailed(i, QString::number(row.goods), error);
    }
  }
}

// A goods item's rows kept over every warehouse (its stock in
// TOSTATOK_GOODS, its year totals in TOSTATOK_YEAR) are shared with desks
// posting the goods from other warehouses, whom the pairs' locks do not keep
// apart. A server refuses a change to a row that another desk changed and
// committed while this one waited for it, so the goods' stock row is locked
// too, after the pairs and in goods order, and retried as the pairs' are.
// Every posting of the goods takes it first, so it keeps the year totals
// too. Goods without it yet have no rows to share: their first writer
// inserts them, and a second one adds to them once the first has committed
// (SP_KEPT_GOODS, SP_YEAR_ADD).
void lockGoodsRows(shell::Db& db, const std::vector<LedgerRow>& rows) {
  if (!db.readsCommitted()) return;
  std::vector<int> goods;
  goods.reserve(rows.size());
  for (const LedgerRow& row : rows) goods.push_back(row.goods);
  std::sort(goods.begin(), goods.end());
  goods.erase(std::unique(goods.begin(), goods.end()), goods.end());
  // Blocks of 1, 2, 4, 8 or 16 goods, each size one prepared statement; a
  // block a little larger than the goods left repeats the last one, which
  // locks nothing new.
  constexpr std::size_t kLargest = 16;
  static const std::array<QString, 5> blocks = [] {
    std::array<QString, 5> sql;
    for (std::size_t n = 0; n < sql.size(); ++n) {
      QString parameters, body;
      for (std::size_t i = 0; i < (std::size_t{1} << n); ++i) {
        parameters += QStringLiteral("%1G%2 integer = ?").arg(i == 0 ? QString() : QStringLiteral(", ")).arg(i);
        body += QStringLiteral("update TOSTATOK_GOODS set STOCK_TOVAR = STOCK_TOVAR where STOCK_TOVAR = :G%1; ").arg(i);
      }
      sql[n] = QStringLiteral("execute block (%1) as begin %2end").arg(parameters, body);
    }
    return sql;
  }();
  for (std::size_t first = 0; first < goods.size();) {
    const std::size_t size = std::min(kLargest, std::bit_ceil(goods.size() - first));
    QVariantList values;
    for (std::size_t i = first; i < first + size; ++i) values << goods[std::min(i, goods.size() - 1)];
    try {
      db.lockRows(blocks[std::countr_zero(size)], values,
                  size == 1 ? QStringLiteral("товар %1").arg(goods[first])
                            : QStringLiteral("один из товаров %1–%2").arg(goods[first]).arg(values.back().toInt()));
    } catch (const shell::DbError& error) {
      const auto row =
          std::find_if(rows.begin(), rows.end(), [&](const LedgerRow& r) { return r.goods == goods[first]; });
      throw LedgerRowFailed(std::size_t(row - rows.begin()), QString::number(goods[first]), error);
    }
    first += size;
  }
}

void insertRows(shell::Db& db, const std::vector<LedgerRow>& rows, const std::vector<std::size_t>& order,
                qint64 firstKey) {
  const QString insert = QStringLiteral(
      "insert into TOSTATOK (FID, FSUMZS, FSUMRS, FCENAR, FCENAZ, FNUMDOC, FNS, FDATE, FTIME, FTOVAR, FCODEDOC, "
      "FSCLAD, FPFIRM, FKODOB, FKOL, FUP, FCENAO, FSUMOS) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?)");
  const auto optionalAmount = [](const std::optional<Currency>& value) {
    return value ? value->toVariant() : QVariant(QMetaType::fromType<double>());
  };
  // The keys stay in the rows' given order (the document's line order); only
  // the order of the inserts follows the lock order. Rows of one pair keep
  // their order in both, so each chains from the one before it.
  for (const std::size_t i : order) {
    const LedgerRow& row = rows[i];
    try {
      db.execPrepared(insert, {firstKey + static_cast<qint64>(i), row.purchaseSum.toVariant(),
                               row.retailSum.toVariant(), row.retailPrice.toVariant(), row.purchasePrice.toVariant(),
                               row.number, row.line, row.date, row.time, row.goods, static_cast<int>(row.document),
                               row.warehouse, row.firmCode, static_cast<int>(row.direction), row.quantity.toVariant(),
                               row.packages, optionalAmount(row.wholesalePrice), optionalAmount(row.wholesaleSum)});
    } catch (const shell::DbError& error) {
      throw LedgerRowFailed(i, QString::number(row.goods), error);
    }
  }
}

}  // namespace

void writeLedgerRows(shell::Db& db, const std::vector<LedgerRow>& rows) {
  if (rows.empty()) return;
  // The keys come after the locks: a desk that held one of them committed
  // rows under keys of its own, and this desk's rows must chain after them.
  const std::vector<std::size_t> order = lockOrder(rows);
  lockKeptBalances(db, rows, order);
  lockGoodsRows(db, rows);
  // One step of the generator for all the rows: the keys are the n values
  // up to the one it answers.
  const qint64 last =
      db.scalarPrepared(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from RDB$DATABASE"),
                        {qint64(rows.size())})
          .toLongLong();
  insertRows(db, rows, order, last - static_cast<qint64>(rows.size()) + 1);
}

void writeLedgerRowsAt(shell::Db& db, const std::vector<LedgerRow>& rows, qint64 firstKey) {
  if (rows.empty()) return;
  const std::vector<std::size_t> order = lockOrder(rows);
  lockKeptBalances(db, rows, order);
  lockGoodsRows(db, rows);
  insertRows(db, rows, order, firstKey);
}

void lockLedgerPairs(shell::Db& db, const std::vector<LedgerRow>& rows) {
  if (rows.empty()) return;
  lockKeptBalances(db, rows, lockOrder(rows));
  lockGoodsRows(db, rows);
}

std::optional<Currency> currentStock(shell::Db& db, int warehouse, int goods) {
  const QVariant value = db.scalarPrepared(
      QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = ? and FTOVAR = ?"), {warehouse, goods});
  if (!value.isValid()) return std::nullopt;
  return Currency::fromVariant(value);
}

}  // namespace stock
