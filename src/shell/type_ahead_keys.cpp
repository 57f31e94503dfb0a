/*
 * Turns a key press into a call that clears or extends a search.
 */
#include "shell/type_ahead_keys.h"

#include <QKeyEvent>

namespace shell {

bool typeAheadKeyPress(const QKeyEvent& key, const std::function<void(const QString& text, bool clear)>& typeAhead,
                       bool backspaceClears) {
  if (key.key() == Qt::Key_Escape || (backspaceClears && key.key() == Qt::Key_Backspace)) {
    typeAhead({}, true);
    return true;
  }
  const QString text = key.text();
  // Keys such as the arrows carry no text, so emptiness is tested before the first character is
  // read.
  if (key.modifiers() & Qt::ControlModifier || text.isEmpty() || !text.at(0).isPrint()) return false;
  typeAhead(text, false);
  return true;
}

}  // namespace shell
