// The settlements, procurement, profitability and repricing reports in the main window: openers and pickers.
#include "app/main_window.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "pricing/ui/podbor3.h"
#include "reports/ui/pcn.h"
#include "reports/ui/pribyl.h"
#include "reports/ui/report_output.h"
#include "reports/ui/svodz.h"
#include "reports/ui/template_editor.h"
#include "reports/ui/vzaim.h"

namespace app {

namespace {

// The profitability analysis's own window of the repricing picker's class.
stock::Tf_podbor3* profitabilityPicker(const shell::WindowRegistry& windows) {
  // The repricing picker has the same class, so the cast alone cannot tell the two apart and the
  // purpose decides. The first match wins.
  for (shell::FormBase* form : windows.all())
    if (auto* picker = qobject_cast<stock::Tf_podbor3*>(form);
        picker && picker->purpose() == stock::Tf_podbor3::Purpose::Profitability)
      return picker;
  // Null means that no such picker is registered; callers have to test for it.
  return nullptr;
}

}  // namespace

// Tries the four report classes in turn and wires the one that matches: its pickers, its preview
// where it has one, and its menu command. Returns false for any other window, with nothing
// changed.
bool TForm1::wirePurchaseReports(shell::FormBase* window) {
  if (auto* settlements = qobject_cast<reports::Tf_vzaim*>(window)) {
    settlements->counterpartyPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    settlements->warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    // Below level 5 the command does nothing at all.
    setHandler(QStringLiteral("m_vzaimClick"), [this, settlements] {
      if (session().rights > 4) settlements->openFromMenu(pos());
    });
  } else if (auto* procurement = qobject_cast<reports::Tf_svodz*>(window)) {
    // The lambda is stored in the window it captures and passes that window to showPreview along
    // with the report.
    procurement->preview = [procurement](const reports::PreparedReport& report) {
      reports::showPreview(report, procurement);
    };
    procurement->supplierPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    procurement->warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    // No rights level is tested here, unlike the settlements and profitability commands. pos() is
    // read at the click, so the report follows a main window that has been moved.
    setHandler(QStringLiteral("m_otch_zakupClick"), [this, procurement] { procurement->openFromMenu(pos()); });
  } else if (auto* repricing = qobject_cast<reports::Tf_pcn*>(window)) {
    repricing->preview = [repricing](const reports::PreparedReport& report) {
      reports::showPreview(report, repricing);
    };
    setHandler(QStringLiteral("m_otch_pereocClick"), [this, repricing] { repricing->openFromMenu(pos()); });
  } else if (auto* profit = qobject_cast<reports::Tf_pribyl*>(window)) {
    // Searched for on every call, so a picker registered later is still found.
    profit->goodsPicker = [this] { return profitabilityPicker(windows_); };
    profit->firmPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    profit->warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    // This search runs once, while the profitability window is being wired. The picker must be
    // registered by then, or its three hooks stay unset.
    if (stock::Tf_podbor3* picker = profitabilityPicker(windows_)) {
      // These hooks capture the bare window pointer, so the profitability window must live as long
      // as the picker may call them.
      picker->hooks.profitRow = [profit](int goods) { profit->Stroka(goods); };
      picker->hooks.profitGroup = [profit](const catalog::GoodsListQuery& list) { profit->groupComputation(list); };
      picker->hooks.profitability = [profit]() -> QWidget* { return profit; };
    }
    // Below level 3 the command does nothing at all.
    setHandler(QStringLiteral("m_otch_pribylClick"), [this, profit] {
      if (session().rights >= 3) profit->openFromMenu(pos());
    });
  } else {
    return false;
  }
  return true;
}

}  // namespace app
