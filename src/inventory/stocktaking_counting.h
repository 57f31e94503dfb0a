// Counting goods into a stocktaking: the entry line's buffer, look-ups by key and barcode, AddTov, and the fill.
#pragma once

#include "inventory/stocktaking_document.h"
#include "shell/db.h"

#include <QString>
#include <optional>
#include <vector>

namespace stock {

// The entry line's scanner buffer: what was typed since the last Enter.
class StocktakingInputBuffer {
 public:
  enum class Route { None, GoodsKey, Barcode };
  struct Entry {
    Route route = Route::None;
    QString code;  // the key or the barcode, without the Enter and "!"
  };
  // One character; "\r" is Enter. Five characters or more before the
  // Enter, or a "!" anywhere, make a barcode (the text after the first "!"),
  // else a goods key. The buffer empties at every Enter.
  Entry feed(QChar character);
  void clear() { text_.clear(); }  // Backspace and Delete
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// Fresh TINVS keys, `count` of them in one step of the generator.
std::vector<qint64> newLineKeys(shell::Db& db, int count);

// kod_v's look-up: the live goods of key `code` (Enter and blanks ignored),
// 0 when none or the text is no key.
int goodsByKey(shell::Db& db, const QString& code);
// shkod_v's look-up: the extra barcodes (their goods read both ways), else
// the goods' own barcode, among live goods; with `groups` only goods of
// those groups. 0 when none.
int goodsByBarcode(shell::Db& db, const QString& code, const std::optional<std::vector<int>>& groups = std::nullopt);

enum class CountResult {
  NotFound,  // no live goods: fsound1, the code shown as not found
  NoLedger,  // the goods has no ledger row in the warehouse: nothing added
  Summed,    // summing on: its count raised by 1 (fsound2)
  Marked,    // summing off: marked "_", its count for the operator to type
  Added,     // AddTov: a new line "." with count 1
};

struct CountOutcome {
  CountResult result = CountResult::NotFound;
  int line = -1;  // the line counted or added
};

// AddTov: a line for `goods` from its newest ledger row in the document's
// warehouse (book quantity its balance, count 1), numbered after the line
// `current`; none when the goods has no row there. Recomputes.
std::optional<int> AddTov(shell::Db& db, StocktakingDocument& document, int goods, int current);

// What kod_v and shkod_v do once the goods is known (0: not found).
CountOutcome countGoods(shell::Db& db, StocktakingDocument& document, int goods, bool summing, int current);

// "Получить остатки".
struct FillOptions {
  bool groupFilter = false;
  std::vector<int> groups;  // ticked; empty selects nothing under the filter
  int order = 0;            // 0 name, 1 code, 2 balance
  bool withCount = true;    // "С заполнением": counts start at the balance
};

// The lines from SP_GETOSTATOK_A for the document's firm, warehouse and
// date, replacing the lines in the window; recomputed.
void fillFromBalances(shell::Db& db, StocktakingDocument& document, const FillOptions& options);

// "Добавить по закупке": the goods keys of purchase `number`'s lines.
std::vector<int> purchaseGoods(shell::Db& db, const QString& number);

// A count typed into the "Факт" cell: none with the Russian reason in
// `why` when it is no number, negative, or beyond the money limit. A count
// of kCountLimit or more is taken: Itogo reports it and saving refuses it.
std::optional<Currency> parseCount(const QString& text, QString* why);

}  // namespace stock
