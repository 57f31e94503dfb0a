// The register's X and Z reports and the log-in's shift checks, for each register family.
#pragma once

#include "fiscal/fiscal_context.h"

namespace fiscal {

// The X report (the main window's "X-Отчет ФР (АСПД)"). Errors are shown,
// except those the newer driver raises before its own trap.
void xReport(FiscalContext& context);
// The Z report (the main window's "Z-Отчет ФР(АСПД)"): ends the fiscal shift.
void zReport(FiscalContext& context);

// The log-in's shift check for the first family and the older driver of the
// second: true when the shift counts as open (first family) or the register
// answered with its shift open (second); a closed shift is told as
// "Смена ККМ закрыта" on both. Sets smena_open on the way; raises what the
// driver raises.
bool checksession(FiscalContext& context);
// The newer driver's shift query: true when the register reports its shift
// open; a closed or expired shift is told as on the first family.
bool check_shift_fptr10(FiscalContext& context);

// The whole log-in step: the check of the configured driver inside its
// error trap, its messages, smena_open and the print service's timer.
void checkShiftAtLogIn(FiscalContext& context);

}  // namespace fiscal
