// The assembly window's ties to the main window: its opener (MenuItem26Click) and the windows it reaches.
#include "app/main_window.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/siz_count.h"
#include "catalog/ui/sklads.h"
#include "fiscal/device_services.h"
#include "pricing/ui/cost_sheet_tab.h"
#include "receipt/ui/cennik.h"
#include "receipt/ui/klava_prichod.h"
#include "receipt/ui/osn_v.h"
#include "receipt/ui/podbor.h"
#include "receipt/ui/sborka.h"
#include "receipt/ui/sborka_vvod.h"
#include "sale/ui/raschod.h"
#include "shell/main_commands.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/window_fit.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>

namespace app {

// Fills a struct of callbacks through which the assembly window reaches the main window, the other
// windows and the scales, then hands it over with setNeighbours. Other windows are looked up in
// windows_ when a callback runs, not here, and most callbacks do nothing when the lookup gives
// null. The cost sheet tab is the exception: it is created here, before the callback that captures
// it. Last come the input dialog, the menu handler that starts a new assembly, and the closed
// signal that brings the main window back.
void TForm1::wireAssembly(receipt::Tf_sborka* assembly) {
  receipt::SborkaNeighbours neighbours;
  neighbours.mainWindow = [this] { return this; };
  neighbours.saleWindow = [this]() -> QWidget* { return windows_.get<sale::Tf_raschod>(); };
  neighbours.hideGoodsList = [this] { runHandler(shell::commands::hideGoodsList); };
  neighbours.quantityDialog = [this] { return windows_.get<receipt::Tf_vvod_sborka>(); };
  neighbours.weigh = [this] {
    // The context and vesi_modul are taken at each weighing, so a setting changed after the wiring
    // is used from the next weighing on.
    fiscal::FiscalContext context = fiscalContext();
    return fiscal::vesi_x(context, services().settings.vesi_modul);
  };
  neighbours.showKeysHelp = [this, assembly] {
    auto* help = windows_.get<receipt::Tf_klava_prichod>();
    if (!help) return;
    // QRect::right() is the last column inside the screen: on a primary screen starting at 0 and
    // 1920 wide the x passed is 1919.
    help->place(QGuiApplication::primaryScreen()->geometry().right(), assembly->y());
    help->show();
  };
  neighbours.showBasisDialog = [this, assembly](bool reset) {
    auto* basis = windows_.get<receipt::Tf_osn_v>();
    if (!basis) return;
    // The grid's y counts from its parent widget and the window's from the screen: a window at y
    // 100 with the grid at 80 gives 180.
    const QPoint place(assembly->x(), assembly->y() + assembly->StringGrid2->y());
    basis->showFor(place, reset, [assembly](const QString& text) {
      // The chosen text goes to both the edit and the document's own ed_osn; setting only one
      // would leave the two different.
      assembly->ed_osn->setText(text);
      assembly->document().ed_osn = text;
    });
  };
  // The goods picker beside the document; closed before the firm and
  // warehouse choosers, hidden with the document.
  neighbours.openGoodsPicker = [this, assembly] {
    openGoodsPicker(windows_.get<receipt::Tf_spodbor>(), assembly, std::nullopt);
  };
  // Both choosers capture this lambda by value, because they run long after this method has
  // returned; a reference to the local would dangle.
  auto closeGoodsPicker = [this] {
    if (auto* goods = windows_.get<receipt::Tf_spodbor>(); goods && goods->isVisible()) goods->close();
  };
  neighbours.showFirmPicker = [this, assembly, closeGoodsPicker] {
    closeGoodsPicker();
    if (auto* picker = windows_.get<catalog::Tf_post>())
      picker->showFor(27, assembly->pos() + QPoint(0, 50), QStringLiteral("Tf_sborka"));
  };
  neighbours.showWarehousePicker = [this, assembly, closeGoodsPicker] {
    closeGoodsPicker();
    if (auto* picker = windows_.get<catalog::Tf_sklad>()) picker->showForCaller(2, assembly);
  };
  neighbours.showSizes = [this, assembly](int goods) {
    if (auto* sizes = windows_.get<catalog::Tf_siz_count>())
      sizes->showFor(QString(), QString::number(goods), assembly->pos() + QPoint(0, 50));
  };
  // "Ценники": the product of the posted assembly in the price tags' list.
  neighbours.openPriceTags = [this, assembly](int product) {
    if (auto* tags = windows_.get<receipt::Tf_cennik>()) {
      tags->openWith({}, session().rights, assembly->pos() + QPoint(0, 50));
      tags->addByCode(QString::number(product));
    }
  };
  // Ctrl+F3, F7 and the saved lines' scales.
  neighbours.showSupplierPicker = [this, assembly] {
    // The same window and caller name as in showFirmPicker; only the number differs, 28 against
    // 27, and the goods picker is not closed first.
    if (auto* picker = windows_.get<catalog::Tf_post>())
      picker->showFor(28, assembly->pos() + QPoint(0, 50), QStringLiteral("Tf_sborka"));
  };
  neighbours.showPicture = [this](const QString& goods) {
    // Placed from the main window, not the assembly: at the screen's left edge, 50 below the main
    // window's top, so y 30 gives 80.
    if (auto* pictures = windows_.get<catalog::Tf_gal>()) pictures->showFor(goods, QPoint(0, y() + 50), false);
  };
  neighbours.weighSavedLine = [this] {
    fiscal::FiscalContext context = fiscalContext();
    return fiscal::weighSavedLine(context, services().settings.vesi_modul);
  };
  // The cost sheet tab, above the tab's own buttons; the posting opens it on the new product.
  auto* costs = new stock::CostSheetTab(services(), assembly->TabSheet2);
  if (auto* tab = qobject_cast<QBoxLayout*>(assembly->TabSheet2->layout())) {
    tab->insertWidget(0, costs, 1);
    // After the insertion index 1 is the item that was first before, so this must follow
    // insertWidget.
    tab->setStretch(1, 0);  // the tab's own spacer gives its room to the sheet
  }
  costs->hooks.askOk = [costs](const QString& caption, const QString& text) {
    return shell::askOkCancel(costs, caption, text);
  };
  // These three read the assembly's edits when called, so the sheet gets the firm, number and date
  // as they stand then.
  costs->hooks.firmName = [assembly] { return assembly->ed_firm->text(); };
  costs->hooks.documentNumber = [assembly] { return assembly->ed_num->text(); };
  costs->hooks.documentDate = [assembly] { return assembly->ed_date->text(); };
  neighbours.openCostSheet = [costs](int product) { costs->openFor(product); };
  neighbours.openExchange = [this](int top) { openPurchaseExchange(top); };
  // The struct is moved away here, so every callback has to be assigned above this line.
  assembly->setNeighbours(std::move(neighbours));
  receipt::SborkaDialogs dialogs;
  dialogs.input = [assembly](const QString& caption, const QString& prompt,
                             const QString& proposed) -> std::optional<QString> {
    QInputDialog dialog(assembly);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    shell::widenForCaption(&dialog);  // the question is in its caption
    // Cancel gives nullopt, while OK on an empty field gives an empty string, so a caller can tell
    // the two apart.
    return dialog.exec() == QDialog::Accepted ? std::optional<QString>(dialog.textValue()) : std::nullopt;
  };
  assembly->setDialogs(std::move(dialogs));
  // "Сборка(про)": a new assembly, the entry grid shown again.
  setHandler(QStringLiteral("MenuItem26Click"), [assembly] { assembly->openNewDocument(); });
  connect(assembly, &receipt::Tf_sborka::closed, this, [this] {
    // hide() sends the picker no close event, unlike the close() used before the choosers.
    if (auto* goods = windows_.get<receipt::Tf_spodbor>(); goods && goods->isVisible()) goods->hide();
    show();
    raise();
  });
}

}  // namespace app
