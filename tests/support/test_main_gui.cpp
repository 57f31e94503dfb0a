#include "shell/leak_suppressions.h"

#include "shell/number_locale.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

int main(int argc, char** argv) {
  // Windows open on a screen as large as a shop's, so that those placed
  // beside the main window stay where they were put; a test program given a
  // screen of its own (offscreen:configfile=...) keeps it.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // One file a process: test programs run side by side.
  const QString config =
      QDir::temp().filePath(QStringLiteral("derado7re_test_screen_%1.json").arg(static_cast<qint64>(::getpid())));
  if (!platform.startsWith("offscreen:")) {
    QFile file(config);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1200,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", file.exists() ? ("offscreen:configfile=" + config).toLocal8Bit() : "offscreen");
  }
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  QLocale::setDefault(QLocale::c());
  testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    const testsupport::ScratchProgramFolder folder;
    result = RUN_ALL_TESTS();
  }
  QFile::remove(config);
  return result;
}
