#include "fiscal/fiscal_context.h"

namespace fiscal {

RegisterSettings FiscalContext::registerSettings() const {
  const shell::SettingsFormValues& window = services.settingsWindow;
  RegisterSettings r;
  r.E_pass_kas = window.E_pass_kas;
  r.E_pass_adm = window.E_pass_adm;
  r.cb_nds = window.cb_nds;
  r.SpinEdit8 = window.SpinEdit8;
  r.chbx_otladka = window.chbx_otladka;
  return r;
}

int passwordNumber(const QString& text) {
  bool ok = false;
  const int number = text.trimmed().toInt(&ok);
  if (!ok) throw DeviceError(QStringLiteral("«%1» - неверное целое значение").arg(text));
  return number;
}

}  // namespace fiscal
