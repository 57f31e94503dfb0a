// Start-up to the log-in window on an empty database: the main window, its
// creation steps, every window of the start-up order, then the keypad star.
// The first round includes loading the database engine.
#include "app/main_window.h"
#include "shell/program_folder.h"
#include "support/test_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 startOnce() {
  QTemporaryDir dir;
  shell::setProgramFolder(dir.path());
  testsupport::copyTemplateDatabase(dir.filePath(QStringLiteral("derado7re.fdb")));
  QFile ini(dir.filePath(QStringLiteral("Derado7RE.ini")));
  if (ini.open(QIODevice::WriteOnly)) ini.write("[DB]\r\nHostName=localhost\r\n");
  ini.close();
  QElapsedTimer timer;
  timer.start();
  shell::Db db;
  app::TForm1 form(db, [](const QString&) {});
  form.show();
  form.FormCreate();
  form.createWindows();
  QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier);
  form.ListDoRaschodKeyDown(&star);
  QCoreApplication::processEvents();
  const qint64 micros = timer.nsecsElapsed() / 1000;
  shell::setProgramFolder(QString());
  return micros;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  const qint64 first = startOnce();
  std::vector<qint64> rest;
  for (int i = 0; i < rounds; ++i) rest.push_back(startOnce());
  std::sort(rest.begin(), rest.end());
  std::printf("start-up to the log-in window, first (engine load): %lld ms\n", static_cast<long long>(first / 1000));
  std::printf("start-up to the log-in window over %d rounds: median %lld ms, max %lld ms\n", rounds,
              static_cast<long long>(rest[rest.size() / 2] / 1000), static_cast<long long>(rest.back() / 1000));
  return first < 1'000'000 ? 0 : 1;
}
