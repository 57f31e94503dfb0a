// Posting a posting or transfer (ProvedPrichod of the posting window) and its post command with the package step.
#pragma once

#include "receipt/posting_document.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_posting.h"
#include "stock/ledger_rows.h"

#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace receipt {

// The ledger rows of the saved posting `number`: per line in order a (5,1)
// row into the arrival warehouse and, with `outflow`, a (7,2) row out of it.
// Dated by the header, timed `time`. Throws shell::DbError.
std::vector<stock::LedgerRow> postingLedgerRows(shell::Db& db, const QString& number, std::optional<int> outflow,
                                                const QTime& time);

// ProvedPrichod of the posting window: confirms (13/7), refuses a posted
// document (13/21), a missing arrival warehouse or own firm (13/20), a
// transfer without its outflow warehouse or into it, a line of quantity 0
// (nothing written); then in one posting
// unit saves the document, marks its journal rows posted (only while
// unposted: else another desk posted it), checks a transfer's stock in
// the outflow warehouse (stop_ost; one goods item's lines summed; 13/63),
// writes the ledger rows and, with avt_cena "1", the line prices, and
// commits. Any failure rolls everything back, keeps the document as it was
// and tells why (13/19 unless the stock or the input was refused); an
// update conflict runs it again in a new transaction, up to five times.
// Then the follow-up question 13/17 and posting_done.
PostingResult ProvedPrichod(const ReceiptContext& context, PostingDocument& document, const PostingHooks& hooks = {});

// What the post command did.
struct PostCommandResult {
  PostingResult posting;
  bool packagesWritten = false;
  bool packagesFailed = false;
};

// SpeedButton3Click: nothing on a posted document; "Список поступления
// пуст!" for no lines; else ProvedPrichod and, when it posted with upak on,
// Change_tupak (a failure tells " Ошибка записи в таблицу учета упаковок .").
PostCommandResult SpeedButton3Click(const ReceiptContext& context, PostingDocument& document,
                                    const PostingHooks& hooks = {});

}  // namespace receipt
