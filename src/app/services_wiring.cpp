// The services windows' place in the main window: their openers, the client-list refresh and their neighbours.
#include "admin/ui/info.h"
#include "app/main_window.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "reports/ui/print.h"
#include "services/ui/e_uslg.h"
#include "services/ui/jkasu.h"
#include "services/ui/joperu.h"
#include "services/ui/masters.h"
#include "services/ui/ntusl.h"
#include "services/ui/operusl.h"
#include "services/ui/ushkod.h"
#include "services/ui/usluga.h"
#include "shell/main_commands.h"

namespace app {

void TForm1::wireServices(shell::FormBase* window) {
  if (auto* sale = qobject_cast<services::Tf_operusl*>(window)) {
    sale->neighbours.firmPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    sale->neighbours.fiscalContext = [this] { return fiscalContext(); };
    sale->neighbours.openClientCards = [this] { runHandler(QStringLiteral("m_vipClick")); };
    sale->neighbours.showMainWindow = [this] { show(); };
    sale->neighbours.openServiceCard = [this](int key, QPoint topLeft) {
      auto* card = windows_.get<services::Tf_e_uslg>();
      if (!card) return;
      if (key > 0)
        card->openEdit(key, topLeft);
      else
        card->openNew(topLeft);
    };
    sale->neighbours.openStaff = [this] {
      if (auto* staff = windows_.get<services::Tf_masters>()) staff->open(QPoint(0, y() + 60));
    };
    sale->neighbours.printWindow = [this] { return windows_.get<reports::Tf_print>(); };
    sale->neighbours.mainTopLeft = [this] { return pos(); };
    setHandler(QStringLiteral("m_operuslClick"), [this, sale] { sale->openFromMenu(pos(), session().rights); });
    setHandler(shell::commands::refreshServicesClients, [sale] { sale->refreshClients(); });
  } else if (auto* oneOff = qobject_cast<services::Tf_NTusl*>(window)) {
    oneOff->neighbours.buyerPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    oneOff->neighbours.fiscalContext = [this] { return fiscalContext(); };
    oneOff->neighbours.programFolder = [this] { return prog_dir(); };
    setHandler(QStringLiteral("MenuItem28Click"), [this, oneOff] { oneOff->openFromMenu(pos()); });
  } else if (auto* catalogue = qobject_cast<services::Tf_usluga*>(window)) {
    catalogue->neighbours.card = [this] { return windows_.get<services::Tf_e_uslg>(); };
    catalogue->neighbours.labels = [this] { return windows_.get<services::Tf_ushkod>(); };
    catalogue->neighbours.mainTopLeft = [this] { return pos(); };
    catalogue->neighbours.showMainWindow = [this] { show(); };
    setHandler(QStringLiteral("MenuItem15Click"),
               [this, catalogue] { catalogue->openFromMenu(pos(), session().rights); });
  } else if (auto* card = qobject_cast<services::Tf_e_uslg*>(window)) {
    card->showCodeList = [this] {
      auto* codes = windows_.get<admin::Tf_info>();
      if (!codes) return;
      codes->move(x(), y() + height());
      codes->showCodeList();
    };
    card->saved = [this] {
      if (auto* catalogue = windows_.get<services::Tf_usluga>()) catalogue->refreshServices();
      if (auto* sale = windows_.get<services::Tf_operusl>()) sale->refreshCatalogue();
    };
  } else if (auto* staff = qobject_cast<services::Tf_masters*>(window)) {
    staff->masterAdded = [this](int key) {
      if (auto* sale = windows_.get<services::Tf_operusl>()) sale->refreshMasters(key);
    };
    setHandler(QStringLiteral("MenuItem19Click"), [this, staff] { staff->open(QPoint(x(), y() + 35)); });
  } else if (auto* labels = qobject_cast<services::Tf_ushkod*>(window)) {
    labels->output.firmPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    labels->showMainWindow = [this] { show(); };
  } else if (auto* journal = qobject_cast<services::Tf_joperu*>(window)) {
    journal->showMainWindow = [this] { show(); };
    journal->openDocument = [this](int number) {
      auto* sale = windows_.get<services::Tf_operusl>();
      if (!sale) return;
      sale->move(x(), y() + 50);
      sale->showPostedDocument(number);
    };
    // Below level 5 both journals show today only.
    setHandler(QStringLiteral("MenuItem16Click"), [this, journal] {
      const bool dates = session().rights >= 5;
      journal->openFromMenu(pos(), dates);
      if (auto* cash = windows_.get<services::Tf_jkasu>(); cash && !dates) {
        cash->DateEdit1->setEnabled(false);
        cash->DateEdit2->setEnabled(false);
      }
    });
  } else if (auto* cash = qobject_cast<services::Tf_jkasu*>(window)) {
    cash->showMainWindow = [this] { show(); };
    setHandler(QStringLiteral("m_k_uClick"), [this, cash] {
      const bool dates = session().rights >= 7;
      cash->openFromMenu(pos(), dates);
      if (auto* journal = windows_.get<services::Tf_joperu>(); journal && !dates) {
        journal->DateEdit1->setEnabled(false);
        journal->DateEdit2->setEnabled(false);
      }
    });
  }
}

}  // namespace app
