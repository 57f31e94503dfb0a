// The opening steps every document window shares: where it goes, the computer-date check and the scanner start.
#pragma once

#include "fiscal/fiscal_context.h"

#include <QDateTime>
#include <QPoint>
#include <optional>

namespace shell {
class Db;
}

namespace fiscal {

// The documents whose newest date the computer-date check reads.
enum class DatedDocuments {
  Sales,          // TDRASCHOD: the sale
  Receipts,       // TDPRICHOD: receipt, posting and transfer, assembly
  ShipmentLists,  // TDotgruz: the shipment list
};

// Where a document window goes: at the main window's left edge, 35 pixels
// below its top. With the narrow-screen rule (sale, wholesale, shipment
// list) a screen exactly 800 pixels wide puts it at the top edge.
QPoint documentWindowPlace(QPoint mainWindowTopLeft, int screenWidth, bool narrowScreenRule);

// The newest FDATE of the documents; nullopt when there is none (an empty
// table). Throws shell::DbError.
std::optional<QDate> newestDocumentDate(shell::Db& db, DatedDocuments documents);

// Whether the computer's clock looks wrong: the newest document lies more
// than ten whole days away from `now`, in the past or in the future. With no
// document at all there is no date to compare: the first one never warns.
bool computerDateSuspect(const std::optional<QDate>& newest, const QDateTime& now);

// The check as the openers run it: reads the newest date and tells
// "Проверьте дату на компьютере" through the context when it is suspect.
// A database error only skips the warning: the opening goes on. True when
// the warning was given.
bool checkComputerDate(FiscalContext& context, DatedDocuments documents, const QDateTime& now);

// Starts the serial-port scanner reading when the setting comport names a
// port (not empty, not "COM0") and it is not reading yet. True when it was started.
bool startScanner(FiscalContext& context);

}  // namespace fiscal
