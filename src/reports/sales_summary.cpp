#include "reports/sales_summary.h"

#include <QHash>
#include <QSqlQuery>
#include <map>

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

// The counterparty rows of one warehouse's documents of the period with a
// posted journal row of the given kinds (FREG2), by kind. Each document takes
// the lowest of its posted journal rows' kinds from one look-up by number, so
// it counts once however many journal rows it has, and the engine sums the
// documents per kind and counterparty: only the sums come back, not a row per
// document. Documents without such a journal row form the group of no kind,
// left out here (a condition on the kind would look the journal up twice).
// "+ 0" keeps the journal's state indexes out: its number index leads.
// The name comes with each group, looked up after the sums, so a counterparty
// without a card keeps its sums under an empty name.
std::map<int, std::vector<CounterpartyRow>> summaryRows(shell::Db& db, const KindRule& rule, const QVariantList& kinds,
                                                        const Period& period, int warehouse, RowCounter* counter) {
  QStringList marks(kinds.size(), QStringLiteral("?"));
  QSqlQuery query = db.exec(
      QStringLiteral("select g.KIND, g.FFIRM, g.FSCLAD, g.SUMR, g.SUMZ, (select first 1 trim(f.FSHORTNAME) from TFIRM "
                     "f where f.FOBJECT = g.FFIRM) from (select d.KIND, d.FFIRM, d.FSCLAD, sum(d.FSUMR) as SUMR, "
                     "sum(d.FSUMZ) as SUMZ from (select (select min(j.FREG2 + 0) from %2 j where j.FNUMDOC = a.FNUMDOC "
                     "and j.FREG1 + 0 = 1 and j.FREG2 + 0 in (%3)) as KIND, a.FFIRM, a.FSCLAD, a.FSUMR, a.FSUMZ "
                     "from %1 a where a.FDATE between ? and ? and a.FSCLAD = ?) d group by d.KIND, d.FFIRM, "
                     "d.FSCLAD) g")
          .arg(QLatin1String(rule.documents), QLatin1String(rule.journal), marks.join(u',')),
      kinds + QVariantList{period.from, period.to, warehouse});
  std::map<int, std::vector<CounterpartyRow>> rows;
  while (shell::Db::next(query)) {
    if (query.isNull(0)) continue;  // no posted journal row of the kinds
    rows[query.value(0).toInt()].push_back({roundedSum(query.value(3)), roundedSum(query.value(4)),
                                            query.value(1).toString().trimmed(), query.value(2).toInt(),
                                            query.value(5).toString()});
    if (counter) counter->add();
  }
  return rows;
}

// Both grids of a page from one read of the period's documents.
SummaryPage pageOf(shell::Db& db, SummaryKind documents, SummaryKind returns, Currency CounterpartyRow::*column,
                   const Period& period, int warehouse, RowCounter* counter) {
  const KindRule documentRule = ruleOf(documents);
  const KindRule returnRule = ruleOf(returns);
  auto rows =
      summaryRows(db, documentRule, {documentRule.journalKind, returnRule.journalKind}, period, warehouse, counter);
  SummaryPage page;
  page.documents = std::move(rows[documentRule.journalKind]);
  page.returns = std::move(rows[returnRule.journalKind]);
  page.documentsTotal = totalOf(page.documents, column);
  page.returnsTotal = totalOf(page.returns, column);
  page.total = (page.documentsTotal - page.returnsTotal).rounded(2);
  return page;
}

}  // namespace

std::vector<CounterpartyRow> counterpartySummary(shell::Db& db, SummaryKind kind, const Period& period, int warehouse,
                                                 RowCounter* counter) {
  const KindRule rule = ruleOf(kind);
  return std::move(summaryRows(db, rule, {rule.journalKind}, period, warehouse, counter)[rule.journalKind]);
}

SummaryPage purchasesPage(shell::Db& db, const Period& period, int warehouse, RowCounter* counter) {
  return pageOf(db, SummaryKind::Purchases, SummaryKind::SupplierReturns, &CounterpartyRow::sumZ, period, warehouse,
                counter);
}

SummaryPage salesPage(shell::Db& db, const Period& period, int warehouse, RowCounter* counter) {
  return pageOf(db, SummaryKind::Sales, SummaryKind::BuyerReturns, &CounterpartyRow::sumR, period, warehouse, counter);
}

std::vector<CashDay> cashSummary(shell::Db& db, const Period& period, RowCounter* counter) {
  // Three statements, as many as the tables: the day's receipts, its
  // outflows, and the balance of each day's last book row with that of the
  // last one before the period. In one union with the sums the statement
  // took three times the three grouped reads over a year.
  const QVariantList span{period.from, period.to};
  const auto daySums = [&](const char* table) {
    QHash<QDate, Currency> sums;
    QSqlQuery query =
        db.exec(QStringLiteral("select FDATE, sum(FSUMDOC) from %1 where FDATE between ? and ? group by FDATE")
                    .arg(QLatin1String(table)),
                span);
    while (shell::Db::next(query)) {
      sums.insert(query.value(0).toDate(), roundedSum(query.value(1)));
      if (counter) counter->add();
    }
    return sums;
  };
  const QHash<QDate, Currency> receipts = daySums("TKASSAP");
  const QHash<QDate, Currency> outflows = daySums("TKASSAR");

  // The row without a date is the last one before the period.
  QHash<QDate, Currency> balances;
  Currency balance;
  QSqlQuery query = db.exec(
      QStringLiteral("select k.FDATE, k.FITOGO from (select max(FID) as MID from TKASSA where FDATE between ? and ? "
                     "group by FDATE) m join TKASSA k on k.FID = m.MID "
                     "union all select cast(null as date), o.FITOGO from (select first 1 FITOGO from TKASSA "
                     "where FDATE < ? order by FDATE desc, FID desc) o"),
      {period.from, period.to, period.from});
  while (shell::Db::next(query)) {
    if (query.isNull(0)) {
      balance = roundedSum(query.value(1));
      continue;  // not a row of the period
    }
    balances.insert(query.value(0).toDate(), roundedSum(query.value(1)));
    if (counter) counter->add();
  }

  std::vector<CashDay> days;
  for (QDate day = period.from; day <= period.to; day = day.addDays(1)) {
    balance = balances.value(day, balance);
    days.push_back({day, receipts.value(day), outflows.value(day), balance});
  }
  return days;
}

}  // namespace reports
