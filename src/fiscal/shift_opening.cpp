#include "fiscal/shift_opening.h"

#include "fiscal/register_steps.h"

namespace fiscal {

namespace {

constexpr int kCashPage = 7;
constexpr int kModeClosed = 4;

ShiftOpening openFirstFamily(FiscalContext& context) {
  ShiftOpening result;
  try {
    auto drv = context.devices.create(QStringLiteral("Addin.DRvFR"));
    drv->set(QStringLiteral("Password"), passwordNumber(context.registerSettings().E_pass_kas));
    drv->call(QStringLiteral("Connect"));
    drv->set(QStringLiteral("StringForPrinting"), QStringLiteral("Попытка открытия смены"));
    drv->call(QStringLiteral("PrintString"));
    drv->call(QStringLiteral("OpenSession"));
    drv->call(QStringLiteral("FNOpenSession"));
    drv->call(QStringLiteral("GetECRStatus"));
    const int mode = drv->get(QStringLiteral("ECRMode")).toInt();
    if (mode == kModeClosed) {
      context.session().smena_open = false;
      context.tell(QStringLiteral("Смена не открыта= ") + QString::number(mode));
    } else if (mode == 2 || mode == 3) {
      context.session().smena_open = true;
      result.hideOpenButton = true;
      // The mode alone means nothing to a seller: 3 is a shift past its 24
      // hours, which the seller must act on; 2 is a register ready to sell.
      const QString opened = QStringLiteral("Смена открыта, статус ККМ = ") + QString::number(mode);
      if (mode == 2)
        context.inform(opened + QStringLiteral(": смена на ККМ открыта, можно пробивать чеки."));
      else
        context.tell(opened + QStringLiteral(": смена на ККМ открыта, но идёт дольше 24 часов, и ККМ не примет чек. "
                                             "Снимите Z-отчёт (закройте смену) и откройте новую смену."));
    }
    drv->set(QStringLiteral("StringForPrinting"), QString());
    for (int i = 0; i < 3; ++i) drv->call(QStringLiteral("PrintString"));
    drv->call(QStringLiteral("Disconnect"));
  } catch (const std::exception&) {
    context.tell(context.mess(kCashPage, 14));
  }
  return result;
}

// False when the register did not take the cashier: nothing was opened then.
bool openOlderDriver(FiscalContext& context) {
  auto drv = context.devices.create(QStringLiteral("AddIn.FPrnM45"));
  drv->set(QStringLiteral("ApplicationHandle"), registerWindowHandle(context));
  drv->set(QStringLiteral("DeviceEnabled"), true);
  drv->set(QStringLiteral("Password"), passwordNumber(context.registerSettings().E_pass_kas));
  drv->set(QStringLiteral("Mode"), 1);
  // The cashier who enters the mode: the shift's opening paper names them.
  drv->set(QStringLiteral("CashierName"), context.session().cashierFullName.trimmed());
  if (drv->call(QStringLiteral("SetMode")).toInt() != 0) {
    // Going on would report a shift that the register never opened.
    drv->set(QStringLiteral("DeviceEnabled"), false);
    context.tell(context.mess(kCashPage, 14));
    return false;
  }
  drv->call(QStringLiteral("OpenSession"));
  context.session().smena_open = true;
  if (context.hooks.startPrintTimer) context.hooks.startPrintTimer();
  drv->set(QStringLiteral("DeviceEnabled"), false);
  return true;
}

void openNewerDriver(FiscalContext& context) {
  const int password = passwordNumber(context.registerSettings().E_pass_kas);
  DeviceObject& drv = newNewerDriver(context);
  // The results are not examined; the message closes the opening whatever happened.
  try {
    openNewerLink(drv, password);
    queryNewerStatus(drv);
    // The cashier's name as tag 1021 with the log-in: the opening paper names them.
    if (const QString cashier = context.session().cashierFullName.trimmed(); !cashier.isEmpty())
      drv.call(QStringLiteral("setParam"), {1021, cashier});
    drv.call(QStringLiteral("operatorLogin"));
    drv.call(QStringLiteral("openShift"));
    drv.call(QStringLiteral("checkDocumentClosed"));
  } catch (...) {
    context.tell(QStringLiteral("Сессия открыта"));
    drv.call(QStringLiteral("close"));
    throw;
  }
  context.inform(QStringLiteral("Сессия открыта"));
  drv.call(QStringLiteral("close"));
}

}  // namespace

ShiftOpening openFiscalShift(FiscalContext& context) {
  const shell::Settings& s = context.settings();
  if (s.fr_type == 0) return openFirstFamily(context);
  if (s.fr_type != 1) return {};
  if (s.atol_10)
    openNewerDriver(context);
  else if (!openOlderDriver(context))
    return {};
  context.session().smena_open = true;
  return ShiftOpening{true, true};
}

}  // namespace fiscal
