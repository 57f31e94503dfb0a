#include "reports/settlements.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace reports {

using shell::Currency;

namespace {

Currency settlementKopecks(Currency value) { return value.rounded(2); }

Currency settlementSum(shell::Db& db, const QString& sql, const QVariantList& values) {
  return roundedSum(db.scalar(sql, values));
}

// The cash orders of the counterparty's short name in the period; of the
// warehouse only when asked.
struct SettlementCashFilter {
  QString where;
  QVariantList values;
};

SettlementCashFilter settlementCashFilter(const SettlementRequest& request) {
  SettlementCashFilter filter{QStringLiteral(" where FPOST = ?"), {request.counterparty.name}};
  if (request.cashByWarehouse) {
    filter.where += QStringLiteral(" and FSCLAD = ?");
    filter.values << request.warehouse;
  }
  filter.where += QStringLiteral(" and FDATE between ? and ?");
  filter.values << request.period.from << request.period.to;
  return filter;
}

// The goods documents of the warehouse in the period; of the counterparty
// only when asked. `alias` is "a." or empty.
struct SettlementGoodsFilter {
  QString where;
  QVariantList values;
};

SettlementGoodsFilter settlementGoodsFilter(const SettlementRequest& request, const QString& alias) {
  SettlementGoodsFilter filter{QStringLiteral(" %1FUD = 0 and %1FSCLAD = ? and %1FDATE between ? and ?").arg(alias),
                               {request.warehouse, request.period.from, request.period.to}};
  if (request.goodsByCounterparty) {
    filter.where += QStringLiteral(" and %1FFIRM = ?").arg(alias);
    filter.values << request.counterparty.code;
  }
  return filter;
}

std::vector<SettlementCash> readSettlementCash(shell::Db& db, const QString& table, const SettlementCashFilter& filter,
                                               RowCounter* counter) {
  // Ordered here: the engine walks the date index and sorts nothing.
  QSqlQuery query = db.exec(
      QStringLiteral("select FID, FDOCSCLAD, FSUMDOC, FDATE, FTIME, trim(FAVTOR) from %1%2").arg(table, filter.where),
      filter.values);
  std::vector<SettlementCash> rows;
  while (shell::Db::next(query)) {
    rows.push_back({query.value(0).toInt(), query.value(1).toInt(), roundedSum(query.value(2)), query.value(3).toDate(),
                    query.value(4).toTime(), query.value(5).toString()});
    if (counter) counter->add();
  }
  std::sort(rows.begin(), rows.end(), [](const SettlementCash& x, const SettlementCash& y) { return x.fid < y.fid; });
  return rows;
}

}  // namespace

