/*
 * Turns the repricing list into one report data source. The list's codes become distinct integer
 * keys, their TNOMENKL rows are read in a single query, and FCOMMENT is then overwritten in the
 * rows held in memory. The new prices in that text are the ones the catalogue holds now, so the
 * act shows a change only once the posting has updated them.
 */
#include "pricing/repricing_act.h"

#include <QSet>

namespace stock {

reports::DataSource repricingActSource(shell::Db& db, const shell::MessageTable& messages,
                                       const RepricingDocument& document, const QHash<int, OldPrices>& oldPrices) {
  QVariantList keys;
  QSet<int> seen;
  for (int line = 0; line < document.lineCount(); ++line) {
    const QString code = document.cell(line, RepricingCode).trimmed();
    bool whole = false;
    const int key = code.toInt(&whole);
    // Duplicates are judged by the parsed key, so "7" and "07" give one row. A code that is no
    // whole number is left out without an error.
    if (code.isEmpty() || code == u"0" || !whole || seen.contains(key)) continue;
    seen.insert(key);
    keys << key;
  }
  reports::DataSource source;
  source.name = QStringLiteral("SQL_nn");
  // An IN list must hold at least one item, so an empty list runs a query that matches no row.
  if (keys.isEmpty()) {
    QSqlQuery empty = db.exec(QStringLiteral("select * from TNOMENKL where 1 = 0"));
    return reports::DataSource::fromQuery(source.name, empty);
  }
  QStringList marks;
  for (qsizetype i = 0; i < keys.size(); ++i) marks << QStringLiteral("?");
  QSqlQuery query = db.exec(
      QStringLiteral("select * from TNOMENKL where FID in (") + marks.join(u',') + QStringLiteral(") order by FID"),
      keys);
  source = reports::DataSource::fromQuery(source.name, query);
  // The select takes every column, so positions are looked up by name and don't depend on the
  // table's column order.
  const qsizetype idColumn = source.fields.indexOf(QStringLiteral("FID"));
  const qsizetype retailColumn = source.fields.indexOf(QStringLiteral("FCENAR"));
  const qsizetype purchaseColumn = source.fields.indexOf(QStringLiteral("FCENAZ"));
  const qsizetype commentColumn = source.fields.indexOf(QStringLiteral("FCOMMENT"));
  const QString was = messages.mess(26, 3);
  const QString became = messages.mess(26, 4);
  for (QVector<QVariant>& row : source.rows) {
    const shell::Currency retail = shell::Currency::fromVariant(row.value(retailColumn));
    const shell::Currency purchase = shell::Currency::fromVariant(row.value(purchaseColumn));
    // Goods without kept prices read the same on both sides, such as 12 before and 12 after.
    const OldPrices old = oldPrices.value(row.value(idColumn).toInt(), OldPrices{retail, purchase});
    row[commentColumn] = was + u'=' + old.retail.toString() + u',' + became + u'=' + retail.toString() + u';' + was +
                         u'=' + old.purchase.toString() + u',' + became + u'=' + purchase.toString();
  }
  return source;
}

}  // namespace stock
