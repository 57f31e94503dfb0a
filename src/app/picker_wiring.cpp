// The receipt, posting and assembly goods pickers wired to their documents, the goods card and the picture window.
#include "app/main_window.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/siz_count.h"
#include "pricing/ui/podbor3.h"
#include "receipt/ui/cennik.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/podbor.h"
#include "receipt/ui/prichod.h"
#include "receipt/ui/sborka.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>

namespace app {

namespace {

// The document's entry line after the picker hid or closed.
void focusEntry(QWidget* document, QWidget* entry) {
  // A missing or hidden document is left alone, so a closing picker does not bring it back. The
  // window is raised and activated before setFocus(), because the entry line gets the keyboard
  // only in the active window. entry is not checked and must not be null when the document shows.
  if (!document || !document->isVisible()) return;
  document->raise();
  document->activateWindow();
  entry->setFocus();
}

}  // namespace

// Wires the three pickers in two stages. Each first gets hooks bound to its own document, moved in
// as a whole struct; the loop further down then adds what they share. The order matters: moving a
// struct in after that loop would wipe the shared hooks. The document hooks look their window up
// on each call, and without it they return an empty value or skip the document.
void TForm1::wireGoodsPickers() {
  auto* card = windows_.get<catalog::Tf_e_nom>();
  auto* receiptPicker = windows_.get<receipt::Tf_podbor>();
  auto* postingPicker = windows_.get<receipt::Tf_opodbor>();
  if (receiptPicker) {
    receipt::PickerHooks hooks;
    hooks.handOver = [this](const QString& key, bool fromPicker) {
      if (auto* purchases = windows_.get<receipt::Tf_prichod>()) {
        // Set before vibor_n(), so that the call already sees whether the key came from the
        // picker.
        purchases->from_picker = fromPicker;
        purchases->vibor_n(key);
      }
    };
    hooks.supplierCode = [this] {
      auto* purchases = windows_.get<receipt::Tf_prichod>();
      return purchases ? purchases->document().supplierCode() : QString();
    };
    hooks.documentWarehouse = [this] {
      auto* purchases = windows_.get<receipt::Tf_prichod>();
      return purchases ? purchases->document().warehouse : 0;
    };
    hooks.document = [this]() -> QWidget* { return windows_.get<receipt::Tf_prichod>(); };
    hooks.focusEntryLine = [this] {
      if (auto* purchases = windows_.get<receipt::Tf_prichod>()) focusEntry(purchases, purchases->Edit2);
    };
    hooks.afterClose = [this] {
      auto* purchases = windows_.get<receipt::Tf_prichod>();
      // Without a visible purchase document there is nothing to return to, so the main window
      // shows instead.
      if (purchases && purchases->isVisible()) {
        if (services().settings.avtsize) purchases->DBGrid1->resizeColumnsToContents();
        purchases->Itogo();
        focusEntry(purchases, purchases->Edit2);
      } else {
        show();
      }
    };
    receiptPicker->hooks = std::move(hooks);
  }
  if (postingPicker) {
    receipt::PickerHooks hooks;
    hooks.handOver = [this](const QString& key, bool fromPicker) {
      if (auto* postings = windows_.get<receipt::Tf_oprichod>()) {
        postings->from_picker = fromPicker;
        postings->vibor_n(key);
      }
    };
    // The posting has no supplier: its tag row stays empty.
    hooks.supplierCode = [] { return QString(); };
    hooks.documentWarehouse = [this] {
      auto* postings = windows_.get<receipt::Tf_oprichod>();
      // 0 stands both for a missing posting window and for a posting without an arrival warehouse.
      return postings ? postings->document().arrivalWarehouse().value_or(0) : 0;
    };
    hooks.document = [this]() -> QWidget* { return windows_.get<receipt::Tf_oprichod>(); };
    hooks.focusEntryLine = [this] {
      if (auto* postings = windows_.get<receipt::Tf_oprichod>()) focusEntry(postings, postings->Edit2);
    };
    hooks.afterClose = [this] {
      auto* postings = windows_.get<receipt::Tf_oprichod>();
      if (postings && postings->isVisible()) {
        postings->DBGrid1->resizeColumnsToContents();
        postings->Itogo();
        focusEntry(postings, postings->Edit2);
      } else {
        show();
      }
    };
    postingPicker->hooks = std::move(hooks);
  }
  // The assembly picker: the document's VLE rows give the supplier, its warehouse rule the card's warehouse.
  auto* assemblyPicker = windows_.get<receipt::Tf_spodbor>();
  if (assemblyPicker) {
    receipt::PickerHooks hooks;
    hooks.handOver = [this](const QString& key, bool) {
      if (auto* assembly = windows_.get<receipt::Tf_sborka>()) assembly->vibor_n(key);
    };
    hooks.supplierCode = [this] {
      auto* assembly = windows_.get<receipt::Tf_sborka>();
      return assembly ? assembly->document().vleValue(receipt::assembly::VleSupplierCode) : QString();
    };
    hooks.documentWarehouse = [this] {
      auto* assembly = windows_.get<receipt::Tf_sborka>();
      return assembly ? assembly->document().warehouse() : 0;
    };
    hooks.document = [this]() -> QWidget* { return windows_.get<receipt::Tf_sborka>(); };
    hooks.focusEntryLine = [this] {
      if (auto* assembly = windows_.get<receipt::Tf_sborka>()) focusEntry(assembly, assembly->Edit2);
    };
    hooks.afterClose = [this] {
      auto* assembly = windows_.get<receipt::Tf_sborka>();
      if (assembly && assembly->isActiveWindow()) {
        assembly->DBGrid1->resizeColumnsToContents();
        assembly->Itogo();
        focusEntry(assembly, assembly->Edit2);
      } else {
        show();
      }
    };
    assemblyPicker->hooks = std::move(hooks);
  }
  // The element type is spelled out because the pointers have three different classes, and a bare
  // braced list would not deduce a common one.
  for (receipt::GoodsPicker* picker :
       std::initializer_list<receipt::GoodsPicker*>{receiptPicker, postingPicker, assemblyPicker}) {
    if (!picker) continue;
    picker->hooks.mainWindow = [this]() -> QWidget* { return this; };
    picker->hooks.card = [this] { return windows_.get<catalog::Tf_e_nom>(); };
    // No ok flag is passed, so a cancelled dialog and an empty entry both come back as an empty
    // string.
    picker->hooks.askText = [picker](const QString& caption, const QString& prompt) {
      return QInputDialog::getText(picker, caption, prompt);
    };
    // Unlike the windows in the hooks, these pointers are fetched once, during the wiring.
    receipt::PickerNeighbours neighbours;
    neighbours.pictures = windows_.get<catalog::Tf_gal>();
    neighbours.sizes = windows_.get<catalog::Tf_siz_count>();
    picker->setNeighbours(neighbours);
  }
  // A card saved or closed moves the pickers that show to its item, after the goods list.
  auto* repricingPicker = windows_.get<stock::Tf_podbor3>();
  if (repricingPicker) repricingPicker->hooks.pictures = windows_.get<catalog::Tf_gal>();
  if (card) {
    // Wraps the hook already on the card instead of replacing it, so the first one has to be
    // installed before this runs; a plain assignment later would cut the pickers off. Calling the
    // method twice would wrap twice and refresh a visible picker twice.
    auto before = card->hooks.refreshGoodsLists;
    card->hooks.refreshGoodsLists = [before, receiptPicker, postingPicker, assemblyPicker,
                                     repricingPicker](const catalog::GoodsCardHooks::ListsRefresh& refresh) {
      if (before) before(refresh);
      if (repricingPicker && repricingPicker->isVisible()) repricingPicker->refreshFromCard(refresh.pickerFid);
      for (receipt::GoodsPicker* picker :
           std::initializer_list<receipt::GoodsPicker*>{receiptPicker, postingPicker, assemblyPicker})
        if (picker && picker->isVisible()) picker->refreshFromCard(refresh.pickerFid);
    };
  }
}

// The price tags' firm field opens the counterparty picker under its own caller code.
void TForm1::wirePriceTagsFirm() {
  auto* tags = windows_.get<receipt::Tf_cennik>();
  // A hook that is already set stays, so calling this again changes nothing.
  if (!tags || tags->output.chooseFirm) return;
  tags->output.chooseFirm = [this](QWidget* window) {
    if (auto* firms = windows_.get<catalog::Tf_post>())
      firms->showFor(receipt::Tf_cennik::kFirmCaller, window->pos(), QStringLiteral("Tf_cennik"));
  };
}

// The documents' picker command: the picker at the screen's right edge
// beside the document, on the typed group when one was given.
void TForm1::openGoodsPicker(receipt::GoodsPicker* picker, QWidget* document, std::optional<int> group) {
  if (!picker || !document) return;
  const QScreen* screen = document->screen() ? document->screen() : QGuiApplication::primaryScreen();
  // QRect::right() is left + width - 1, so 1 is added to get the edge itself: for an available
  // area starting at 0 with width 1920, right() is 1919 and the picker gets 1920. A group that was
  // not given is passed on as an empty optional.
  picker->openFor(document->frameGeometry(), screen->availableGeometry().right() + 1, group);
  // The cast gives nullptr when the document is not a FormBase, and followOpener() is then called
  // with that.
  picker->followOpener(qobject_cast<shell::FormBase*>(document));
}

}  // namespace app
