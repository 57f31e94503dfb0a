// Sendftp against an FTP server of the test's own on loopback.
#include "shell/ftp_upload.h"
#include "shell/message_table.h"
#include "support/ftp_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Stands in for the operator: it answers each question with ok and keeps what was shown, so that
// tests can check the wording and the number of messages.
struct Answers : shell::FtpDialogs {
  bool ok = true;
  QStringList asked, told;
  bool confirm(const QString& text, const QString& title) override {
    // The title goes in front with no separator; expected texts must be joined the same way.
    asked << title + text;
    return ok;
  }
  void tell(const QString& text) override { told << text; }
};

// A file that cannot be opened reads as empty, so a search for something in it finds nothing; a
// test that relies on the file must check that it exists.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper only, not
// its caller.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class FtpUpload : public testing::Test {
 protected:
  void SetUp() override {
    // Without a server the tests are skipped, not failed: GTEST_SKIP returns from SetUp and the
    // test body does not run.
    if (!server_.start()) GTEST_SKIP() << server_.error().toStdString();
    upload_.exchangeFolder = exchange_.path();
    upload_.logFolder = program_.path();
    upload_.url = server_.url();
    upload_.login = testsupport::FtpServer::user();
    upload_.password = testsupport::FtpServer::password();
    page_ = QByteArray("<html>\xd0\x9e\xd1\x82\xd1\x87\xd0\xb5\xd1\x82</html>\r\n\0\x01\xff", 31);
    writeFile(exchange_.filePath(QStringLiteral("report.htm")), page_);
  }

  // The password shows nowhere: not in the log, not on screen.
  void expectNoPassword(const Answers& answers) {
    const QByteArray secret = testsupport::FtpServer::password().toUtf8();
    EXPECT_FALSE(readFile(program_.filePath(QStringLiteral("ftp.log"))).contains(secret));
    for (const QString& text : answers.asked + answers.told)
      EXPECT_FALSE(text.contains(testsupport::FtpServer::password()));
  }

  testsupport::FtpServer server_;
  // The fixture is made anew for each test, so neither a log nor an exchange file carries over.
  QTemporaryDir exchange_, program_;
  shell::FtpUpload upload_;
  shell::MessageTable messages_;
  QByteArray page_;
};

TEST_F(FtpUpload, TheFileArrivesByteForByte) {
  Answers answers;
  EXPECT_EQ(shell::Sendftp(QStringLiteral("report.htm"), upload_, messages_, answers), shell::FtpOutcome::Delivered);
  EXPECT_EQ(readFile(server_.folder() + QStringLiteral("report.htm")), page_);
  ASSERT_EQ(answers.asked.size(), 1);
  // The question names the full path of the log, after the two table texts.
  EXPECT_EQ(answers.asked[0], messages_.mainform(42) + messages_.mainform(41) + QDir(program_.path()).path() +
                                  QStringLiteral("/ftp.log"));
  EXPECT_EQ(answers.told, QStringList{messages_.mainform(1)});
  EXPECT_EQ(QDir(server_.folder()).entryList(QDir::Files), QStringList{QStringLiteral("report.htm")});
  EXPECT_TRUE(QFile::exists(program_.filePath(QStringLiteral("ftp.log"))));
  expectNoPassword(answers);
}

TEST_F(FtpUpload, FailuresSay40AndLeaveTheEarlierRemoteFileWhole) {
  // An earlier copy on the server shows whether a failed upload has touched it.
  writeFile(server_.folder() + QStringLiteral("report.htm"), "earlier");
  struct Case {
    const char* name;
    QString login, password, file;
  };
  // Each case stops at a different point: at the login, at the server's refusal to store, and at a
  // local file that does not exist.
  const Case cases[] = {
      {"wrong password", testsupport::FtpServer::user(), QStringLiteral("wrong"), QStringLiteral("report.htm")},
      {"upload refused", testsupport::FtpServer::readOnlyUser(), testsupport::FtpServer::password(),
       QStringLiteral("report.htm")},
      {"no such file", testsupport::FtpServer::user(), testsupport::FtpServer::password(), QStringLiteral("none.htm")},
  };
  for (const Case& c : cases) {
    // A copy, so that one case's login does not reach the next.
    shell::FtpUpload upload = upload_;
    upload.login = c.login;
    upload.password = c.password;
    // Made fresh for each case, as told must hold exactly one message.
    Answers answers;
    EXPECT_EQ(shell::Sendftp(c.file, upload, messages_, answers), shell::FtpOutcome::Failed) << c.name;
    EXPECT_EQ(answers.told, QStringList{messages_.mainform(40)}) << c.name;
    EXPECT_EQ(readFile(server_.folder() + QStringLiteral("report.htm")), QByteArray("earlier")) << c.name;
    expectNoPassword(answers);
  }
}

// The operator is asked before anything is sent: a refusal gives Cancelled, with no further
// message and no file on the server.
TEST_F(FtpUpload, CancelRunsNothing) {
  Answers answers;
  answers.ok = false;
  EXPECT_EQ(shell::Sendftp(QStringLiteral("report.htm"), upload_, messages_, answers), shell::FtpOutcome::Cancelled);
  EXPECT_TRUE(answers.told.isEmpty());
  EXPECT_FALSE(QFile::exists(server_.folder() + QStringLiteral("report.htm")));
}

// Checks the argument list as built, so no server is needed and the paths need not exist.
TEST(FtpArguments, TheLoginGoesInAFileNeverOnTheCommandLine) {
  shell::FtpUpload upload;
  upload.exchangeFolder = QStringLiteral("/x/exchange");
  upload.logFolder = QStringLiteral("/x/prog");
  upload.url = QStringLiteral("ftp://shop.example:2121/reports");
  upload.login = QStringLiteral("user1");
  upload.password = QStringLiteral("secret");
  const QStringList arguments = shell::ftpArguments(upload, QStringLiteral("/tmp/login"), QStringLiteral("a.htm"));
  // The address is taken apart: port 2121 follows -P and /reports stands before the local file,
  // while the host is not in the list.
  EXPECT_EQ(arguments, (QStringList{"-f", "/tmp/login", "-d", "/x/prog/ftp.log", "-t", "30", "-r", "0", "-T",
                                    ".upload-", "-P", "2121", "/reports", "/x/exchange/a.htm"}));
  for (const QString& argument : arguments) {
    EXPECT_FALSE(argument.contains(QStringLiteral("secret")));
    EXPECT_FALSE(argument.contains(QStringLiteral("user1")));
  }
  // An address with no scheme, port or folder: port 0 stands for none given, and the folder
  // becomes the root.
  const shell::FtpAddress plain = shell::parseFtpUrl(QStringLiteral("files.example"));
  EXPECT_EQ(plain.host, QStringLiteral("files.example"));
  EXPECT_EQ(plain.port, 0);
  EXPECT_EQ(plain.folder, QStringLiteral("/"));
}

}  // namespace
