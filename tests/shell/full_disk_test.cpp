// A posting on a disk that fills: the operator reads what happened in Russian, and nothing is half-written.
#include "fiscal/cash_orders.h"
#include "shell/db_error.h"
#include "shell/whole_file.h"
#include "support/small_disk.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

TEST(FullDisk, APostingSaysSoInRussianAndWritesNothingHalf) {
  const qint64 databaseSize = QFileInfo(testsupport::templateDatabasePath()).size();
  testsupport::SmallDisk disk(databaseSize + 256 * 1024);
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QString path = disk.file(QStringLiteral("shop.fdb"));
  ASSERT_TRUE(testsupport::copyTemplateDatabase(path));
  shell::ConnectionParams params;
  params.databaseName = path;
  QString message;
  int posted = 0;
  {
    shell::Db db;
    db.open(params);
    disk.fill();
    fiscal::CashOrderState state;
    fiscal::OrderEntry entry;
    entry.amount = shell::Currency::fromInt(10);
    entry.firm = {QStringLiteral("1"), QStringLiteral("Фирма")};
    entry.counterparty = {QStringLiteral("2"), QStringLiteral("Покупатель")};
    entry.typedName = QString(60, u'я');
    entry.directionWord = QStringLiteral("Приход");
    const QDateTime now(QDate(2026, 12, 1), QTime(10, 0));
    // Orders until the database wants a page the disk cannot give.
    for (int i = 0; i < 20000 && message.isEmpty(); ++i) {
      try {
        fiscal::CashOrder order = fiscal::startCashOrder(db, state, fiscal::CashDirection::Receipt, now);
        fiscal::postCashOrder(db, state, order, entry, now);
        ++posted;
      } catch (const shell::DbError& error) {
        message = error.text();
      }
    }
  }
  ASSERT_FALSE(message.isEmpty()) << "the disk never filled after " << posted << " orders";
  EXPECT_TRUE(message.startsWith(shell::diskFullMessage(disk.path().chopped(1)))) << message.toStdString();
  // Neither the engine's words nor its statement.
  EXPECT_FALSE(message.contains(QStringLiteral("insert"), Qt::CaseInsensitive)) << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("I/O error"))) << message.toStdString();

  disk.release();
  shell::Db db;
  db.open(params);
  // Every order that was reported posted is there, with its book row, and no more.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP")).toInt(), posted);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSA")).toInt(), posted);
  db.rollback();
}

}  // namespace

namespace {

// The engine's words come in the language of the process and not always with a file.
TEST(FullDisk, TheEngineWordsForAFullDiskAreRecognised) {
  struct Case {
    const char* server;
    const char* expected;  // the text's first line; empty: not a full disk
  };
  const Case cases[] = {
      {"I/O error during \"write\" operation for file \"/srv/db/shop.fdb\" - Error while trying to write to file - No "
       "space left on device",
       "Недостаточно места на диске (папка /srv/db)."},
      {"I/O error during \"write\" operation for file \"/tmp/firebird/fb_sort_x\" - Error while trying to write to "
       "file - На устройстве не осталось свободного места",
       "Недостаточно места на диске (папка /tmp/firebird)."},
      {"Disk quota exceeded", "Недостаточно места на диске."},
      {"update conflicts with concurrent update", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    const shell::DbError error(QStringLiteral("Ошибка выполнения запроса"), QStringLiteral("insert into tkassa"),
                               QString::fromUtf8(c.server));
    const QString expected = QString::fromUtf8(c.expected);
    EXPECT_EQ(error.isDiskFull(), !expected.isEmpty());
    if (expected.isEmpty()) continue;
    EXPECT_EQ(error.text().section(u'\n', 0, 0), expected);
    EXPECT_FALSE(error.text().contains(QStringLiteral("tkassa")));
    // Callers that show what() read the same.
    EXPECT_EQ(QString::fromUtf8(error.what()), error.text());
  }
}

}  // namespace
