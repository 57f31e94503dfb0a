// runWithProgress: long network work on a thread of its own behind a small modal dialog that repaints and can be
// cancelled.
#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>

class QWidget;

namespace shell {

// What the work sees: the flag the dialog's "Отмена" sets, and where to
// report the bytes moved (any thread).
struct TransferControl {
  const std::atomic_bool* cancel = nullptr;
  std::function<void(qint64 done, qint64 total)> progress;
};

// Runs `work` off the window thread; while it runs a modal dialog
// titled `caption` shows `text` and the bytes moved, and its "Отмена" asks
// the work to stop. Returns once the work has ended.
void runWithProgress(QWidget* parent, const QString& caption, const QString& text,
                     const std::function<void(const TransferControl&)>& work);

}  // namespace shell
