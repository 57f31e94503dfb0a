/*
 * Connects the warehouse and firm fields of the report windows with the pickers. A press on a
 * field can open a picker under the window's caller code; the choice comes back through the
 * function registered for that code, and the window is brought to the front again. Opening and
 * registering therefore have to use the same code.
 */
#include "reports/ui/report_pickers.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/picked_names.h"
#include "shell/db_error.h"
#include "shell/ui/form_base.h"

#include <QEvent>

namespace reports {

bool pickerFieldPressed(const QObject* watched, const QEvent* event,
                        std::initializer_list<std::pair<const QObject*, std::function<void()>>> fields) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  // Fields are compared by address and the first match ends the search, so a field listed twice
  // runs only its first click.
  for (const auto& [field, click] : fields) {
    if (watched != field) continue;
    click();
    return true;
  }
  return false;
}

void showWarehousePicker(const WarehousePickerSource& picker, int caller, shell::FormBase& window) {
  if (catalog::Tf_sklad* shown = picker ? picker() : nullptr) shown->showForCaller(caller, &window);
}

void showFirmPicker(const FirmPickerSource& picker, int caller, shell::FormBase& window) {
  // The class name passed here is the same value addFirmCaller registers with.
  if (catalog::Tf_post* shown = picker ? picker() : nullptr)
    shown->showFor(caller, window.pos(), window.windowClassName());
}

QString shownWarehouseName(shell::Db& db, int key, const std::function<void(const QString& error)>& fail) {
  try {
    // A key without a name is no error: the result is empty and fail is not called.
    return pickedWarehouseName(db, key).value_or(QString());
  } catch (const shell::DbError& error) {
    fail(error.text());
    return {};
  }
}

QString shownFirmName(shell::Db& db, const QString& code, const std::function<void(const QString& error)>& fail) {
  try {
    return pickedFirmName(db, code).value_or(QString());
  } catch (const shell::DbError& error) {
    fail(error.text());
    return {};
  }
}

catalog::PostCallers::Registration addFirmCaller(int caller, std::function<std::optional<catalog::PostFilter>()> filter,
                                                 std::function<void(const catalog::PickedFirm&)> writeBack,
                                                 shell::FormBase& window, QWidget* focus) {
  // The last function keeps the window and the focus widget by address, so both have to be alive
  // when the picker closes.
  return catalog::PostCallers::shared().add(caller,
                                            {std::move(filter), catalog::NewEntries::Unchanged, std::move(writeBack),
                                             [&window, focus] {
                                               window.show();
                                               window.activateWindow();
                                               if (focus) focus->setFocus();
                                             }},
                                            window.windowClassName());
}

void addWarehouseCaller(shell::ShellServices& services, int caller, shell::FormBase& window,
                        std::function<void(int key)> writeBack) {
  catalog::SkladCallers::of(services).registerWriteBack(
      caller, &window, [&window, writeBack = std::move(writeBack)](const catalog::WarehouseChoice& choice) {
        // Written first, so the window already has the choice when it comes to the front.
        writeBack(choice.key);
        window.show();
        window.activateWindow();
      });
}

}  // namespace reports
