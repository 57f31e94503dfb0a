// Saving a sale: the reservation check, the writer of the three sale tables (behind saveraschod_1) and the save command
// (behind Save_Raschod).
#pragma once

#include "sale/sale_context.h"
#include "sale/sale_document.h"

#include <QString>
#include <stdexcept>
#include <vector>

namespace fiscal {
class Devices;
}

namespace sale {

// Widths of the sale tables' text columns, in characters.
namespace sale_width {
inline constexpr int FNUMDOC = 9;
inline constexpr int FKOD = 20;  // the decimal text of any goods key
inline constexpr int FDESCR = 420;
inline constexpr int FIZM = 5;
inline constexpr int FSHKOD = 180;
inline constexpr int FMARKA = 180;
inline constexpr int FOSN = 40;
inline constexpr int FAVTOR = 40;  // the seller's log-in
inline constexpr int FIRM = 12;    // FFIRM, FPFIRM
}  // namespace sale_width

// A document the writer will not store as it stands (a goods key that does
// not fit FKOD, an unreadable date, no warehouse); what() and text() are the
// operator's text. The receipt-type documents' saves refuse with it too.
class SaveRefused : public std::runtime_error {
 public:
  explicit SaveRefused(const QString& text, int row = 0)
      : std::runtime_error(text.toStdString()), text_(text), row_(row) {}
  const QString& text() const { return text_; }
  int row() const { return row_; }  // the line at fault; 0 when the refusal is the whole document's

 private:
  QString text_;
  int row_ = 0;
};

// A line of an unposted document holding goods that are also in this sale.
struct Reservation {
  QString goods;   // the goods key as the grid has it
  QString name;    // the reserved line's FDESCR, trimmed
  QString number;  // its document's FNUMDOC, trimmed
  Currency quantity;
};

// Every pair of an unposted line and a grid row with the same goods, in the
// order of the unposted lines, then of the grid rows; the lines of the
// document the sale replaces (e_numdoc) do not count. Throws shell::DbError.
std::vector<Reservation> findReservations(shell::Db& db, const SaleDocument& document);
// The warning shown for one pair.
QString reservationMessage(const SaleContext& context, const Reservation& reservation);

// What the writer stored.
struct WrittenSale {
  qint64 key = 0;   // TDRASCHOD.FID
  QString number;   // FNUMDOC, the decimal text of the key
  Currency retail;  // FSUMR, kopecks cut with okrug_rub
  Currency cost;    // FSUMZ
  Currency discount;
};

// The basis FOSN gets: the generated "saved without posting" text keeps only
// "-" and the replaced number; a typed basis is stored as typed. Both cut to FOSN.
QString storedBasis(const QString& e_osn, bool generated, const QString& e_numdoc);

// saveraschod_1: writes the lines, the header and the journal row of the
// document under a new number (FREG1 0). Commits nothing: the caller's
// posting unit decides. Throws SaveRefused before writing anything, or
// shell::DbError.
WrittenSale writeSaleDocument(const SaleContext& context, const SaleDocument& document, const QString& basis);

// Marks the journal row of the document a save replaces (FUD 1, FREG1 2),
// only while it is unposted (FREG1 0). Throws SaveRefused, saying what
// another desk made of it, when no row changed; shell::DbError.
void replaceUnpostedSale(shell::Db& db, const QString& number);

enum class SaveStatus {
  Saved,     // written and committed; the grid emptied
  Refused,   // a shown posted document or an empty grid: nothing written, the grid emptied
  Declined,  // the seller stopped at the reservation question: nothing changed
  Failed,    // the write failed and was rolled back: the document is as it was
};

struct SaveOutcome {
  SaveStatus status = SaveStatus::Refused;
  QString detail;  // for Failed: the refusal or the database's text
  int row = 0;     // the line a refusal names, made the document's current line; 0 for none
  // The connection to the database broke: nothing was said, the caller
  // tells it once with what was kept.
  bool connectionLost = false;
};

// What a sale whose save failed keeps, and what to do: nothing written, the
// lines on the screen.
QString unsavedSaleText();

// Save_Raschod: refuses what cannot be saved, warns about goods held by
// unposted sales, completes the basis, writes the document and marks the
// journal row of the document it replaces (e_numdoc), whose fiscal receipt
// number (FNUMFR) the new row takes over, all in one posting unit with its
// own commit. A replaced document that another desk posted, deleted or saved
// again meanwhile is refused with a message, and nothing is written. A
// failure rolls everything back, keeps the lines, the basis and the flags,
// and leaves its reason in post_error for the posting's "Не проведено
// ошибка - ". A database failure is told as "error saveraschod" with its
// reason and what was kept; a lost connection is left to the caller to tell.
// The posting goes on only on Saved.
// `receiptNote`: the devices folder of the desk's pending-receipt note. A
// receipt the note alone keeps for the replaced document (printed while the
// database was out of reach) goes with the save: the new row's FNUMFR is
// written in the save's unit, and the note is moved to the new number (the
// replaced one kept in it) before the commit, so that no stop between the
// save and the posting leaves the receipt with a document no longer there.
SaveOutcome saveSale(const SaleContext& context, SaleDocument& document, const fiscal::Devices* receiptNote = nullptr);

// The defer command: the save, then "Сохранение без проведения" whatever came of it.
SaveOutcome deferSale(const SaleContext& context, SaleDocument& document, const fiscal::Devices* receiptNote = nullptr);

}  // namespace sale
