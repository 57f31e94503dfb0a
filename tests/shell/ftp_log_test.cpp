// The uploader's log after an upload: the password taken out of it, on a disk with room and on a full one.
#include "shell/ftp_upload.h"
#include "shell/message_table.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct Answers : shell::FtpDialogs {
  QStringList told;
  bool confirm(const QString&, const QString&) override { return true; }
  void tell(const QString& text) override { told << text; }
};

// The log is rewritten whole without the password; where the disk has no
// room for that, the log goes rather than keep the password, and the operator
// reads why, with the log's name and the full disk.
TEST(FtpLog, ThePasswordLeavesTheLogEvenOnAFullDisk) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  QTemporaryDir exchange;
  QFile page(exchange.filePath(QStringLiteral("report.htm")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly) && page.write("<html/>") == 7);
  page.close();
  shell::FtpUpload upload;
  upload.exchangeFolder = exchange.path();
  upload.logFolder = disk.path();
  upload.url = QStringLiteral("ftp://127.0.0.1/");
  upload.password = QStringLiteral("s3cret-word");
  // The uploader stands in: it leaves the log as it is, the password echoed in it.
  upload.program = QStandardPaths::findExecutable(QStringLiteral("true"));
  ASSERT_FALSE(upload.program.isEmpty());
  const QByteArray echoed = "PASS s3cret-word\r\n230 Logged in\r\n";
  const shell::MessageTable messages;

  ASSERT_TRUE(disk.put(QStringLiteral("ftp.log"), echoed));
  Answers roomy;
  EXPECT_EQ(shell::Sendftp(QStringLiteral("report.htm"), upload, messages, roomy), shell::FtpOutcome::Delivered);
  EXPECT_EQ(disk.read(QStringLiteral("ftp.log")), QByteArray("PASS ********\r\n230 Logged in\r\n"));
  EXPECT_EQ(roomy.told, QStringList{messages.mainform(1)});

  disk.fillHolding(QStringLiteral("ftp.log"), echoed);
  Answers full;
  EXPECT_EQ(shell::Sendftp(QStringLiteral("report.htm"), upload, messages, full), shell::FtpOutcome::Delivered);
  ASSERT_EQ(full.told.size(), 2);
  EXPECT_TRUE(full.told[0].contains(disk.file(QStringLiteral("ftp.log")))) << full.told[0].toStdString();
  EXPECT_TRUE(full.told[0].contains(QStringLiteral("недостаточно места на диске"))) << full.told[0].toStdString();
  EXPECT_FALSE(full.told[0].contains(upload.password));
  EXPECT_EQ(full.told[1], messages.mainform(1));
  EXPECT_FALSE(QFile::exists(disk.file(QStringLiteral("ftp.log"))));
  EXPECT_EQ(disk.entries(), QStringList());
}

}  // namespace
