/*
 * Builds an execute block that selects one row in an autonomous transaction into output variables,
 * then unpacks the single row the block returns into a list of values.
 */
#include "shell/committed_read.h"

#include "shell/db.h"

namespace shell {

std::optional<QVariantList> readCommittedRow(Db& db, const QString& table, const QStringList& columns,
                                             const QString& condition, const QVariant& key, const QString& order,
                                             const QString& keyType) {
  QStringList outputs;
  QStringList targets;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    outputs << QStringLiteral("V%1 integer").arg(i);
    targets << QStringLiteral(": V%1").arg(i);
  }
  // The block suspends even when the select matched nothing, so FOUND, still 0, tells a missing
  // row from one whose columns are null.
  outputs << QStringLiteral("FOUND integer");
  targets << QStringLiteral(": FOUND");
  // ": K" with a blank: the driver would take ":K" for a named marker.
  QString sql =
      QStringLiteral(
          "execute block (K %1 = ?) returns (%2) as begin FOUND = 0; "
          "in autonomous transaction do select first 1 %3, 1 from %4 where %5")
          .arg(keyType, outputs.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")), table, condition);
  if (!order.isEmpty()) sql += QStringLiteral(" order by ") + order;
  sql += QStringLiteral(" into ") + targets.join(QStringLiteral(", ")) + QStringLiteral("; suspend; end");

  PreparedQuery query = db.execPrepared(sql, {key});
  // FOUND follows the columns: with three of them, V0 to V2 are values 0 to 2 and FOUND is value
  // 3.
  const int found = static_cast<int>(columns.size());
  if (!query.next() || query.value(found).toInt() == 0) return std::nullopt;
  QVariantList row;
  for (int i = 0; i < found; ++i) row << query.value(i);
  return row;
}

}  // namespace shell
