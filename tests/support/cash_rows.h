// Shared test rows of the cash book: one cash document as an order window writes it by hand.
#pragma once

#include "fiscal/cash_book.h"

#include <QDate>

namespace testsupport {

// A hand-written cash document of our firm "1" and the retail buyer "0" by
// the cashier "ivan" at noon; a test changes what it looks at.
fiscal::CashDocument cashDocument(fiscal::CashDirection direction, shell::Currency amount, const QDate& date);

// Writes it through the cash book writer; the order row's key.
int addCash(shell::Db& db, fiscal::CashDirection direction, shell::Currency amount, const QDate& date,
            bool card = false);

}  // namespace testsupport
