// The receipt print service: each pass of the main window's timer prints one queued sale on the configured register.
#pragma once

#include "fiscal/fiscal_context.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QString>
#include <optional>
#include <vector>

namespace fiscal {

// One line of a queued sale, as the register gets it.
struct QueuedLine {
  QString name;              // FDESCR, trimmed
  shell::Currency price;     // FCENAR
  shell::Currency quantity;  // FKOL
  qint64 goods = 0;          // FTOVAR
  shell::Currency discount;  // FSKIDKAD, the line's discount amount
  qint64 group = 0;          // the goods' FGROUP
  QString marking;           // FMARKA, trimmed
};

// A sale waiting in the print queue (its journal row's FREG3 is 1).
struct QueuedReceipt {
  qint64 key = 0;         // TJRASCHOD.FID
  QString number;         // FNUMDOC, trimmed
  bool isReturn = false;  // FREG2 1
  bool card = false;      // FBEZNAL 1: paid by card
  std::vector<QueuedLine> lines;

  // What the buyer pays: each line's quantity x price to the kopeck.
  shell::Currency paymentSum() const;
};

// The first posted sale (FREG1 1) waiting in the print queue, in key order;
// none when nothing waits. A document without lines has nothing for the
// register and is passed over unless `withEmpty`.
std::optional<QueuedReceipt> nextQueuedReceipt(shell::Db& db, bool withEmpty);

// FREG3 of a queued sale that a desk's print service has taken and is
// printing now: no other desk's service takes it.
inline constexpr int kReceiptBeingPrinted = 2;

// Takes a queued sale (FREG3 1) for this desk's print service: a conditional
// update in a unit of its own, committed retaining before the receipt, so
// that another desk's service sharing the queue does not print it too.
// False when no row changed (another desk took it first, or it left the
// queue) or another desk is changing the row now: the pass skips it. Throws
// DbError for other failures.
bool claimQueuedReceipt(shell::Db& db, qint64 key);
// Puts a taken sale whose receipt did not print back in the queue (FREG3 1)
// and commits retaining.
void releaseQueuedReceipt(shell::Db& db, qint64 key);

// Marks a taken sale processed (FREG3 3) and commits retaining, so the open
// lists stay open. Refused with DbError, before anything is written, while a
// posting unit is open: the shared transaction is its owner's until it ends.
void markReceiptPrinted(shell::Db& db, qint64 key);

// A pass runs only while no posting unit holds the shared transaction; a
// tick meanwhile is skipped and the sale waits for the next one.
bool printServiceMayRun(const shell::Db& db);

// The first line of the service's receipts: "Продажа" ("Возврат" for a
// return), the document number and the register's clock.
QString receiptHeading(const FiscalContext& context, const QString& number, bool isReturn = false);

// Sent as the buyer's contact when none was entered.
QString placeholderBuyerContact();

// One pass each, taking at most one queued sale. A sale that printed is
// marked processed and committed; one that did not stays queued, the timer
// stops and the reason is shown once (a later start of the timer tries it
// again). A sale another desk's service took first is left to it. A receipt an interrupted pass left open on the
// register is cancelled before the sale is printed anew.
void check_fr_shtrich_100(FiscalContext& context);  // first family, older receipt format
void check_fr_shtrich_105(FiscalContext& context);  // first family, format 1.05
// The first family's pass in the format the setting checkformat chooses.
void Button1Click(FiscalContext& context);
// The second family's pass: the older driver when checkformat and atol_10
// are both off, the newer when both are on, nothing otherwise.
void Button2Click(FiscalContext& context);

}  // namespace fiscal
