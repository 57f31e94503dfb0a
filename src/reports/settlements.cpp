#include "reports/settlements.h"

#include <QSqlQuery>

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
  QSqlQuery query =
      db.exec(QStringLiteral("select FID, FDOCSCLAD, FSUMDOC, FDATE, FTIME, trim(FAVTOR) from %1%2 order by FID")
                  .arg(table, filter.where),
              filter.values);
  std::vector<SettlementCash> rows;
  while (shell::Db::next(query)) {
    rows.push_back({query.value(0).toInt(), query.value(1).toInt(), roundedSum(query.value(2)), query.value(3).toDate(),
                    query.value(4).toTime(), query.value(5).toString()});
    if (counter) counter->add();
  }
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

  const SettlementGoodsFilter plain = settlementGoodsFilter(request, QString());
  QSqlQuery documents = db.exec(
      QStringLiteral("select FID, FSUMZ, FSUMR, %1, FDATE, FTIME, trim(FAVTOR), %2 from %3 where%4 order by FID")
          .arg(buyer ? QStringLiteral("FPORDER") : QStringLiteral("0"),
               buyer ? QStringLiteral("trim(FOSN)") : QStringLiteral("''"), header, plain.where),
      plain.values);
  while (shell::Db::next(documents)) {
    SettlementDocument row;
    row.fid = documents.value(0).toInt();
    row.sumZ = roundedSum(documents.value(1));
    row.sumR = roundedSum(documents.value(2));
    row.cashOrder = documents.value(3).toInt();
    row.date = documents.value(4).toDate();
    row.time = documents.value(5).toTime();
    row.author = documents.value(6).toString();
    row.basis = documents.value(7).toString();
    result.documents.push_back(row);
    if (counter) counter->add();
  }

  const SettlementCashFilter cash = settlementCashFilter(request);
  result.cash = readSettlementCash(db, cashTable, cash, counter);
  result.cashTotal = settlementKopecks(
      settlementSum(db, QStringLiteral("select sum(FSUMDOC) from %1%2").arg(cashTable, cash.where), cash.values));

  // Sales count only sale documents (journal kind 0) and returns only
  // returns; receipts count whatever their kind, at their purchase sums.
  const SettlementGoodsFilter joined = settlementGoodsFilter(request, QStringLiteral("a."));
  const QString byKind =
      QStringLiteral("select sum(a.%1) from %2 a join %3 b on a.FNUMDOC = b.FNUMDOC where b.FREG2 = ? and%4");
  if (buyer)
    result.goodsTotal = settlementKopecks(settlementSum(
        db, byKind.arg(QStringLiteral("FSUMR"), header, journal, joined.where), QVariantList{0} + joined.values));
  else
    result.goodsTotal = settlementKopecks(
        settlementSum(db, QStringLiteral("select sum(FSUMZ) from TDPRICHOD where%1").arg(plain.where), plain.values));
  result.balance = settlementKopecks(result.cashTotal - result.goodsTotal);
  result.returns = settlementSum(db, byKind.arg(QStringLiteral("FSUMR"), header, journal, joined.where),
                                 QVariantList{1} + joined.values);
  return result;
}

std::vector<SettlementFinding> checkSettlement(const Settlement& settlement) {
  const bool buyer = settlement.side == SettlementSide::Buyer;
  std::vector<SettlementFinding> findings;
  for (const SettlementDocument& document : settlement.documents) {
    const SettlementCash* order = nullptr;
    for (const SettlementCash& cash : settlement.cash)
      if (cash.document == document.fid) {
        order = &cash;
        break;
      }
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
