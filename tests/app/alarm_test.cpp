#include "shell/ui/alarm.h"
#include "shell/program_folder.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A sound never stops the seller: missing, empty, broken or real files raise
// nothing, with or without a sound device. How long a call takes is measured
// by bench/catalog_windows_bench.
TEST(Alarm, RaisesNothingWhateverTheFile) {
  QTemporaryDir dir;
  shell::setProgramFolder(dir.path());
  QFile broken(dir.filePath(QStringLiteral("broken.wav")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("RIFF0000WAVEjunk");
  broken.close();

  for (const char* f : {"", "sounds\\1.wav", "broken.wav", "/no/such/file.wav"})
    EXPECT_NO_THROW(shell::Alarm(QString::fromUtf8(f))) << f;
  EXPECT_NO_THROW(shell::Alarm(QStringLiteral("broken.wav")));  // a new sound cuts the one playing
  shell::setProgramFolder(QString());
}

}  // namespace
