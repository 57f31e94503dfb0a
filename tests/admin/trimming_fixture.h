// Shared rows of the trimming tests and drills: two warehouses with movements, documents and cash around a cut.
#pragma once

#include "admin/trimming.h"
#include "stock/ledger_rows.h"

#include <QDate>
#include <string>

namespace admintest {

inline const QDate kEarly(2026, 1, 10);
inline const QDate kBefore(2026, 2, 5);
inline const QDate kCut(2026, 2, 28);
inline const QDate kAfter(2026, 3, 10);
inline const QDate kToday(2026, 6, 1);

// One ledger row through the ledger writer, priced 10.125 / 15.555 a unit.
void ledger(shell::Db& db, const QDate& date, int goods, int warehouse, stock::Direction direction, double quantity,
            const QString& number = QStringLiteral("1"), stock::LedgerDocument kind = stock::LedgerDocument::Receipt);
// A sale document with its journal row and `lines` lines, dated `date`.
void sale(shell::Db& db, int key, const QDate& date, int lines);
// A posted stocktaking with one line.
void stocktaking(shell::Db& db, int key, const QDate& date);

// The template's own firm "1" (key 1); goods 1 (packs of 12), 2 (no pack size) and 3 in
// warehouses 1 and 2, goods 99 missing from the catalogue; movements before
// and after kCut, sales 10 (before) and 11 (after), stocktakings 20 (before)
// and 21 (after), cash before and after.
void addTwoWarehouses(shell::Db& db);

// A cut at `cut` by "admin" at 09:30 with the design's texts, today kToday.
admin::TrimInput trimInput(const QDate& cut);

// SP_GETOSTATOK_A of `warehouse` on `date`: goods and balance.
std::string stockAt(shell::Db& db, int warehouse, const QDate& date);
// The month closings as they stand.
std::string monthRows(shell::Db& db);

// Row counts of the tables a cut touches and the ledger row by row.
std::string everything(shell::Db& db);

}  // namespace admintest
