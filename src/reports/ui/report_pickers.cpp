#include "reports/ui/report_pickers.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/sklads.h"
#include "shell/ui/form_base.h"

#include <QEvent>

namespace reports {

bool pickerFieldPressed(const QObject* watched, const QEvent* event,
                        std::initializer_list<std::pair<const QObject*, std::function<void()>>> fields) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  for (const auto& [field, click] : fields) {
    if (watched != field) continue;
    click();
    return true;
  }
  return false;
}

void showWarehousePicker(const std::function<catalog::Tf_sklad*()>& picker, int caller, shell::FormBase& window) {
  if (catalog::Tf_sklad* shown = picker ? picker() : nullptr) shown->showForCaller(caller, &window);
}

void showFirmPicker(const std::function<catalog::Tf_post*()>& picker, int caller, shell::FormBase& window) {
  if (catalog::Tf_post* shown = picker ? picker() : nullptr)
    shown->showFor(caller, window.pos(), window.windowClassName());
}

}  // namespace reports
