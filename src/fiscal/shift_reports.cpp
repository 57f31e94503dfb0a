#include "fiscal/shift_reports.h"

#include "fiscal/device_services.h"

namespace fiscal {

namespace {

qintptr windowHandle(const FiscalContext& context) {
  return context.hooks.mainWindowHandle ? context.hooks.mainWindowHandle() : 0;
}

void shiftClosed(FiscalContext& context) {
  context.session().smena_open = false;
  if (context.hooks.showShiftOpenButton) context.hooks.showShiftOpenButton();
}

enum class Driver { First, Older, Newer, None };

Driver reportDriver(const shell::Settings& s) {
  if (s.fr_type == 0) return Driver::First;
  if (s.fr_type == 1) return s.atol_10 ? Driver::Newer : Driver::Older;
  return Driver::None;
}

}  // namespace

void xReport(FiscalContext& context) {
  const QString adm = context.registerSettings().E_pass_adm;
  switch (reportDriver(context.settings())) {
    case Driver::First: {
      int code = 0;
      try {
        auto drv = context.devices.create(QStringLiteral("Addin.DRvFR"));
        drv->set(QStringLiteral("Password"), passwordNumber(adm));
        drv->call(QStringLiteral("Connect"));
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
        auto drv = context.devices.create(QStringLiteral("AddIn.FPrnM45"));
        drv->set(QStringLiteral("ApplicationHandle"), windowHandle(context));
        drv->set(QStringLiteral("Password"), passwordNumber(adm));
        drv->set(QStringLiteral("DeviceEnabled"), true);
        const int code = drv->get(QStringLiteral("ResultCode")).toInt();
        if (code != 0) context.tell(QStringLiteral("DeviceEnabled ") + QString::number(code));
        drv->set(QStringLiteral("Password"), adm.trimmed());
        drv->set(QStringLiteral("Mode"), 2);
        if (drv->call(QStringLiteral("SetMode")).toInt() != 0)
          context.tell(QStringLiteral("ККМ статус= ") +
                       QString::number(drv->call(QStringLiteral("GetStatus")).toInt()));
        drv->set(QStringLiteral("ReportType"), 2);
        drv->call(QStringLiteral("Report"));
        drv->set(QStringLiteral("DeviceEnabled"), false);
      } catch (const std::exception&) {
        context.tell(context.mess(1, 6));
      }
      break;
    case Driver::Newer: {
      // Creating the object, its settings and the link are outside the trap.
      context.state.fptr10_obj = context.devices.create(QStringLiteral("AddIn.Fptr10"));
      DeviceObject& drv = *context.state.fptr10_obj;
      openNewerLink(drv, passwordNumber(factoryRegisterPassword()));
      try {
        drv.call(QStringLiteral("operatorLogin"));
        drv.call(QStringLiteral("checkDocumentClosed"));
        drv.call(QStringLiteral("setParam"),
                 {newerConstant(drv, "LIBFPTR_PARAM_REPORT_TYPE"), newerConstant(drv, "LIBFPTR_RT_X")});
        drv.call(QStringLiteral("report"));
      } catch (const std::exception&) {
        context.tell(QStringLiteral("Сбой в обмене данными с ККМ"));
      }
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
        auto drv = context.devices.create(QStringLiteral("Addin.DRvFR"));
        drv->set(QStringLiteral("Password"), passwordNumber(adm));
        drv->call(QStringLiteral("Connect"));
        drv->call(QStringLiteral("PrintReportWithCleaning"));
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
        auto drv = context.devices.create(QStringLiteral("AddIn.FPrnM45"));
        drv->set(QStringLiteral("ApplicationHandle"), windowHandle(context));
        drv->set(QStringLiteral("Password"), passwordNumber(adm));
        drv->set(QStringLiteral("DeviceEnabled"), true);
        // The device not taken: nothing is shown and the shift flag keeps its value.
        if (drv->get(QStringLiteral("ResultCode")).toInt() != 0) return;
        drv->set(QStringLiteral("Password"), adm.trimmed());
        drv->set(QStringLiteral("Mode"), 3);
        if (drv->call(QStringLiteral("SetMode")).toInt() != 0)
          context.tell(QStringLiteral("ККМ статус= ") +
                       QString::number(drv->call(QStringLiteral("GetStatus")).toInt()));
        drv->set(QStringLiteral("ReportType"), 1);
        drv->call(QStringLiteral("Report"));
        drv->set(QStringLiteral("DeviceEnabled"), false);
        shiftClosed(context);
      } catch (const std::exception&) {
        context.tell(context.mess(1, 6));
      }
      break;
    case Driver::Newer: {
      try {
        DriverInitial(context);
        DeviceObject& drv = *context.state.fptr10_obj;
        drv.call(QStringLiteral("setParam"),
                 {newerConstant(drv, "LIBFPTR_PARAM_REPORT_TYPE"), newerConstant(drv, "LIBFPTR_RT_CLOSE_SHIFT")});
        drv.call(QStringLiteral("report"));
        shiftClosed(context);
      } catch (const std::exception&) {
        context.tell(QStringLiteral("Возможно устройство не включено или заблокировано другой программой ."));
      }
      // The first pass asked on a link DriverInitial had closed; this one logs in and asks again.
      context.state.fptr10_obj = context.devices.create(QStringLiteral("AddIn.Fptr10"));
      DeviceObject& drv = *context.state.fptr10_obj;
      try {
        openNewerLink(drv, passwordNumber(adm));
        drv.call(QStringLiteral("operatorLogin"));
        drv.call(QStringLiteral("checkDocumentClosed"));
        drv.call(QStringLiteral("setParam"),
                 {newerConstant(drv, "LIBFPTR_PARAM_REPORT_TYPE"), newerConstant(drv, "LIBFPTR_RT_CLOSE_SHIFT")});
        drv.call(QStringLiteral("report"));
        drv.call(QStringLiteral("checkDocumentClosed"));
        if (context.hooks.hideSaleJournalButton) context.hooks.hideSaleJournalButton();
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

bool checksession(FiscalContext& context) {
  const shell::Settings& s = context.settings();
  const QString adm = context.registerSettings().E_pass_adm;
  if (s.fr_type == 0) {
    auto drv = context.devices.create(QStringLiteral("Addin.DRvFR"));
    drv->set(QStringLiteral("Password"), passwordNumber(adm));
    drv->call(QStringLiteral("Connect"));
    if (context.hooks.processEvents) context.hooks.processEvents();
    if (!drv->get(QStringLiteral("Connected")).toBool()) return false;
    drv->call(QStringLiteral("GetshortECRStatus"));
    bool result = false;
    const auto mode = [&] { return drv->get(QStringLiteral("ECRMode")).toInt(); };
    if (mode() == 4) context.tell(QStringLiteral("Смена ККМ закрыта"));
    if (mode() == 3)
      context.tell(QStringLiteral("Смена ККМ просрочена (более 24 часов). Закройте и откройте смену текущей даты"));
    if (mode() == 5) context.tell(QStringLiteral("Блокировка по неправильному паролю налогового инспектора"));
    if (mode() == 0 || mode() == 2 || mode() == 8) {
      context.session().smena_open = true;
      result = true;
    }
    drv->call(QStringLiteral("Disconnect"));
    return result;
  }
  if (s.fr_type == 1 && !s.atol_10) {
    auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
    drv->set(QStringLiteral("ApplicationHandle"), windowHandle(context));
    drv->set(QStringLiteral("DeviceEnabled"), true);
    drv->set(QStringLiteral("Password"), passwordNumber(adm));
    const bool result = drv->call(QStringLiteral("GetStatus")).toInt() == 0;
    context.session().smena_open = drv->get(QStringLiteral("SessionOpened")).toInt() != 0;
    drv->set(QStringLiteral("DeviceEnabled"), false);
    return result;
  }
  return false;
}

bool check_shift_fptr10(FiscalContext& context) {
  context.state.fptr10_obj = context.devices.create(QStringLiteral("AddIn.Fptr10"));
  DeviceObject& drv = *context.state.fptr10_obj;
  drv.call(QStringLiteral("open"));
  drv.call(QStringLiteral("setParam"),
           {newerConstant(drv, "LIBFPTR_PARAM_DATA_TYPE"), newerConstant(drv, "LIBFPTR_DT_STATUS")});
  drv.call(QStringLiteral("queryData"));
  const bool open =
      drv.call(QStringLiteral("getParamInt"), {newerConstant(drv, "LIBFPTR_PARAM_SHIFT_STATE")}).toInt() == 1;
  drv.call(QStringLiteral("close"));
  return open;
}

void checkShiftAtLogIn(FiscalContext& context) {
  const bool newer = context.settings().atol_10;
  bool open = false;
  try {
    open = newer ? check_shift_fptr10(context) : checksession(context);
  } catch (const std::exception&) {
    context.tell(QStringLiteral("ККМ не включена или заблокирована другой программой (например тест-драйвером) ! "));
    open = false;
  }
  if (open) {
    if (context.settings().vbs_on && context.hooks.startPrintTimer) context.hooks.startPrintTimer();
    if (newer) context.session().smena_open = true;
  } else {
    context.tell(QStringLiteral("ККМ выключена или не открыта кассовая смена."));
  }
}

}  // namespace fiscal
