#include "reports/sales_summary.h"

#include <QHash>
#include <QSqlQuery>

namespace reports {

using shell::Currency;

namespace {

struct KindRule {
  const char* documents;
  const char* journal;
  int journalKind;  // FREG2
};

KindRule ruleOf(SummaryKind kind) {
  switch (kind) {
    case SummaryKind::Purchases:
      return {"TDPRICHOD", "TJPRICHOD", 0};
    case SummaryKind::SupplierReturns:
      return {"TDPRICHOD", "TJPRICHOD", 3};
    case SummaryKind::Sales:
      return {"TDRASCHOD", "TJRASCHOD", 0};
    case SummaryKind::BuyerReturns:
      return {"TDRASCHOD", "TJRASCHOD", 1};
  }
  return {"TDPRICHOD", "TJPRICHOD", 0};
}

Currency totalOf(const std::vector<CounterpartyRow>& rows, Currency CounterpartyRow::*column) {
  Currency total;
  for (const CounterpartyRow& row : rows) total += row.*column;
  return total.rounded(2);
}

SummaryPage pageOf(shell::Db& db, SummaryKind documents, SummaryKind returns, Currency CounterpartyRow::*column,
                   const Period& period, int warehouse, RowCounter* counter) {
  SummaryPage page;
  page.documents = counterpartySummary(db, documents, period, warehouse, counter);
  page.returns = counterpartySummary(db, returns, period, warehouse, counter);
  page.documentsTotal = totalOf(page.documents, column);
  page.returnsTotal = totalOf(page.returns, column);
  page.total = (page.documentsTotal - page.returnsTotal).rounded(2);
  return page;
}

}  // namespace

std::vector<CounterpartyRow> counterpartySummary(shell::Db& db, SummaryKind kind, const Period& period, int warehouse,
                                                 RowCounter* counter) {
  const KindRule rule = ruleOf(kind);
  // A document counts once however many journal rows it has; the name is
  // looked up, not joined, so a counterparty without a card keeps its sums.
  // The journal's states are kept off their indexes ("+ 0"): the number's
  // index finds the document's rows, the state indexes would add thousands.
  const QString sql =
      QStringLiteral(
          "select d.SUMR, d.SUMZ, d.FFIRM, d.FSCLAD, "
          "(select first 1 c.FSHORTNAME from TFIRM c where c.FOBJECT = d.FFIRM) "
          "from (select sum(a.FSUMR) as SUMR, sum(a.FSUMZ) as SUMZ, a.FFIRM, a.FSCLAD from %1 a "
          "where a.FDATE between ? and ? and a.FSCLAD = ? "
          "and exists (select 1 from %2 j where j.FNUMDOC = a.FNUMDOC and j.FREG2 + 0 = ? and j.FREG1 + 0 = 1) "
          "group by a.FFIRM, a.FSCLAD) d")
          .arg(QLatin1String(rule.documents), QLatin1String(rule.journal));
  QSqlQuery query = db.exec(sql, {period.from, period.to, warehouse, rule.journalKind});
  std::vector<CounterpartyRow> rows;
  while (shell::Db::next(query)) {
    rows.push_back({roundedSum(query.value(0)), roundedSum(query.value(1)), query.value(2).toString().trimmed(),
                    query.value(3).toInt(), query.value(4).toString().trimmed()});
    if (counter) counter->add();
  }
  return rows;
}

SummaryPage purchasesPage(shell::Db& db, const Period& period, int warehouse, RowCounter* counter) {
  return pageOf(db, SummaryKind::Purchases, SummaryKind::SupplierReturns, &CounterpartyRow::sumZ, period, warehouse,
                counter);
}

SummaryPage salesPage(shell::Db& db, const Period& period, int warehouse, RowCounter* counter) {
  return pageOf(db, SummaryKind::Sales, SummaryKind::BuyerReturns, &CounterpartyRow::sumR, period, warehouse, counter);
}

std::vector<CashDay> cashSummary(shell::Db& db, const Period& period, RowCounter* counter) {
  const auto daySums = [&](const QString& table) {
    QHash<QDate, Currency> sums;
    QSqlQuery query = db.exec(
        QStringLiteral("select FDATE, sum(FSUMDOC) from %1 where FDATE between ? and ? group by FDATE").arg(table),
        {period.from, period.to});
    while (shell::Db::next(query)) {
      sums.insert(query.value(0).toDate(), roundedSum(query.value(1)));
      if (counter) counter->add();
    }
    return sums;
  };
  const QHash<QDate, Currency> receipts = daySums(QStringLiteral("TKASSAP"));
  const QHash<QDate, Currency> outflows = daySums(QStringLiteral("TKASSAR"));

  QHash<QDate, Currency> balances;
  QSqlQuery last = db.exec(QStringLiteral("select k.FDATE, k.FITOGO from (select max(FID) as MID from TKASSA "
                                          "where FDATE between ? and ? group by FDATE) m "
                                          "join TKASSA k on k.FID = m.MID"),
                           {period.from, period.to});
  while (shell::Db::next(last)) {
    balances.insert(last.value(0).toDate(), roundedSum(last.value(1)));
    if (counter) counter->add();
  }
  Currency balance = roundedSum(
      db.scalar(QStringLiteral("select first 1 FITOGO from TKASSA where FDATE < ? order by FDATE desc, FID desc"),
                {period.from}));

  std::vector<CashDay> days;
  for (QDate day = period.from; day <= period.to; day = day.addDays(1)) {
    balance = balances.value(day, balance);
    days.push_back({day, receipts.value(day), outflows.value(day), balance});
  }
  return days;
}

}  // namespace reports
