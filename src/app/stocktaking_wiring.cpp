// The stocktaking list and document wired to the menu and to their neighbours: the pickers, print, scales, scanner.
#include "app/main_window.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/sklads.h"
#include "fiscal/device_services.h"
#include "fiscal/document_opening.h"
#include "inventory/ui/inv_all.h"
#include "inventory/ui/invent.h"
#include "reports/ui/otchinv.h"
#include "reports/ui/print.h"
#include "shell/ui/alarm.h"
#include "stock/ui/invent_u.h"

namespace app {

void TForm1::wireStocktaking() {
  auto* list = windows_.get<stock::Tf_inv_all>();
  auto* document = windows_.get<stock::Tf_invent>();
  if (!list || !document) return;
  const auto showPicture = [this](int goods) {
    if (auto* pictures = windows_.get<catalog::Tf_gal>())
      pictures->showFor(QString::number(goods), QPoint(x(), y() + 50), false);
  };

  stock::InvAllNeighbours listNeighbours;
  listNeighbours.document = [document, this] {
    document->move(0, y() + 60);
    return document;
  };
  listNeighbours.chooseWarehouse = [this, list] {
    if (auto* picker = windows_.get<catalog::Tf_sklad>()) picker->showForCaller(11, list);
  };
  listNeighbours.startScanner = [this] {
    fiscal::FiscalContext context = fiscalContext();
    fiscal::startScanner(context);
  };
  listNeighbours.showPicture = showPicture;
  if (auto* packages = windows_.get<stock::Tf_invent_u>())
    listNeighbours.packageStocktaking = [this, packages] { packages->openFromStocktakingList(pos()); };
  listNeighbours.showMainWindow = [this] {
    show();
    raise();
  };
  if (auto* latest = windows_.get<reports::Tf_otchinv>()) {
    latest->showList = [list] {
      list->show();
      list->raise();
    };
    listNeighbours.latestStocktakings = [this, latest] { latest->openFromList(y()); };
  }
  list->setNeighbours(std::move(listNeighbours));
  setHandler(QStringLiteral("m_oper_invClick"), [this, list] {
    list->move(x(), y() + 35);
    list->openFromMenu();
  });

  stock::InventNeighbours neighbours;
  neighbours.listPeriodEnabled = [list] { list->SpeedButton3->setEnabled(true); };
  neighbours.showList = [list] {
    list->show();
    list->raise();
  };
  neighbours.chooseWarehouse = [this, document] {
    if (auto* picker = windows_.get<catalog::Tf_sklad>()) picker->showForCaller(10, document);
  };
  neighbours.printWindow = [this] {
    auto* print = windows_.get<reports::Tf_print>();
    if (print) print->move(x(), y() + 50);
    return print;
  };
  neighbours.weigh = [this] {
    fiscal::FiscalContext context = fiscalContext();
    return fiscal::vesi_x(context, settings().vesi_modul);
  };
  neighbours.sound = [](const QString& file) { shell::Alarm(file); };
  neighbours.restartScanner = [this] {
    const QString port = settings().comport.trimmed();
    if (port.isEmpty() || port == u"COM0") return;
    fiscal::FiscalContext context = fiscalContext();
    fiscal::StopReadCom(context);
    fiscal::StartReadCom(context, port);
  };
  neighbours.showPicture = showPicture;
  document->setNeighbours(std::move(neighbours));
}

}  // namespace app
