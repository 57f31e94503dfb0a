// Posting a wholesale shipment or return (behind ProvedRaschod_opt and the post button): the save, then the ledger
// rows, the card and the journal flags in one posting unit.
#pragma once

#include "sale/sale_context.h"
#include "wholesale/wholesale_document.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace wholesale {

enum class PostingStatus {
  Posted,      // every row written and committed
  NotStarted,  // cancelled or refused before anything was written
  Failed,      // the posting was taken back; a written document stays written and unposted
};

struct PostingResult {
  PostingStatus status = PostingStatus::NotStarted;
  int attempts = 0;  // transactions the posting needed
};

// Transactions a posting tries when another desk posts the same goods meanwhile.
inline constexpr int kOptPostingAttempts = 5;

// One line as the posting read it back, for the log line.
struct PostedLine {
  QString goods;
  Currency quantity;
  Currency price;  // FCENAO
};

// "DD.MM.YYYY hh:mm:ss ---" and "-=S<kind> code=<goods>-qw=<quantity>-price=<price>" for each line.
QString optPostingLogLine(const WholesaleDocument& document, const std::vector<PostedLine>& lines,
                          const QDateTime& moment);
// The post button's line: "YYYY-MM-DD hh:mm:ss-opt-<kind> <key>-operator-<user>".
QString optSummaryLogLine(const QString& kindText, qint64 key, const QString& user, const QDateTime& moment);

// ProvedRaschod_opt: "Вы уверены?" (unless nowar; asked while the shared
// transaction is held, so no timer commits meanwhile), the checks, the save
// (committed), then one posting unit: a kind-5 ledger row per line (out for
// a shipment, in for a return) through the one ledger writer, the client
// card's FSKIDKAM, the journal row's flags (only while it is still unposted:
// otherwise another desk posted it) and the commit; then the posting's log
// line and "Проведено по складу". A failure takes the unit back and shows
// "Не проведено ошибка - " with the reasons; the document stays written and
// unposted, and posting it again replaces it. Update conflicts are retried
// in a new transaction.
PostingResult ProvedRaschod_opt(const sale::SaleContext& context, WholesaleDocument& document);

// The posting unit of ProvedRaschod_opt for the document the save wrote
// last (opt_doc_id), with its retries, commit, log line and message.
PostingResult postSavedDocument(const sale::SaleContext& context, WholesaleDocument& document);

// SpeedButton3Click: the totals, the empty and zero-quantity refusals, the
// posting, and the post button's log line when the document is posted.
PostingResult postButton(const sale::SaleContext& context, WholesaleDocument& document);

}  // namespace wholesale
