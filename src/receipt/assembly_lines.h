// The assembly's lines: the new-document reset, FillLine, vibor_n up to the quantity dialog, Itogo, the line click
// and a line's quantity (the dialog's Enter and leaving ed_kol).
#pragma once

#include "receipt/assembly_document.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_lines.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace receipt {

// The new-document reset's document part (Сборка(про)): an empty document of
// today, the header rows of the settings' firm and warehouse, SpinEdit1 from
// okrug. The date check's text when the newest receipt is more than 10 days
// away from `now`, else empty. Throws shell::DbError.
QString resetAssembly(const ReceiptContext& context, AssemblyDocument& document,
                      const QDateTime& now = QDateTime::currentDateTime());

// FillLine: row `row` from the goods `key` (live goods; with black_m not
// blocked ones either): number, key, name, unit and the three prices. Not
// found: 13/45 and false. Throws shell::DbError.
bool FillLine(const ReceiptContext& context, AssemblyDocument& document, int row, const QString& key);

// What the quantity dialog Tf_vvod_sborka is opened with.
struct AssemblyQuantityRequest {
  int row = 0;           // doc_row
  QString name;          // Label2
  bool weighed = false;  // the unit holds "кг": Edit1 is magenta
};

// vibor_n up to the dialog (the quantity argument has no part in it). Posted:
// "Проведено ранее !"; a goods item already listed (usn off) selects its line
// and tells 13/46; with msklad a card of another warehouse is warned (13/62)
// and added. nullopt when no line waits for the dialog. Throws shell::DbError.
std::optional<AssemblyQuantityRequest> vibor_n(const ReceiptContext& context, AssemblyDocument& document,
                                               const QString& key);

// The three totals with the line information of the current line.
struct AssemblyTotals : SideLabels {
  Currency purchase, retail, wholesale;
};

// The totals alone: each line's sums added exactly, each total rounded to
// SpinEdit1 places (0..2), halves to even. A posted document keeps showing
// what it was posted with.
AssemblyTotals assemblyTotals(const AssemblyDocument& document);

// Itogo: renumbers the lines (not once posted), sets ed_itog_z, ed_itog_r and ed_itog_o, fills
// the empty figure cells of the last line with "0" and reads the line
// information of the current line (view_ost, view_shkod). Throws
// shell::DbError.
AssemblyTotals Itogo(const ReceiptContext& context, AssemblyDocument& document);

// StringGrid2Click: selects `row`, ed_kol := its quantity, and the line
// information. Read failures leave the labels empty.
AssemblyTotals StringGrid2Click(const ReceiptContext& context, AssemblyDocument& document, int row);

// A line's quantity: column 4 := q, 6 := q × 5 and 8 := q × 7 to 2 places,
// 10 := q × 9 to SpinEdit1 places, halves to even. A text that is no number,
// a negative quantity, or a sum beyond shell::Currency: the text naming the
// line, the line unchanged. `allowZero` lets 0 through (leaving ed_kol).
std::optional<QString> setLineQuantity(AssemblyDocument& document, int row, const QString& text, bool allowZero);

// Leaving ed_kol: nothing while save_failed or without lines; an empty field
// is "0". The refusal's text, else empty. Throws shell::DbError (Itogo).
QString ed_kolExit(const ReceiptContext& context, AssemblyDocument& document);

// "Загрузить": only into a new document without lines (else false, nothing
// changed). Every line of the store transfer file read first (the receipt's
// reader, and fields 17 and 18 numbers too); a bad line: its file and line
// told and no line loaded. Else one line per text line: number, key (4),
// name (6), unit (8), quantity (7), wholesale price (18) and sum (17),
// retail price (10) and sum (13), purchase price (11) and sum (12); then
// Itogo. Throws shell::DbError (Itogo).
bool loadAssemblyTransferFile(const ReceiptContext& context, AssemblyDocument& document, const QString& path);

}  // namespace receipt
