#pragma once

#include <QString>
#include <functional>

class QKeyEvent;

namespace shell {

// The keys of a list grid's type-ahead search: Esc (and Backspace where the
// list says so) clears the search, a printable character typed without Ctrl
// extends it. `typeAhead` gets (text, clear); the result says whether the key
// was taken, so that the grid leaves every other key to its own handling.
bool typeAheadKeyPress(const QKeyEvent& key, const std::function<void(const QString& text, bool clear)>& typeAhead,
                       bool backspaceClears = false);

}  // namespace shell
