// The main window's devices: the register's X and Z reports, the receipt print service, the log-in's shift check and
// the scanner switch.
#include "admin/ui/login.h"
#include "app/main_window.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/spr_nom.h"
#include "fiscal/device_services.h"
#include "fiscal/print_service.h"
#include "fiscal/shift_reports.h"
#include "sale/interrupted_posting.h"
#include "services/interrupted_service.h"
#include "shell/main_commands.h"
#include "shell/program_folder.h"

#include <QCoreApplication>

namespace app {

fiscal::Devices& TForm1::devices() {
  if (!devices_) {
    fiscal::DeviceEnvironment environment;
    environment.folder = shell::programFolder() + QStringLiteral("devices/");
    devices_ = std::make_unique<fiscal::Devices>(environment);
  }
  return *devices_;
}

fiscal::FiscalContext TForm1::fiscalContext() {
  fiscal::FiscalHooks hooks;
  // The windows that show these effects hook in under these names.
  hooks.hidePaperWarning = [this] { runHandler(shell::commands::hidePaperWarning); };
  hooks.showShiftOpenButton = [this] { runHandler(shell::commands::showShiftOpenButton); };
  hooks.hideSaleJournalButton = [this] { runHandler(shell::commands::hideSaleJournalButton); };
  hooks.startPrintTimer = [this] { vbs_Timer->start(); };
  hooks.stopPrintTimer = [this] { vbs_Timer->stop(); };
  hooks.setPrintTimerInterval = [this](int ms) { vbs_Timer->setInterval(ms); };
  hooks.processEvents = [] { QCoreApplication::processEvents(); };
  hooks.mainWindowHandle = [this] { return static_cast<qintptr>(winId()); };
  hooks.inform = [this](const QString& text) { inform(text); };
  return fiscal::FiscalContext{services_, devices(), deviceState_, [this](const QString& text) { say(text); }, hooks};
}

void TForm1::wireDevices() {
  // The hidden menu items of the register's reports, run by the shift window.
  setHandler(shell::commands::registerXReport, [this] {
    fiscal::FiscalContext context = fiscalContext();
    fiscal::xReport(context);
  });
  setHandler(shell::commands::registerZReport, [this] {
    fiscal::FiscalContext context = fiscalContext();
    fiscal::zReport(context);
  });
  // The hidden buttons of the print service, clicked by vbs_Timer.
  printServiceFirstFamily = [this] {
    fiscal::FiscalContext context = fiscalContext();
    fiscal::Button1Click(context);
  };
  printServiceSecondFamily = [this] {
    fiscal::FiscalContext context = fiscalContext();
    fiscal::Button2Click(context);
  };
  stopScannerReading = [this] {
    fiscal::FiscalContext context = fiscalContext();
    fiscal::StopReadCom(context);
    return true;
  };
  auto startReading = [this](const QString& port) {
    fiscal::FiscalContext context = fiscalContext();
    fiscal::StartReadCom(context, port);
  };
  if (auto* list = windows_.get<catalog::Tf_spr_nom>())
    list->hooks.startScanner = [this, startReading] { startReading(settings().comport); };
  if (auto* card = windows_.get<catalog::Tf_e_nom>()) {
    card->hooks.restartScanner = [this, startReading](const QString& port) {
      fiscal::FiscalContext context = fiscalContext();
      fiscal::StopReadCom(context);
      startReading(port);
    };
  }
  if (auto* login = windows_.get<admin::TF_in>()) {
    login->checkFiscalShift = [this] {
      fiscal::FiscalContext context = fiscalContext();
      fiscal::checkShiftAtLogIn(context);
      // Before the first sale: a posting cut short during its receipt.
      const sale::SaleContext saleContext{services_, [this](const QString& text) { say(text); }, {}};
      services::recoverInterruptedService(saleContext, context);
      sale::recoverInterruptedPosting(saleContext, context);
    };
  }
}

}  // namespace app
