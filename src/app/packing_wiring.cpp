// The main window's wiring of the packing window and the container window.

#include "app/main_window.h"
#include "catalog/goods_commands.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/gallery.h"
#include "fiscal/device_services.h"
#include "shell/program_folder.h"
#include "stock/ui/fasovka.h"
#include "stock/ui/tara.h"

#include <QFileDialog>

namespace app {

// Returns true once the window is recognised and wired; false tells the caller that it is neither
// of the two kinds. The lambdas keep the raw window pointer, so the window has to outlive its
// hooks and its menu handler.
bool TForm1::wirePacking(shell::FormBase* window) {
  if (auto* packing = qobject_cast<stock::Tf_fasovka*>(window)) {
    using Command = stock::Tf_fasovka::Hooks::CardCommand;
    packing->hooks.readScale = [this] {
      fiscal::FiscalContext context = fiscalContext();
      return fiscal::vesi_x(context, settings().vesi_modul);
    };
    packing->hooks.devices = [this] { return &devices(); };
    packing->hooks.debugSteps = [this] { return services_.settingsWindow.chbx_otladka; };
    packing->hooks.showPicture = [this, packing](const QString& code) {
      if (auto* pictures = windows_.get<catalog::Tf_gal>()) pictures->showFor(code, packing->pos(), false);
    };
    // The goods item and the group come in as arguments, while the list's query is taken from the
    // packing window at the moment of the call. The card is shown only after the preparation has
    // succeeded; on failure the error text is reported and the card is not shown.
    packing->hooks.openCard = [this, packing](Command command, int goodsFid, int groupFid) {
      auto* card = windows_.get<catalog::Tf_e_nom>();
      if (!card) return;
      catalog::GoodsListState state;
      state.list = packing->goodsList()->query();
      state.currentFid = goodsFid;
      state.currentGroup = groupFid;
      const int markup = settings().proc_nak;
      catalog::GoodsCardPreparation prepared;
      switch (command) {
        case Command::Add:
          prepared = catalog::prepareAdd(db(), services_.messages, state, markup);
          break;
        case Command::Copy:
          prepared = catalog::prepareCopy(db(), services_.messages, state, markup);
          break;
        // ChangeBarcode prepares the same data as Change; the two part only at the focus below.
        case Command::Change:
        case Command::ChangeBarcode:
          prepared = catalog::prepareChange(db(), services_.messages, state, markup);
          break;
      }
      if (!prepared.ok) {
        say(prepared.error);
        return;
      }
      const auto focus =
          command == Command::ChangeBarcode ? catalog::Tf_e_nom::Focus::Barcode : catalog::Tf_e_nom::Focus::NameField;
      // Takes x from the packing window and y from the card itself: with packing at x 200 and the
      // card at y 80, the point passed is (200, 80).
      card->showPrepared(prepared, focus, QPoint(packing->x(), card->y()));
    };
    packing->hooks.chooseDepartmentFile = [this, packing] {
      return QFileDialog::getSaveFileName(packing, QStringLiteral("Сохранить файл для весов CAS  как"),
                                          shell::dialogStartFolder(settings().changfolder),
                                          QStringLiteral("CSV-файлы обмена (*.csv)"));
    };
    setHandler(QStringLiteral("MenuItem14Click"), [this, packing] { packing->openFromMenu(pos()); });
    connect(packing, &stock::Tf_fasovka::closed, this, [this] { show(); });
    return true;
  }
  if (auto* containers = qobject_cast<stock::Tf_tara*>(window)) {
    // Rights and position are read when the command runs, so a later log-in counts without wiring
    // again.
    setHandler(QStringLiteral("Menu_taraClick"),
               [this, containers] { containers->openFromMenu(session().rights, pos()); });
    connect(containers, &stock::Tf_tara::closed, this, [this] { show(); });
    return true;
  }
  return false;
}

}  // namespace app
