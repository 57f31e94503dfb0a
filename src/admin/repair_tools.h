// Repair tools: posting checks, a day's sales moved to a date, number checks, price and barcode loads.
#pragma once

#include "shell/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace admin {

enum class CheckedJournal { Sales, Purchases };

// Both ends of a period typed as "dd.mm.yyyy"; none (and "Неверный
// период" for the caller) when either is empty or no date.
struct Period {
  QDate from;
  QDate to;
};
std::optional<Period> readPeriod(const QString& fromText, const QString& toText);
inline const QString kBadPeriod = QStringLiteral("Неверный период");

// Posted entries (FREG1 1) of the journal dated in the period that have no
// ledger row of the period under their whole number: the numbers, in the
// journal's order. One statement.
QStringList postingsWithoutLedger(shell::Db& db, CheckedJournal journal, const Period& period);

struct ServiceOutcome {
  bool ok = false;
  QString message;  // what to show: the result, or why nothing was changed
};

// Sets each listed posted entry to saved (FREG1 0) in one unit, then writes
// the numbers to `reportPath`, one a line. Every non-blank line must be a
// whole number, or nothing is changed and the line is named. `beforeCommit`
// runs just before the commit (a test's failure point).
ServiceOutcome markUnposted(shell::Db& db, CheckedJournal journal, const QStringList& lines, const QString& reportPath,
                            const std::function<void()>& beforeCommit = {});

// The first and last sale header key (or cash outflow's document key, when
// `byCash`) of one day; empty texts for a day without rows.
struct NumberRange {
  QString first;
  QString last;
};
NumberRange dayNumberRange(shell::Db& db, bool byCash, const QDate& day);
inline const QString kOneDayOnly = QStringLiteral("Нужно выбрать дату, а не диапазон дат ");

// The sale headers first..last, with every header dated `day` afterwards,
// their journal entries, their sale rows of the ledger, the cash receipts of
// those documents and the cash-book outflows of the range, all set to `day`
// in one unit. The numbers must be whole, first not above last.
ServiceOutcome moveSalesDate(shell::Db& db, const QDate& day, const QString& firstText, const QString& lastText,
                             const std::function<void()>& beforeCommit = {});

// The document lines' numbers (receipts' or sales') with no ledger row of
// that whole number (`missing`) and with one (`present`), once per line.
struct NumberCheck {
  QStringList missing;
  QStringList present;
};
NumberCheck checkDocumentNumbers(shell::Db& db, bool purchases);

// Outgoing ledger rows from 20.07.2015 on without a TDDS row of the same
// goods and number: "goods date number" lines. Reads only.
QStringList periodErrors(shell::Db& db);

// "name;price" lines (Windows-1251): the purchase price of every goods item
// of that name, the whole file in one unit. A bad line names the file and
// the line and nothing is changed.
ServiceOutcome loadPurchasePrices(shell::Db& db, const QString& path, const std::function<void()>& beforeCommit = {});
// "name;barcode" lines: an extra barcode for the first goods item of that
// name (names that match nothing are skipped). A barcode held already by
// other goods, or twice in the file, refuses the file naming the line.
ServiceOutcome loadBarcodes(shell::Db& db, const QString& path, const std::function<void()>& beforeCommit = {});

}  // namespace admin
