// Returnable containers: the one writer of TTARA rows, the balance of a capacity on a date and the purge.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace shell {
class Db;
}

namespace stock {

// TTARA.FVID
enum class ContainerMovementKind { Purchase = 1, HandedOut = 2, WriteOff = 3 };

// One movement of containers of `capacity` grams: `count` containers in
// (purchase) or out (handed out, write-off; stored negative). Written in a
// unit of its own and committed at once: the containers have moved whatever
// becomes of the document around it. Throws DbError (no TTARA table when
// container accounting was never switched on).
void writeContainerMovement(shell::Db& db, int capacity, int count, ContainerMovementKind kind,
                            const QDate& date = QDate::currentDate());

// The sum of FKOL of a capacity dated on or before `date`; none when no row counts.
std::optional<qint64> containerBalance(shell::Db& db, int capacity, const QDate& date);

// Deletes every row dated on or before `date` (the day itself too) and commits.
void purgeContainerRows(shell::Db& db, const QDate& date);

// A capacity or count typed into the container window: digits only, 1 to
// 999999999. None, with the reason naming the field, otherwise.
std::optional<int> containerNumber(const QString& text, const QString& field, QString* refusal);

}  // namespace stock
