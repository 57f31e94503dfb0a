// The desk's note of a sale's receipt on its way through the register, and what the register tells of its last receipt.
#pragma once

#include "fiscal/fiscal_context.h"

#include <QString>
#include <optional>

namespace fiscal {

// Written beside the register's state before a sale's receipt is sent and
// again once the register has printed it; removed when the posting ended
// either way. A note found at the next start means the program stopped
// between the receipt and the commit, and tells which sale and how far.
struct PendingReceipt {
  QString kind;                        // whose document: empty for a sale, kServicesReceipt for a service sale
  QString number;                      // the document number
  QString replaces;                    // the document a save replaced with `number`, taking its receipt over
  QString amount;                      // the amount the receipt is for, where the document may vanish with a rollback
  bool printed = false;                // the register finished the receipt
  QString fiscalNumber;                // its number, or the printed marker, once printed
  std::optional<int> documentsBefore;  // the register's document count before the receipt, when it tells one
};

// The kind of a service sale's note: its document is TJUSLUGA's, not the sale journal's.
inline constexpr char kServicesReceipt[] = "services";

// The note's file in the devices folder.
QString pendingReceiptPath(const Devices& devices);
// Writes the note whole (a new file renamed over the old one, flushed to the
// disk); empty on success, else the message naming the file and the reason.
QString writePendingReceipt(const Devices& devices, const PendingReceipt& note);
// The note; none when there is no file. A damaged note reads as a note of an
// unknown sale printed or not: the recovery then asks the operator to check.
std::optional<PendingReceipt> readPendingReceipt(const Devices& devices);
void clearPendingReceipt(const Devices& devices);

// What the register of the settings tells about where it stands.
struct RegisterPosition {
  bool answered = false;          // the register answered the status query
  bool receiptOpen = false;       // a receipt is open on it
  std::optional<int> documents;   // documents it has printed, when the family tells the count
  std::optional<int> receipts;    // receipts of the shift, the last one's number, when the family tells it
  std::optional<bool> shiftOpen;  // whether a shift is open, when the family tells it
};
RegisterPosition registerPosition(FiscalContext& context);

// The register's document count, asked only of the family that tells it
// (the second family's newer driver); none for the others or no answer.
std::optional<int> registerDocumentCount(FiscalContext& context);

// The count a receipt about to be sent moves past once the register has
// closed it: the count now, and one more when the shift is closed (the
// receipt opens it first, and the opening is a document of its own). None
// where the family tells no count. What the pending-receipt note keeps.
std::optional<int> documentsBeforeReceipt(FiscalContext& context);

// Cancels a receipt left open on the register of the settings; true when one
// was open and is cancelled. A register that does not answer cancels nothing.
bool cancelOpenReceipt(FiscalContext& context);

}  // namespace fiscal
