// The shipment list window's ties to the main window: its opener (MenuItem31Click) and the windows it reaches.
#include "app/main_window.h"
#include "catalog/picker_callers.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "fiscal/ui/document_window.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "sale/ui/pokup.h"
#include "sale/ui/raschod.h"
#include "wholesale/ui/otgruz.h"
#include "wholesale/ui/vvod_o.h"

namespace app {

void TForm1::wireShipmentList(shipment::Tf_otgruz* list) {
  shipment::OtgruzNeighbours neighbours;
  neighbours.saleWindow = [this] { return windows_.get<sale::Tf_raschod>(); };
  neighbours.receiptWindow = [this] { return windows_.get<receipt::Tf_prichod>(); };
  neighbours.postingWindow = [this] { return windows_.get<receipt::Tf_oprichod>(); };
  neighbours.quantityDialog = [this] { return windows_.get<shipment::Tf_vvod_o>(); };
  neighbours.mainWindow = [this] { return this; };
  neighbours.showFirmPicker = [this](QPoint place) {
    if (auto* picker = windows_.get<catalog::Tf_post>()) picker->showFor(2, place, QStringLiteral("Tf_otgruz"));
  };
  // The firm picked from the list goes where the sale's own pick goes.
  neighbours.applyFirmToSale = [](const catalog::PickedFirm& firm) {
    catalog::PostCallers& callers = catalog::PostCallers::shared();
    callers.storedBy(2, QStringLiteral("Tf_raschod"));
    if (const std::optional<catalog::PostCaller> sale = callers.find(2); sale && sale->writeBack) sale->writeBack(firm);
  };
  neighbours.showCustomerRow = [this](int row) {
    if (auto* display = windows_.get<sale::Tf_pokup>(); display && display->isVisible()) display->selectRow(row + 1);
  };
  list->setNeighbours(std::move(neighbours));
  setHandler(QStringLiteral("MenuItem31Click"), [this, list] {
    fiscal::placeDocumentWindow(*list, *this, true);
    fiscal::FiscalContext context = fiscalContext();
    fiscal::checkComputerDate(context, fiscal::DatedDocuments::ShipmentLists, QDateTime::currentDateTime());
    list->openFromMenu(list->pos());
  });
}

}  // namespace app
