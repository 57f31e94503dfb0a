#include "turnover/turnover_grid.h"

#include "catalog/catalog_csv.h"

#include <QHash>
#include <QSqlQuery>

namespace turnover {

namespace {

using shell::Currency;

QString dayLabel(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }
QString monthLabel(const QDate& day) { return day.toString(QStringLiteral("MM.yyyy")); }

// A column's key as the statements give it back: the day's Julian number, or
// year * 100 + month.
qint64 columnKey(const QDate& day, ColumnUnit unit) {
  return unit == ColumnUnit::Days ? day.toJulianDay() : qint64(day.year()) * 100 + day.month();
}

QString keyExpression(const QString& dateColumn, ColumnUnit unit) {
  if (unit == ColumnUnit::Days) return dateColumn;
  return QStringLiteral("extract(year from %1) * 100 + extract(month from %1)").arg(dateColumn);
}

qint64 keyOf(const QVariant& value, ColumnUnit unit) {
  if (unit == ColumnUnit::Days) return value.toDate().toJulianDay();
  return value.toLongLong();
}

// The days a statement reads: a month column covers its whole month, also
// at the period's edges.
reports::Period readDays(const reports::Period& period, ColumnUnit unit) {
  if (unit == ColumnUnit::Days) return period;
  const QDate first(period.from.year(), period.from.month(), 1);
  const QDate lastMonth(period.to.year(), period.to.month(), 1);
  return {first, lastMonth.addMonths(1).addDays(-1)};
}

struct Statement {
  QString sql;
  QVariantList values;
};

// A group's document lines, found from the group's goods: over a year the
// optimiser would walk every journal row of the period and test each line's
// goods, while the group's own lines over all time are far fewer. The group
// key is the statement's first value; the condition that follows is joined
// with "and".
QString groupLinesFrom(const QString& lines, const QString& journal) {
  return QStringLiteral(
             "from TNOMENKL c join %1 a on a.FTOVAR = c.FID join %2 b on b.FNUMDOC = a.FNUMDOC where c.FGROUP = ?")
      .arg(lines, journal);
}

QString groupLinesPlan(const QString& lines, const QString& journal) {
  return QStringLiteral(
             " plan sort (join (C index (IDX_TNOMENKL_GROUP_ID), A index (IDX_%1_TOVAR), B index (IDX_%2_NUMDOC)))")
      .arg(lines, journal);
}

// "FREG1 + 0", "FREG2 + 0": the journals' indexes on their state columns
// (for the journal's sorts) hold nearly every row under one value; read
// together with the date's or the number's index they would walk them all.
// Rows 1 to 3 or 4 and 5: one statement for the journal (or, with a group,
// its lines) of a document family, grouped by column and kind.
Statement familyStatement(bool receipts, const reports::Period& days, const GridFilter& filter) {
  const QString journal = receipts ? QStringLiteral("TJPRICHOD") : QStringLiteral("TJRASCHOD");
  const QString kinds = receipts ? QStringLiteral("(0, 1, 3)") : QStringLiteral("(0, 1)");
  Statement s;
  s.values = {days.from, days.to};
  QString where;
  if (!filter.byGroup) {
    const QString sum = receipts ? QStringLiteral("FSUMZ") : QStringLiteral("FSUMR");
    const QString key = keyExpression(QStringLiteral("FDATE"), filter.unit);
    s.sql = QStringLiteral(
                "select %1, FREG2, sum(%2) from %3 where FDATE between ? and ? and FREG1 + 0 = 1 and FREG2 + 0 in %4")
                .arg(key, sum, journal, kinds);
    if (filter.byWarehouse) {
      s.sql += QStringLiteral(" and FSKLAD = ?");
      s.values << filter.warehouse;
    }
    s.sql += QStringLiteral(" group by %1, FREG2").arg(key);
    return s;
  }
  const QString lines = receipts ? QStringLiteral("TDDPRICHOD") : QStringLiteral("TDDRASCHOD");
  // A group's sale lines are read once: their discounts (of posted,
  // undeleted sales) come in the same pass as their sums.
  const QString sum = receipts ? QStringLiteral("a.FSUMZS")
                               : QStringLiteral("a.FSUMRS), sum(iif(b.FUD <> 1 and b.FREG2 = 0, a.FSKIDKAD, 0)");
  const QString key = keyExpression(QStringLiteral("b.FDATE"), filter.unit);
  s.sql = QStringLiteral(
              "select %1, b.FREG2, sum(%2) %3 and b.FDATE between ? and ? and b.FREG1 + 0 = 1 and "
              "b.FREG2 + 0 in %4")
              .arg(key, sum, groupLinesFrom(lines, journal), kinds);
  s.values = {filter.group, days.from, days.to};
  if (filter.byWarehouse) {
    s.sql += QStringLiteral(" and b.FSKLAD = ?");
    s.values << filter.warehouse;
  }
  s.sql += QStringLiteral(" group by %1, b.FREG2").arg(key) + groupLinesPlan(lines, journal);
  return s;
}

// Row 6: the line discounts of posted, undeleted sales (not of returns, nor
// of documents only saved or deleted, whose totals are not in row 4 either).
Statement discountStatement(const reports::Period& days, const GridFilter& filter) {
  const QString key = keyExpression(QStringLiteral("b.FDATE"), filter.unit);
  const QString lines = QStringLiteral("TDDRASCHOD");
  const QString journal = QStringLiteral("TJRASCHOD");
  Statement s;
  s.sql = filter.byGroup ? QStringLiteral("select %1, sum(a.FSKIDKAD) %2 and").arg(key, groupLinesFrom(lines, journal))
                         : QStringLiteral(
                               "select %1, sum(a.FSKIDKAD) from TJRASCHOD b join TDDRASCHOD a on a.FNUMDOC = "
                               "b.FNUMDOC where")
                               .arg(key);
  s.sql += QStringLiteral(" b.FDATE between ? and ? and b.FREG1 + 0 = 1 and b.FUD <> 1 and b.FREG2 + 0 = 0");
  if (filter.byGroup) s.values << filter.group;
  s.values << days.from << days.to;
  if (filter.byWarehouse) {
    s.sql += QStringLiteral(" and b.FSKLAD = ?");
    s.values << filter.warehouse;
  }
  s.sql += QStringLiteral(" group by %1").arg(key);
  if (filter.byGroup) s.sql += groupLinesPlan(lines, journal);
  return s;
}

int kindRow(bool receipts, int kind) {
  if (receipts) return kind == 0 ? Purchases : kind == 1 ? WriteOffs : kind == 3 ? SupplierReturns : -1;
  return kind == 0 ? Sales : kind == 1 ? SaleReturns : -1;
}

}  // namespace

QString gridRoutineName(const GridFilter& filter) {
  static const char* const names[2][2][2] = {
      // [byWarehouse][byGroup][unit]
      {{"daysOneSkladOneGroup", "MonthOneSkladOneGroup"}, {"DaysOneSkladWidthGroup", "MonthOneSkladWidthGroup"}},
      {{"daysWidthSkladOneGroup", "MonthWidthSkladOneGroup"},
       {"DaysWidthSkladWidthGroup", "MonthWidthSkladWidthGroup"}},
  };
  return QString::fromLatin1(
      names[filter.byWarehouse ? 1 : 0][filter.byGroup ? 1 : 0][filter.unit == ColumnUnit::Months ? 1 : 0]);
}

QStringList gridCaptions() {
  return {QStringLiteral("дата"),
          QStringLiteral("закупки (зак.ц)"),
          QStringLiteral("списания (зак.ц)"),
          QStringLiteral("возвраты(закуп.)"),
          QStringLiteral("продажи"),
          QStringLiteral("возвраты  (прод.)"),
          QStringLiteral("скидки продаж")};
}

std::vector<QDate> gridColumns(const reports::Period& period, ColumnUnit unit) {
  std::vector<QDate> columns;
  if (!period.from.isValid() || !period.to.isValid() || period.to < period.from) return columns;
  if (unit == ColumnUnit::Days) {
    for (QDate day = period.from; day <= period.to; day = day.addDays(1)) columns.push_back(day);
    return columns;
  }
  const QDate last(period.to.year(), period.to.month(), 1);
  for (QDate month(period.from.year(), period.from.month(), 1); month <= last; month = month.addMonths(1))
    columns.push_back(month);
  return columns;
}

TurnoverGrid turnoverGrid(shell::Db& db, const reports::Period& period, const GridFilter& filter,
                          reports::RowCounter* counter) {
  TurnoverGrid grid;
  const std::vector<QDate> columns = gridColumns(period, filter.unit);
  QHash<qint64, int> columnOf;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    grid.labels << (filter.unit == ColumnUnit::Days ? dayLabel(columns[i]) : monthLabel(columns[i]));
    columnOf.insert(columnKey(columns[i], filter.unit), static_cast<int>(i));
  }
  for (auto& row : grid.values) row.assign(columns.size(), Currency());
  if (columns.empty()) return grid;

