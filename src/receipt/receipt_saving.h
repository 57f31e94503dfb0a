// Saving a receipt (SavePrichod, ReSavePrichod): the checks of its lines, the three receipt tables and the audit lines.
#pragma once

#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"
#include "sale/sale_saving.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace receipt {

// Widths of the receipt tables' text columns, in characters.
namespace receipt_width {
inline constexpr int FNUMDOC = 9;
inline constexpr int FKOD = 20;
inline constexpr int FDESCR = 420;
inline constexpr int FIZM = 5;
inline constexpr int FSHKOD = 180;
inline constexpr int FOSN = 100;
inline constexpr int FIRM = 12;  // FFIRM, FPFIRM
inline constexpr int FAVTOR = 40;
inline constexpr int quantityText = 6;  // longer quantity texts are refused
}  // namespace receipt_width

// A document the save will not store as it stands: the sale's refusal, its
// text the operator's message, its row the grid line at fault.
using sale::SaveRefused;

// An empty text as the saves store it: the empty text, never NULL (a null
// QString binds as NULL).
inline QString storedText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// A figure `text` of line `row` as the saves read it: blank is 0; anything
// else a number within the limit, not negative. Else SaveRefused naming the
// line and `what`; a negative one's message ends in `negativeEnd`.
Currency lineFigure(const QString& text, int row, const QString& what, const QString& negativeEnd);

// One grid line read for storing: every figure checked.
struct StoredLine {
  int goods = 0;
  QString code;  // FKOD: the goods key's text
  QString name, unit, barcode;
  Currency quantity, packSize, purchasePrice, retailPrice, purchaseSum, retailSum;
  int packages = 0;
  int markup = 0;
  int number = 0;  // FNS
};

// The line `row` as the save stores it. Throws SaveRefused naming the line:
// a quantity text of 7 or more characters ("Количество - " and the text), a
// goods key, quantity or price that is no number, a negative figure (the
// kind gives the direction), a figure beyond shell::Currency::limit().
// `quantityLengthChecked` off: the posting document stores any quantity text
// that reads as a number.
StoredLine storedLine(const ReceiptDocument& document, int row, bool quantityLengthChecked = true);

// The first line with nothing to move: its quantity blank or a number that
// is zero to four places (a text that is no number is the save's to refuse).
// 0 when every line moves something. The posting refuses such a line before
// anything is written: a line of 0 would post and still rewrite its goods'
// prices.
int zeroQuantityLine(const ReceiptDocument& document);
// The refusal of line `row` of goods `goods` named `name`, for any document
// of the receipt family: "Строка N: нулевое количество не проводится (товар
// K «name»)".
QString zeroQuantityText(int row, const QString& goods, const QString& name);

// The operations-log lines the audit restore reads back: the header
// "DD.MM.YYYY hh:mm:ss ----Zsaved=-skl-<warehouse>-nd-<number>-post-<code>-OSN-<basis>-sum-<ed_itog_z>"
// and per line "code-<key>-inprice-<purchase>-outprice-<retail>-qw-<quantity>".
QString headerAuditLine(const ReceiptDocument& document, const QString& number, const QDateTime& moment);
QString lineAuditLine(const ReceiptDocument& document, int row);

// The text for a stored receipt that another desk posted or deleted
// meanwhile (`state` its journal FREG1; none: the row is gone).
QString changedElsewhereText(const QString& number, std::optional<int> state);

// What a save wrote.
struct WrittenReceipt {
  qint64 key = 0;
  QString number;
};

// How a kind of document lies in the receipt tables where it differs from
// a receipt; receiptShape() gives the receipt's own.
struct RecordShape {
  QString ownFirmCode;       // FPFIRM of the header and the journal
  QString counterpartyCode;  // TDPRICHOD.FFIRM
  int journalKind = 0;       // TJPRICHOD.FREG2
  // The journal rows, (FREG3, FSKLAD) each; empty: one row (0, the warehouse).
  std::vector<std::pair<int, int>> journalRows;
  bool quantityLengthChecked = true;
  // The per-line audit line; lineAuditLine when empty.
  std::function<QString(const ReceiptDocument&, int)> lineAudit;
};
RecordShape receiptShape(const ReceiptDocument& document);

// The writer behind SavePrichod and ReSavePrichod: checks every line, then
// writes the header, the lines and the journal row (FREG1 0, FREG2 the
// kind) and the audit lines. A stored document (doc_saved) replaces its
// rows only while its journal row is unposted (a conditional delete; no row
// changed: SaveRefused saying what another desk made of it); its cash
// links FRORDER and FDOCKASS stay. Commits nothing. Throws SaveRefused, or
// SaveStepFailed naming the table (13/9, 13/10, 13/6).
WrittenReceipt writeReceipt(const ReceiptContext& context, ReceiptDocument& document);
WrittenReceipt writeReceipt(const ReceiptContext& context, ReceiptDocument& document, const RecordShape& shape);

class SaveStepFailed : public std::runtime_error {
 public:
  SaveStepFailed(const QString& message, const shell::DbError& error)
      : std::runtime_error(error.what()), message_(message), error_(error) {}
  const QString& message() const { return message_; }
  const shell::DbError& error() const { return error_; }

 private:
  QString message_;
  shell::DbError error_;
};

// The key and number a receipt-type document is written under: a stored
// one's (`stored`) from its shown number `shownNumber` (SaveRefused
// "Неверный номер документа: " when it is none), a new one's from
// GEN_TDPRICHOD_ID (SaveStepFailed with `counterFailed` when the counter
// fails, SaveRefused when its number is longer than FNUMDOC).
WrittenReceipt documentKey(shell::Db& db, bool stored, const QString& shownNumber, const QString& counterFailed);

enum class SaveStatus {
  Saved,    // written and committed: doc_saved, ed_num set
  Refused,  // nothing written (posted document, bad line, changed elsewhere)
  Failed,   // the database refused; rolled back, the document as it was
};

struct SaveOutcome {
  SaveStatus status = SaveStatus::Refused;
  QString detail;  // the message shown
  int row = 0;     // the line a refusal names, made the document's current line; 0 for none
};

// "Сохранить"'s questions before a plain save: none for a posted document,
// 13/31 told for an empty one; else the totals brought up to date by
// `showTotals` and 13/7 asked under 13/8. True when the save is to go on.
bool saveWanted(const ReceiptContext& context, const ReceiptDocument& document,
                const std::function<void()>& showTotals);

// The plain save (the save button): writeReceipt in a posting unit of its
// own, committed (commit_it: a hard commit after hiding the picker through
// `hidePicker`; otherwise retaining). Any failure rolls the unit back and
// keeps the document, its lines and its state.
SaveOutcome SavePrichod(const ReceiptContext& context, ReceiptDocument& document,
                        const std::function<void()>& hidePicker = {});
// The same, called for a stored document (doc_saved): its rows replaced
// under its number. doc_saved decides in both.
SaveOutcome ReSavePrichod(const ReceiptContext& context, ReceiptDocument& document,
                          const std::function<void()>& hidePicker = {});
// The plain save of a document of another shape (the posting document's).
SaveOutcome saveShaped(const ReceiptContext& context, ReceiptDocument& document, const RecordShape& shape,
                       const std::function<void()>& hidePicker = {});

// The prices of the saved document `number`'s lines written into their
// goods cards (the setting `avt_cena` "1"), in the order of the lines' keys,
// or of their line numbers with `byLineNumber`: where one item stands on two
// lines the later one's prices hold. Throws shell::DbError.
void writeLinePrices(shell::Db& db, const QString& number, bool byLineNumber);

}  // namespace receipt
