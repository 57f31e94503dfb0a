// The goods reports by group in the main window: margin, goods report, consolidated report, stock by extra property.
#include "app/main_window.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "reports/ui/marga.h"
#include "reports/ui/oem_ost.h"
#include "reports/ui/svod2.h"

namespace app {

// Tries the window against three report types in turn and wires the first that matches: a way back
// to the main window and a menu handler that opens the report at the main window's current
// position. A window of no such type is left untouched and gives false.
bool TForm1::wireGoodsReports(shell::FormBase* window) {
  const auto showMain = [this] {
    show();
    raise();
  };
  if (auto* report = qobject_cast<reports::GroupReportWindow*>(window)) {
    report->warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    report->firmPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    report->showMainWindow = showMain;
    // A TF_marga takes MenuItem20Click and any other GroupReportWindow takes MenuItem7Click, so a
    // further subclass would need a case of its own here.
    const QString handler =
        qobject_cast<reports::TF_marga*>(window) ? QStringLiteral("MenuItem20Click") : QStringLiteral("MenuItem7Click");
    setHandler(handler, [this, report] { report->openFromMenu(pos()); });
    return true;
  }
  if (auto* consolidated = qobject_cast<reports::Tf_svod2*>(window)) {
    consolidated->showMainWindow = showMain;
    setHandler(QStringLiteral("MenuItem29Click"), [this, consolidated] { consolidated->openFromMenu(pos()); });
    return true;
  }
  if (auto* property = qobject_cast<reports::Tf_oem_ost*>(window)) {
    property->showMainWindow = showMain;
    setHandler(QStringLiteral("MenuItem8Click"), [this, property] { property->openFromMenu(pos()); });
    return true;
  }
  return false;
}

}  // namespace app
