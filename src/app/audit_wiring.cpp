// The main window's wiring of the audit viewer (MenuItem13Click) and the special service window.
#include "admin/ui/logfile.h"
#include "admin/ui/service.h"
#include "app/main_window.h"
#include "receipt/ui/prichod.h"
#include "sale/ui/raschod.h"
#include "shell/main_commands.h"

namespace app {

bool TForm1::wireAudit(shell::FormBase* window) {
  if (auto* audit = qobject_cast<admin::Tf_logfile*>(window)) {
    admin::LogfileNeighbours neighbours;
    neighbours.receiptWindow = [this] { return windows_.get<receipt::Tf_prichod>(); };
    neighbours.newSale = [this]() -> sale::Tf_raschod* {
      auto* sales = windows_.get<sale::Tf_raschod>();
      if (!sales) return nullptr;
      runHandler(shell::commands::newSale);
      // A sale that could not be prepared is not shown: nothing to add to.
      return sales->isVisible() ? sales : nullptr;
    };
    neighbours.mainWindow = [this]() -> QWidget* { return this; };
    audit->setNeighbours(std::move(neighbours));
    setHandler(QStringLiteral("MenuItem13Click"), [this, audit] { audit->showFromMenu(pos()); });
    return true;
  }
  if (auto* service = qobject_cast<admin::TF_service*>(window)) {
    connect(service, &admin::TF_service::closed, this, [this] { show(); });
    return true;
  }
  return false;
}

void TForm1::openSpecialService() {
  if (auto* service = windows_.get<admin::TF_service>()) service->showFrom(pos());
}

}  // namespace app
