// Posting the assembly (SpeedButton3Click, sborka2, sborka of Tf_sborka): the components out, the product's card in.
#pragma once

#include "receipt/assembly_document.h"
#include "receipt/receipt_assembly.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_posting.h"

#include <QString>
#include <functional>
#include <optional>

namespace receipt {

// The three boxes' answers of one posting, kept for a repeat after an
// update conflict so that the operator is asked once.
struct AssemblyAnswers {
  std::optional<QString> name;
  std::optional<int> group;
  std::optional<int> quantity;
};

// What the window does around and after an assembly posting; an empty hook does nothing.
struct AssemblyPostingHooks {
  std::function<void()> processEvents;  // what waits in the window system runs inside the unit
  std::function<void()> hidePicker;     // commit_it: the goods picker hides before the commit
  // After the commit: the line grid hides and the cost sheet opens on the product.
  std::function<void(int product)> showCostSheet;
};

// SpeedButton3Click: a posted document does nothing until a new document; an
// empty list tells 13/31; else sborka2.
PostingResult SpeedButton3Click(const ReceiptContext& context, AssemblyDocument& document,
                                const AssemblyDialogs& dialogs, const AssemblyCard& card,
                                const AssemblyPostingHooks& hooks = {});

// sborka2 and sborka as one posting unit. Two confirmations first (13/22 with
// 13/23, then 13/7 with 13/14); no warehouse or firm: 13/20; a component
// line of quantity 0: refused naming it, nothing written. Then in the
// unit: the document saved (its stored rows replaced only while unposted),
// its journal row marked posted only while FREG1 = 0 (else another desk's
// text and nothing), stop_ost by each goods item's summed quantity (13/63),
// the components' (1,2) rows, the product's card (name, group: whole above
// 0, asked in the unit through `dialogs`; the totals as prices, FDATAV and
// FSROK the document's number, FSKLAD its warehouse, the internal barcode),
// and its (1,1) row of the asked quantity with sums quantity × totals to 2
// places. Commits; any failure or a cancelled box rolls all of it back and
// is told after. Repeated after an update conflict with the same answers.
PostingResult sborka2(const ReceiptContext& context, AssemblyDocument& document, const AssemblyDialogs& dialogs,
                      const AssemblyCard& card, const AssemblyPostingHooks& hooks = {});

}  // namespace receipt
