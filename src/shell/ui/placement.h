// Where windows stand beside the main window, and the Enter keys they all take.
#pragma once

#include <Qt>

namespace shell {

// A window opened from the menu stands this far below the main window's top, clear of its menu.
inline constexpr int kMenuOffset = 35;
// A print preview opened from a cash order stands this far below the main window's top.
inline constexpr int kPrintOffset = 50;

// Either Enter key: the main keyboard's or the keypad's.
inline bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace shell
