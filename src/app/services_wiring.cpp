// The services windows' place in the main window: their openers, the client-list refresh and their neighbours.
#include "app/main_window.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "services/ui/ntusl.h"
#include "services/ui/operusl.h"
#include "shell/main_commands.h"

namespace app {

void TForm1::wireServices(shell::FormBase* window) {
  if (auto* sale = qobject_cast<services::Tf_operusl*>(window)) {
    sale->neighbours.firmPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    sale->neighbours.fiscalContext = [this] { return fiscalContext(); };
    sale->neighbours.openClientCards = [this] { runHandler(QStringLiteral("m_vipClick")); };
    sale->neighbours.showMainWindow = [this] { show(); };
    setHandler(QStringLiteral("m_operuslClick"), [this, sale] { sale->openFromMenu(pos(), session().rights); });
    setHandler(shell::commands::refreshServicesClients, [sale] { sale->refreshClients(); });
  } else if (auto* oneOff = qobject_cast<services::Tf_NTusl*>(window)) {
    oneOff->neighbours.buyerPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    oneOff->neighbours.fiscalContext = [this] { return fiscalContext(); };
    oneOff->neighbours.programFolder = [this] { return prog_dir(); };
    setHandler(QStringLiteral("MenuItem28Click"), [this, oneOff] { oneOff->openFromMenu(pos()); });
  }
}

}  // namespace app
