// The posting window opened from the receipts journal: a stored posting or transfer again.
#include "receipt/receipt_journal_documents.h"
#include "receipt/ui/oprichod.h"
#include "shell/shell_services.h"

#include <QTableView>

namespace receipt {

void Tf_oprichod::showStoredPosting(const StoredReceipt& stored) {
  openNewPosting();
  fillReopenedPosting(stored, document_);
  ed_time->setText(stored.time.toString(QStringLiteral("hh:mm:ss")));
  ed_user->setText(stored.author);
  showDocument();
  // A posted document shows its saved lines read-only.
  if (stored.posted()) showPosted(stored.number);
}

}  // namespace receipt
