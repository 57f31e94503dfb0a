// The wholesale document's arithmetic: the totals (Itogo), one line's sums (OnCalcDS), the pack entry and both
// calculators.
#pragma once

#include "shell/db.h"
#include "wholesale/wholesale_document.h"

#include <QString>
#include <optional>

namespace wholesale {

// Itogo: renumbers the lines and sums columns 7, 9 and 11 into the totals;
// sets opt_total.
WholesaleTotals Itogo(WholesaleDocument& document);

// OnCalcDS(row): the line's price after the buyer discount, its three sums
// rounded to SpinEdit1 decimals (halves to the even neighbour), its pack
// size and pack count, then the totals. The discount always starts from the
// catalogue's wholesale price, so a line recalculated twice is not cut
// twice. A posted document keeps its lines; only the totals run.
WholesaleTotals OnCalcDS(shell::Db& db, WholesaleDocument& document, int row);

// The pack entry (Edit1, Enter): the line's quantity becomes `packs` whole
// packs of the goods' pack size. False, the line untouched, when `packs` is
// no whole number or the row no line.
bool enterPacks(shell::Db& db, WholesaleDocument& document, int row, const QString& packs);

// Klava: the key filter of the number fields. Backspace, Enter, "-" and the
// digits pass; "," and "." become `separator`; anything else becomes "0".
QChar Klava(QChar key, QChar separator);

// The change calculator: `received` less the wholesale total; none when
// either is empty or `received` has 7 characters or more.
std::optional<Currency> changeToGive(const QString& received, const QString& total);

// SpeedButton12Click: the amount divided by the retail price, three
// decimals; 0 without a price.
Currency quantityForAmount(const QString& amount, Currency retailPrice);

}  // namespace wholesale
