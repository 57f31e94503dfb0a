/*
 * Joins the program's windows to each other and to the main window's menu by filling their hooks
 * and neighbour structures with lambdas and by registering named handlers. windowCreated receives
 * a new window, offers it to a row of specialised wiring methods, and otherwise picks a branch by
 * its class. Many lambdas look their target up in the registry windows_ when they run, so a window
 * can be wired before its neighbours exist; pointers fetched during the wiring itself need the
 * neighbour to be there already. Handlers set with setHandler and run by name with runHandler let
 * windows work together without holding each other. Log-in passes the session's rights to the
 * reference books and the menu.
 */
#include "app/main_window.h"

#include "admin/desk_names.h"
#include "admin/ui/info.h"
#include "admin/ui/login.h"
#include "admin/ui/modul.h"
#include "admin/ui/service_commands.h"
#include "admin/ui/sys_opt.h"
#include "admin/ui/users.h"
#include "app/main_menu.h"
#include "catalog/ui/e_group.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/extgroup.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/gfiltr.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/kontragent.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/obmen.h"
#include "catalog/ui/proizv.h"
#include "catalog/ui/shkod.h"
#include "catalog/ui/siz_count.h"
#include "catalog/ui/sizshkod.h"
#include "catalog/ui/sklads.h"
#include "catalog/ui/spr_nom.h"
#include "fiscal/desk_identity.h"
#include "fiscal/device_services.h"
#include "fiscal/ui/jkr.h"
#include "fiscal/ui/kassa_o.h"
#include "fiscal/ui/kassa_p.h"
#include "fiscal/ui/kassa_r.h"
#include "receipt/posting_packages.h"
#include "receipt/ui/cennik.h"
#include "receipt/ui/klava_prichod.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/osn_v.h"
#include "receipt/ui/podbor.h"
#include "receipt/ui/prichod.h"
#include "receipt/ui/sborka.h"
#include "receipt/ui/sclad_in.h"
#include "receipt/ui/vvod.h"
#include "reports/ui/print.h"
#include "sale/ui/jr.h"
#include "sale/ui/klava_raschod.h"
#include "sale/ui/osnr.h"
#include "sale/ui/podbor2.h"
#include "sale/ui/pokup.h"
#include "sale/ui/raschod.h"
#include "sale/ui/tablo.h"
#include "sale/ui/webdescr.h"
#include "shell/ini_file.h"
#include "shell/program_folder.h"

#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include "sale/ui/vibor.h"
#include "sale/ui/vip_cl.h"
#include "sale/ui/vvod2.h"
#include "shell/main_commands.h"
#include "shell/ui/please_wait.h"
#include "shell/ui/search.h"
#include "wholesale/ui/opt.h"
#include "wholesale/ui/otgruz.h"

// How the main window reaches the other windows: each window, as the
// start-up creates it, gets the commands of the menu that open it and the
// connections to its neighbours.

