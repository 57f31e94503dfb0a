// The main window's wiring of the stock balances window: m_otch_ostClick and its neighbours.
#include "app/main_window.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "stock/ui/ost.h"
#include "wholesale/ui/zp3.h"

#include <QInputDialog>
#include <QMessageBox>

namespace app {

// Wires the window only when it is a stock balances window; for any other it returns false and
// changes nothing. The picture, firm and request windows are looked up when a callback runs, so
// null can come back then. Closing the balances shows the main window again, and the menu handler
// passes the main window's position at the time of the click.
bool TForm1::wireStockBalances(shell::FormBase* window) {
  auto* balances = qobject_cast<stock::Tf_ost*>(window);
  if (!balances) return false;
  stock::OstNeighbours neighbours;
  neighbours.mainWindow = [this]() -> QWidget* { return this; };
  neighbours.requestWindow = [this] { return windows_.get<wholesale::Tf_zp3>(); };
  neighbours.pictures = [this] { return windows_.get<catalog::Tf_gal>(); };
  neighbours.firmPicker = [this] { return windows_.get<catalog::Tf_post>(); };
  neighbours.Sendftp = [this](const QString& fileName) { Sendftp(fileName); };
  neighbours.specialService = [this] { openSpecialService(); };
  balances->setNeighbours(std::move(neighbours));
  balances->ask = [balances](const QString& caption, const QString& text) {
    // Closing the box with Esc counts as Cancel and gives false.
    return QMessageBox::question(balances, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
  balances->askText = [balances](const QString& caption, const QString& prompt,
                                 const QString& initial) -> std::optional<QString> {
    bool ok = false;
    const QString answer = QInputDialog::getText(balances, caption, prompt, QLineEdit::Normal, initial, &ok);
    // ok tells Cancel from an empty answer, which is returned as an empty string.
    if (!ok) return std::nullopt;
    return answer;
  };
  connect(balances, &stock::Tf_ost::closed, this, [this] { show(); });
  setHandler(QStringLiteral("m_otch_ostClick"), [this, balances] { balances->openFromMenu(pos()); });
  return true;
}

}  // namespace app
