// Goods movement history: one goods item's ledger rows over a period, their operation texts and colours, the
// barcode search of the movement window and the document a row came from.
#pragma once

#include "shell/currency.h"

#include <QDate>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace shell {
class Db;
}

namespace stock {

using shell::Currency;

// A listing of the ledger rows of one goods item.
struct MovementRequest {
  int goods = 0;                   // TNOMENKL.FID
  QString from;                    // DateEdit1, "dd.mm.yyyy"
  QString to;                      // DateEdit2
  std::optional<int> warehouse;    // FSCLAD; none: every warehouse
  std::optional<QString> ownFirm;  // FPFIRM; none: every firm
};

// The click listing: the chosen warehouse while CheckBox1 is ticked. The
// Enter listing: always the chosen warehouse and the own firm. Both take
// the whole period, its first day included.
MovementRequest clickListing(int goods, const QString& from, const QString& to, bool byWarehouse, int warehouse);
MovementRequest enterListing(int goods, const QString& from, const QString& to, int warehouse, const QString& firm);

// A date that is no date. The text is for the operator.
class MovementError : public std::runtime_error {
 public:
  explicit MovementError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

struct MovementRow {
  qint64 key = 0;  // TOSTATOK.FID
  int goods = 0;
  QString number;  // FNUMDOC, trimmed
  QDate date;
  Currency quantity;
  int direction = 0;  // FKODOB: 1 in, 2 out
  Currency balance;   // FITOGO after the movement
  Currency purchasePrice, retailPrice;
  int codeDoc = 0;  // FCODEDOC
};

// The rows in ledger order, so FITOGO reads as the balance after each
// movement. A period starting after its end lists nothing. Throws
// MovementError or shell::DbError.
std::vector<MovementRow> readMovement(shell::Db& db, const MovementRequest& request);

// The label's text for a row; none leaves the previous row's text.
std::optional<QString> movementOperationText(int codeDoc, int direction);

// The colour of the direction and operation cells; None keeps the grid's
// own drawing (the number shows).
enum class MovementColour { None, Green, Red, Fuchsia, SkyBlue, Cream, Teal };
MovementColour directionColour(int direction);
MovementColour operationColour(int codeDoc);

// The document a ledger row came from, for the double-click.
enum class SourceDocument { None, Receipt, Sale };
SourceDocument sourceDocumentOf(int codeDoc);

// The barcode search: a leading "!" dropped; the first live goods whose
// main barcode begins with the code, else the goods an extra barcode of
// exactly that code names. None for no goods (the list stays). Throws
// shell::DbError.
std::optional<int> findGoodsByBarcode(shell::Db& db, const QString& typed);

}  // namespace stock
