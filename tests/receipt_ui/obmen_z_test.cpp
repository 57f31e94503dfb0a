// The purchase CSV exchange window: F4 heights, a bad file told with its line, the import into the receipt on screen,
// and today's exchange file deleted only when it is the file imported.
#include "receipt/ui/obmen_z.h"
#include "receipt_fixture.h"
#include "support/small_disk.h"

#include <QFile>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTemporaryDir>

namespace receipttest {
namespace {

class ObmenZ : public ReceiptFixture {
 protected:
  ObmenZ() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (7, '7', 'Косметика', 0)"));
    db().commit();
    services.settings.yafolder = exchange.path();
    services.settings.id_mag = 3;
    window.hooks.receipt = [this] { return &document; };
    window.hooks.receiptFilled = [this] { ++filled; };
  }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = exchange.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  QTemporaryDir exchange;
  QStringList messages;
  int filled = 0;
  shell::FormEnvironment environment{false, [this](const QString& t) { messages << t; }};
  receipt::Tf_obmen_z window{environment, services};
};

TEST_F(ObmenZ, F4SwitchesTheHeights) {
  window.openFromDocument(QPoint(0, 0));
  EXPECT_EQ(window.height(), 487);
  QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
  QCoreApplication::sendEvent(window.StringGrid1, &f4);
  EXPECT_EQ(window.height(), 638);
  QCoreApplication::sendEvent(window.StringGrid1, &f4);
  EXPECT_EQ(window.height(), 487);
  QCoreApplication::sendEvent(&window, &f4);
  EXPECT_EQ(window.height(), 930);
}

// The openers place the window by its width at the screen's right edge: showing it must not widen it.
TEST_F(ObmenZ, KeepsItsWidthWhenShown) {
  const int placedBy = window.width();
  window.openFromDocument(QPoint(0, 0));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.width(), placedBy);
}

TEST_F(ObmenZ, ImportsTodaysFileAndDeletesItOnlyThen) {
  const QString today = receipt::todaysPurchaseFileName(QDate::currentDate(), 3);
  const QString bad = write(today, "Мыло;;;1;2;3\nКрем;;;x;2;1\n");
  window.openWithFile(bad);
  ASSERT_EQ(window.StringGrid1->rowCount(), 2);
  window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(0, 0));
  window.SpeedButton3Click();
  // The bad price names line 2; nothing reaches the receipt and the file stays.
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().startsWith(QStringLiteral("2-Ошибка в строке."))) << messages.last().toStdString();
  EXPECT_TRUE(document.isEmpty());
  EXPECT_TRUE(QFile::exists(bad));

  // Another file of the same lines imported: today's file is not the one read, so it stays.
  const QString other = write(QStringLiteral("other.csv"), "Мыло;;;1;2;3\n");
  window.Readcsv1(other);
  window.SpeedButton3Click();
  EXPECT_EQ(filled, 1) << messages.join(u"|").toStdString();
  EXPECT_EQ(document.rowCount(), 2);
  EXPECT_TRUE(QFile::exists(bad));

  write(today, "Мыло;;;1;2;3\nКрем;;;1.5;2;1\n");
  window.Readcsv1(bad);
  window.SpeedButton3Click();
  EXPECT_EQ(filled, 2);
  EXPECT_EQ(document.rowCount(), 3);
  EXPECT_FALSE(QFile::exists(bad));
}

// The purchase CSV saved over an older file on a full disk: the older file
// stays byte for byte, nothing is left beside it, and the operator is told
// the file and the full disk, not "saved".
TEST_F(ObmenZ, ASaveOnAFullDiskKeepsTheOlderFile) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  window.Readcsv1(write(QStringLiteral("in.csv"), "Мыло;;;1;2;3\nКрем;;;1.5;2;1\n"));
  ASSERT_EQ(window.StringGrid1->rowCount(), 2);
  disk.fillHolding(QStringLiteral("out.csv"));
  window.hooks.chooseFile = [&](bool) { return disk.file(QStringLiteral("out.csv")); };
  messages.clear();
  window.SpeedButton4Click();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("out.csv"), messages[0]));
}

TEST_F(ObmenZ, AReadErrorNamesTheFileAndLine) {
  const QString path = write(QStringLiteral("long.csv"), "a;b\n1;2;3;4;5;6;7;8;9;10;11;12;13\n");
  window.Readcsv1(path);
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().contains(QStringLiteral("long.csv, строка 2"))) << messages.last().toStdString();
  EXPECT_EQ(window.StringGrid1->rowCount(), 1);  // the line before stays
  EXPECT_TRUE(window.fileRead().isEmpty());
}

}  // namespace
}  // namespace receipttest
