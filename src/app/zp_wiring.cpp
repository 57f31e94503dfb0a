// The main window's wiring of the supplier request windows: m_oper_zpClick, the pickers and the upload.
#include "app/main_window.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "reports/ui/report_output.h"
#include "wholesale/ui/zp.h"
#include "wholesale/ui/zp2.h"
#include "wholesale/ui/zp3.h"

namespace app {

// Tries each window type in turn and returns true at the first match; a window of another type, or
// null, gives false and is left as it was.
bool TForm1::wireSupplierRequests(shell::FormBase* window) {
  if (auto* builder = qobject_cast<wholesale::Tf_zp*>(window)) {
    wholesale::ZpNeighbours neighbours;
    // Pickers are looked up when the callback runs, so one registered after this wiring is still
    // found and an absent one makes the call do nothing.
    neighbours.showFirmPicker = [this](int caller, QPoint place) {
      if (auto* picker = windows_.get<catalog::Tf_post>()) picker->showFor(caller, place, QStringLiteral("Tf_zp"));
    };
    neighbours.showWarehousePicker = [this](int caller, QWidget* from) {
      if (auto* picker = windows_.get<catalog::Tf_sklad>()) picker->showForCaller(caller, from);
    };
    neighbours.requestWritten = [this] {
      if (auto* list = windows_.get<wholesale::Tf_zp2>(); list && list->isVisible()) list->SpeedButton4Click();
    };
    builder->setNeighbours(std::move(neighbours));
    connect(builder, &wholesale::Tf_zp::closed, this, [this] { show(); });
    return true;
  }
  if (auto* list = qobject_cast<wholesale::Tf_zp2*>(window)) {
    list->builder = [this] { return windows_.get<wholesale::Tf_zp>(); };
    list->preview = [list](const reports::PreparedReport& report) { reports::showPreview(report, list); };
    list->Sendftp = [this](const QString& fileName) { Sendftp(fileName); };
    // The handler keeps the raw list pointer, which relies on windows living until the program
    // ends. The position is read at each click, so the list gets the main window's current place.
    setHandler(QStringLiteral("m_oper_zpClick"), [this, list] { list->openFromMenu(pos()); });
    connect(list, &wholesale::Tf_zp2::closed, this, [this] { show(); });
    return true;
  }
  // This type needs no callbacks and is only recognised.
  return qobject_cast<wholesale::Tf_zp3*>(window) != nullptr;
}

}  // namespace app
