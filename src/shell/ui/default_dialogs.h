// The boxes a window asks through where its caller (a test) set no answer of its own.
#pragma once

#include "shell/ui/components.h"
#include "shell/ui/dialog_texts.h"

#include <QString>
#include <functional>

namespace shell {

// A yes/no question in the program's box over `parent`; true for Yes.
inline std::function<bool(const QString& caption, const QString& text)> yesNoBox(QWidget* parent) {
  return
      [parent](const QString& caption, const QString& text) { return askYesNo(parent, caption, text) == Answer::Yes; };
}

// The file a dialog component lets the operator choose; empty when cancelled.
inline QString chosenFile(TOpenDialog& dialog) { return dialog.execute() ? dialog.fileName() : QString(); }

}  // namespace shell
