// The assembly kind of the receipt (sborka2, sborka): components written off, a new product card and its incoming row.
#pragma once

#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"
#include "receipt/receipt_posting.h"

namespace catalog {
struct GoodsBuild;
}

#include <QString>
#include <functional>
#include <optional>

namespace receipt {

// The operator's input boxes; tests answer them without a screen.
struct AssemblyDialogs {
  // nullopt when the operator cancels.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& proposed)> input;
};

// What the goods card window holds for the new product.
struct AssemblyCard {
  QString unit;       // its unit box
  int warehouse = 0;  // its current warehouse
};

// A new goods card written by one insert of the columns the card's own save
// writes, without a commit of its own (a posting unit holds it). Throws
// shell::DbError.
void insertGoodsCard(shell::Db& db, const catalog::GoodsBuild& build);

// The product's incoming row of an assembly, written: `product` (its
// document, moment, goods, quantity, warehouse and firm set) at the prices
// of the new card `build`, one pack, line 1, a receipt's inflow, its sums
// quantity × price to 2 places. A sum beyond the limit or a refused row
// fails `attempt` (13/50 with the goods); false then.
bool writeProductInflow(const ReceiptContext& context, shell::Db& db, stock::LedgerRow product,
                        const catalog::GoodsBuild& build, PostingAttempt& attempt);

// sborka2: confirms (13/22), saves and commits the document like a
// posting, takes the product's key, asks its name (13/25, 13/26 + key +
// 13/27) and its quantity (13/65, 13/66, "1"; a whole number above 0),
// then in one posting unit marks the journal row posted, checks the stock
// (stop_ost), writes the components out (1,2), the product's card (group 2,
// the receipt's totals as prices, the internal barcode of its code, the
// receipt number in FSROK) with one insert, and its incoming row (1,1) into
// the receipt's warehouse at the card's prices, sums = quantity × price to
// 2 places; commits and says 13/28, then closes the window. Any failure or
// a cancelled box takes everything of the posting back; the document stays
// saved and unposted.
PostingResult sborka2(const ReceiptContext& context, ReceiptDocument& document, const AssemblyDialogs& dialogs,
                      const AssemblyCard& card, const PostingHooks& hooks = {});

}  // namespace receipt
