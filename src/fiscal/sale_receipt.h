// The fiscal receipt of a sale or return at the desk: PrintFR105 (format 1.05) and PrintFR (the older format).
#pragma once

#include "fiscal/fiscal_context.h"
#include "fiscal/receipt_line.h"

#include <QString>
#include <vector>

namespace fiscal {

// What the sale window hands over for one receipt: the line buffer and the
// window's fields as they stand at the posting or the reprint.
struct SaleReceipt {
  QString kind = QStringLiteral("prodaga");  // "prodaga" sale, "vozvrat" return
  QString number;                            // the document number
  std::vector<ReceiptLine> lines;
  bool ChBx_beznal = false;    // paid by card
  QString e_sum_r;             // the sum to pay (the newer driver is paid its lines' sum instead)
  QString e_sum_nds;           // the VAT sum
  bool chbx_nds_sale = false;  // "продажа с НДС"
  QString Edit3;               // amount received
  QString Edit4;               // change
  QString buyerName;           // the buyer's short name, printed by the first family's older receipt
  QString firmName;            // the selling firm's short name
  QString firmInn;             // and its tax number
  QString cashier;             // who sells (the registers print the cashier they know)

  bool isReturn() const { return kind == u"vozvrat"; }
};

// The receipt in format 1.05 on the first family, or on the second family's
// newer driver. 1 when the receipt was printed and closed, 0 otherwise, also
// when the configuration prints nothing (printfr_flag off, the second
// family's older driver, the exchange file) or the shift is not open on the
// first family. A driver that is missing, a password that is no number or a
// refused item on the first family raise, and the caller reports it. A
// receipt that fails once open is cancelled on the register, so that the
// next one holds only its own items.
//
// `closeUnanswered`, when given, is set when the register was sent the
// receipt's close and neither confirmed it nor showed the receipt still
// open: its answer may have been lost after the paper came out, so the
// receipt may be printed though the answer is 0.
int PrintFR105(FiscalContext& context, const SaleReceipt& receipt, bool* closeUnanswered = nullptr);

// The receipt in the older format, on the first family or the second
// family's older driver. Shows its failures and goes on; the posting stands.
// A step the register refuses cancels the receipt ("Ошибка печати чека."),
// so that no receipt stays open under the next sale. True when the receipt
// was printed and closed.
bool PrintFR(FiscalContext& context, const SaleReceipt& receipt);

}  // namespace fiscal
