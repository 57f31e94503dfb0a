// A journal row as the other desks have committed it, whatever the caller's own transaction saw.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace shell {

class Db;

// Reads the first row of `table` that meets `condition` (in `order` when
// given), its `columns` (integers) in that order, in an autonomous
// transaction: that begins now and so sees what other desks committed
// meanwhile. The condition names the one parameter ": K" (of SQL type
// `keyType`), e.g. "FID = : K"; the key is bound, never pasted into the
// statement. None when no row meets the condition. Throws DbError.
std::optional<QVariantList> readCommittedRow(Db& db, const QString& table, const QStringList& columns,
                                             const QString& condition, const QVariant& key, const QString& order = {},
                                             const QString& keyType = QStringLiteral("integer"));

}  // namespace shell
