// Posting a sale or return (behind ProvedRaschod): the save, then the ledger, cash, journal and fiscal receipt in one
// posting unit.
#pragma once

#include "fiscal/fiscal_context.h"
#include "fiscal/receipt_fate.h"
#include "fiscal/receipt_line.h"
#include "sale/sale_context.h"
#include "sale/sale_document.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace sale {

// The paper prints of the posting. Each is one call that the print layer
// fills; an empty hook prints nothing. A hook throws to report a failed print.
struct PostingHooks {
  // The goods receipt of a posted sale: PrintCheck(number).
  std::function<void(const QString& number)> PrintCheck;
  // The text receipt to the printer port: PrintCheckEscape(code page, kind,
  // number, firm name, firm tax number, feed lines).
  std::function<void(const QString& codePage, const QString& kind, const QString& number, const QString& firmName,
                     const QString& firmInn, const QString& feed)>
      PrintCheckEscape;
};

// A client card read into the sale: the discount it granted is added to the
// card's TVIP.FSKIDKAM by the posting, once, with the rest of the posting.
struct ClientCardDiscount {
  qint64 card = 0;  // TVIP.FID
  Currency total;   // the discount the card granted on this sale
};

// What the posting needs besides the document.
struct PostingRequest {
  PostingHooks hooks;
  std::optional<ClientCardDiscount> clientCard;
  QString paid;    // the amount received as the window shows it, for the receipt's paper
  QString change;  // the change as the window shows it
};

enum class PostingStatus {
  Posted,            // every row written and committed
  NotStarted,        // cancelled, already posted, no buyer, or the save wrote nothing: nothing changed
  Failed,            // rolled back; a saved document stays saved and unposted
  PrintedNotPosted,  // the register printed the receipt but the commit failed: saved, unposted, receipt kept
};

struct PostingResult {
  PostingStatus status = PostingStatus::NotStarted;
  QString last_posted_number;                   // the posted number, "error!!" after a failure, " " before
  QString cash_order_id = QStringLiteral("0");  // the cash order's key, "0" when none was written
  QString fiscalNumber;                         // the register's receipt number (or the printed marker), if one printed
  int attempts = 0;                             // transactions the posting needed (2 after one update conflict)
};

// A posting that meets other workstations posting the same goods or cash
// at the same moment tries again in a new transaction while
// kPostingPatienceMs has not passed since its first began (each conflict
// comes as the other desk commits, so the queue moves). Other postings try
// kPostingAttempts transactions.
inline constexpr int kPostingAttempts = 5;
inline constexpr qint64 kPostingPatienceMs = 5000;
// On a server a sale's posting reads what other desks committed and waits
// at most this long in all, its transactions together, for a row another
// desk holds (its kept balances, the goods' stock rows, the cash book); a
// desk that holds one through the whole wait refuses the sale at once, and
// before the receipt prints when the receipt is still to print.
inline constexpr int kPostingLockWaitSeconds = 5;

// FNUMFR of a sale whose receipt printed without its number told, and how a
// message names a printed receipt: kept beside the note they go with.
using fiscal::kPrintedMarker;
using fiscal::printedReceiptBrackets;

// What a sale to be printed is refused with while the register's shift is
// closed: the shift, how to open it, and that the lines are kept.
QString shiftClosedText();

// The receipt line buffer of a saved document, in its stored order: names
// cut to l_strfr bytes of UTF-8, the marking trimmed, the goods' group.
std::vector<fiscal::ReceiptLine> receiptLines(shell::Db& db, const QString& number, int l_strfr);

// The operations-log line of a posted document: "DD.MM.YYYY hh:mm:ss ---"
// and "-S<kind> code=<goods>-qw=<quantity>-price=<price>" for each line.
QString postingLogLine(const SaleDocument& document, const std::vector<fiscal::ReceiptLine>& lines,
                       const QDateTime& moment);

// The post button's summary line: "YYYY-MM-DD hh:mm:ss-sale-<kind> <number>-operator-<user>".
QString saleSummaryLogLine(const QString& kindText, const QString& number, const QString& user,
                           const QDateTime& moment);

// ProvedRaschod: confirms, saves the document (a committed, unposted
// document), then in one posting unit writes the ledger rows, the cash
// order and its book row with the links and the card mark, the journal
// flags, the client card's discount total and, last, the fiscal receipt;
// then commits (commit_it: a full commit, else commit retaining). A fresh
// receipt is printed between a transaction that writes the rows and takes
// them back and the one that writes them for good, so that no other desk
// waits for this desk's register. Any
// failure, the fiscal one included, takes the whole unit back and shows
// "Не проведено ошибка - " with the reasons; the document stays saved and
// unposted. An update conflict with another workstation is retried in a new
// transaction (see kPostingAttempts). A receipt printed before a failed commit is kept in the
// journal row's FNUMFR, and posting that document again prints none. The
// goods receipt, the text receipt and the operations-log line follow a
// successful commit only.
PostingResult ProvedRaschod(const SaleContext& context, fiscal::FiscalContext& fiscal, SaleDocument& document,
                            const PostingRequest& request = {});

}  // namespace sale
