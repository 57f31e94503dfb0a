// The fiscal receipts of a service sale, one routine per register family and format, and the one-off service's receipt.
#pragma once

#include "fiscal/fiscal_context.h"
#include "shell/currency.h"

#include <QString>
#include <vector>

namespace services {

using shell::Currency;

struct ReceiptItem {
  QString name;
  Currency price;
  int quantity = 1;
};

// What a routine prints: the posted document's lines and the window's boxes.
struct ServiceReceipt {
  QString number;  // the document number
  bool isReturn = false;
  bool subscription = false;  // the prepaid account pays
  bool card = false;          // paid by card: the register takes it as card
  std::vector<ReceiptItem> lines;
  Currency amount;   // the amount to pay
  Currency balance;  // the client's account before the posting
  QString cashier;   // sent as tag 1021 in format 1.05
};

enum class ReceiptOutcome {
  Skipped,  // the register is not in use or not of the routine's family
  Printed,  // closed on the register (or, on the older driver, the account's printout)
  Refused,  // not ready, or a step or the close refused: the message is shown, a receipt may stay open
};

// Each does nothing unless checkfr is on and fr_type is its family (0 for
// the first two, 1 for the others). A driver that is missing, a password
// that is no number or a link lost raise DeviceError to the posting.
ReceiptOutcome PrintFR_shtrich(fiscal::FiscalContext& context, const ServiceReceipt& receipt);
ReceiptOutcome PrintFR_shtrich105(fiscal::FiscalContext& context, const ServiceReceipt& receipt);
// The older driver: a receipt, or for the prepaid account a printout of the
// balance and the lines, not fiscal.
ReceiptOutcome PrintFR_atol(fiscal::FiscalContext& context, const ServiceReceipt& receipt);
// Format 1.05: the newer driver (its object becomes the shared one) when
// atol_10 is on, else the older driver's fiscal receipt.
ReceiptOutcome PrintFR_atol105(fiscal::FiscalContext& context, const ServiceReceipt& receipt);

// The lines as the register takes them: their sum is the amount to pay in
// kopecks, a discount on the whole sale shared out over the lines by their
// prices (the last line takes what rounding leaves), so that a register that
// adds up the lines is paid exactly what the cashier takes.
std::vector<ReceiptItem> linesForAmount(const std::vector<ReceiptItem>& lines, Currency amount);

// The routine the settings choose (fr_type x checkformat); Skipped when none.
ReceiptOutcome printServiceReceipt(fiscal::FiscalContext& context, const ServiceReceipt& receipt);

// The one-off service's receipt: one line, cash; the first family or the
// second family's older driver, whatever the format setting.
ReceiptOutcome printOneOffReceipt(fiscal::FiscalContext& context, const QString& number, const QString& service,
                                  Currency price, int quantity);

}  // namespace services