Settlement settlement(shell::Db& db, const SettlementRequest& request, RowCounter* counter) {
  Settlement result;
  result.side = request.side;
  const bool buyer = request.side == SettlementSide::Buyer;
  const QString header = buyer ? QStringLiteral("TDRASCHOD") : QStringLiteral("TDPRICHOD");
  const QString journal = buyer ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
  const QString cashTable = buyer ? QStringLiteral("TKASSAP") : QStringLiteral("TKASSAR");

  // One pass over the documents with their journal rows: the list shows
  // each document once, the sums count the joined rows by journal kind.
  const SettlementGoodsFilter joined = settlementGoodsFilter(request, QStringLiteral("a."));
  QSqlQuery documents = db.exec(
      QStringLiteral("select a.FID, a.FSUMZ, a.FSUMR, %1, a.FDATE, a.FTIME, trim(a.FAVTOR), %2, b.FREG2 from %3 a "
                     "left join %4 b on a.FNUMDOC = b.FNUMDOC where%5")
          .arg(buyer ? QStringLiteral("a.FPORDER") : QStringLiteral("0"),
               buyer ? QStringLiteral("trim(a.FOSN)") : QStringLiteral("''"), header, journal, joined.where),
      joined.values);
  Currency goods;
  // A document comes once per journal row, in no order: listed at its
  // first, ordered by key at the end.
  QSet<int> listed;
  while (shell::Db::next(documents)) {
    const int fid = documents.value(0).toInt();
    const Currency sumZ = roundedSum(documents.value(1));
    const Currency sumR = roundedSum(documents.value(2));
    const QVariant kind = documents.value(8);
    // Sales count only sale documents (journal kind 0), returns only
    // returns; receipts count whatever their kind, at their purchase sums.
    if (!kind.isNull() && kind.toInt() == 0 && buyer) goods += sumR;
    if (!kind.isNull() && kind.toInt() == 1) result.returns += sumR;
    if (listed.contains(fid)) continue;
    listed.insert(fid);
    if (!buyer) goods += sumZ;
    SettlementDocument row;
    row.fid = fid;
    row.sumZ = sumZ;
    row.sumR = sumR;
    row.cashOrder = documents.value(3).toInt();
    row.date = documents.value(4).toDate();
    row.time = documents.value(5).toTime();
    row.author = documents.value(6).toString();
    row.basis = documents.value(7).toString();
    result.documents.push_back(row);
    if (counter) counter->add();
  }

  std::sort(result.documents.begin(), result.documents.end(),
            [](const SettlementDocument& x, const SettlementDocument& y) { return x.fid < y.fid; });

  result.cash = readSettlementCash(db, cashTable, settlementCashFilter(request), counter);
  Currency cash;
  for (const SettlementCash& order : result.cash) cash += order.sum;
  result.cashTotal = settlementKopecks(cash);
  result.goodsTotal = settlementKopecks(goods);
  result.balance = settlementKopecks(result.cashTotal - result.goodsTotal);
  return result;
}

std::vector<SettlementFinding> checkSettlement(const Settlement& settlement) {
  const bool buyer = settlement.side == SettlementSide::Buyer;
  // The first order (by key) that names each document.
  QHash<int, const SettlementCash*> firstOrder;
  for (const SettlementCash& cash : settlement.cash)
    if (!firstOrder.contains(cash.document)) firstOrder.insert(cash.document, &cash);
  std::vector<SettlementFinding> findings;
  for (const SettlementDocument& document : settlement.documents) {
    const SettlementCash* order = firstOrder.value(document.fid, nullptr);
    if (!order) {
      findings.push_back({FindingKind::NoCash, document.fid});
      continue;
    }
    // Kopecks: a sum stored as a double a hair off is not a finding.
    const Currency expected = buyer ? document.sumR : document.sumZ;
    if (settlementKopecks(order->sum) != settlementKopecks(expected))
      findings.push_back({FindingKind::SumDiffers, document.fid});
  }
  return findings;
}

Currency fullBalance(shell::Db& db, const Counterparty& counterparty) {
  const QVariantList name{counterparty.name};
  const QVariantList code{counterparty.code};
  const Currency received = settlementSum(db, QStringLiteral("select sum(FSUMDOC) from TKASSAP where FPOST = ?"), name);
  const Currency paid = settlementSum(db, QStringLiteral("select sum(FSUMDOC) from TKASSAR where FPOST = ?"), name);
  const Currency sold =
      settlementSum(db,
                    QStringLiteral("select sum(a.FSUMR) from TDRASCHOD a join TJRASCHOD b on a.FNUMDOC = "
                                   "b.FNUMDOC where b.FREG2 = 0 and a.FUD = 0 and a.FFIRM = ?"),
                    code);
  // Purchases at what the supplier is owed, as the supplier view counts them.
  const Currency bought =
      settlementSum(db,
                    QStringLiteral("select sum(a.FSUMZ) from TDPRICHOD a join TJPRICHOD b on a.FNUMDOC = "
                                   "b.FNUMDOC where b.FREG2 = 0 and a.FUD = 0 and a.FFIRM = ?"),
                    code);
  return received - paid - sold + bought;
}

int balanceSign(Currency balance) { return balance > Currency() ? 1 : (balance < Currency() ? -1 : 0); }

}  // namespace reports
