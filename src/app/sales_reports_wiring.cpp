// The sales charts, the summary, cash summary, seller and debts reports in the main window: openers and neighbours.
#include "admin/ui/login.h"
#include "app/main_window.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "reports/ui/dinamika.h"
#include "reports/ui/dz.h"
#include "reports/ui/ot_pp.h"
#include "reports/ui/pirog.h"
#include "reports/ui/report_output.h"
#include "reports/ui/svod.h"
#include "reports/ui/svod_kas.h"

#include <QMessageBox>

namespace app {

// Recognises six sales report windows by class and registers the menu command that opens each at
// the main window's current position. The summary and cash summary also get a preview shown over
// their own window, and the summary and debts reports get pickers looked up when needed. A window
// of another class gives false and changes nothing.
bool TForm1::wireSalesReports(shell::FormBase* window) {
  const auto preview = [window](const reports::PreparedReport& report) { reports::showPreview(report, window); };
  if (auto* dynamics = qobject_cast<reports::Tf_dinamika*>(window)) {
    setHandler(QStringLiteral("M_dynamoClick"), [this, dynamics] { dynamics->openFromMenu(pos()); });
  } else if (auto* structure = qobject_cast<reports::Tf_pirog*>(window)) {
    setHandler(QStringLiteral("m_structClick"), [this, structure] { structure->openFromMenu(pos()); });
  } else if (auto* summary = qobject_cast<reports::Tf_svod*>(window)) {
    summary->preview = preview;
    summary->askOkCancel = [summary](const QString& text, const QString& title) {
      // Closing the box counts as Cancel, so the summary goes on only after an explicit OK.
      return QMessageBox::question(summary, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    summary->warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    setHandler(QStringLiteral("MenuItem18Click"), [this, summary] { summary->openFromMenu(pos()); });
  } else if (auto* cash = qobject_cast<reports::Tf_svod_kas*>(window)) {
    cash->preview = preview;
    setHandler(QStringLiteral("MenuItem24Click"), [this, cash] { cash->openFromMenu(pos()); });
  } else if (auto* seller = qobject_cast<reports::Tf_ot_pp*>(window)) {
    setHandler(QStringLiteral("MenuItem21Click"), [this, seller] {
      // The names are read from the login window's list at every click, so later changes to the
      // list are picked up. Without a login window the report still opens, with an empty list.
      QStringList users;
      if (auto* login = windows_.get<admin::TF_in>()) users = login->ComboBox1->items();
      seller->openFromMenu(pos(), users);
    });
  } else if (auto* owed = qobject_cast<reports::Tf_dz*>(window)) {
    owed->clientPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    setHandler(QStringLiteral("MenuItem23Click"), [this, owed] { owed->openFromMenu(pos()); });
  } else {
    return false;
  }
  return true;
}

}  // namespace app