namespace app {

namespace {

// The guarantee text on the default printer, through Qt: no editor of the
// system is started for it. A text that is not UTF-8 is read as Windows-1251.
bool printTextFile(const QString& path) {
  // False means the file could not be opened or there is no usable printer. True says only that
  // the text was handed to the printer, because the print call reports nothing back.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  QString text = QString::fromUtf8(bytes);
  // fromUtf8 puts the replacement character where the bytes are not valid UTF-8, so finding one
  // shows that the guess was wrong. The bytes CF F0, two Cyrillic letters in Windows-1251, trip
  // it: CF needs a continuation byte from 80 to BF. Plain ASCII reads the same either way and
  // stays with the first decoding.
  if (text.contains(QChar::ReplacementCharacter)) text = shell::decodeWindows1251(bytes);
  QPrinter printer(QPrinter::HighResolution);
  if (!printer.isValid()) return false;
  QTextDocument document;
  document.setPlainText(text);
  // The document has no page size of its own, so Qt breaks the text into pages to suit the
  // printer.
  document.print(&printer);
  return true;
}

}  // namespace

// The goods card reaches the windows created after it.
void TForm1::wireGoodsCard() {
  auto* card = windows_.get<catalog::Tf_e_nom>();
  if (!card) return;
  // The warehouse picker and the extended group window are stored in the card as pointers, so they
  // must exist when this method runs; a missing one is skipped. The hooks further down look their
  // windows up at each call instead.
  if (auto* warehouses = windows_.get<catalog::Tf_sklad>()) card->setWarehousePicker(warehouses);
  if (auto* groups = windows_.get<catalog::Tf_ext_group>()) card->setExtGroup(groups);
  // Places a window 50 pixels under the top left corner of the one that opens it: an opener at
  // (100, 80) gives (100, 130). The hooks take the lambda by copy because this local ends with the
  // method while they live on.
  auto below = [](QWidget* window) { return window->pos() + QPoint(0, 50); };
  // The callback is moved on to the manufacturers window, which hands the chosen name back through
  // it. Without that window the callback is dropped and the card gets no answer.
  card->hooks.openManufacturerPicker = [this, below](QWidget* from, const QString& name,
                                                     std::function<void(const QString&)> chosen) {
    if (auto* manufacturers = windows_.get<catalog::Tf_proizv>())
      manufacturers->showForGoods(name, below(from), std::move(chosen));
  };
  card->hooks.openExtraBarcodes = [this, below](QWidget* from, const QString& code) {
    if (auto* barcodes = windows_.get<catalog::Tf_shkod>()) barcodes->showForGoods(code, below(from));
  };
  card->hooks.openPictures = [this, below](QWidget* from, const QString& code) {
    if (auto* pictures = windows_.get<catalog::Tf_gal>()) pictures->showFor(code, below(from));
  };
  card->hooks.openSizes = [this, below](QWidget* from, const QString& code, const QString& name) {
    if (auto* sizes = windows_.get<catalog::Tf_sizshkod>()) sizes->showFor(code, name, below(from));
  };
  // This part runs the other way: the sizes window gets hooks of its own, so that barcodes made
  // there reach the extra barcodes window and the price tags. The hooks are stored in the same
  // window whose pointer they capture.
  if (auto* sizes = windows_.get<catalog::Tf_sizshkod>()) {
    catalog::Tf_sizshkod::Hooks hooks;
    hooks.addShkod = [this](const QString& code, const QString& barcode) {
      if (auto* barcodes = windows_.get<catalog::Tf_shkod>()) barcodes->addshkod(code, barcode);
    };
    // The position is read when the hook runs, so the barcodes window opens where the sizes window
    // stands then, without the 50 pixel offset used by the card's hooks.
    hooks.showExtraBarcodes = [this, sizes](const QString& code) {
      if (auto* barcodes = windows_.get<catalog::Tf_shkod>()) barcodes->showForGoods(code, sizes->pos());
    };
    // The new barcodes' goods go to the price tags' selection list unseen.
    hooks.addToPriceTags = [this](const QString& code) {
      if (auto* tags = windows_.get<receipt::Tf_cennik>()) {
        tags->addByCode(code);
        // The entry line is emptied after the code has been taken, so the next code starts from a
        // blank line.
        tags->Edit2->clear();
      }
    };
    sizes->setHooks(std::move(hooks));
  }
}

// The goods list and the windows it hands its commands to.
void TForm1::wireGoodsList() {
  auto* list = windows_.get<catalog::Tf_spr_nom>();
  if (!list) return;
  catalog::GoodsListNeighbours neighbours;
  // These fields are read from the registry once, here, so a window created later does not get
  // into them by itself. The card, the group editor, the tree and the others must therefore exist
  // before this method runs.
  neighbours.card = windows_.get<catalog::Tf_e_nom>();
  neighbours.groupEditor = windows_.get<catalog::Tf_e_gr>();
  neighbours.tree = windows_.get<catalog::Tf_gfiltr>();
  neighbours.warehousePicker = windows_.get<catalog::Tf_sklad>();
  neighbours.search = windows_.get<shell::Tf_search>();
  neighbours.pictures = windows_.get<catalog::Tf_gal>();
  neighbours.print = windows_.get<reports::Tf_print>();
  list->setNeighbours(neighbours);
  // The rights and the position are read at each run of the command, so a later log-in or a moved
  // main window counts at the next opening.
  setHandler(QStringLiteral("m_s_nomClick"), [this, list] { list->openFromMenu(session().rights, pos()); });
  connect(list, &catalog::Tf_spr_nom::closed, this, [this] {
    show();
    raise();
  });
  if (auto* card = neighbours.card.data()) {
    // A change in the card is passed on only while the list is on screen or its goods are open;
    // otherwise there is nothing loaded to refresh.
    card->hooks.refreshGoodsLists = [list](const catalog::GoodsCardHooks::ListsRefresh& refresh) {
      if (list->isVisible() || list->goods().isOpen()) list->refreshFromCard(refresh);
    };
  }
  // The price tags window, created later, is looked up when asked for.
  list->hooks.openPriceTags = [this](int rights) {
    // The rights come from the goods list as an argument, not from the session, so the price tags
    // window works with the rights the list passes.
    if (auto* tags = windows_.get<receipt::Tf_cennik>()) tags->openWith({}, rights, QPoint(x(), y() + 50));
  };
  // The catalogue CSV import, created later, likewise.
  list->hooks.openCsvImport = [this, list] {
    // The import window gets its hooks anew at each opening, and before openFromGoodsList, so they
    // are in place when it appears. Its refresh runs the menu's own goods list command, which
    // means that the list is opened again with the current rights.
    if (auto* import = windows_.get<catalog::Tf_obmen>()) {
      import->hooks.goodsListWarehouse = [list] { return list->skladFid();
    };
    import->hooks.refreshGoodsList = [this] { runHandler(QStringLiteral("m_s_nomClick"));
  };
  import->openFromGoodsList(QPoint(x(), y() + 50));
}
};
if (auto* card = neighbours.card.data()) {
  card->hooks.addToPriceTags = [this](const QString& code) {
    // False covers both a missing price tags window and a code that addByCode did not take, so the
    // card can tell that nothing was added.
    auto* tags = windows_.get<receipt::Tf_cennik>();
    return tags && tags->addByCode(code);
  };
}
if (auto* editor = neighbours.groupEditor.data()) {
  if (neighbours.warehousePicker) editor->setWarehousePicker(neighbours.warehousePicker);
  // The editor reports the key of the saved group, and the list decides what to update for it.
  editor->setSavedHook([list](int fid) { list->groupSaved(fid); });
  editor->setClosedHook([list] {
    // The list is activated only if it is still on screen; activating must not be attempted for a
    // list the user has closed in the meantime.
    if (list->isVisible()) list->activateWindow();
  });
}
if (auto* tree = neighbours.tree.data()) {
  // The tree works on the list through these three functions. It asks for the current group and
  // the filter state at the moment it needs them and gives the choice back through apply, where
  // the group is optional and may be absent.
  catalog::GroupFilterTarget target;
  target.currentGroup = [list] { return list->currentGroupFid(); };
  target.filterOn = [list] { return list->groupFilterOn(); };
  target.apply = [list](std::optional<int> group) { list->applyGroupTree(group); };
  tree->setTarget(std::move(target));
}
// The list follows the search window's choices itself (setNeighbours).
}

// Each of the wire methods tested first returns true when it has taken the window, and that ends
// the work. A class claimed there does not reach the chain of branches below, so a new branch for
// it here would have no effect. A window that matches nothing passes through without an error.
void TForm1::windowCreated(shell::FormBase* window) {
  if (wirePacking(window)) return;
  if (wireReceiptJournals(window)) return;
  if (wireSalesReports(window)) return;
  if (wirePurchaseReports(window)) return;
  if (wirePurchaseExchange(window)) return;

  if (wirePricing(window)) return;

  if (wireSupplierRequests(window)) return;

  if (wireStockBalances(window)) return;
  if (wireGoodsReports(window)) return;
  if (wireExchange(window)) return;
  if (wireAudit(window)) return;
  if (auto* login = qobject_cast<admin::TF_in*>(window)) {
    wireLogIn(login);
  } else if (auto* settingsWindow = qobject_cast<admin::Tf_sys*>(window)) {
    // The settings window calls back into the main window for saving, starting up again and
    // showing it, so it needs no knowledge of TForm1 itself.
    settingsWindow->hooks.saveConst = [this](const shell::SettingsFormValues& form) { return SaveConst(form); };
    settingsWindow->hooks.initial = [this] { Initial(); };
    settingsWindow->hooks.mainTopLeft = [this] { return pos(); };
    settingsWindow->hooks.showMainWindow = [this] { show(); };
    // The address of the registry is handed over, not a copy, so the settings window sees windows
    // created after it as well. The registry must outlive its use there.
    settingsWindow->hooks.windows = &windows_;
    settingsWindow->hooks.fiscalContext = [this] { return fiscalContext(); };
    settingsWindow->hooks.refreshDateLabel = [this] { Label5Click(); };
    settingsWindow->hooks.mainWindowHandle = [this] { return static_cast<quintptr>(winId()); };
    setHandler(QStringLiteral("m_systemClick"), [settingsWindow] { settingsWindow->openFromMenu(); });
    // The backup command and the window's maintenance buttons.
    auto commands = std::make_shared<admin::ServiceCommands>(services_, admin::standardServiceDialogs(this));
    // The commands object is shared: the backup handler set at the end of this branch holds a copy
    // of the pointer, which keeps the object alive after the branch is left.
    commands->showPleaseWait = [this] {
      if (auto* pleaseWait = windows_.get<shell::Tf_red>()) pleaseWait->show();
    };
    // Showing looks the window up, while hiding goes through the named handler that the
    // please-wait window sets in its own branch below.
    commands->hidePleaseWait = [this] { runHandler(shell::commands::hidePleaseWait); };
    commands->startTimer1 = [this] { Timer1->start(); };
    commands->databaseReplaced = [this] { closeWindowsOverReplacedDatabase(); };
    commands->programFolder = shell::programFolder();
    // The name is appended without a separator, so this is a subfolder of the program's folder
    // only if programFolder() ends with one.
    commands->upgradeBackupFolder = shell::programFolder() + QStringLiteral("backup");
    commands->dialogParent = this;
    admin::ServiceCommands::wire(*settingsWindow, commands);
    wireFtpTransfers(settingsWindow, *commands);
    setHandler(QStringLiteral("m_backupClick"), [commands] { commands->m_backupClick(); });
  } else if (auto* users = qobject_cast<admin::Tf_users*>(window)) {
    setHandler(QStringLiteral("m_usersClick"), [this, users] {
      // The users are loaded before the window is shown, at each opening, so the list does not
      // carry over from the previous one.
      users->LoadUsers();
      users->move(x(), y() + 50);
      users->show();
      users->raise();
    });
    connect(users, &admin::Tf_users::closed, this, [this] { show(); });
  } else if (auto* modules = qobject_cast<admin::Tf_modul*>(window)) {
    setHandler(QStringLiteral("m_opr_mClick"), [this, modules] { modules->showModules(pos()); });
  } else if (auto* briefHelp = qobject_cast<admin::Tf_info1*>(window)) {
    setHandler(QStringLiteral("MenuItem10Click"), [this, briefHelp] {
      if (briefHelp->showBriefHelp(y()) == admin::BriefHelp::DisableManual) {
        // The menu is worked out from its inputs, so the flag is set first and refresh comes after
        // it; in the opposite order the menu would keep its old state until the next refresh.
        menu_->inputs().manualWithdrawn = true;
        menu_->refresh();
      }
    });
  } else if (auto* memo = qobject_cast<admin::Tf_info*>(window)) {
    connect(memo, &admin::Tf_info::formClosed, this, [this] { show(); });
  } else if (auto* pleaseWait = qobject_cast<shell::Tf_red*>(window)) {
    // Other windows hide the please-wait window through this name, without a pointer to it.
    setHandler(shell::commands::hidePleaseWait, [pleaseWait] { pleaseWait->hide(); });
  } else if (auto* firms = qobject_cast<catalog::Tf_firms*>(window)) {
    setHandler(QStringLiteral("m_firmsClick"), [this, firms] { firms->openFromMenu(session().rights, pos()); });
    connect(firms, &catalog::Tf_firms::closed, this, [this] { show(); });
    // The connection is made only if the counterparty picker already exists when the firms window
    // is created. With the picker as the receiver, Qt drops the connection when the picker is
    // destroyed.
    if (auto* picker = windows_.get<catalog::Tf_post>())
      connect(firms, &catalog::Tf_firms::counterpartiesChanged, picker, [picker] { picker->refreshList(); });
  } else if (auto* manufacturers = qobject_cast<catalog::Tf_proizv*>(window)) {
    setHandler(QStringLiteral("m_proizvClick"),
               [this, manufacturers] { manufacturers->openFromMenu(session().rights, pos()); });
  } else if (auto* barcodes = qobject_cast<catalog::Tf_shkod*>(window)) {
    setHandler(QStringLiteral("MenuItem3Click"), [this, barcodes] { barcodes->openFromMenu(session().rights, pos()); });
  } else if (auto* warehouses = qobject_cast<catalog::Tf_sklad*>(window)) {
    setHandler(QStringLiteral("m_sklClick"), [this, warehouses] { warehouses->openFromMenu(session().rights, pos()); });
  } else if (auto* cash = qobject_cast<fiscal::Tf_kassa_o*>(window)) {
    wireCashShift(cash);
  } else if (auto* receipt = qobject_cast<fiscal::Tf_kassa_p*>(window)) {
    wireCashOrder(receipt, QStringLiteral("m_oper_kpClick"));
  } else if (auto* outflow = qobject_cast<fiscal::Tf_kassa_r*>(window)) {
    wireCashOrder(outflow, QStringLiteral("m_oper_krClick"));
  } else if (qobject_cast<fiscal::Tf_jkr*>(window)) {
    // The window that has just been created is not captured: the command makes a fresh journal
    // each time, so a stored pointer would go stale at the first opening.
    setHandler(QStringLiteral("m_jrn_kClick"), [this] { openCashJournal(); });
  } else if (auto* search = qobject_cast<shell::Tf_search*>(window)) {
    search->setGoodsNamesRequest([this] { loadGoodsNameLists(); });
    connect(search, &shell::Tf_search::backToCaller, this, [this, search](int caller) {
      // The number passed to showFor comes back here as caller and says who asked for the search.
      // A receipt search with no receipt window falls through to the sale test and ends there,
      // since its number is not kSearchSale. Searches for a posting are answered by a separate
      // connection made in wirePostings.
      if (auto* purchases = windows_.get<receipt::Tf_prichod>(); purchases && caller == shell::kSearchReceipt) {
        // The goods chosen in the list enter the receipt as a scanned one would.
        const QString key = search->currentKey();
        purchases->raise();
        purchases->activateWindow();
        // With no current goods the key is empty; the user then just returns to the entry line and
        // nothing is entered.
        if (!key.isEmpty()) purchases->vibor_n(key);
        purchases->Edit2->setFocus();
        return;
      }
      auto* sale = windows_.get<sale::Tf_raschod>();
      if (caller != shell::kSearchSale || !sale) return;
      sale->raise();
      sale->activateWindow();
      sale->Edit2->setFocus();
      // Unlike the receipt, the sale is not given the key here. It gets the focus back and its
      // entry line's click routine runs.
      sale->Edit2Click();
    });
  } else if (auto* sale = qobject_cast<sale::Tf_raschod*>(window)) {
    wireSale(sale);
  } else if (window->windowClassName() == u"Tf_oprichod") {
    wirePostings(window);
  } else if (auto* purchases = qobject_cast<receipt::Tf_prichod*>(window)) {
    // The neighbours are functions, not pointers, so the receipt window can be wired before its
    // dialogs, the print window and the order windows exist. A getter returns null while its
    // window is absent from the registry.
    receipt::PrichodNeighbours neighbours;
    neighbours.mainWindow = [this] { return this; };
    neighbours.postPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    neighbours.saleWindow = [this]() -> QWidget* { return windows_.get<sale::Tf_raschod>(); };
    neighbours.openNewSale = [this] { runHandler(shell::commands::newSale); };
    neighbours.openDrawer = [this] {
      // The fiscal context is asked for at each use instead of being kept from the time of the
      // wiring.
      fiscal::FiscalContext context = fiscalContext();
      fiscal::openbox(context);
    };
    neighbours.hideGoodsList = [this] { runHandler(shell::commands::hideGoodsList); };
    neighbours.quantityDialog = [this] { return windows_.get<receipt::Tf_vvod>(); };
    neighbours.extraQuantityDialog = [this] { return windows_.get<receipt::Tf_vvod_dop>(); };
    neighbours.chooser = [this] { return windows_.get<sale::Tf_vibor>(); };
    neighbours.weigh = [this] {
      fiscal::FiscalContext context = fiscalContext();
      return fiscal::vesi_x(context, services().settings.vesi_modul);
    };
    neighbours.openSearch = [this] {
      if (auto* search = windows_.get<shell::Tf_search>()) search->showFor(shell::kSearchReceipt, pos());
    };
    neighbours.showKeysHelp = [this, purchases] {
      auto* help = windows_.get<receipt::Tf_klava_prichod>();
      if (!help) return;
      // QRect::right() is the last column inside the screen, not its width: a screen 1920 wide
      // that starts at 0 gives 1919. The vertical position follows the receipt window.
      help->place(QGuiApplication::primaryScreen()->geometry().right(), purchases->y());
      help->show();
    };
    neighbours.showBasisDialog = [this, purchases](bool reset) {
      auto* basis = windows_.get<receipt::Tf_osn_v>();
      if (!basis) return;
      // The dialog opens level with the grid: a receipt window at y 100 whose grid lies at 180
      // gives 280.
      const QPoint place(purchases->x(), purchases->y() + purchases->StringGrid2->y());
      // The dialog does not know the receipt window; the chosen text comes back through this
      // function and goes into the basis field.
      basis->showFor(place, reset, [purchases](const QString& text) { purchases->ed_osn->setText(text); });
    };
    neighbours.destinationChooser = [this] { return windows_.get<receipt::Tf_sclad_in>(); };
    neighbours.print = [this] { return windows_.get<reports::Tf_print>(); };
    neighbours.outflowOrder = [this] { return windows_.get<fiscal::Tf_kassa_r>(); };
    neighbours.cashOrders = [this] { return &cashOrders(); };
    neighbours.sizes = [this] { return windows_.get<catalog::Tf_siz_count>(); };
    neighbours.fiscalContext = [this] { return fiscalContext(); };
    neighbours.hideAfterPosting = [this] {
      if (auto* sale = windows_.get<sale::Tf_raschod>(); sale && sale->isVisible()) sale->hide();
    };
    neighbours.showPicture = [this](const QString& code) {
      if (auto* pictures = windows_.get<catalog::Tf_gal>()) pictures->showFor(code, QPoint(0, y() + 50), false);
    };
    neighbours.openPriceTags = [this](const QString& number) {
      // The opener kind tells the price tags window which sort of document the number belongs to;
      // the posting window passes DocumentOpener::Posting with its own numbers.
      if (auto* tags = windows_.get<receipt::Tf_cennik>())
        tags->openForDocument(number, pricetags::DocumentOpener::Receipt, session().rights, QPoint(x(), y() + 50));
    };
    neighbours.openGoodsPicker = [this, purchases](std::optional<int> group, QRect) {
      openGoodsPicker(windows_.get<receipt::Tf_podbor>(), purchases, group);
    };
    neighbours.openExchange = [this](int top) { openPurchaseExchange(top); };
    // The structure is moved into the window, so every field has to be filled before this line.
    purchases->setNeighbours(std::move(neighbours));
    setHandler(QStringLiteral("m_oper_pClick"), [purchases] { purchases->openNewReceipt(); });
    connect(purchases, &receipt::Tf_prichod::closed, this, [this] {
      show();
      raise();
    });
  } else if (auto* opt = qobject_cast<wholesale::Tf_opt*>(window)) {
    wireWholesale(opt);
  } else if (auto* assembly = qobject_cast<receipt::Tf_sborka*>(window)) {
    wireAssembly(assembly);
  } else if (auto* shipmentList = qobject_cast<shipment::Tf_otgruz*>(window)) {
    wireShipmentList(shipmentList);
  } else if (auto* journal = qobject_cast<sale::Tf_jr*>(window)) {
    wireSalesJournal(journal);
  } else if (auto* cards = qobject_cast<sale::Tf_vip_cl*>(window)) {
    wireClientCards(cards);
  } else if (window->windowClassName() == u"Tf_operusl" || window->windowClassName() == u"Tf_NTusl") {
    // These windows are recognised by their class name, not by a cast, so this code needs no
    // declaration of their types. A renamed class must be changed in these strings too, as the
    // compiler will not point them out.
    wireServices(window);
  } else if (window->windowClassName() == u"Tf_usluga" || window->windowClassName() == u"Tf_e_uslg" ||
             window->windowClassName() == u"Tf_masters" || window->windowClassName() == u"Tf_ushkod" ||
             window->windowClassName() == u"Tf_joperu" || window->windowClassName() == u"Tf_jkasu") {
    // The services back office.
    wireServices(window);
  } else if (window->windowClassName() == u"Tf_otch" || window->windowClassName() == u"Tf_docs" ||
             window->windowClassName() == u"Tf_otchu" || window->windowClassName() == u"Tf_uslzaper") {
    wireReports(window);
  } else if (auto* tablo = qobject_cast<sale::Tf_tablo*>(window)) {
    // The board, the customer display and the keys help below all return to the sale in the same
    // way, through backToSale, so the entry line has the keys again.
    tablo->backToSale = [this] { backToSale(); };
  } else if (auto* display = qobject_cast<sale::Tf_pokup*>(window)) {
    display->backToSale = [this] { backToSale(); };
  } else if (auto* help = qobject_cast<sale::Tf_klava_raschod2*>(window)) {
    help->pictureWindow = [this] { return windows_.get<sale::Tf_klava_raschod>(); };
    help->mainWindowTop = [this] { return y(); };
    help->backToSale = [this] { backToSale(); };
  }
}

// The sale window reaches its pickers, dialogs and the devices through the
// registry when it needs them: most are created after it.
void TForm1::wireSale(sale::Tf_raschod* sale) {
  sale::RaschodNeighbours neighbours;
  neighbours.fiscalContext = [this] { return fiscalContext(); };
  neighbours.mainWindow = [this] { return this; };
  neighbours.postPicker = [this] { return windows_.get<catalog::Tf_post>(); };
  neighbours.warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
  neighbours.chooser = [this] { return windows_.get<sale::Tf_vibor>(); };
  neighbours.quantityDialog = [this] { return windows_.get<sale::Tf_vvod2>(); };
  neighbours.openSearch = [this](int kind) {
    // The sale window chooses the kind of search itself. The connection made in windowCreated for
    // the search window brings the user back when that kind is kSearchSale.
    if (auto* search = windows_.get<shell::Tf_search>()) search->showFor(kind, pos());
  };
  neighbours.showPicture = [this](const QString& code, QPoint place) {
    if (auto* pictures = windows_.get<catalog::Tf_gal>()) pictures->showFor(code, place, false);
  };
  neighbours.loginListText = [this] {
    auto* login = windows_.get<admin::TF_in>();
    // Without a log-in window the name of the session's user stands in for the text of the list.
    return login ? login->ComboBox1->currentText() : session().user_name;
  };
  neighbours.receiptWindowShowing = [this] {
    // The window is found by class name and kept as the common base type, which is enough to ask
    // whether it is visible.
    shell::FormBase* receipt = windows_.find(QStringLiteral("Tf_prichod"));
    return receipt && receipt->isVisible();
  };
  neighbours.settingsKassaChecked = [this] { return services().settingsWindow.ChBx_kassa; };
  // One entry passes on whichever command name the sale window gives, so it can reach the journal
  // or the register without a separate hook for each.
  neighbours.runHandler = [this](const QString& handler) { runHandler(handler); };
  neighbours.startTimer2 = [this] { Timer2->start(); };
  neighbours.print = [this] { return windows_.get<reports::Tf_print>(); };
  neighbours.receiptOrder = [this] { return windows_.get<fiscal::Tf_kassa_p>(); };
  neighbours.outflowOrder = [this] { return windows_.get<fiscal::Tf_kassa_r>(); };
  neighbours.cashOrders = [this] { return &cashOrders(); };
  neighbours.sizes = [this] { return windows_.get<catalog::Tf_siz_count>(); };
  neighbours.tablo = [this] { return windows_.get<sale::Tf_tablo>(); };
  neighbours.customerDisplay = [this] { return windows_.get<sale::Tf_pokup>(); };
  neighbours.keysHelp = [this] { return windows_.get<sale::Tf_klava_raschod2>(); };
  neighbours.deferral = [this] { return windows_.get<sale::Tf_osnr>(); };
  neighbours.description = [this] { return windows_.get<sale::Tf_webdescr>(); };
  neighbours.printText = [](const QString& path) { return printTextFile(path); };
  // "Списание": a new write-off; below rights 4 the kind cannot be changed.
  neighbours.openWriteOff = [this] {
    auto* purchases = windows_.get<receipt::Tf_prichod>();
    if (!purchases) return false;
    // The comparison gives the lock flag: rights 3 pass true and the kind is fixed, rights 4 pass
    // false. The true returned afterwards tells the sale that the receipt window was there to take
    // the write-off.
    purchases->openWriteOff(session().rights < 4);
    return true;
  };
  neighbours.openGoodsPicker = [this, sale](std::optional<int> group) {
    if (auto* picker = windows_.get<sale::Tf_podbor2>())
      picker->openFromEntryLine(group, sale->frameGeometry(), QGuiApplication::primaryScreen()->geometry().width());
  };
  neighbours.openGoodsPickerFromButton = [this, sale] {
    QScreen* screen = QGuiApplication::primaryScreen();
    // From the button the picker also gets the available area, which leaves out the space the
    // system keeps for its panels. From the entry line it gets just the full screen width. Both
    // take the sale's frame geometry, borders included.
    if (auto* picker = windows_.get<sale::Tf_podbor2>())
      picker->openFromButton(sale->frameGeometry(), screen->geometry().width(), screen->availableGeometry());
  };
  sale->setNeighbours(std::move(neighbours));
  // The receipt window starts a new sale through this name, so the command works for it once the
  // sale window has been wired.
  setHandler(shell::commands::newSale, [sale] { sale->openNewSale(); });
  setHandler(shell::commands::hideSalePicker, [this] {
    if (auto* picker = windows_.get<sale::Tf_podbor2>(); picker && picker->isVisible()) picker->hide();
  });
  setHandler(shell::commands::startPrintTimer, [this] { vbs_Timer->start(); });
  // What the register's routines do to the sale window.
  setHandler(shell::commands::hidePaperWarning, [sale] { sale->Label13->hide(); });
  setHandler(shell::commands::hideSaleJournalButton, [sale] { sale->SpeedButton11->hide(); });
  // The receipt window runs this by name. The list is looked up at each run, and one that is
  // absent or already hidden is left alone.
  setHandler(shell::commands::hideGoodsList, [this] {
    if (auto* list = windows_.get<catalog::Tf_spr_nom>(); list && list->isVisible()) list->hide();
  });
  connect(sale, &sale::Tf_raschod::closed, this, [this] {
    show();
    raise();
  });
}

// The sale's goods picker hands its goods into the sale window; wired once
// every window exists (the picture and size windows come after it).
void TForm1::wireSalePicker(sale::Tf_podbor2* picker) {
  sale::PickerHooks hooks;
  // The picker knows goods by number while the sale takes the key as text, so 512 goes over as
  // "512". Marked goods take the vibor_marka path, others vibor, both with 1 as the first
  // argument, and Itogo runs once after either.
  hooks.handOver = [this](int goodsKey, bool marked) {
    auto* sale = windows_.get<sale::Tf_raschod>();
    if (!sale) return;
    const QString key = QString::number(goodsKey);
    if (marked)
      sale->vibor_marka(shell::Currency::fromInt(1), key, QString());
    else
      sale->vibor(shell::Currency::fromInt(1), key);
    sale->Itogo();
  };
  hooks.focusEntryLine = [this] { backToSale(); };
  hooks.putDeskAside = [this] {
    if (auto* sale = windows_.get<sale::Tf_raschod>()) {
      sale->Edit2->clear();
      // The window is pushed beyond the left edge instead of being hidden: a sale 1000 wide goes
      // to x -1200. It still counts as visible, and afterClose relies on that to tell that there
      // is a sale to return to.
      sale->move(-sale->width() - 200, sale->y());
    }
    // Keys gathered before the picker opened are dropped, so they do not turn up in the next
    // input.
    session().typeAheadText.clear();
    activateWindow();
  };
  hooks.afterClose = [this] {
    auto* sale = windows_.get<sale::Tf_raschod>();
    // With the sale on screen the work goes on there, with Itogo run first; otherwise the main
    // window is shown, so that the user is not left without a window.
    if (sale && sale->isVisible()) {
      sale->Itogo();
      backToSale();
    } else {
      show();
    }
  };
  hooks.saleWindow = [this]() -> QWidget* { return windows_.get<sale::Tf_raschod>(); };
  hooks.mainWindow = [this]() -> QWidget* { return this; };
  picker->hooks = std::move(hooks);
  sale::PickerNeighbours neighbours;
  // These two are plain values taken now, unlike the hooks above, which look the sale window up at
  // each call.
  neighbours.pictures = windows_.get<catalog::Tf_gal>();
  neighbours.sizes = windows_.get<catalog::Tf_siz_count>();
  picker->setNeighbours(neighbours);
}

// The sales journal: opened by the menu and by the sale window, refreshed
// after a posting, reopening its documents in the sale window.
void TForm1::wireSalesJournal(sale::Tf_jr* journal) {
  sale::JrNeighbours neighbours;
  neighbours.mainWindow = [this]() -> QWidget* { return this; };
  neighbours.saleWindow = [this] { return windows_.get<sale::Tf_raschod>(); };
  neighbours.postPicker = [this] { return windows_.get<catalog::Tf_post>(); };
  neighbours.warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
  neighbours.fiscalContext = [this] { return fiscalContext(); };
  journal->setNeighbours(std::move(neighbours));
  connect(journal, &sale::Tf_jr::closed, this, [this] { show(); });
  // The names are read from the log-in window each time the journal opens, so changes to the list
  // are picked up. Without that window the list is empty.
  auto logins = [this] {
    auto* login = windows_.get<admin::TF_in>();
    return login ? login->ComboBox1->items() : QStringList();
  };
  // The date is taken when the command runs, so a program left on over midnight opens the journal
  // for the new day.
  setHandler(shell::commands::salesJournal, [this, journal, logins] {
    journal->openFromMenu(session().rights, pos(), logins(), QDate::currentDate());
  });
  setHandler(shell::commands::salesJournalListed, [this, journal, logins] {
    journal->openAndList(session().rights, pos(), logins(), QDate::currentDate());
  });
  setHandler(shell::commands::refreshSalesJournal, [this, journal] {
    auto* sale = windows_.get<sale::Tf_raschod>();
    // The sale window tells which journal entry it had reopened, so the refresh can take it into
    // account; 0 is passed when there is no sale window.
    journal->refreshAfterPosting(sale ? sale->reopenedJournalKey() : 0);
  });
}

// The client cards: their cash top-ups and withdrawals go through the order
// windows, which are created after them.
void TForm1::wireClientCards(sale::Tf_vip_cl* cards) {
  sale::ClientCardNeighbours neighbours;
  neighbours.receiptOrder = [this] { return windows_.get<fiscal::Tf_kassa_p>(); };
  neighbours.outflowOrder = [this] { return windows_.get<fiscal::Tf_kassa_r>(); };
  neighbours.mainTopLeft = [this] { return pos(); };
  neighbours.refreshServicesClients = [this] { runHandler(shell::commands::refreshServicesClients); };
  neighbours.showMainWindow = [this] { show(); };
  // Here the structure is assigned to a public member, so no setter runs; the functions must be in
  // place before the cards use them.
  cards->neighbours = std::move(neighbours);
  setHandler(QStringLiteral("m_vipClick"), [this, cards] { cards->openFromMenu(pos()); });
  // A named handler takes no arguments, so the client's key travels through lastChangedClient_.
  // Whoever runs this command has to set that member first, as wireCashOrder does.
  setHandler(shell::commands::refreshClientCards, [this, cards] { cards->refreshAndLocate(lastChangedClient_); });
}

// The sale window again with the keys in its entry line.
void TForm1::backToSale() {
  auto* sale = windows_.get<sale::Tf_raschod>();
  if (!sale) return;
  // The order matters: a hidden window must be shown before it can be raised and activated, and
  // the focus is set last, so that the keys go to the entry line.
  sale->show();
  sale->raise();
  sale->activateWindow();
  sale->Edit2->setFocus();
}

void TForm1::wireCashShift(fiscal::Tf_kassa_o* cash) {
  // The cash orders this program writes name its desk, by which the X and Z
  // reports of a desk on a server count its own till; named again at each
  // connection, after the settings are read.
  // The other desks see it too: a backup that cannot replace the database names the desks still attached.
  // The others are told the desk as people know it (computer and till), not its id.
  const auto nameDesk = [this] {
    // The till number is read from the settings at each call and not captured, so a reconnection
    // uses the value that holds at that time.
    admin::nameDesk(services_.db(), fiscal::deskName(services_.settings.nkas),
                    fiscal::formerDeskName(services_.settings.nkas));
  };
  // The direct call names the desk on the present connection; the signal below covers the later
  // ones. Without this call the desk would stay unnamed until the next reconnection.
  nameDesk();
  connect(&services_.db(), &shell::Db::afterConnect, this, nameDesk);
  cash->hooks.xReport = [this] { runHandler(shell::commands::registerXReport); };
  cash->hooks.zReport = [this] { runHandler(shell::commands::registerZReport); };
  cash->hooks.fiscalContext = [this] { return fiscalContext(); };
  cash->hooks.Sendftp = [this](const QString& fileName) { Sendftp(fileName); };
  setHandler(shell::commands::showShiftOpenButton, [cash] { cash->showShiftOpenButton(); });
  // The check inside repeats the menu's own state because a handler can be run by name without
  // passing through the menu item.
  setHandler(QStringLiteral("m_kassaClick"), [this, cash] {
    // The start-page list runs this too, whatever the menu shows.
    if (!menu_->state().at(u"m_oper").enabled) return;
    QStringList users;
    if (auto* login = windows_.get<admin::TF_in>()) users = login->ComboBox1->items();
    // If there is no log-in window the shift window gets an empty list of users.
    cash->openFromMenu(session().rights, pos(), users);
  });
  connect(cash, &fiscal::Tf_kassa_o::closed, this, [this] { show(); });
}

// The cash order windows reach the picker and the print window through the
// registry when they need them (the print window is created after the outflow
// window). The client lists of the client cards and the services windows
// are refreshed through named handlers that those windows set when they come.
void TForm1::wireCashOrder(fiscal::CashOrderForm* window, const QString& menuHandler) {
  // Both order windows share this method through their common base class; they differ here only in
  // the name of the menu handler that opens them.
  fiscal::CashOrderNeighbours neighbours;
  neighbours.picker = [this] { return windows_.get<catalog::Tf_post>(); };
  neighbours.print = [this] { return windows_.get<reports::Tf_print>(); };
  neighbours.fiscalContext = [this] { return fiscalContext(); };
  neighbours.mainTopLeft = [this] { return pos(); };
  neighbours.refreshServicesClients = [this] { runHandler(shell::commands::refreshServicesClients); };
  neighbours.refreshClientCards = [this](qint64 clientFid) {
    // The key is stored before the handler runs, because the client cards read it from there to
    // find the client again. In the reverse order they would go to the client of the previous
    // order.
    lastChangedClient_ = clientFid;
    runHandler(shell::commands::refreshClientCards);
  };
  window->setNeighbours(std::move(neighbours));
  setHandler(menuHandler, [this, window] { window->openFromMenu(pos()); });
  connect(window, &fiscal::CashOrderForm::closed, this, [this] { show(); });
}

// The one window the menu makes anew at every opening: the journal of the
// previous opening is closed and deleted, the registry names the new one.
fiscal::Tf_jkr* TForm1::openCashJournal() {
  auto* journal = new fiscal::Tf_jkr(formEnvironment(), services());
  // The firm picker and the closing connection are set before the journal opens, so even a journal
  // closed at once brings the main window back.
  journal->setFirmPicker(windows_.get<catalog::Tf_post>());
  connect(journal, &fiscal::Tf_jkr::closed, this, [this] { show(); });
  // From here the registry answers with the new journal. The pointer returned below is good until
  // the next opening, when that journal is itself replaced.
  windows_.replace(journal);
  journal->openFromMenu(session().rights, pos(), QDate::currentDate());
  return journal;
}

void TForm1::wireLogIn(shell::FormBase* window) {
  // The cast is not checked. It relies on the caller having found the type already, as
  // windowCreated does with qobject_cast.
  auto* login = static_cast<admin::TF_in*>(window);
  const admin::UsersFileState& state = login->usersFileState();
  // The first test wins: with log-in disabled the file counts as missing whatever usersEnabled
  // says. Log-in enabled with users disabled gives Unreadable, and both enabled give Usable.
  const UsersFile usersFile = !state.loginEnabled  ? UsersFile::Missing
                              : state.usersEnabled ? UsersFile::Unreadable
                                                   : UsersFile::Usable;
  noteLogInWindowCreated(menu_->inputs(), settings().tovar, usersFile);
  menu_->refresh();
  // The message waits until the menu has been refreshed, so the menu behind it already shows the
  // right state.
  if (!state.message.isEmpty()) say(state.message);

  // The distance depends on where the command came from: with the main window at y 100 the menu
  // opens the log-in at 160 and the start list at 135.
  auto open = [this, login](int below) {
    login->move(x(), y() + below);
    // The password is cleared at each opening and before the window shows, so one typed earlier
    // does not reappear.
    login->clearPassword();
    login->show();
    login->raise();
    login->activateWindow();
    login->ComboBox1->setFocus();
  };
  setHandler(QStringLiteral("m_loginClick"), [open] { open(60); });
  setHandler(shell::commands::openLogInFromStartList, [open] { open(35); });
  connect(login, &admin::TF_in::loggedIn, this, [this] { afterLogIn(); });
  // After a failed log-in only the main window is activated; the rights and the menu stay as they
  // were.
  connect(login, &admin::TF_in::loginFailed, this, [this] { activateWindow(); });
}

void TForm1::afterLogIn() {
  Label4->setText(session().user_name);
  // The log-in also gates the change commands of the reference books.
  if (auto* firms = windows_.get<catalog::Tf_firms>()) firms->applyRights(session().rights);
  // Rights are pushed to windows that exist at this moment, which covers one already open when
  // another user logs in. These reference books also receive the session's rights each time the
  // menu opens them.
  if (auto* manufacturers = windows_.get<catalog::Tf_proizv>()) manufacturers->applyRights(session().rights);
  if (auto* barcodes = windows_.get<catalog::Tf_shkod>()) barcodes->applyRights(session().rights);
  if (auto* goods = windows_.get<catalog::Tf_spr_nom>()) goods->applyRights(session().rights);
  // The menu's inputs take the new rights together with the state of the connection and a setting,
  // and the refresh after it turns them into enabled and disabled items.
  noteLogIn(menu_->inputs(), session().rights, db().isConnected(), settings().spis);
  menu_->refresh();
  activateWindow();
}

}  // namespace app

