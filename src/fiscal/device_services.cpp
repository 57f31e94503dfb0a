/*
 * Runs the short device jobs: opening the cash drawer, taking one weight, switching the scanner
 * flag and preparing a register. Each drawer or scale job creates its driver by name through
 * context.devices, sets properties and calls methods in the sequence that driver expects, and
 * reports refusals through context.tell or its result. DeviceError from a driver passes to the
 * caller, except in weighSavedLine, which turns it into an empty result.
 */
#include "fiscal/device_services.h"

#include "fiscal/register_steps.h"
#include "fiscal/second_family_drivers.h"
#include "shell/currency.h"

#include <QLocale>

namespace fiscal {

namespace {

// A weight as the currency formatting shows it: four places at most, the
// system's decimal separator.
QString weightText(const QVariant& weight) {
  const shell::Currency c = shell::Currency::fromVariant(weight);
  QString text = c.toString();
  const QString separator = QLocale::system().decimalPoint();
  // Where the system uses a comma, 1.25 becomes "1,25".
  text.replace(QLatin1Char('.'), separator);
  return text;
}

// The weight a scale driver of the Scale45 kind reads; nothing when it
// refused, and its code told after `notEnabled` (enabling) or `notRead`
// (reading).
std::optional<QString> readScaleWeight(FiscalContext& context, const QString& progId, const QString& notEnabled,
                                       const QString& notRead) {
  // Stays empty on both refusals, which lets each caller choose its own answer: vesi_x substitutes
  // "Error", weighSavedLine passes the emptiness on.
  std::optional<QString> result;
  auto drv = context.devices.create(progId);
  drv->set(QStringLiteral("DeviceEnabled"), 1);
  // Enabling is a property set and returns nothing, so its outcome has to be fetched from
  // ResultCode.
  const int code = drv->get(QStringLiteral("ResultCode")).toInt();
  if (code != 0) {
    context.tell(notEnabled + QStringLiteral("errorcode=") + QString::number(code));
  } else {
    const int read = drv->call(QStringLiteral("ReadWeight")).toInt();
    if (read != 0)
      context.tell(notRead + QStringLiteral("errorcode=") + QString::number(read));
    else
      result = weightText(drv->get(QStringLiteral("Weight")));
  }
  // Reached after a refusal too, so the device is switched off whether or not a weight was read.
  drv->set(QStringLiteral("DeviceEnabled"), 0);
  return result;
}

}  // namespace

// Taken from the default settings, so a password changed in the current settings does not affect
// it.
QString factoryRegisterPassword() { return shell::Settings::defaults().passwd_fr; }

void openbox(FiscalContext& context) {
  const shell::Settings& s = context.settings();
  const QString kas = context.registerSettings().E_pass_kas;
  // fr_type picks the register family, and within type 1 checkformat picks between the older and
  // the newer driver. With another fr_type nothing is opened and nothing is told.
  if (s.fr_type == 0) {
    auto drv = context.devices.create(QStringLiteral("Addin.DrvFR"));
    drv->set(QStringLiteral("Password"), passwordNumber(kas));
    drv->call(QStringLiteral("Connect"));
    drv->set(QStringLiteral("DrawerNumber"), 0);
    drv->set(QStringLiteral("operatornumber"), passwordNumber(factoryRegisterPassword()));
    drv->call(QStringLiteral("opendrawer"));
    drv->call(QStringLiteral("free"));
  } else if (s.fr_type == 1 && !s.checkformat) {
    auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
    drv->set(QStringLiteral("DeviceEnabled"), 1);
    drv->set(QStringLiteral("Password"), passwordNumber(kas.trimmed()));
    drv->set(QStringLiteral("Mode"), 1);
    // The drawer is opened only once the register has accepted the mode; a nonzero answer is told
    // to the user instead.
    if (drv->call(QStringLiteral("SetMode")).toInt() != 0) {
      drv->set(QStringLiteral("DeviceEnabled"), 0);
      context.tell(QStringLiteral("Возможно ККМ АТОЛ заблокирована другой программой"));
    } else {
      drv->call(QStringLiteral("opendrawer"));
    }
    drv->set(QStringLiteral("DeviceEnabled"), 0);
  } else if (s.fr_type == 1 && s.checkformat) {
    auto drv = context.devices.create(QStringLiteral("AddIn.Fptr10"));
    openNewerLink(*drv, passwordNumber(kas));
    drv->call(QStringLiteral("operatorLogin"));
    const QString error = drv->call(QStringLiteral("errorDescription")).toString();
    // This driver's outcome is judged by its description text, compared exactly. An error is told
    // but does not stop the drawer call that follows.
    if (error != u"Ошибок нет") context.tell(QStringLiteral("АТОЛ ") + error);
    drv->call(QStringLiteral("opendrawer"));
  }
}

QString vesi_x(FiscalContext& context, const QString& module) {
  // This stays the answer for a module name that none of the branches below recognise.
  QString result = QStringLiteral("Error");
  if (module == u"Scale45")
    result = readScaleWeight(context, QStringLiteral("Addin.") + module, context.mess(28, 1), context.mess(28, 1))
                 .value_or(result);
  // The settings window offers this module under its full driver name; both
  // spellings reach the same driver.
  if (module == u"M315Drv1C" || module == u"MercuryCom.M315Drv1C") {
    auto drv = context.devices.create(QStringLiteral("MercuryCom.M315Drv1C"));
    drv->call(QStringLiteral("open"));
    result = weightText(drv->call(QStringLiteral("GetWeight")));
    drv->call(QStringLiteral("Close"));
  }
  if (module == u"APScale") {
    auto drv = context.devices.create(QStringLiteral("APScale.APScale"));
    const QString port = context.settings().comport_v;
    // With another port name connect is skipped and data is read from the object as it stands.
    if (port == u"COM1" || port == u"COM2" || port == u"COM3" || port == u"COM4")
      drv->call(QStringLiteral("connect"), {port});
    const QString data = drv->get(QStringLiteral("data")).toString();
    if (data.isEmpty()) {
      // No answer is no weight: the quantity dialogs must keep their quantity.
      result = QStringLiteral("Error= весы не ответили");
    } else if (!data.startsWith(QLatin1Char('E'))) {
      drv->call(QStringLiteral("Disconnect"));
      QChar separator = context.settings().mydelimitter;
      if (separator.isNull()) separator = QLatin1Char('.');
      // At most six characters are kept before the separator is swapped: "1.23456" is cut to
      // "1.2345", then becomes "1,2345" if the separator is a comma.
      result = data.left(6).replace(QLatin1Char('.'), separator);
    } else {
      result = QStringLiteral("Error= ") + data;
    }
  }
  return result;
}

std::optional<QString> weighSavedLine(FiscalContext& context, const QString& module) {
  try {
    return readScaleWeight(context, QStringLiteral("Addin.") + module, context.mess(13, 42), context.mess(13, 43));
  } catch (const DeviceError&) {
    // A driver that is missing or breaks off weighs nothing; the line stays.
    return std::nullopt;
  }
}

void StartReadCom(FiscalContext& context, const QString& /*port*/) {
  // Leaves the flag untouched when the port is disabled; it does not clear it.
  if (context.settings().com_port_enabled) context.state.com_reading = true;
}

void StopReadCom(FiscalContext& context) {
  // Events already queued are handled while com_reading is still set; clearing the flag first
  // would make their handlers see reading as stopped.
  if (context.hooks.processEvents) context.hooks.processEvents();
  context.state.com_reading = false;
}

void DriverInitial(FiscalContext& context) {
  // The link is opened before anything is asked of the register and closed last; the operator is
  // logged in before the shift is opened.
  DeviceObject& drv = newNewerDriver(context);
  drv.call(QStringLiteral("open"));
  queryNewerStatus(drv);
  drv.call(QStringLiteral("operatorLogin"));
  drv.call(QStringLiteral("openShift"));
  drv.call(QStringLiteral("checkDocumentClosed"));
  drv.call(QStringLiteral("close"));
}

}  // namespace fiscal
