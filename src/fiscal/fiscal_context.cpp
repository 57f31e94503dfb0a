/*
 * Copies the settings window's register fields into a value of their own at each call, opens the
 * newer driver's link, and turns password texts into the numbers the drivers take.
 */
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

QVariant newerConstant(DeviceObject& driver, const char* name) { return driver.get(QString::fromLatin1(name)); }

void openNewerLink(DeviceObject& driver, const QVariant& userPassword) {
  driver.call(QStringLiteral("setSingleSetting"), {newerConstant(driver, "LIBFPTR_SETTING_ACCESS_PASSWORD"), 0});
  driver.call(QStringLiteral("setSingleSetting"),
              {newerConstant(driver, "LIBFPTR_SETTING_USER_PASSWORD"), userPassword});
  // The two settings above take effect with this call, so it has to come before open.
  driver.call(QStringLiteral("applySingleSettings"));
  driver.call(QStringLiteral("open"));
}

int passwordNumber(const QString& text) {
  bool ok = false;
  // Outer spaces are allowed, so " 30 " gives 30; an empty text raises just as a word does.
  const int number = text.trimmed().toInt(&ok);
  if (!ok) throw DeviceError(QStringLiteral("«%1» - неверное целое значение").arg(text));
  return number;
}

}  // namespace fiscal