namespace app {

// The posting and transfer window: its pickers, dialogs, the invoice's
// variables and the search list's caller 5. A posting whose package rows a
// stop left unwritten gets them now, at the start.
void TForm1::wirePostings(shell::FormBase* window) {
  // The window arrives here by its class name, so the cast makes sure of the type; any other
  // window is left unwired.
  auto* postings = qobject_cast<receipt::Tf_oprichod*>(window);
  if (!postings) return;
  receipt::OprichodNeighbours neighbours;
  neighbours.mainWindow = [this] { return this; };
  neighbours.firmPicker = [this] { return windows_.get<catalog::Tf_post>(); };
  neighbours.warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
  neighbours.saleWindow = [this]() -> QWidget* { return windows_.get<sale::Tf_raschod>(); };
  neighbours.hideGoodsList = [this] {
    if (auto* list = windows_.get<catalog::Tf_spr_nom>()) list->hide();
  };
  // The return type is written out because the window is handed over as its base, the quantity
  // dialog; the lambda would otherwise return the derived type.
  neighbours.quantityDialog = [this]() -> receipt::QuantityDialog* { return windows_.get<receipt::Tf_vvod3>(); };
  neighbours.weigh = [this] {
    fiscal::FiscalContext context = fiscalContext();
    return fiscal::vesi_x(context, services().settings.vesi_modul);
  };
  neighbours.weighSavedLine = [this] {
    fiscal::FiscalContext context = fiscalContext();
    fiscal::weighSavedLine(context, services().settings.vesi_modul);
  };
  neighbours.openSearch = [this, postings] {
    auto* search = windows_.get<shell::Tf_search>();
    if (!search) return;
    // The goods chosen in the list enter the posting as a scanned one would.
    if (!search->property("postingCaller").toBool()) {
      // The property marks the search window as already connected. Without it each opening would
      // add another connection, and after three openings one chosen item would enter the posting
      // three times.
      search->setProperty("postingCaller", true);
      connect(search, &shell::Tf_search::backToCaller, postings, [search, postings](int caller) {
        // The signal reaches every connected receiver, so this one must ignore searches started by
        // the receipt or the sale.
        if (caller != shell::kSearchPosting) return;
        const QString key = search->currentKey();
        postings->raise();
        postings->activateWindow();
        if (!key.isEmpty()) postings->vibor_n(key);
        postings->Edit2->setFocus();
      });
    }
    // The window is shown after the connection has been made, so a choice made in the very first
    // search is answered too.
    search->showFor(shell::kSearchPosting, pos());
  };
  neighbours.showKeysHelp = [this, postings] {
    auto* help = windows_.get<receipt::Tf_klava_prichod>();
    if (!help) return;
    help->place(QGuiApplication::primaryScreen()->geometry().right(), postings->y());
    help->show();
  };
  neighbours.showBasisDialog = [this, postings](bool reset) {
    auto* basis = windows_.get<receipt::Tf_osn_v>();
    if (!basis) return;
    const QPoint place(postings->x(), postings->y() + postings->StringGrid2->y());
    basis->showFor(place, reset, [postings](const QString& text) { postings->ed_osn->setText(text); });
  };
  neighbours.showPicture = [this](const QString& code) {
    // The picture opens under the main window's left edge here, while the receipt window asks for
    // it at x 0.
    if (auto* pictures = windows_.get<catalog::Tf_gal>()) pictures->showFor(code, QPoint(x(), y() + 50), false);
  };
  neighbours.print = [this] { return windows_.get<reports::Tf_print>(); };
  neighbours.openPriceTags = [this](const QString& number) {
    if (auto* tags = windows_.get<receipt::Tf_cennik>())
      tags->openForDocument(number, pricetags::DocumentOpener::Posting, session().rights, QPoint(x(), y() + 50));
  };
  neighbours.openGoodsPicker = [this, postings](std::optional<int> group) {
    openGoodsPicker(windows_.get<receipt::Tf_opodbor>(), postings, group);
  };
  neighbours.hideGoodsPicker = [this] {
    // The picker is looked up at each call, so one that does not exist yet or is already hidden
    // causes no action.
    if (auto* picker = windows_.get<receipt::Tf_opodbor>(); picker && picker->isVisible()) picker->hide();
  };
  neighbours.openExchange = [this, postings] { openPurchaseExchange(postings->y()); };
  postings->setNeighbours(std::move(neighbours));
  if (auto* print = windows_.get<reports::Tf_print>()) {
    // The print window asks for these texts when it needs them, so it sees what the fields hold
    // then. The hooks are set only if the print window already exists when the posting window is
    // wired.
    print->hooks.postingWarehouse = [postings] { return postings->ed_sklad->text(); };
    print->hooks.postingFirm = [postings] { return postings->ed_firm->text(); };
  }
  setHandler(QStringLiteral("MenuItem25Click"), [postings] { postings->openNewPosting(); });
  connect(postings, &receipt::Tf_oprichod::closed, this, [this] {
    show();
    raise();
  });
  // This stands last because it works on the posting window's own context, and it runs once for
  // each posting window that is wired, not at each opening from the menu.
  receipt::writeDuePackageRows(postings->context());
}

}  // namespace app
