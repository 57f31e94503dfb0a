// Posting a service sale (behind SpeedButton3Click): the document, its lines, cash rows, the client card and the
// fiscal receipt in one posting unit.
#pragma once

#include "fiscal/fiscal_context.h"
#include "sale/sale_context.h"
#include "services/service_sale.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace services {

// What the sale window hands over at "Провести".
struct ServicePostingInput {
  std::vector<ServiceLine> lines;
  QString amountText;  // the amount to pay as the window shows it
  int client = 0;      // TVIP.FID
  int firm = 0;        // TFIRM.FID
  int master = 0;      // TMASTERS.FID
  Payment payment;
};

enum class ServicePostingStatus {
  Posted,           // every row written and committed, the receipt printed or none asked
  PostedNoReceipt,  // committed; the register refused the receipt, the cashier prints it again
  NotStarted,       // cancelled or refused before any write: nothing changed, the lines stay
  Failed,           // rolled back: nothing written, the lines stay
};

struct ServicePostingResult {
  ServicePostingStatus status = ServicePostingStatus::NotStarted;
  QString number;  // the document number, once posted
  Currency amount;
  int attempts = 0;
  QString message;  // what the operator was told last
};

// The operations-log line: "DD.MM.YYYY hh:mm:ss ---" and for each line
// "-US0 code=..-client=..-master=..-price=..-maxskidka=..", followed by the
// same beginning "-US1" for the prepaid account and "-US2" for a card.
QString servicePostingLogLine(const std::vector<ServiceLine>& lines, int master, const Payment& payment,
                              const QDateTime& moment);

// SpeedButton3Click without the window: asks (unless nowar), refuses with
// its message before any write (no lines, an amount that is no number or
// below one kopeck, 0 included, a prepaid account short of the amount), then
// in one posting unit
// writes the header, the lines with the number and the master, the cash
// rows unless the account pays, FSKIDKAM, the account (debited only while
// it covers the amount, credited by a return) and the receipt; commits
// retaining and writes the log line. A database error or one a receipt
// routine raised takes everything back and names the error; a register that
// refuses the receipt leaves the posting standing with its receipt
// cancelled. An update conflict is retried in a new transaction.
ServicePostingResult postServiceSale(const sale::SaleContext& context, fiscal::FiscalContext& fiscal,
                                     const ServicePostingInput& input);

// The message of a posting whose receipt the register refused.
QString receiptNotPrintedText();

}  // namespace services
