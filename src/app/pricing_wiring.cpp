// The main window's wiring of the repricing window: its opener, the search list, the price tags, the goods picker.

#include "app/main_window.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "pricing/ui/pereocenka.h"
#include "pricing/ui/podbor3.h"
#include "receipt/ui/cennik.h"
#include "shell/ui/search.h"

#include <QGuiApplication>
#include <QScreen>

namespace app {

// Connects the repricing window and its goods picker to their neighbours by filling their hooks,
// and registers the MenuItem5Click command that opens repricing. A window of any other class is
// left untouched and gives false. The openers ask windows_ for the neighbour when they are called
// and do nothing if it is missing. session() supplies the rights, and takes the search caller and
// the picker mode before the windows open.
bool TForm1::wirePricing(shell::FormBase* window) {
  if (auto* picker = qobject_cast<stock::Tf_podbor3*>(window)) {
    picker->hooks.repricing = [this] { return windows_.get<stock::Tf_pereocenka>(); };
    picker->hooks.card = [this] { return windows_.get<catalog::Tf_e_nom>(); };
    picker->hooks.mainWindow = [this]() -> QWidget* { return this; };
    // Looked up once, during wiring, unlike the lambdas above: the picker keeps whatever the
    // registry gives now.
    picker->hooks.pictures = windows_.get<catalog::Tf_gal>();
    return true;
  }
  auto* repricing = qobject_cast<stock::Tf_pereocenka*>(window);
  if (!repricing) return false;
  repricing->hooks.openSearch = [this, repricing] {
    auto* search = windows_.get<shell::Tf_search>();
    if (!search) return;
    // The property marks the search window as already connected. Without it a third opening would
    // leave three connections, and one return from the search would run focusCodeField three
    // times.
    if (!search->property("repricingCaller").toBool()) {
      search->setProperty("repricingCaller", true);
      connect(search, &shell::Tf_search::backToCaller, repricing, [repricing](int caller) {
        // The signal carries the caller's code, so returns meant for other callers are ignored.
        if (caller == shell::kSearchRepricing) repricing->focusCodeField();
      });
    }
    session().search_caller = shell::kSearchRepricing;
    search->showFor(shell::kSearchRepricing, pos());
  };
  repricing->hooks.openPriceTags = [this, repricing](const QStringList& items) {
    if (auto* tags = windows_.get<receipt::Tf_cennik>())
      tags->openWith(items, session().rights, pos() + QPoint(0, 50), true);
    (void)repricing;
  };
  repricing->hooks.chooseFirm = [this, repricing] {
    if (auto* picker = windows_.get<catalog::Tf_post>())
      picker->showFor(stock::Tf_pereocenka::kFirmCaller, QPoint(repricing->x(), repricing->y() + 50),
                      QStringLiteral("Tf_pereocenka"));
  };
  repricing->hooks.chooseWarehouse = [this, repricing] {
    if (auto* picker = windows_.get<catalog::Tf_sklad>())
      picker->showForCaller(stock::Tf_pereocenka::kWarehouseCaller, repricing);
  };
  // The goods picker: beside the screen's right edge, on the window's warehouse.
  repricing->hooks.openPicker = [this, repricing] {
    auto* picker = windows_.get<stock::Tf_podbor3>();
    if (!picker) return;
    const QScreen* screen = repricing->screen() ? repricing->screen() : QGuiApplication::primaryScreen();
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge:
    // columns 0 to 1919 give 1920.
    picker->openFor(repricing->frameGeometry(), screen->availableGeometry().right() + 1, repricing->place().warehouse);
  };
  setHandler(QStringLiteral("MenuItem5Click"), [this, repricing] {
    // Below rights level 3 the command does nothing at all.
    if (session().rights < 3) return;
    // The mode is set and the old batch cleared before the window opens.
    session().goodsPickerMode = 1;
    if (auto* picker = windows_.get<stock::Tf_podbor3>()) picker->clearBatch();
    repricing->openFromMenu(session().rights, pos());
  });
  connect(repricing, &stock::Tf_pereocenka::closed, this, [this] {
    if (auto* picker = windows_.get<stock::Tf_podbor3>(); picker && picker->isVisible()) picker->hide();
    show();
  });
  return true;
}

}  // namespace app
