// The posting's lines: its totals (Itogo), a click on a line, the markup editor, the key filters and the entry keys.
#pragma once

#include "receipt/posting_document.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_editors.h"
#include "receipt/receipt_lines.h"

#include <QChar>
#include <QString>
#include <optional>
#include <vector>

namespace receipt {

// What the posting's Itogo and a click show besides the grid.
struct PostingTotals : SideLabels {
  QString ed_itog_z, ed_itog_r;
  bool totalsVisible = false;
};

// Itogo of the posting window: renumbers the lines and sets the totals as
// the receipt's does. With upak off the last line's empty packages,
// quantity and sums become "0" and its packages the quantity over the pack
// size, to a whole number (halves to even; 0 without a pack size). With
// upak on the cells stay as they are. Throws shell::DbError.
PostingTotals Itogo(const ReceiptContext& context, PostingDocument& document);

// StringGrid2Click: selects `row`, copies its figures to the editors, and
// reads the side labels as Itogo does; no cell is written. Throws shell::DbError.
PostingTotals StringGrid2Click(const ReceiptContext& context, PostingDocument& document, int row, LineEditors& editors);

// ed_prozExit: retail := purchase + purchase × percent / 100 to SpinEdit1
// places, into ed_cenar and the line, with the markup and the retail sum.
// A text that is no number is told and nothing is written.
bool postingMarkupLeft(const ReceiptContext& context, PostingDocument& document, int row, LineEditors& editors);

// Klava: digits, Backspace, Enter and "," pass; "." becomes ","; anything
// else becomes "0". Klava2: digits, Backspace and Enter pass; anything else
// becomes "0".
QChar Klava(QChar key);
QChar Klava2(QChar key);

// What Enter in Edit2 makes of the code typed there.
enum class EntryRoute { Barcode, Article, Short };
// "!!" in it: a barcode; the article box ticked: an article; shorter than
// 6 characters: a goods key, "/group" or nothing (lookupCode tells which);
// else a barcode, a leading "!" dropped.
struct EntryCode {
  EntryRoute route = EntryRoute::Short;
  QString code;
};
EntryCode entryCode(const QString& buffer, bool article);

// The hot keys of Edit2 (the posting window's table: entryKeys).
enum class EntryCommand {
  Search,       // Ctrl+F: the goods search list, caller 5
  Help,         // F1: the hot-key help
  Close,        // F2: hide the window
  Scanner,      // F3, Ctrl+B: restart reading the scanner port
  Post,         // F5: "Провести"
  Picture,      // F7: the picture of the saved line's goods
  Picker,       // F8: the goods picker
  Clear,        // Esc, Delete: empty the code
  BasisDialog,  // Ctrl+Enter: the basis dialog
  Supplier,     // Ctrl+F3 in the purchase receipt: the supplier picker
};
struct EntryKey {
  int key = 0;  // Qt::Key
  bool control = false;
  EntryCommand command = EntryCommand::Clear;
};
const std::vector<EntryKey>& entryKeys();
std::optional<EntryCommand> entryCommand(int key, bool control);

}  // namespace receipt
