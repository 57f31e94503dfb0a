// Opening the fiscal shift on the register from the shift window, for each register family.
#pragma once

#include "fiscal/fiscal_context.h"

namespace fiscal {

// What the opening asks of the shift window's buttons.
struct ShiftOpening {
  bool hideOpenButton = false;  // "Открыть фискальную смену (ФР)"
  bool showZButton = false;     // the Z report button
};

// Opens the shift on the register the settings choose, with the cashier's
// register password. The first family reports the register's mode after the
// opening and traps its errors with "Сбой при открытии смены"; the older
// driver of the second family raises what the driver raises and starts the
// print service's timer; the newer one always ends with "Сессия открыта".
// Sets smena_open where the family's opening says so.
ShiftOpening openFiscalShift(FiscalContext& context);

}  // namespace fiscal
