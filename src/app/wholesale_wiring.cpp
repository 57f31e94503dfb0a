// The wholesale window's ties to the main window: its opener (Menu_optClick) and the windows it reaches.
#include "app/main_window.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "fiscal/device_services.h"
#include "receipt/ui/prichod.h"
#include "sale/ui/klava_raschod.h"
#include "sale/ui/tablo.h"
#include "wholesale/ui/opt.h"
#include "wholesale/ui/podbor_opt.h"
#include "wholesale/ui/vvod_opt.h"

#include <QGuiApplication>
#include <QScreen>

namespace app {

void TForm1::wireWholesale(wholesale::Tf_opt* opt) {
  wholesale::OptNeighbours neighbours;
  neighbours.mainWindow = [this] { return this; };
  neighbours.fiscalContext = [this] { return fiscalContext(); };
  neighbours.runHandler = [this](const QString& handler) { runHandler(handler); };
  neighbours.showPicture = [this](const QString& code, QPoint place) {
    if (auto* pictures = windows_.get<catalog::Tf_gal>()) pictures->showFor(code, place, false);
  };
  neighbours.showFirmPicker = [this](int caller, QPoint place) {
    if (auto* picker = windows_.get<catalog::Tf_post>()) picker->showFor(caller, place, QStringLiteral("Tf_opt"));
  };
  neighbours.showWarehousePicker = [this, opt] {
    if (auto* picker = windows_.get<catalog::Tf_sklad>()) picker->showForCaller(3, opt);
  };
  neighbours.receiptWindowShowing = [this] {
    auto* receipt = windows_.get<receipt::Tf_prichod>();
    return receipt && receipt->isVisible();
  };
  neighbours.showKeysHelp = [this] {
    if (auto* help = windows_.get<sale::Tf_klava_raschod2>()) {
      help->move(QGuiApplication::primaryScreen()->geometry().right() - help->width(), y() + 20);
      help->show();
    }
  };
  neighbours.tabloShowing = [this] {
    auto* tablo = windows_.get<sale::Tf_tablo>();
    return tablo && tablo->isVisible();
  };
  neighbours.closeTablo = [this] {
    if (auto* tablo = windows_.get<sale::Tf_tablo>()) tablo->Button1Click();
  };
  // Tf_vvod_opt over the window's own entry, the scales through vesi_x.
  neighbours.quantityDialog = [this, opt](const wholesale::QuantityRequest& request) {
    if (auto* dialog = windows_.get<wholesale::Tf_vvod_opt>())
      dialog->run(opt->entry(), request, [this] {
        fiscal::FiscalContext context = fiscalContext();
        return fiscal::vesi_x(context, services().settings.vesi_modul);
      });
  };
  // Tf_Podbor_opt beside the window: shipment picks through vibor, repricing picks into StringGrid3.
  const auto openOptPicker = [this, opt](wholesale::PickMode mode, std::optional<int> group) {
    auto* picker = windows_.get<wholesale::Tf_Podbor_opt>();
    if (!picker) return;
    picker->hooks.ship = [opt](const QString& key) { opt->vibor(wholesale::Currency::fromInt(1), key); };
    picker->hooks.reprice = [opt](qint64 key) { opt->pickForRepricing(key); };
    picker->hooks.focusEntryLine = [opt] {
      opt->activateWindow();
      opt->Edit2->setFocus();
    };
    picker->hooks.showPicture = [this](const QString& code, QPoint place) {
      if (auto* pictures = windows_.get<catalog::Tf_gal>()) pictures->showFor(code, place, false);
    };
    picker->hooks.mainWindow = [this] { return this; };
    picker->openFor(mode, group, opt->y(), QGuiApplication::primaryScreen()->geometry().right());
  };
  neighbours.openPicker = [openOptPicker](const QString&, std::optional<int> group) {
    openOptPicker(wholesale::PickMode::Shipment, group);
  };
  neighbours.openRepricingPicker = [openOptPicker](const QString&) {
    openOptPicker(wholesale::PickMode::Repricing, std::nullopt);
  };
  opt->setNeighbours(std::move(neighbours));
  // The menu's "Опт", and the window itself after a posting or a save with avtras.
  setHandler(QStringLiteral("Menu_optClick"), [opt] { opt->openNewDocument(); });
  connect(opt, &wholesale::Tf_opt::closed, this, [this] {
    if (auto* picker = windows_.get<wholesale::Tf_Podbor_opt>()) picker->hide();
    show();
    raise();
  });
}

}  // namespace app
