// The posting tests' fixture: the receipt fixture with a posting or transfer on the window and what it wrote.
#pragma once

#include "receipt/posting_document.h"
#include "receipt/receipt_posting.h"
#include "receipt_fixture.h"

namespace receipttest {

class PostingFixture : public ReceiptFixture {
 protected:
  PostingFixture();

  // Our firm, arrival warehouse `arrival`; a transfer takes goods out of `outflow`.
  void postingHeader(int arrival = kShopWarehouse);
  void transferHeader(int arrival = kShopWarehouse, int outflow = kMainWarehouse);
  // A line as the quantity dialog leaves it: sums are quantity × price.
  int addPostingLine(int goods, const QString& quantity, const QString& purchase = QStringLiteral("60"),
                     const QString& retail = QStringLiteral("100"), const QString& packages = QStringLiteral("1"));
  receipt::PostingResult post();

  // The ledger rows of `number`: goods, warehouse, FCODEDOC, FKODOB, FKOL, FITOGO, FNS.
  std::string ledger(const QString& number);
  // Everything a post command may change.
  std::string everything();

  receipt::PostingDocument posting;
  receipt::PostingHooks hooks;
};

}  // namespace receipttest
