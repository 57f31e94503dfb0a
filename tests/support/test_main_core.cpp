/*
 * Runs GoogleTest on a windowless Qt application: number formats are set first, and the scratch
 * program folder outlives the last test.
 */
#include "shell/leak_suppressions.h"

#include "shell/number_locale.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLocale>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QLocale::setDefault(QLocale::c());
  testing::InitGoogleTest(&argc, argv);
  const testsupport::ScratchProgramFolder folder;
  return RUN_ALL_TESTS();
}
