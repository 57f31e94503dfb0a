// The start after a service posting the program did not finish: the document whose receipt was under way, named.
#pragma once

#include "fiscal/fiscal_context.h"
#include "sale/sale_context.h"

#include <QString>

namespace services {

struct InterruptedService {
  bool found = false;  // a service posting's note was there
  bool posted = false;
  QString number;
  QString amount;
  QString message;  // what the operator was told; empty when the posting had committed
};

// Run at the start of work before the sale's own recovery: a note of a
// service posting is read, answered and removed; any other note is left to
// the sale. The document is either in TJUSLUGA (committed) or absent; the
// operator hears which document and amount was printed but not recorded,
// or that an open receipt was cancelled, and the event log keeps it.
InterruptedService recoverInterruptedService(const sale::SaleContext& context, fiscal::FiscalContext& fiscal);

}  // namespace services
