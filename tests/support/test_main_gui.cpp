#include "shell/leak_suppressions.h"

#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QLocale::setDefault(QLocale::c());
  testing::InitGoogleTest(&argc, argv);
  const testsupport::ScratchProgramFolder folder;
  return RUN_ALL_TESTS();
}
