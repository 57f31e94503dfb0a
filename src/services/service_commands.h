// The service sale window's commands without the window: deleting a posted document, the services an account
// still covers, and the posted document's fiscal receipt again.
#pragma once

#include "fiscal/fiscal_context.h"
#include "services/service_receipts.h"
#include "services/service_sale.h"

#include <QDate>
#include <functional>

namespace services {

// The deletion password of a day: its date as "ДД.ММ.ГГГГ".
QString deletionPassword(const QDate& today);

enum class DeletionOutcome {
  Deleted,
  LowRights,      // below level 5
  WrongPassword,  // nothing deleted
  NoDocument,     // no document loaded, or none of that number
};
// Deletes the posted document's header and lines in one unit (committed
// keeping the transaction open). Its cash rows, the client's account and
// the printed receipt stay. `beforeCommit` lets a test fail the unit at its
// last step. Throws shell::DbError (nothing deleted).
DeletionOutcome deletePostedDocument(shell::Db& db, int number, int rights, const QString& password, const QDate& today,
                                     const std::function<void()>& beforeCommit = {});
// The question asked before the deletion.
QString deletionQuestion();

// How many services of the price the account covers: account / price to two
// places, halves to even; 0 when either is 0.
Currency servicesCovered(Currency account, Currency price);

// The posted document's receipt as its posting printed it, with the return
// flag given and never as the subscription printout. Empty number when the
// document is gone.
ServiceReceipt postedReceipt(shell::Db& db, int number, bool isReturn, const QString& cashier);

}  // namespace services
