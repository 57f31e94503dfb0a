#include "reports/sales_summary.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <tuple>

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
// posted journal row of the given kinds (FREG2), by kind. The documents are
// joined to their journal rows and summed here: a document counts once
// however many journal rows it has (under the lower kind), and a journal
// look-up per document as a subquery cost several times the documents' read.
// The documents lead by their date and each one's journal rows follow by
// number ("|| ''" keeps the documents' number index out, "+ 0" the journal's
// state indexes): over a year the engine led by the journal and combined the
// documents' number and date indexes for each journal row, minutes.
// The name is looked up afterwards, so a counterparty without a card keeps
// its sums under an empty name.
std::map<int, std::vector<CounterpartyRow>> summaryRows(shell::Db& db, const KindRule& rule, const QVariantList& kinds,
                                                        const Period& period, int warehouse, RowCounter* counter) {
  QStringList marks(kinds.size(), QStringLiteral("?"));
  struct Document {
    QString firm;
    int warehouse;
    double sumR;
    double sumZ;
    int kind;
  };
  std::vector<int> order;
  QHash<int, Document> documents;
  QSqlQuery query = db.exec(QStringLiteral("select a.FID, a.FFIRM, a.FSCLAD, a.FSUMR, a.FSUMZ, j.FREG2 from %1 a "
                                           "join %2 j on j.FNUMDOC = a.FNUMDOC || '' where a.FDATE between ? and ? "
                                           "and a.FSCLAD = ? and j.FREG1 + 0 = 1 and j.FREG2 + 0 in (%3)")
                                .arg(QLatin1String(rule.documents), QLatin1String(rule.journal), marks.join(u',')),
                            QVariantList{period.from, period.to, warehouse} + kinds);
  while (shell::Db::next(query)) {
    const int fid = query.value(0).toInt();
    const int kind = query.value(5).toInt();
    const auto found = documents.find(fid);
    if (found != documents.end()) {
      found->kind = std::min(found->kind, kind);
      continue;
    }
    order.push_back(fid);
    documents.insert(fid, {query.value(1).toString(), query.value(2).toInt(), query.value(3).toDouble(),
                           query.value(4).toDouble(), kind});
  }
  // Summed per counterparty in the documents' order, as the engine summed them.
  struct Sums {
    double sumR = 0;
    double sumZ = 0;
  };
  std::map<std::tuple<int, QString, int>, Sums> sums;
  for (int fid : order) {
    const Document& document = documents[fid];
    Sums& sum = sums[{document.kind, document.firm, document.warehouse}];
    sum.sumR += document.sumR;
    sum.sumZ += document.sumZ;
  }
  std::map<int, std::vector<CounterpartyRow>> rows;
  for (const auto& [key, sum] : sums) {
    const auto& [kind, firm, store] = key;
    const QString name =
        db.scalarPrepared(QStringLiteral("select first 1 FSHORTNAME from TFIRM where FOBJECT = ?"), {firm}).toString();
    rows[kind].push_back({roundedSum(sum.sumR), roundedSum(sum.sumZ), firm.trimmed(), store, name.trimmed()});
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
  // One statement for the four figures (each part tagged): a statement each
  // cost more in round trips than their reading of a period's few rows.
  // 0: the day's receipts, 1: its outflows, 2: the balance of its last book
  // row, 3: the balance of the last book row before the period.
  enum Part { Receipts, Outflows, Balance, Opening };
  QHash<QDate, Currency> receipts;
  QHash<QDate, Currency> outflows;
  QHash<QDate, Currency> balances;
  Currency balance;
  QSqlQuery query = db.exec(
      QStringLiteral("select 0, FDATE, sum(FSUMDOC) from TKASSAP where FDATE between ? and ? group by FDATE "
                     "union all select 1, FDATE, sum(FSUMDOC) from TKASSAR where FDATE between ? and ? group by FDATE "
                     "union all select 2, k.FDATE, k.FITOGO from (select max(FID) as MID from TKASSA where FDATE "
                     "between ? and ? group by FDATE) m join TKASSA k on k.FID = m.MID "
                     "union all select 3, cast(null as date), o.FITOGO from (select first 1 FITOGO from TKASSA "
                     "where FDATE < ? order by FDATE desc, FID desc) o"),
      {period.from, period.to, period.from, period.to, period.from, period.to, period.from});
  while (shell::Db::next(query)) {
    const Currency value = roundedSum(query.value(2));
    switch (query.value(0).toInt()) {
      case Receipts:
        receipts.insert(query.value(1).toDate(), value);
        break;
      case Outflows:
        outflows.insert(query.value(1).toDate(), value);
        break;
      case Balance:
        balances.insert(query.value(1).toDate(), value);
        break;
      case Opening:
        balance = value;
        continue;  // not a row of the period
    }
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
