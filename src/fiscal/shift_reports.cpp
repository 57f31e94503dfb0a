/*
 * Prints the register's X and Z reports and checks at log-in whether its shift is open, working
 * through driver objects created by name. The settings choose the driver, and small helpers
 * connect or enable it and send the report. Results and failures are told to the operator through
 * context.tell, and the session's smena_open flag carries the shift's state onward.
 * checkShiftAtLogIn sits on top of the two shift checks: it supplies the error trap that they lack
 * and acts on their answer.
 */
#include "fiscal/shift_reports.h"

#include "fiscal/device_services.h"
#include "fiscal/register_steps.h"

namespace fiscal {

namespace {

// Call this after the register was asked to close the shift. The hook may be unset, so it is
// tested before the call.
void shiftClosed(FiscalContext& context) {
  context.session().smena_open = false;
  if (context.hooks.showShiftOpenButton) context.hooks.showShiftOpenButton();
}

// What the log-in's shift check tells of every family's register.
const QString kShiftClosedText = QStringLiteral("Смена ККМ закрыта");
const QString kShiftExpiredText =
    QStringLiteral("Смена ККМ просрочена (более 24 часов). Закройте и откройте смену текущей даты");

enum class Driver { First, Older, Newer, None };

// fr_type picks the family, and atol_10 matters just within the second: fr_type 0 gives First even
// with atol_10 set, 1 gives Newer or Older, and 2 gives None, for which both reports do nothing.
Driver reportDriver(const shell::Settings& s) {
  if (s.fr_type == 0) return Driver::First;
  if (s.fr_type == 1) return s.atol_10 ? Driver::Newer : Driver::Older;
  return Driver::None;
}

// The first family's driver, connected with `password`.
std::shared_ptr<DeviceObject> connectedFirstFamily(FiscalContext& context, const QString& password) {
  auto drv = context.devices.create(QStringLiteral("Addin.DRvFR"));
  drv->set(QStringLiteral("Password"), passwordNumber(password));
  drv->call(QStringLiteral("Connect"));
  return drv;
}

// The older driver, enabled with the administrator's password.
std::shared_ptr<DeviceObject> enabledOlderDriver(FiscalContext& context, const QString& adm) {
  auto drv = context.devices.create(QStringLiteral("AddIn.FPrnM45"));
  drv->set(QStringLiteral("ApplicationHandle"), registerWindowHandle(context));
  drv->set(QStringLiteral("Password"), passwordNumber(adm));
  drv->set(QStringLiteral("DeviceEnabled"), true);
  return drv;
}

// The older driver's report of `type` in the register's `mode`; a refused
// mode is told with the register's status. The driver is disabled after.
void olderDriverReport(FiscalContext& context, DeviceObject& drv, const QString& adm, int mode, int type) {
  drv.set(QStringLiteral("Password"), adm.trimmed());
  drv.set(QStringLiteral("Mode"), mode);
  if (drv.call(QStringLiteral("SetMode")).toInt() != 0)
    context.tell(QStringLiteral("ККМ статус= ") + QString::number(drv.call(QStringLiteral("GetStatus")).toInt()));
  drv.set(QStringLiteral("ReportType"), type);
  drv.call(QStringLiteral("Report"));
  drv.set(QStringLiteral("DeviceEnabled"), false);
}

// The newer driver's report of `type` (an LIBFPTR_RT_ constant).
void newerDriverReport(DeviceObject& drv, const char* type) {
  // The report type has to be set before the call, because the driver's methods take their input
  // from parameters set beforehand.
  drv.call(QStringLiteral("setParam"), {newerConstant(drv, "LIBFPTR_PARAM_REPORT_TYPE"), newerConstant(drv, type)});
  drv.call(QStringLiteral("report"));
}

// The same after the operator's log-in, once the last document is closed.
void loggedInNewerReport(DeviceObject& drv, const char* type) {
  drv.call(QStringLiteral("operatorLogin"));
  drv.call(QStringLiteral("checkDocumentClosed"));
  newerDriverReport(drv, type);
}

}  // namespace

void xReport(FiscalContext& context) {
  const QString adm = context.registerSettings().E_pass_adm;
  switch (reportDriver(context.settings())) {
    case Driver::First: {
      // Declared outside the try so that the handler can show it: a failure while connecting tells
      // 0 with the message, while one after ResultCode was read tells that code.
      int code = 0;
      try {
        auto drv = connectedFirstFamily(context, adm);
        drv->call(QStringLiteral("PrintReportWithoutCleaning"));
        code = drv->get(QStringLiteral("ResultCode")).toInt();
        if (code != 0)
          context.tell(QStringLiteral("\rОшибка ") + drv->get(QStringLiteral("ResultCodeDescription")).toString());
        drv->call(QStringLiteral("Disconnect"));
      } catch (const std::exception&) {
        context.tell(QString::number(code) + QLatin1Char(' ') + context.mess(1, 6));
      }
      break;
    }
    case Driver::Older:
      try {
        auto drv = enabledOlderDriver(context, adm);
        const int code = drv->get(QStringLiteral("ResultCode")).toInt();
        if (code != 0) context.tell(QStringLiteral("DeviceEnabled ") + QString::number(code));
        // Mode 2 with report type 2 asks for the X report; zReport passes 3 and 1 through the same
        // helper.
        olderDriverReport(context, *drv, adm, 2, 2);
      } catch (const std::exception&) {
        context.tell(context.mess(1, 6));
      }
      break;
    case Driver::Newer: {
      // Creating the object, its settings and the link are outside the trap.
      DeviceObject& drv = newNewerDriver(context);
      openNewerLink(drv, passwordNumber(factoryRegisterPassword()));
      try {
        loggedInNewerReport(drv, "LIBFPTR_RT_X");
      } catch (const std::exception&) {
        context.tell(QStringLiteral("Сбой в обмене данными с ККМ"));
      }
      // Stands after the trap, so the link is closed whether the report went through or threw a
      // std::exception.
      drv.call(QStringLiteral("close"));
      break;
    }
    case Driver::None:
      break;
  }
}

void zReport(FiscalContext& context) {
  const QString adm = context.registerSettings().E_pass_adm;
  switch (reportDriver(context.settings())) {
    case Driver::First:
      try {
        auto drv = connectedFirstFamily(context, adm);
        drv->call(QStringLiteral("PrintReportWithCleaning"));
        // The shift is marked closed just when ResultCode is 0; any other code is told and
        // smena_open keeps its value.
        if (drv->get(QStringLiteral("ResultCode")).toInt() != 0)
          context.tell(QStringLiteral("\rОшибка ") + drv->get(QStringLiteral("ResultCodeDescription")).toString());
        else
          shiftClosed(context);
        drv->call(QStringLiteral("Disconnect"));
      } catch (const std::exception&) {
        context.tell(context.mess(1, 6));
      }
      break;
    case Driver::Older:
      try {
        auto drv = enabledOlderDriver(context, adm);
        // The device not taken: nothing is shown and the shift flag keeps its value.
        if (drv->get(QStringLiteral("ResultCode")).toInt() != 0) return;
        olderDriverReport(context, *drv, adm, 3, 1);
        shiftClosed(context);
      } catch (const std::exception&) {
        context.tell(context.mess(1, 6));
      }
      break;
    case Driver::Newer: {
      try {
        DriverInitial(context);
        newerDriverReport(*context.state.fptr10_obj, "LIBFPTR_RT_CLOSE_SHIFT");
        shiftClosed(context);
      } catch (const std::exception&) {
        context.tell(QStringLiteral("Возможно устройство не включено или заблокировано другой программой ."));
      }
      // The first pass asked on a link DriverInitial had closed; this one logs in and asks again.
      DeviceObject& drv = newNewerDriver(context);
      try {
        openNewerLink(drv, passwordNumber(adm));
        loggedInNewerReport(drv, "LIBFPTR_RT_CLOSE_SHIFT");
        drv.call(QStringLiteral("checkDocumentClosed"));
        if (context.hooks.hideSaleJournalButton) context.hooks.hideSaleJournalButton();
        // Clears the flag also when the first pass threw before it reached shiftClosed.
        context.session().smena_open = false;
      } catch (const std::exception&) {
        context.tell(QStringLiteral("Сессия не закрыта"));
      }
      drv.call(QStringLiteral("close"));
      break;
    }
    case Driver::None:
      break;
  }
}

// Has no trap of its own, so what the driver raises reaches the caller. The two branches treat
// smena_open differently: the first family sets it to true for an open shift and otherwise leaves
// it alone, while the older driver's branch writes it either way.
bool checksession(FiscalContext& context) {
  const shell::Settings& s = context.settings();
  const QString adm = context.registerSettings().E_pass_adm;
  if (s.fr_type == 0) {
    auto drv = connectedFirstFamily(context, adm);
    if (context.hooks.processEvents) context.hooks.processEvents();
    if (!drv->get(QStringLiteral("Connected")).toBool()) return false;
    drv->call(QStringLiteral("GetshortECRStatus"));
    bool result = false;
    const auto mode = [&] { return drv->get(QStringLiteral("ECRMode")).toInt(); };
    if (mode() == 4) context.tell(kShiftClosedText);
    if (mode() == 3) context.tell(kShiftExpiredText);
    if (mode() == 5) context.tell(QStringLiteral("Блокировка по неправильному паролю налогового инспектора"));
    // Modes 0, 2 and 8 count as ready. Mode 2 passes the tests above silently, sets the flag and
    // returns true; mode 3 tells the expired text and returns false with the flag unchanged.
    if (mode() == 0 || mode() == 2 || mode() == 8) {
      context.session().smena_open = true;
      result = true;
    }
    drv->call(QStringLiteral("Disconnect"));
    return result;
  }
  if (s.fr_type == 1 && !s.atol_10) {
    auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
    drv->set(QStringLiteral("ApplicationHandle"), registerWindowHandle(context));
    drv->set(QStringLiteral("DeviceEnabled"), true);
    drv->set(QStringLiteral("Password"), passwordNumber(adm));
    // A GetStatus of 0 means that the register answered. Both values are read while the device is
    // still enabled, since it is released before the message and the return.
    const bool answered = drv->call(QStringLiteral("GetStatus")).toInt() == 0;
    const bool open = drv->get(QStringLiteral("SessionOpened")).toInt() != 0;
    context.session().smena_open = open;
    drv->set(QStringLiteral("DeviceEnabled"), false);
    // A register that answers with its shift closed is told as the first
    // family tells it, and does not count as ready.
    if (answered && !open) context.tell(kShiftClosedText);
    return answered && open;
  }
  // Reached with the newer driver or another fr_type, and no device is touched. checkShiftAtLogIn
  // sends the newer driver to check_shift_fptr10 instead.
  return false;
}

// Returns true for shift state 1 alone; 0 is closed and 2 is expired. It does not touch
// smena_open, which the caller sets from the result.
bool check_shift_fptr10(FiscalContext& context) {
  DeviceObject& drv = newNewerDriver(context);
  drv.call(QStringLiteral("open"));
  queryNewerStatus(drv);
  const bool answered = drv.call(QStringLiteral("errorDescription")).toString() == QStringLiteral("Ошибок нет");
  // An answer that holds no number turns into 0 through toInt, the same value as a closed shift.
  // That is why the closed text below also needs answered, while 1 and 2 cannot come from an empty
  // result.
  const int shiftState =
      drv.call(QStringLiteral("getParamInt"), {newerConstant(drv, "LIBFPTR_PARAM_SHIFT_STATE")}).toInt();
  drv.call(QStringLiteral("close"));
  // Closed or past 24 hours, told as the first family tells it, when the
  // register answered at all.
  if (answered && shiftState == 0) context.tell(kShiftClosedText);
  if (shiftState == 2) context.tell(kShiftExpiredText);
  return shiftState == 1;
}

void checkShiftAtLogIn(FiscalContext& context) {
  const bool newer = context.settings().atol_10;
  bool open = false;
  try {
    open = newer ? check_shift_fptr10(context) : checksession(context);
  } catch (const std::exception&) {
    // A driver failure gives two messages: this one, then the general one below, since open is
    // false.
    context.tell(QStringLiteral("ККМ не включена или заблокирована другой программой (например тест-драйвером) ! "));
    open = false;
  }
  if (open) {
    if (context.settings().vbs_on && context.hooks.startPrintTimer) context.hooks.startPrintTimer();
    // checksession has already set the flag on its own path; check_shift_fptr10 leaves it to this
    // line.
    if (newer) context.session().smena_open = true;
  } else {
    context.tell(QStringLiteral("ККМ выключена или не открыта кассовая смена."));
  }
}

}  // namespace fiscal
