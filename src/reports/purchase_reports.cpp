/*
 * Runs the database queries behind the procurement and repricing reports and turns their rows into
 * structs, template sources, title text and CSV lines. The procurement summary goes from a request
 * through one bound query to rows that are sorted and totalled in memory. Repricing has two
 * loaders, one reading a log table and one comparing neighbouring ledger rows; both add rows
 * through the same helper, so the four sums match the list. Nothing is kept between calls: a
 * caller loads first and then passes the rows to the converters. Values are matched to columns and
 * field names by position throughout, so each list must change together with its partner.
 */
#include "reports/purchase_reports.h"

#include <QSqlQuery>
#include <algorithm>
#include <utility>
#include <vector>

namespace reports {

using shell::Currency;

namespace {

// Title and CSV share this format: 5 March 2024 gives 05.03.2024. An invalid date gives an empty
// string.
QString procurementDateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// The journal condition of a kind; deleted documents of any kind and state.
QString procurementKindCondition(ProcurementKind kind, QVariantList* values) {
  // Leaves before anything is appended to the values, because this condition has no placeholder;
  // an extra value would upset the positional binding.
  if (kind == ProcurementKind::Deleted) return QStringLiteral(" and b.FUD = 1");
  int journalKind = 0;
  switch (kind) {
    case ProcurementKind::Purchases:
    case ProcurementKind::Deleted:
      journalKind = 0;
      break;
    case ProcurementKind::WriteOffs:
      journalKind = 1;
      break;
    case ProcurementKind::Assemblies:
      journalKind = 2;
      break;
    // The journal numbers are not the enum's ordinals: Returns stands at 4 in the enum but is 3
    // here, so the switch cannot be replaced by a cast.
    case ProcurementKind::Returns:
      journalKind = 3;
      break;
    case ProcurementKind::Postings:
      journalKind = 5;
      break;
  }
  *values << journalKind;
  // The placeholder belongs to the value appended just above, so this text must come after the
  // conditions whose values are already in the list. It also relies on the journal table having
  // the alias b.
  return QStringLiteral(" and b.FREG2 = ? and b.FREG1 = 1 and b.FUD = 0");
}

}  // namespace

Procurement procurement(shell::Db& db, const ProcurementRequest& request, RowCounter* counter) {
  // Bound by position: warehouse, first day, last day, then the supplier if there is one, then the
  // journal number. Both ends of the period are included.
  QVariantList values{request.warehouse, request.period.from, request.period.to};
  QString where = QStringLiteral(" where a.FSCLAD = ? and a.FDATE between ? and ?");
  // The condition and its value are added together or not at all. A supplier that is set to an
  // empty string still filters; an unset one does not.
  if (request.supplier) {
    where += QStringLiteral(" and a.FFIRM = ?");
    values << *request.supplier;
  }
  where += procurementKindCondition(request.kind, &values);
  // An inner join, so a document without a journal row is not listed. The kind condition needs
  // that row, as it tests the journal's columns.
  const QString from = QStringLiteral(" from TDPRICHOD a join TJPRICHOD b on a.FNUMDOC = b.FNUMDOC");

  Procurement result;
  QSqlQuery query = db.exec(
      QStringLiteral("select a.FID, trim(a.FNUMDOC), trim(a.FOSN), a.FSUMZ, a.FSUMR, a.FDATE, a.FTIME, "
                     "(select first 1 trim(f.FSHORTNAME) from TFIRM f where f.FOBJECT = a.FFIRM), trim(a.FAVTOR)") +
          from + where,
      values);
  while (shell::Db::next(query)) {
    // Filled in the order in which ProcurementRow declares its fields, which is also the order of
    // the select list. A new column has to go in the same place in both.
    result.rows.push_back({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                           roundedSum(query.value(3)), roundedSum(query.value(4)), query.value(5).toDate(),
                           query.value(6).toTime(), query.value(7).toString(), query.value(8).toString()});
    if (counter) counter->add();
  }
  // By date and document number; sorted here, which keeps the engine on
  // the date index instead of walking it in order.
  std::stable_sort(result.rows.begin(), result.rows.end(), [](const ProcurementRow& x, const ProcurementRow& y) {
    // Numbers compare as text, so on one date "10" comes before "9". Rows equal in both keep the
    // order in which they were fetched.
    return x.date != y.date ? x.date < y.date : x.number < y.number;
  });
  // The totals of the same rows: the list is the selection whole.
  for (const ProcurementRow& row : result.rows) {
    // Adds the amounts as already rounded for each row, so the totals agree with what a reader
    // gets by adding up the list.
    result.sumZ += row.sumZ;
    result.sumR += row.sumR;
  }
  return result;
}

DataSource procurementSource(const std::vector<ProcurementRow>& rows) {
  DataSource source;
  source.name = QStringLiteral("SQLQuery1");
  // Nine names for the nine values pushed below, paired by position. The supplier's short name
  // goes out as FPOST, which is the name a template has to use for it.
  source.fields = QStringList{QStringLiteral("FID"),   QStringLiteral("FNUMDOC"), QStringLiteral("FOSN"),
                              QStringLiteral("FSUMZ"), QStringLiteral("FSUMR"),   QStringLiteral("FDATE"),
                              QStringLiteral("FTIME"), QStringLiteral("FPOST"),   QStringLiteral("FAVTOR")};
  for (const ProcurementRow& row : rows)
    source.rows.push_back({row.fid, row.number, row.basis, row.sumZ.toDouble(), row.sumR.toDouble(), row.date, row.time,
                           row.supplier, row.author});
  return source;
}

// The basis and the supplier come from subselects limited to one row, so a book line appears once
// even if several headers carry its document number; a join to the headers would repeat it.
// Without a matching header both are null and the line stays.
DataSource purchaseBook(shell::Db& db, int warehouse, const Period& period) {
  // The header's basis and supplier by the line's document; the journal
  // gives the warehouse, the date and the state.
  QSqlQuery query =
      db.exec(QStringLiteral(
                  "select (select first 1 trim(h.FOSN) from TDPRICHOD h where h.FNUMDOC = b.FNUMDOC) as FOSN, "
                  "(select first 1 trim(f.FSHORTNAME) from TDPRICHOD h join TFIRM f on f.FOBJECT = h.FFIRM "
                  "where h.FNUMDOC = b.FNUMDOC) as FFIRM, "
                  "a.FTOVAR, a.FKOD, trim(a.FDESCR) as FDESCR, a.FKOL, a.FIZM, a.FCENAR, a.FCENAZ, a.FSUMRS, a.FSUMZS, "
                  "trim(b.FNUMDOC) as FNUMDOC, b.FDATE, b.FTIME, b.FSUMR, b.FSUMZ, b.FSKLAD "
                  "from TDDPRICHOD a join TJPRICHOD b on a.FNUMDOC = b.FNUMDOC "
                  "where b.FSKLAD = ? and b.FDATE between ? and ? and b.FREG2 = 0 and b.FREG1 = 1 and b.FUD = 0 "
                  "order by b.FDATE, b.FNUMDOC, a.FNS"),
              {warehouse, period.from, period.to});
  // The source takes its field names from the query's columns, so the aliases in the select are
  // what the template refers to. Renaming one changes the template's field.
  return DataSource::fromQuery(QStringLiteral("SQL_ds"), query);
}

// Purchases, Returns and Postings share row 1 through the default branch, so a newly added kind
// would also get that row until it has its own case.
int procurementTitleRow(ProcurementKind kind) {
  switch (kind) {
    case ProcurementKind::WriteOffs:
      return 2;
    case ProcurementKind::Assemblies:
      return 3;
    case ProcurementKind::Deleted:
      return 5;
    default:
      return 1;
  }
}

QString procurementTitle(const QString& kindText, const Period& period, const QString& placeText,
                         const QString& warehouse, const Procurement* totals) {
  // The parts are joined without added spaces, so kindText and placeText must bring their own.
  // With "K ", January 2024, " W " and "5" the title begins "K 01.01.2024 - 31.01.2024 W 5__".
  QString title = kindText + procurementDateText(period.from) + QStringLiteral(" - ") + procurementDateText(period.to) +
                  placeText + warehouse.trimmed() + QStringLiteral("__");
  // A null pointer ends the title at the underscores, while a selection without rows still shows
  // its zero totals.
  if (totals) title += amountText(totals->sumZ) + QStringLiteral(" / ") + amountText(totals->sumR);
  return title;
}

QStringList procurementCsvLines(const std::vector<ProcurementRow>& rows) {
  // The six headings fix the order of the values below; time and author are not exported.
  QStringList lines{QStringLiteral("Номер;Основание;Сумма зак.;Сумма роз;Дата;Поставщик;")};
  for (const ProcurementRow& row : rows)
    lines << QStringList{row.number,
                         row.basis,
                         amountText(row.sumZ),
                         amountText(row.sumR),
                         procurementDateText(row.date),
                         row.supplier}
                 .join(u';');
  return lines;
}

// ---- Repricing ------------------------------------------------------------------

namespace {

// The sums are taken before the row is moved into the list, since its fields must not be read
// afterwards. Callers therefore have to fill the four sum fields before calling.
void addRepricingRow(Repricing& result, RepricingRow row) {
  result.retailOld += row.sumRetailOld;
  result.retailNew += row.sumRetailNew;
  result.costOld += row.sumCostOld;
  result.costNew += row.sumCostNew;
  result.rows.push_back(std::move(row));
}

}  // namespace

Repricing repricingByLog(shell::Db& db, const Period& period, RowCounter* counter) {
  QSqlQuery query = db.exec(
      QStringLiteral("select FID, FTOVAR, trim(FDESCR), FDATE, FTIME, FCENARO, FCENARN, FCENAZO, FCENAZN, FKOL, "
                     "FSUMRO, FSUMRN, FSUMZO, FSUMZN, trim(FOSN) from TPCN where FDATE between ? and ? order by FID"),
      {period.from, period.to});
  Repricing result;
  while (shell::Db::next(query)) {
    RepricingRow row;
    // Kept as text because the other loader puts a document number in the same field.
    row.id = query.value(0).toString();
    row.goods = query.value(1).toInt();
    row.name = query.value(2).toString();
    row.date = query.value(3).toDate();
    row.time = query.value(4).toTime();
    row.oldRetail = roundedSum(query.value(5));
    row.newRetail = roundedSum(query.value(6));
    row.oldCost = roundedSum(query.value(7));
    row.newCost = roundedSum(query.value(8));
    row.quantity = roundedSum(query.value(9));
    // The log stores its own sums, and they are read as they are, not worked out again from price
    // and quantity as repricingByPurchases does.
    row.sumRetailOld = roundedSum(query.value(10));
    row.sumRetailNew = roundedSum(query.value(11));
    row.sumCostOld = roundedSum(query.value(12));
    row.sumCostNew = roundedSum(query.value(13));
    row.basis = query.value(14).toString();
    addRepricingRow(result, std::move(row));
    if (counter) counter->add();
  }
  return result;
}

Repricing repricingByPurchases(shell::Db& db, const Period& period, RowCounter* counter) {
  // The row before a receipt is the goods item's newest with a smaller key:
  // one seek down the (goods, key) index per receipt, inside one statement.
  // Only a receipt whose prices differ from the row before is listed, so only
  // such a row has its goods name looked up; the rows are put in key order
  // here, since the server's sort would write the period's receipts out first.
  QSqlQuery query = db.exec(
      QStringLiteral("select l.FID, l.FNUMDOC, l.FTOVAR, iif(p.FCENAR is distinct from l.FCENAR or p.FCENAZ is "
                     "distinct from l.FCENAZ, "
                     "(select first 1 trim(n.FDESCR) from TNOMENKL n where n.FID = l.FTOVAR), null), "
                     "l.FDATE, l.FTIME, p.FCENAR, l.FCENAR, p.FCENAZ, l.FCENAZ, l.FITOGO - l.FKOL "
                     "from (select r.FID, r.FNUMDOC, r.FTOVAR, r.FDATE, r.FTIME, r.FCENAR, r.FCENAZ, r.FITOGO, r.FKOL, "
                     "(select first 1 q.FID from TOSTATOK q where q.FTOVAR = r.FTOVAR and q.FID < r.FID "
                     "order by q.FTOVAR desc, q.FID desc) as PREV "
                     "from TOSTATOK r where r.FDATE between ? and ? and r.FKODOB = 1 and r.FCODEDOC = 1) l "
                     "join TOSTATOK p on p.FID = l.PREV"),
      {period.from, period.to});
  std::vector<std::pair<qint64, RepricingRow>> listed;
  while (shell::Db::next(query)) {
    // Counts each row fetched, including those skipped below, so the count can be higher than the
    // number of listed rows.
    if (counter) counter->add();
    RepricingRow row;
    row.oldRetail = roundedSum(query.value(6));
    row.newRetail = roundedSum(query.value(7));
    row.oldCost = roundedSum(query.value(8));
    row.newCost = roundedSum(query.value(9));
    // The query compares the stored prices, this line the rounded ones, so a difference that
    // disappears in rounding is dropped here. A change in cost alone is enough to keep the row.
    // The goods name may be null in a skipped row, which does no harm as it is not read.
    if (row.oldRetail == row.newRetail && row.oldCost == row.newCost) continue;
    // A document number that is no integer is shown as it stands.
    row.id = query.value(1).toString().trimmed();
    row.goods = query.value(2).toInt();
    row.name = query.value(3).toString();
    row.date = query.value(4).toDate();
    row.time = query.value(5).toTime();
    // FITOGO less FKOL from the receipt's own row: 15 and 5 give 10. Both the old and the new
    // prices are multiplied by this figure.
    row.quantity = roundedSum(query.value(10));
    // With a quantity of 10 and a cost going from 80 to 85, the old sum is 800 and the new one
    // 850.
    row.sumCostOld = row.quantity * row.oldCost;
    row.sumRetailOld = row.quantity * row.oldRetail;
    row.sumCostNew = row.quantity * row.newCost;
    row.sumRetailNew = row.quantity * row.newRetail;
    // The numeric row key travels beside the row because row.id holds the document number, which
    // does not give the ledger order.
    listed.emplace_back(query.value(0).toLongLong(), std::move(row));
  }
  // Compares keys alone; RepricingRow has no ordering of its own, so the default comparison of
  // pairs would not compile.
  std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Repricing result;
  for (auto& [key, row] : listed) addRepricingRow(result, std::move(row));
  return result;
}

QString differenceText(Currency newSum, Currency oldSum) {
  // Rounding comes before the subtraction so that the printed line adds up: 10.006 and 10.004
  // become 10.01 and 10.00 with a difference of 0.01, where the raw difference of 0.002 would
  // round to zero.
  const Currency n = newSum.rounded(2);
  const Currency o = oldSum.rounded(2);
  return amountText(n) + QStringLiteral("-") + amountText(o) + QStringLiteral("=") + amountText(n - o);
}

DataSource repricingSource(const std::vector<RepricingRow>& rows) {
  DataSource source;
  source.name = QStringLiteral("SQL_pcn");
  // Fifteen names for the fifteen values below, old before new and retail before cost. Both
  // loaders feed this source; repricingByPurchases sets no basis, so FOSN is empty for its rows.
  source.fields = QStringList{QStringLiteral("FID"),     QStringLiteral("FTOVAR"),  QStringLiteral("FDESCR"),
                              QStringLiteral("FDATE"),   QStringLiteral("FTIME"),   QStringLiteral("FCENARO"),
                              QStringLiteral("FCENARN"), QStringLiteral("FCENAZO"), QStringLiteral("FCENAZN"),
                              QStringLiteral("FKOL"),    QStringLiteral("FSUMRO"),  QStringLiteral("FSUMRN"),
                              QStringLiteral("FSUMZO"),  QStringLiteral("FSUMZN"),  QStringLiteral("FOSN")};
  for (const RepricingRow& r : rows)
    source.rows.push_back({r.id, r.goods, r.name, r.date, r.time, r.oldRetail.toDouble(), r.newRetail.toDouble(),
                           r.oldCost.toDouble(), r.newCost.toDouble(), r.quantity.toDouble(), r.sumRetailOld.toDouble(),
                           r.sumRetailNew.toDouble(), r.sumCostOld.toDouble(), r.sumCostNew.toDouble(), r.basis});
  return source;
}

}  // namespace reports
