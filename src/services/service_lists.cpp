/*
 * Turns queries on clients, firms, masters, groups, services and posted documents into rows of a
 * key plus display cells. Most lists pass through one reader that takes the key from the first
 * column and lets a small function build the cells. Paging is added to the finished SQL text last,
 * after the ordering, because its placeholders are bound by position. A posted document combines
 * its header, its formatted lines and a sum taken from the stored prices.
 */
#include "services/service_lists.h"

#include <limits>

namespace services {

namespace {

// Gives text rounded to two places, for display; sums are taken from the stored values instead.
QVariant shown(const QVariant& amount) { return Currency::fromVariant(amount).rounded(2).toString(); }

// The first selected column must be the integer key; `cells` sees the whole record and picks what
// to show.
std::vector<ListRow> read(shell::Db& db, const QString& sql, const QVariantList& values,
                          const std::function<QVariantList(const QSqlQuery&)>& cells) {
  std::vector<ListRow> rows;
  QSqlQuery q = db.exec(sql, values);
  while (shell::Db::next(q)) rows.push_back({q.value(0).toInt(), cells(q)});
  return rows;
}

}  // namespace

// "Безналичный" contains both fragments and so matches this test and the card test; a match here
// alone does not prove cash.
bool isCashClientName(const QString& name) { return name.contains(QStringLiteral("налич"), Qt::CaseInsensitive); }

bool isCardClientName(const QString& name) { return name.contains(QStringLiteral("безнал"), Qt::CaseInsensitive); }

// A first of 20 with a count of 10 gives rows 21 to 30, and a count of 0 gives 21 to the largest
// int. Call it after the SQL has its order and the values hold all earlier parameters, since both
// are appended to.
void addPage(QString& sql, QVariantList& values, Page page) {
  if (page.count <= 0 && page.first <= 0) return;
  sql += QStringLiteral(" rows ? to ?");
  values << page.first + 1 << (page.count > 0 ? page.first + page.count : std::numeric_limits<int>::max());
}

std::vector<ListRow> clientRows(shell::Db& db, Page page) {
  // In SQL a null FUD does not satisfy "<> 1", so a card without the mark is left out as well.
  QString sql = QStringLiteral(
      "select fid, fschet, fshortname, fskidka from tvip where fud <> 1 order by fshortname asc, fid asc");
  QVariantList values;
  addPage(sql, values, page);
  return read(db, sql, values, [](const QSqlQuery& q) {
    return QVariantList{shown(q.value(1)), q.value(2).toString().trimmed(), shown(q.value(3))};
  });
}

std::vector<ListRow> firmRows(shell::Db& db) {
  return read(db, QStringLiteral("select fid, fshortname, fobject from tfirm order by fshortname asc"), {},
              [](const QSqlQuery& q) {
                return QVariantList{q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
              });
}

std::vector<ListRow> firmRow(shell::Db& db, int firm) {
  return read(db, QStringLiteral("select fid, fshortname, fobject from tfirm where fid = ?"), {firm},
              [](const QSqlQuery& q) {
                return QVariantList{q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
              });
}

std::vector<ListRow> masterRows(shell::Db& db) {
  return read(db, QStringLiteral("select fid, ffio, ffirm from tmasters where fud <> 1 order by ffio asc"), {},
              [](const QSqlQuery& q) {
                return QVariantList{q.value(1).toString().trimmed(), q.value(2).toInt()};
              });
}

QStringList groupItems(shell::Db& db) {
  QStringList items;
  QSqlQuery q = db.exec(QStringLiteral("select fid, fdescr from tgusluga where fud <> 1 order by fdescr asc"));
  while (shell::Db::next(q)) items << q.value(0).toString() + u' ' + q.value(1).toString().trimmed();
  return items;
}

std::vector<ListRow> catalogueRows(shell::Db& db, const Statement& statement, const QString& orderField, Page page) {
  QString sql = statement.sql;
  // Only the grid's own columns: none of them comes from what was typed. The
  // statements order by name.
  static const QStringList orders{QStringLiteral("fid"), QStringLiteral("fdescr"), QStringLiteral("fcena")};
  // The name goes into the SQL text, so it is matched against the fixed list; an empty or unknown
  // one means fdescr.
  const QString order = orders.contains(orderField.toLower()) ? orderField.toLower() : QStringLiteral("fdescr");
  // The statement's own ordering is cut off before the new one is added. The search is case
  // sensitive and takes the last match, so a statement must write its final " order by " in lower
  // case.
  const qsizetype at = sql.lastIndexOf(QStringLiteral(" order by "));
  if (at >= 0) sql.truncate(at);
  sql = sql.trimmed() + QStringLiteral(" order by ") + order + QStringLiteral(" asc");
  // Names and prices can repeat, and without the key as a tie-break rows could change places
  // between pages. Ordering by fcena thus ends in "fcena asc, fid asc".
  if (order != QLatin1String("fid")) sql += QStringLiteral(", fid asc");
  QVariantList values = statement.values;
  addPage(sql, values, page);
  return read(db, sql, values, [](const QSqlQuery& q) {
    return QVariantList{q.value(0).toInt(), q.value(1).toString().trimmed(), shown(q.value(2))};
  });
}

Statement firmCatalogueStatement(int firm) {
  return {QStringLiteral("select fid, fdescr, fcena from tusluga where fud = 0 and ffirm = ? order by fdescr asc"),
          {firm}};
}

std::optional<PostedDocument> readPostedDocument(shell::Db& db, int number) {
  QSqlQuery q =
      db.exec(QStringLiteral("select fid, ffirm, fclient, fmast, fsum, fko from tjusluga where fid = ?"), {number});
  // No header means no document, and its lines are not looked for.
  if (!shell::Db::next(q)) return std::nullopt;
  PostedDocument d;
  d.number = q.value(0).toInt();
  d.firm = q.value(1).toInt();
  d.client = q.value(2).toInt();
  d.master = q.value(3).toInt();
  d.amount = Currency::fromVariant(q.value(4));
  d.kind = q.value(5).toInt();
  d.lines = read(
      db,
      QStringLiteral("select fid, fusluga, fdescr, fcena, fmaxskidka from tddusluga where fnumdoc = ? "
                     "order by fid"),
      {number}, [](const QSqlQuery& l) {
        return QVariantList{l.value(1).toInt(), l.value(2).toString().trimmed(), shown(l.value(3)), shown(l.value(4))};
      });
  // Read again because the cells above hold rounded text; adding those up could drift from the
  // stored prices.
  QSqlQuery sum = db.exec(QStringLiteral("select fcena from tddusluga where fnumdoc = ?"), {number});
  while (shell::Db::next(sum)) d.linesSum += Currency::fromVariant(sum.value(0));
  return d;
}

// Gives the same four cells as the lines of a posted document, so one grid can show either.
std::vector<ListRow> lineRows(const std::vector<ServiceLine>& lines) {
  std::vector<ListRow> rows;
  for (const ServiceLine& l : lines)
    rows.push_back({l.key, {l.service, l.name, l.price.rounded(2).toString(), l.maxDiscount.rounded(2).toString()}});
  return rows;
}

}  // namespace services
