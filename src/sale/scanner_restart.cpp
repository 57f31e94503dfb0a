/*
 * Restarts serial reading on the configured port, and turns an exception from either the stop or
 * the start into a message.
 */
#include "sale/scanner_restart.h"

#include "fiscal/device_services.h"

namespace sale {

void restartScanner(const shell::ShellServices& services, const std::function<fiscal::FiscalContext()>& devices,
                    const std::function<void(const QString&)>& tell) {
  const QString& port = services.settings.comport;
  // Calling an empty `devices` would throw std::bad_function_call, outside the try below.
  if (port.isEmpty() || port == u"COM0" || !devices) return;
  fiscal::FiscalContext fiscal = devices();
  try {
    fiscal::StopReadCom(fiscal);
    fiscal::StartReadCom(fiscal, port);
  } catch (const std::exception&) {
    tell(services.messages.mess(3, 56) + port);
    fiscal.state.com_reading = false;
  }
}

}  // namespace sale
