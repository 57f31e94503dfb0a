// The purchase CSV exchange window's neighbours, the documents' exchange buttons and the exchange folder dispatcher
// (Page Down on the start list).
#include "admin/exchange_folder.h"
#include "admin/ui/schema_upgrade_dialogs.h"
#include "app/main_window.h"
#include "catalog/ui/obmen.h"
#include "catalog/ui/spr_nom.h"
#include "receipt/ui/obmen_z.h"
#include "receipt/ui/prichod.h"
#include "shell/main_commands.h"
#include "shell/program_folder.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace app {

namespace {

// Places the purchase exchange window near the right edge of the primary screen, ties it to the
// purchase receipt and registers the changeDatabase command. That command builds a context from
// the current settings and passes it to YaChangeDB with callbacks for messages, window closing and
// the two kinds of file. The purchase callback comes back through openPurchaseExchange before it
// loads its file.
constexpr int kScreenMargin = 5;

}  // namespace

// The left edge leaves the margin free but never goes past the screen's own left edge. On columns
// 0 to 1919 an 800-wide frame starts at 1919 - 800 - 5 = 1114; a frame wider than the screen
// starts at 0.
void TForm1::openPurchaseExchange(int top) {
  auto* exchange = windows_.get<receipt::Tf_obmen_z>();
  if (!exchange) return;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int left = std::max(screen.left(), screen.right() - exchange->frameGeometry().width() - kScreenMargin);
  exchange->openFromDocument(QPoint(left, top));
}

bool TForm1::wirePurchaseExchange(shell::FormBase* window) {
  auto* exchange = qobject_cast<receipt::Tf_obmen_z*>(window);
  if (!exchange) return false;
  // The window always works with the purchase receipt, whichever document opened it.
  exchange->hooks.receipt = [this]() -> receipt::ReceiptDocument* {
    auto* purchases = windows_.get<receipt::Tf_prichod>();
    return purchases ? &purchases->document() : nullptr;
  };
  exchange->hooks.receiptFilled = [this] {
    if (auto* purchases = windows_.get<receipt::Tf_prichod>()) purchases->Itogo();
  };
  exchange->hooks.showReceipt = [this] {
    auto* purchases = windows_.get<receipt::Tf_prichod>();
    // A hidden receipt window stays hidden; this brings forward one that is already open.
    if (purchases && purchases->isVisible()) {
      purchases->raise();
      purchases->activateWindow();
    }
  };

  setHandler(shell::commands::changeDatabase, [this] {
    const shell::Settings& s = services().settings;
    // Declared before the context, which keeps a pointer to it, so it is destroyed after the
    // context.
    admin::SchemaUpgradeDialogs upgrade(this);
    admin::ExchangeFolderContext context{services().db()};
    context.folder = shell::dialogStartFolder(s.yafolder);
    context.store = s.id_mag;
    context.backup = {shell::dialogStartFolder(s.ArchFolder), s.gbak, s.ya_db_change};
    context.upgradeOptions.backupFolder = shell::programFolder() + QStringLiteral("backup");
    context.upgradeOptions.log = &services().logs;
    context.log = &services().logs;
    context.upgrade = &upgrade;
    admin::ExchangeFolderHooks hooks;
    hooks.tell = [this](const QString& text) { say(text); };
    hooks.replaced = [this] { closeWindowsOverReplacedDatabase(); };
    hooks.openCatalogue = [this](const QString& file) {
      // The menu command runs first, then the import window is opened from the list, and the file
      // is loaded last.
      runHandler(QStringLiteral("m_s_nomClick"));
      if (auto* list = windows_.get<catalog::Tf_spr_nom>(); list && list->hooks.openCsvImport)
        list->hooks.openCsvImport();
      if (auto* import = windows_.get<catalog::Tf_obmen>()) import->MyLoadStringGrid2(file);
    };
    hooks.openPurchase = [this](const QString& file) {
      runHandler(QStringLiteral("m_oper_pClick"));
      auto* exchange = windows_.get<receipt::Tf_obmen_z>();
      if (!exchange) return;
      // The exchange window takes the receipt window's top. Without a receipt window this placing
      // is skipped, but the file is still loaded.
      if (auto* purchases = windows_.get<receipt::Tf_prichod>()) openPurchaseExchange(purchases->y());
      exchange->openWithFile(file);
    };
    admin::YaChangeDB(context, hooks);
  });
  return true;
}

}  // namespace app
