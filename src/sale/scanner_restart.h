// restartScanner: the entry lines' "restartScanner" command (F3, Ctrl+B), shared by the sale, wholesale and receipt
// windows.
#pragma once

#include "fiscal/fiscal_context.h"

#include <QString>
#include <functional>

namespace sale {

// The serial-port scanner read again: stopped, then started on the port the
// setting comport names. Nothing when it names none ("" or "COM0") or there
// are no devices. A port that does not start is told through `tell` (3/56
// and the port) and then marked as not reading.
void restartScanner(const shell::ShellServices& services, const std::function<fiscal::FiscalContext()>& devices,
                    const std::function<void(const QString&)>& tell);

}  // namespace sale
