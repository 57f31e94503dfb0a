// The main of the screen tests: the windows open on the platform the test names (an offscreen screen of a shop's
// size, or a real X server with its window manager), not on the large offscreen screen the other tests share.
#include "shell/leak_suppressions.h"

#include "shell/number_locale.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  QLocale::setDefault(QLocale::c());
  testing::InitGoogleTest(&argc, argv);
  const testsupport::ScratchProgramFolder folder;
  return RUN_ALL_TESTS();
}