  const reports::Period days = readDays(period, filter.unit);
  for (bool receipts : {true, false}) {
    const Statement s = familyStatement(receipts, days, filter);
    QSqlQuery query = db.exec(s.sql, s.values);
    ++grid.statements;
    while (shell::Db::next(query)) {
      const auto column = columnOf.constFind(keyOf(query.value(0), filter.unit));
      const int row = kindRow(receipts, query.value(1).toInt());
      if (column != columnOf.constEnd() && row >= 0) grid.values[row][*column] = reports::roundedSum(query.value(2));
      if (column != columnOf.constEnd() && !receipts && filter.byGroup && row == Sales)
        grid.values[Discounts][*column] = reports::roundedSum(query.value(3));
      if (counter) counter->add();
    }
  }
  if (filter.byGroup) return grid;
  const Statement s = discountStatement(days, filter);
  QSqlQuery query = db.exec(s.sql, s.values);
  ++grid.statements;
  while (shell::Db::next(query)) {
    const auto column = columnOf.constFind(keyOf(query.value(0), filter.unit));
    if (column != columnOf.constEnd()) grid.values[Discounts][*column] = reports::roundedSum(query.value(1));
    if (counter) counter->add();
  }
  return grid;
}

QString csvField(const QString& text) {
  static const QString special = QStringLiteral("; \"\r\n");
  bool quote = false;
  for (QChar c : text)
    if (special.contains(c)) {
      quote = true;
      break;
    }
  if (!quote) return text;
  QString doubled = text;
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

QByteArray gridCsv(const TurnoverGrid& grid) {
  const QStringList captions = gridCaptions();
  QString text;
  for (int row = 0; row <= kGridValueRows; ++row) {
    QStringList fields{csvField(captions[row])};
    for (int c = 0; c < grid.columns(); ++c)
      fields << csvField(row == 0 ? grid.labels[c] : reports::amountText(grid.values[row - 1][c]));
    text += fields.join(u';') + QStringLiteral("\r\n");
  }
  return catalog::encodeWindows1251(text);
}

}  // namespace turnover
