// The main window's wiring of the receipts journal (m_jrn_pClick) and the goods movement window (m_otch_dtClick).

#include "app/main_window.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "receipt/ui/jp.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "sale/ui/raschod.h"
#include "stock/ui/dt.h"

#include <QDateTime>

namespace app {

// Gives the receipts journal and the goods movement window lookups for their neighbours, brings
// the main window back when either closes, and registers their menu commands. The lookups run when
// called, so a neighbour need not be registered at wiring time. True means the window was one of
// the two; any other is left alone and gives false.
bool TForm1::wireReceiptJournals(shell::FormBase* window) {
  if (auto* journal = qobject_cast<receipt::Tf_jp*>(window)) {
    receipt::JpNeighbours neighbours;
    neighbours.mainWindow = [this]() -> QWidget* { return this; };
    neighbours.receiptWindow = [this] { return windows_.get<receipt::Tf_prichod>(); };
    neighbours.postingWindow = [this] { return windows_.get<receipt::Tf_oprichod>(); };
    neighbours.saleWindow = [this] { return windows_.get<sale::Tf_raschod>(); };
    neighbours.postPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    neighbours.warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    // The set is filled completely before it is moved in; the local one must not be used
    // afterwards.
    journal->setNeighbours(std::move(neighbours));
    connect(journal, &receipt::Tf_jp::closed, this, [this] { show(); });
    // The dates at the current moment, every time the menu shows it.
    setHandler(QStringLiteral("m_jrn_pClick"),
               [this, journal] { journal->openFromMenu(session().rights, pos(), QDateTime::currentDateTime()); });
    return true;
  }
  if (auto* movement = qobject_cast<stock::Tf_dt*>(window)) {
    stock::DtNeighbours neighbours;
    neighbours.mainWindow = [this]() -> QWidget* { return this; };
    neighbours.receiptWindow = [this] { return windows_.get<receipt::Tf_prichod>(); };
    neighbours.saleWindow = [this] { return windows_.get<sale::Tf_raschod>(); };
    neighbours.warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    neighbours.pictures = [this] { return windows_.get<catalog::Tf_gal>(); };
    movement->setNeighbours(std::move(neighbours));
    connect(movement, &stock::Tf_dt::closed, this, [this] { show(); });
    setHandler(QStringLiteral("m_otch_dtClick"), [this, movement] {
      // The level is tested at every click, so a change of operator takes effect without new
      // wiring. Level 4 gets the message and no window, level 5 opens it.
      if (session().rights < 5) {
        say(services_.messages.mess(1, 15));  // "Доступно менеджеру и администратору"
        return;
      }
      movement->openFromMenu(pos());
    });
    return true;
  }
  // Neither cast matched, and no handler or connection was made.
  return false;
}

}  // namespace app
