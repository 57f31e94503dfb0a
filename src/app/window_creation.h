// The start-up's fixed creation order of the windows, and the factories of those built so far.
#pragma once

#include "shell/ui/form_base.h"

#include <QString>
#include <functional>
#include <vector>

namespace app {

class TForm1;

// One window of the start-up's creation order. Windows that are not built yet
// stand in the order without a factory; each window joins by getting one.
struct WindowSlot {
  QString windowClass;
  int group = 1;  // 1 always, 2 only with the database connected, 3 always
  std::function<shell::FormBase*(TForm1&)> create;
};

// The fixed order of the three groups of windows of the start-up, main window first.
const std::vector<WindowSlot>& windowCreationOrder();

// Creates every window that has a factory, in the fixed order, into the
// main window's registry; group 2 only when the connection is open at that
// moment. Windows are created hidden and live until the program ends.
void createWindows(TForm1& form1);

}  // namespace app
