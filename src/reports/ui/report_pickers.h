// What the report windows share about their picked warehouse and firm fields: the click that opens the picker.
#pragma once

#include <QObject>
#include <functional>
#include <initializer_list>
#include <utility>

class QEvent;

namespace catalog {
class Tf_post;
class Tf_sklad;
}  // namespace catalog
namespace shell {
class FormBase;
}

namespace reports {

// A mouse press on one of `fields` runs its click and is taken (true); any
// other event is left to the window.
bool pickerFieldPressed(const QObject* watched, const QEvent* event,
                        std::initializer_list<std::pair<const QObject*, std::function<void()>>> fields);

// The warehouse picker for `caller`, writing back to `window`.
void showWarehousePicker(const std::function<catalog::Tf_sklad*()>& picker, int caller, shell::FormBase& window);
// The firm picker for `caller`, at the window's place.
void showFirmPicker(const std::function<catalog::Tf_post*()>& picker, int caller, shell::FormBase& window);

}  // namespace reports
