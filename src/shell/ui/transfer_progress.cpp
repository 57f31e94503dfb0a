#include "shell/ui/transfer_progress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>

namespace shell {

void runWithProgress(QWidget* parent, const QString& caption, const QString& text,
                     const std::function<void(const TransferControl&)>& work) {
  std::atomic_bool cancel{false};
  std::atomic<qint64> done{0}, total{0};
  TransferControl control;
  control.cancel = &cancel;
  control.progress = [&done, &total](qint64 d, qint64 t) {
    done = d;
    total = t;
  };

  std::unique_ptr<QThread> thread(QThread::create([&] { work(control); }));
  QProgressDialog dialog(text, QStringLiteral("Отмена"), 0, 0, parent);
  dialog.setWindowTitle(caption);
  // The whole program waits, as it does for the other FTP programs: a database
  // upload runs with the connection closed.
  dialog.setWindowModality(Qt::ApplicationModal);
  // Shown at once: while it is up, no window takes clicks.
  dialog.setMinimumDuration(0);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&cancel, &dialog] {
    cancel = true;
    dialog.setLabelText(QStringLiteral("Прерывается…"));
  });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
    const qint64 t = total.load(), d = done.load();
    if (t > 0) {
      // The bar counts kilobytes: a file past int's range still fits.
      dialog.setMaximum(static_cast<int>(std::min<qint64>(t / 1024 + 1, std::numeric_limits<int>::max())));
      dialog.setValue(static_cast<int>(std::min<qint64>(d / 1024, dialog.maximum())));
    }
  });
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  tick.start(100);
  thread->start();
  dialog.show();
  loop.exec();
  thread->wait();
  tick.stop();
  dialog.close();
}

}  // namespace shell
