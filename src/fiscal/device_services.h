// The small device services every window may call: the cash drawer, one weight from the scales, the scanner switch.
#pragma once

#include <optional>

#include "fiscal/fiscal_context.h"

namespace fiscal {

// openbox: opens the cash drawer through the register of the configured
// family. Errors of the driver reach the caller.
void openbox(FiscalContext& context);

// vesi_x: one weight from the scale module named (the setting vesi_modul):
// a weight text, or a text beginning with "E" when none was read.
QString vesi_x(FiscalContext& context, const QString& module);

// weighSavedLine: one weight through the weighing-module protocol of
// "Addin." + module, for a line already saved. A failure to switch the
// device on or to weigh is told with its code (page 13, numbers 42, 43);
// empty when no weight was read.
std::optional<QString> weighSavedLine(FiscalContext& context, const QString& module);

// The serial-port scanner reading flag.
void StartReadCom(FiscalContext& context, const QString& port);
void StopReadCom(FiscalContext& context);

// Prepares the newer driver's register for the Z report (a new shared object).
void DriverInitial(FiscalContext& context);

// The factory password of the registers' users and administrator.
QString factoryRegisterPassword();

}  // namespace fiscal
