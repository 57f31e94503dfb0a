// The one-shot service actions of the settings window: discount limit, print queue, goods-code
// counter.
#pragma once

#include "shell/shell_services.h"

#include <QString>

namespace admin {

struct ServiceResult {
  bool ok = false;
  QString error;
};

// FSKIDKA := `limit` on every goods item (blocked and deleted ones too), one
// bound update committed, then the event-log line naming the user. A failure
// is rolled back and reported.
ServiceResult setDiscountLimitForAll(shell::ShellServices& services, int limit);

// Every sale leaves the register's print queue (FREG3 := 0).
ServiceResult clearPrintQueue(shell::Db& db);

// The goods key generator set to the number typed, so that the next goods
// item gets the number after it. Refused for a text that is no whole number
// and for a number below a key already taken.
ServiceResult setGoodsCounter(shell::Db& db, const QString& typed);

}  // namespace admin
