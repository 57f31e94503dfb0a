#include "app/main_window.h"
#include "app/quit_on_signals.h"
#include "app/second_copy.h"
#include "shell/leak_suppressions.h"
#include "shell/number_locale.h"
#include "shell/ui/cached_frames_style.h"
#include "shell/ui/dialog_texts.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
  app::blockTerminationSignals();
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  app::quitOnTerminationSignals();
  QApplication::setApplicationName(QStringLiteral("derado7re(x64)"));
  shell::installCachedFramesStyle();
  shell::installDialogButtonTexts();
  // Qt's own dialogs in Russian too; without the translations they stay English.
  shell::installQtTranslations();

  // Before any window exists: a copy already running only marks this one.
  const app::RunningCopyLock runningCopy;
  shell::Db db;
  app::TForm1 form1(db);
  form1.setSecondCopy(app::secondCopyMark(runningCopy.anotherCopyRuns(), QCoreApplication::arguments()));
  form1.show();
  // Start-up runs inside the event loop: a termination signal while a
  // start-up message waits for the user then ends the program too.
  QTimer::singleShot(0, &form1, [&form1] {
    form1.FormCreate();
    form1.createWindows();
  });
  return QApplication::exec();
}
