// Barcode recognition of the sale (SHKOD_V): packing labels, in-store weight and piece codes, client cards, barcodes.
#pragma once

#include "sale/line_adding.h"

#include <QString>
#include <optional>
#include <vector>

namespace sale {

enum class CodeKind {
  Card,       // a client card (TVIP)
  Label,      // a packing label or an in-store weight or piece code ("99", "98", "01")
  Ordinary,   // a goods barcode: extra barcodes, then the main barcode
  Container,  // a returnable container (characters 3-5 "999"), from the command line only
};

// The kind a code's leading characters give, before any look-up: "999" a
// card, "99", "98" or "01" a label, anything else an ordinary barcode.
CodeKind codeKindByPrefix(const QString& code);

// An in-store code read from its digits: characters 3-7 the goods key,
// 8-9 whole kilograms, 10-12 thousandths ("01005" is 1.005); a piece code
// ("99") is always one. Missing parts are left empty.
struct InStoreCode {
  std::optional<int> goods;
  std::optional<Currency> quantity;  // empty when the weight digits are unreadable
};
InStoreCode readInStoreCode(const QString& code);

// The goods with positive stock carrying `barcode` as their main barcode,
// or goods `extraGoods` when an extra barcode named them: one row per goods
// item and warehouse, from the kept balances. Throws shell::DbError.
std::vector<StockCandidate> stockCandidates(shell::Db& db, const QString& barcode,
                                            std::optional<int> extraGoods = std::nullopt);

struct ScanResult {
  CodeKind kind = CodeKind::Ordinary;
  AddResult added;           // the line routine's outcome, when one ran
  bool cardApplied = false;  // a client card was found and applied
  bool containerBooked = false;
};

// SHKOD_V and the roads behind it, adding lines through a LineAdder.
class BarcodeRecognition {
 public:
  explicit BarcodeRecognition(LineAdder& adder) : adder_(adder) {}

  // A complete code ended by Enter in the entry line: a client card first
  // (card keys may look like container codes), then a returnable container,
  // otherwise SHKOD_V.
  ScanResult enterCode(const QString& buffer);
  // A blank code does nothing; a code longer than the code columns hold
  // finds nothing; deleted goods are not found by any barcode.
  ScanResult SHKOD_V(const QString& code);

  // sale::stockCandidates on the sale's database.
  std::vector<StockCandidate> stockCandidates(const QString& barcode, std::optional<int> extraGoods);

 private:
  ScanResult recognise(const QString& code, bool cardLookedUp);
  std::optional<int> findCard(const QString& code);
  void applyCard(int cardFid);
  AddResult labelCode(const QString& code);
  AddResult ordinaryCode(const QString& code);
  AddResult addFoundGoods(int goods);
  bool bookContainer(const QString& buffer);

  LineAdder& adder_;
};

}  // namespace sale
