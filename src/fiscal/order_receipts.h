// The register receipt of a posted cash receipt order (the order window's "Чек ККМ"): one line of payment.
#pragma once

#include "fiscal/fiscal_context.h"
#include "shell/currency.h"

#include <QString>

namespace fiscal {

// What the order window hands over.
struct CashOrderReceipt {
  int kind = 0;                // 0 goods ("Товар"), 1 services ("Услуга")
  QString number;              // the order's number as shown (FNUMDOC)
  QString amountText;          // the amount field's text
  shell::Currency bookAmount;  // the order's cash book row FSUMDOC
  bool beznal = false;         // "безнал": only the newer driver takes it
};

// "Чек ККМ": with checkfr on, the routine of the configured family and
// format; exactly one runs, none with checkfr off.
void printCashOrderReceipt(FiscalContext& context, const CashOrderReceipt& order);

// Each does nothing unless checkfr is on and fr_type is its family (0 for
// the first family's two, 1 for the second family's two). An amount text
// that is no amount, a password that is no number or a missing driver raise
// before the receipt is opened; the window shows it.
void PrintFR_shtrich(FiscalContext& context, const CashOrderReceipt& order);
// The same in format 1.05, with the cashier's name as tag 1021.
void PrintFR_shtrich105(FiscalContext& context, const CashOrderReceipt& order);
// The second family's older driver.
void PrintFR_atol(FiscalContext& context, const CashOrderReceipt& order);
// Format 1.05: the newer driver (its object becomes the shared one) when
// atol_10 is on, else the older driver's receipt.
void PrintFR_atol105(FiscalContext& context, const CashOrderReceipt& order);

}  // namespace fiscal
