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

// The sums of one warehouse's documents of the period by counterparty and
// journal kind (FREG2), of posted journal rows of one kind or of two. A
// document counts once however many journal rows it has (under the lower of
// two kinds), under no kind (null) without a posted row of them; the name
// is looked up, not joined, so a counterparty without a
// card keeps its sums. The journal's states are kept off their indexes
// ("+ 0"): the number's index finds the document's rows, the state indexes
// would add thousands.
QString summarySql(const KindRule& rule, bool twoKinds) {
  return QStringLiteral(
             "select sum(d.FSUMR), sum(d.FSUMZ), d.FFIRM, d.FSCLAD, "
             "(select first 1 c.FSHORTNAME from TFIRM c where c.FOBJECT = d.FFIRM), d.KIND "
             "from (select a.FSUMR, a.FSUMZ, a.FFIRM, a.FSCLAD, "
             "(select first 1 j.FREG2 from %2 j where j.FNUMDOC = a.FNUMDOC and j.FREG1 + 0 = 1 and %3 "
             "order by j.FREG2) as KIND "
             "from %1 a where a.FDATE between ? and ? and a.FSCLAD = ?) d "
             "group by d.FFIRM, d.FSCLAD, d.KIND")
      .arg(QLatin1String(rule.documents), QLatin1String(rule.journal),
           twoKinds ? QStringLiteral("j.FREG2 + 0 in (?, ?)") : QStringLiteral("j.FREG2 + 0 = ?"));
}

CounterpartyRow rowOf(const QSqlQuery& query) {
  return {roundedSum(query.value(0)), roundedSum(query.value(1)), query.value(2).toString().trimmed(),
          query.value(3).toInt(), query.value(4).toString().trimmed()};
}

// Both grids of a page from one read of the period's documents: each
// document is looked up once in its journal, which gives its kind.
SummaryPage pageOf(shell::Db& db, SummaryKind documents, SummaryKind returns, Currency CounterpartyRow::*column,
                   const Period& period, int warehouse, RowCounter* counter) {
  const KindRule documentRule = ruleOf(documents);
  const KindRule returnRule = ruleOf(returns);
  SummaryPage page;
  QSqlQuery query = db.exec(summarySql(documentRule, true),
                            {documentRule.journalKind, returnRule.journalKind, period.from, period.to, warehouse});
  while (shell::Db::next(query)) {
    if (query.value(5).isNull()) continue;
    (query.value(5).toInt() == documentRule.journalKind ? page.documents : page.returns).push_back(rowOf(query));
    if (counter) counter->add();
  }
  page.documentsTotal = totalOf(page.documents, column);
  page.returnsTotal = totalOf(page.returns, column);
  page.total = (page.documentsTotal - page.returnsTotal).rounded(2);
  return page;
}

}  // namespace

std::vector<CounterpartyRow> counterpartySummary(shell::Db& db, SummaryKind kind, const Period& period, int warehouse,
                                                 RowCounter* counter) {
  const KindRule rule = ruleOf(kind);
  QSqlQuery query = db.exec(summarySql(rule, false), {rule.journalKind, period.from, period.to, warehouse});
  std::vector<CounterpartyRow> rows;
  while (shell::Db::next(query)) {
    if (query.value(5).isNull()) continue;
    rows.push_back(rowOf(query));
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
