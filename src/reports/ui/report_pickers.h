// What the report windows share about their picked warehouse and firm fields: the click that opens the picker and
// the caller codes that write the choice back.
#pragma once

#include "catalog/picker_callers.h"

#include <QObject>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QEvent;

namespace catalog {
class Tf_post;
class Tf_sklad;
}  // namespace catalog
namespace shell {
class Db;
class FormBase;
class ShellServices;
}  // namespace shell

namespace reports {

// Where a report window finds the pickers its fields open; an empty one
// opens none.
using WarehousePickerSource = std::function<catalog::Tf_sklad*()>;
using FirmPickerSource = std::function<catalog::Tf_post*()>;

// A mouse press on one of `fields` runs its click and is taken (true); any
// other event is left to the window.
bool pickerFieldPressed(const QObject* watched, const QEvent* event,
                        std::initializer_list<std::pair<const QObject*, std::function<void()>>> fields);

// The warehouse picker for `caller`, writing back to `window`.
void showWarehousePicker(const WarehousePickerSource& picker, int caller, shell::FormBase& window);
// The firm picker for `caller`, at the window's place.
void showFirmPicker(const FirmPickerSource& picker, int caller, shell::FormBase& window);

// The warehouse's name for its filter field; empty when there is none, or
// when reading it fails (`fail` is given the error).
QString shownWarehouseName(shell::Db& db, int key, const std::function<void(const QString& error)>& fail);
// The same for a firm's code.
QString shownFirmName(shell::Db& db, const QString& code, const std::function<void(const QString& error)>& fail);

// Registers `caller` with the counterparty picker under the window's class
// name: the list `filter` sets, the choice to `writeBack`; when the picker
// closes the window is shown and activated, and `focus` focused where given.
[[nodiscard]] catalog::PostCallers::Registration addFirmCaller(
    int caller, std::function<std::optional<catalog::PostFilter>()> filter,
    std::function<void(const catalog::PickedFirm&)> writeBack, shell::FormBase& window, QWidget* focus = nullptr);
// Registers `caller` with the warehouse picker: the chosen key to
// `writeBack`, then the window shown and activated.
void addWarehouseCaller(shell::ShellServices& services, int caller, shell::FormBase& window,
                        std::function<void(int key)> writeBack);

}  // namespace reports
