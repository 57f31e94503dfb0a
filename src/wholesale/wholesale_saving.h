// Writing a wholesale document: the check of its figures, the writer of its lines and journal row
// (saveraschod_opt1), the save command (Save_Raschod_opt) and the defer button.
#pragma once

#include "sale/sale_context.h"
#include "wholesale/wholesale_document.h"

#include <QString>

namespace wholesale {

// Widths of the text columns the document writes, in characters.
namespace opt_width {
inline constexpr int FNUMDOC = 9;
inline constexpr int FKOD = 20;
inline constexpr int FDESCR = 420;
inline constexpr int FIZM = 5;
inline constexpr int FOSN = 60;
inline constexpr int FAVTOR = 60;
}  // namespace opt_width

// Why the lines cannot be written as they stand, naming the line: a goods
// key that is no key, a quantity or wholesale price that is blank, zero,
// negative or no number (a zero or blank quantity is zeroQuantityText), a
// retail or purchase price that is negative or no number, or a sum beyond
// what the program holds. Empty when every line is sound; `line`, when
// given, takes the refused line's number (0 for the document's total).
QString documentProblem(const sale::SaleContext& context, const WholesaleDocument& document, int* line = nullptr);

// The refusal of line `row` with nothing to ship: "Строка N: Нулевое
// количество не проводится! (товар K «name»)".
QString zeroQuantityText(const sale::SaleContext& context, const WholesaleDocument& document, int row);

// saveraschod_opt1: the lines ("-" + key), then the journal row (FREG1 0,
// FFIRM the own firm's TFIRM.FID). Commits nothing. Returns the new key.
// Throws shell::DbError.
qint64 writeWholesaleDocument(shell::Db& db, const WholesaleDocument& document, int firmId);

enum class SaveStatus {
  Saved,    // written and committed
  Refused,  // posted, empty, bad figures, no client or firm: a message, nothing written
  Failed,   // the database refused: "error save opt", nothing written
};

// Save_Raschod_opt: the checks, then in one posting unit the journal row of
// the written, unposted document this save replaces marked deleted (FUD 1;
// refused when another desk posted or deleted it meanwhile), the lines and
// the journal row, committed. On failure nothing is stored, the
// lines stay, post_errors says why and a refused line is the current one.
SaveStatus Save_Raschod_opt(const sale::SaleContext& context, WholesaleDocument& document);

// SpeedButton6Click without its window part: the save, then "Сохранение без
// проведения" unless the document is posted.
SaveStatus deferDocument(const sale::SaleContext& context, WholesaleDocument& document);

}  // namespace wholesale
