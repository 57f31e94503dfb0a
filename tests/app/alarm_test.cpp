#include "shell/ui/alarm.h"
#include "shell/program_folder.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A sound never stops the seller: missing, empty, broken or real files return
// at once and raise nothing, with or without a sound device.
TEST(Alarm, ReturnsAtOnceWhateverTheFile) {
  QTemporaryDir dir;
  shell::setProgramFolder(dir.path());
  QFile broken(dir.filePath(QStringLiteral("broken.wav")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("RIFF0000WAVEjunk");
  broken.close();

  QElapsedTimer timer;
  timer.start();
  for (const char* f : {"", "sounds\\1.wav", "broken.wav", "/no/such/file.wav"}) shell::Alarm(QString::fromUtf8(f));
  shell::Alarm(QStringLiteral("broken.wav"));  // a new sound cuts the one playing
  EXPECT_LT(timer.elapsed(), 2000);
  shell::setProgramFolder(QString());
}

}  // namespace
