/*
 * Turns a register request into SQL and reads the answer back. The column lists drive everything:
 * the sources take their select expressions and sortable fields from them, and the exports use the
 * same lists to interpret each result column by position. goodsSource and moneySource only
 * describe a statement, and readAll runs such a description whole for goodsCsv and registerRows.
 * The item turnover and the warehouse lookup stand apart, with fixed statements of their own. The
 * only shared state is the two constant column lists.
 */
#include "turnover/operations_register.h"

#include "catalog/catalog_csv.h"
#include "turnover/turnover_grid.h"

#include <QSqlQuery>

namespace turnover {

using shell::Currency;

// The order here is a contract: goodsSource selects the expressions in this order, and goodsCsv
// and registerRows read result column i as entry i. The aliases a (lines) and b (journal) must
// match the join in goodsSource. Moving an entry moves it in the statement and both outputs
// together.
const std::vector<RegisterColumn>& goodsColumns() {
  static const std::vector<RegisterColumn> columns = {
      {QStringLiteral("Номер"), QStringLiteral("F_D_FNUMDOC"), QStringLiteral("b.FNUMDOC"), true, false},
      {QStringLiteral("Дата"), QStringLiteral("F_D_FDATE"), QStringLiteral("b.FDATE"), false, true},
      {QStringLiteral("Время"), QStringLiteral("F_D_FTIME"), QStringLiteral("b.FTIME"), false, true},
      {QStringLiteral("Код"), QStringLiteral("FKOD"), QStringLiteral("a.FKOD"), false, false},
      {QStringLiteral("Товар"), QStringLiteral("FDESCR"), QStringLiteral("a.FDESCR"), false, false},
      {QStringLiteral("Кол-во"), QStringLiteral("FKOL"), QStringLiteral("a.FKOL"), true, false},
      {QStringLiteral("Цена з."), QStringLiteral("FCENAZ"), QStringLiteral("a.FCENAZ"), true, false},
      {QStringLiteral("Сумма з."), QStringLiteral("FSUMZS"), QStringLiteral("a.FSUMZS"), true, false},
      {QStringLiteral("Цена р."), QStringLiteral("FCENAR"), QStringLiteral("a.FCENAR"), true, false},
      {QStringLiteral("Сумма р."), QStringLiteral("FSUMRS"), QStringLiteral("a.FSUMRS"), true, false},
  };
  return columns;
}

// Field and expression are equal here because moneySource reads a single table without an alias.
const std::vector<RegisterColumn>& moneyColumns() {
  static const std::vector<RegisterColumn> columns = {
      {QStringLiteral("Ордер"), QStringLiteral("FNUMDOC"), QStringLiteral("FNUMDOC"), false, false},
      {QStringLiteral("Дата"), QStringLiteral("FDATE"), QStringLiteral("FDATE"), false, true},
      {QStringLiteral("Док.склада"), QStringLiteral("FDOCSCLAD"), QStringLiteral("FDOCSCLAD"), true, false},
      {QStringLiteral("Сумма"), QStringLiteral("FSUMDOC"), QStringLiteral("FSUMDOC"), true, false},
      {QStringLiteral("Клиент"), QStringLiteral("FPOST"), QStringLiteral("FPOST"), false, false},
      {QStringLiteral("ОМЛ"), QStringLiteral("FFIO"), QStringLiteral("FFIO"), false, false},
      {QStringLiteral("Кассир"), QStringLiteral("FAVTOR"), QStringLiteral("FAVTOR"), false, false},
  };
  return columns;
}

namespace {

// Finds the SQL expression to sort by, ignoring case: "fkol" gives "a.FKOL". An empty or unknown
// field gives the fallback, so the requested name itself never reaches the statement text.
QString orderOf(const std::vector<RegisterColumn>& columns, const QString& field, const QString& fallback) {
  for (const RegisterColumn& column : columns)
    if (column.field.compare(field, Qt::CaseInsensitive) == 0) return column.expression;
  return fallback;
}

}  // namespace

// "FREG1 + 0", "FREG2 + 0": the journals' indexes on their state columns
// (for the journal's sorts) hold nearly every row under one value; read
// together with the date's or the number's index they would walk them all.
shell::CursorSource goodsSource(const RegisterRequest& request, const QString& orderField) {
  const bool sales = request.kind == RegisterKind::Sales;
  shell::CursorSource source;
  // The period's documents through the date's index, then their lines by
  // number ("|| ''" keeps the server from walking every line instead).
  source.table = sales ? QStringLiteral("TDDRASCHOD a join TJRASCHOD b on a.FNUMDOC = b.FNUMDOC || ''")
                       : QStringLiteral("TDDPRICHOD a join TJPRICHOD b on a.FNUMDOC = b.FNUMDOC || ''");
  // The placeholders are bound by position: two dates, warehouse, firm. The FUD and FREG1
  // conditions take no value, so a new condition with a "?" needs its value at the matching place
  // in the list below.
  source.conditions = {QStringLiteral("b.FDATE between ? and ?"), QStringLiteral("b.FSKLAD = ?"),
                       QStringLiteral("b.FPFIRM = ?"), QStringLiteral("b.FUD = 0"), QStringLiteral("b.FREG1 + 0 = 1")};
  source.values = {request.period.from, request.period.to, request.warehouse, request.firmCode.trimmed()};
  if (request.byCounterparty) {
    // The journals keep no counterparty: the document's header does.
    source.conditions << (sales ? QStringLiteral("exists (select 1 from TDRASCHOD h where h.FNUMDOC = b.FNUMDOC and "
                                                 "h.FFIRM = ?)")
                                : QStringLiteral("exists (select 1 from TDPRICHOD h where h.FNUMDOC = b.FNUMDOC and "
                                                 "h.FFIRM = ?)"));
    // Appended last, as its condition is, so the fifth value meets the fifth "?".
    source.values << request.counterpartyCode.trimmed();
  }
  // Without a chosen column the journal's FID orders the documents. Many lines share one document,
  // or one value of a sorted column, so the line's own FID serves as the key that tells them
  // apart.
  source.order = orderOf(goodsColumns(), orderField, QStringLiteral("b.FID"));
  source.key = QStringLiteral("a.FID");
  for (const RegisterColumn& column : goodsColumns()) source.columns << column.expression;
  // These two follow the ten listed columns, at indexes 10 and 11. The export and print loops stop
  // at goodsColumns().size() and so leave them out.
  source.columns << QStringLiteral("a.FTOVAR") << QStringLiteral("b.FSKLAD");
  return source;
}

shell::CursorSource moneySource(const RegisterRequest& request, const QString& orderField) {
  shell::CursorSource source;
  source.table = request.kind == RegisterKind::Sales ? QStringLiteral("TKASSAP") : QStringLiteral("TKASSAR");
  source.conditions = {QStringLiteral("FDATE between ? and ?"), QStringLiteral("FSCLAD = ?"),
                       QStringLiteral("FFIRM = ?"), QStringLiteral("FUD = 0")};
  // Cash orders are matched by the names of the firm and the counterparty, where the goods lines
  // are matched by their codes.
  source.values = {request.period.from, request.period.to, request.warehouse, request.firmName.trimmed()};
  if (request.byCounterparty) {
    source.conditions << QStringLiteral("FPOST = ?");
    source.values << request.counterpartyName.trimmed();
  }
  // An unknown or empty field leaves the order empty; no fallback column is named here, unlike in
  // goodsSource.
  source.order = orderOf(moneyColumns(), orderField, QString());
  for (const RegisterColumn& column : moneyColumns()) source.columns << column.expression;
  return source;
}

// A missing quantity counts as zero, so an item with no documents totals zero. Purchased 10,
// written off 2, sold 5 and none returned give 10 - 2 - 5 + 0 = 3.
Currency ItemTurnover::total() const {
  return purchased.value_or(Currency()) - writtenOff.value_or(Currency()) - sold.value_or(Currency()) +
         returned.value_or(Currency());
}

ItemTurnover itemTurnover(shell::Db& db, const RegisterRequest& request, int goods) {
  // The item's lines through their goods index, each journal by its number:
  // "+ 0" keeps the server off the date and warehouse indexes, which would
  // walk the whole period's documents for one item, and "|| ''" off the
  // lines' number index, which would let it walk every journal row and look
  // up its lines instead. Prepared once: the window asks at every line.
  ItemTurnover result;
  // Both statements below bind this one list, so their placeholders must keep the same order:
  // item, dates, warehouse, firm.
  const QVariantList values{goods, request.period.from, request.period.to, request.warehouse,
                            request.firmCode.trimmed()};
  {
    // The case expression folds the receipt journal into at most two groups: FREG2 from 1 to 4
    // becomes 1, written off, and anything else becomes 0, purchased. A group without lines
    // returns no row, which leaves its optional empty.
    shell::PreparedQuery query = db.execPrepared(
        QStringLiteral(
            "select case when b.FREG2 + 0 in (1, 2, 3, 4) then 1 else 0 end, sum(a.FKOL) from TDDPRICHOD a "
            "join TJPRICHOD b on b.FNUMDOC = a.FNUMDOC || '' where a.FTOVAR = ? and b.FDATE + 0 between ? and ? "
            "and b.FSKLAD + 0 = ? and b.FPFIRM = ? and b.FUD = 0 and b.FREG1 + 0 = 1 "
            "group by 1"),
        values);
    while (query.next())
      (query.value(0).toInt() == 1 ? result.writtenOff : result.purchased) = reports::roundedSum(query.value(1));
  }
  {
    shell::PreparedQuery query = db.execPrepared(
        QStringLiteral("select b.FREG2, sum(a.FKOL) from TDDRASCHOD a join TJRASCHOD b on b.FNUMDOC = a.FNUMDOC || '' "
                       "where a.FTOVAR = ? and b.FDATE + 0 between ? and ? and b.FSKLAD + 0 = ? and b.FPFIRM = ? and "
                       "b.FUD = 0 and b.FREG1 + 0 = 1 and b.FREG2 + 0 in (0, 1) group by b.FREG2"),
        values);
    // The statement admits only FREG2 0 and 1, so whatever is not 0 here is a return.
    while (query.next())
      (query.value(0).toInt() == 0 ? result.sold : result.returned) = reports::roundedSum(query.value(1));
  }
  return result;
}

std::optional<int> homeWarehouseOfCode(shell::Db& db, const QString& code) {
  const QString trimmed = code.trimmed();
  // "starting with" an empty text matches every code, so a blank one must stop here or it would
  // find some unrelated card.
  if (trimmed.isEmpty()) return std::nullopt;
  // The first statement reads at most two matches unsorted; the second sorts by FID to settle
  // which card comes first when several match. Both take the same single value.
  const QVariant warehouse = db.firstOfFew(
      QStringLiteral("select FSKLAD from TNOMENKL where FKOD starting with ? rows 2"),
      QStringLiteral("select FSKLAD from TNOMENKL where FKOD starting with ? order by FID rows 1"), {trimmed});
  if (!warehouse.isValid()) return std::nullopt;
  return warehouse.toInt();
}

// The cursor is built only for its "order by" text, so a whole read sorts as the paged one does;
// no page is read through it. Conditions are joined with "and", and the "where" is left out when
// there are none.
QSqlQuery readAll(shell::Db& db, const shell::CursorSource& source) {
  shell::KeyedCursor cursor(db, source);
  QString sql = QStringLiteral("select ") + source.columns.join(u',') + QStringLiteral(" from ") + source.table;
  if (!source.conditions.isEmpty()) sql += QStringLiteral(" where ") + source.conditions.join(QStringLiteral(" and "));
  sql += cursor.orderBy(false);
  return db.exec(sql, source.values);
}

namespace {

// The null test comes first, so a missing amount or date prints as an empty field. A document
// number is flagged as a number but printed as plain text, not as an amount.
QString cellText(const RegisterColumn& column, const QVariant& value) {
  if (value.isNull()) return {};
  if (column.date)
    return value.typeId() == QMetaType::QTime ? value.toTime().toString(QStringLiteral("HH:mm:ss"))
                                              : value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
  if (column.number && column.field != QStringLiteral("F_D_FNUMDOC"))
    return reports::amountText(Currency::fromVariant(value));
  return value.toString().trimmed();
}

}  // namespace

QByteArray goodsCsv(shell::Db& db, const RegisterRequest& request) {
  const auto& columns = goodsColumns();
  QString text;
  QStringList titles;
  for (const RegisterColumn& column : columns) titles << csvField(column.title);
  // Written before the read, so an empty selection still gives a file with its titles.
  text += titles.join(u';') + QStringLiteral("\r\n");
  QSqlQuery query = readAll(db, goodsSource(request));
  while (shell::Db::next(query)) {
    QStringList fields;
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) fields << csvField(cellText(columns[i], query.value(i)));
    text += fields.join(u';') + QStringLiteral("\r\n");
  }
  return catalog::encodeWindows1251(text);
}

QVector<QVector<QVariant>> registerRows(shell::Db& db, const RegisterRequest& request) {
  QVector<QVector<QVariant>> rows;
  const int fields = static_cast<int>(goodsColumns().size());
  QSqlQuery query = readAll(db, goodsSource(request));
  while (shell::Db::next(query)) {
    QVector<QVariant> row;
    row.reserve(fields);
    for (int i = 0; i < fields; ++i) {
      const QVariant value = query.value(i);
      // Values keep their types for the template, unlike the CSV's texts: doubles pass through
      // Currency and return as doubles, strings are trimmed, and dates, times and integers go
      // through unchanged.
      row << (value.typeId() == QMetaType::Double
                  ? QVariant(Currency::fromVariant(value).toDouble())
                  : (value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed()) : value));
    }
    rows << row;
  }
  return rows;
}

}  // namespace turnover
