// A desk stopped dead twice under one sale on a server: after its receipt printed, then after the save that posts it
// again. The next start names the document that stands, and the sale is posted with the one receipt.
#include "fiscal/cash_journal.h"
#include "fiscal/devices.h"
#include "fiscal/register_emulation.h"
#include "sale/interrupted_posting.h"
#include "support/desk_process.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>

namespace saletest::receipt_once {

using shell::Currency;
using testsupport::DeskRun;

static DeskRun runDesk(const QStringList& arguments, const QString& killAt = QString()) {
  return testsupport::finish(testsupport::startDesk(QStringLiteral(DESK_DRILL), arguments, killAt));
}

static int scalarInt(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  return db.scalar(sql, values).toInt();
}

static QString scalarText(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  return db.scalar(sql, values).toString().trimmed();
}

// The drills' goods 5 with 1,000 in stock, a buyer, 1,000 in the cash book.
static void prepareShop(shell::Db& db) {
  using testsupport::GoodsRow;
  testsupport::addGoods(db, GoodsRow(5, QStringLiteral("Чай чёрный"), 100).withCost(60));
  testsupport::addFirm(db, 7, QStringLiteral("77"), QStringLiteral("Покупатель"));
  testsupport::addLedgerRow(db, 5, 0, 1, 1000);
  fiscal::CashDocument opening;
  opening.amount = Currency::fromVariant(1000.0);
  opening.date = QDate::currentDate();
  opening.time = QTime::currentTime();
  opening.directionWord = QStringLiteral("Приход");
  fiscal::writeCashDocument(db, opening);
  db.commit();
}

// One desk's shop on a private server: the drill desk's arguments, its register and the journal's last number.
class DeskOnAServer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
    db.open(server.params(path));
    prepareShop(db);
    desk = {
        QStringLiteral("--home"), home.path(),   QStringLiteral("--database"), path,
        QStringLiteral("--host"), server.host(), QStringLiteral("--password"), testsupport::FirebirdServer::password()};
  }
  fiscal::RegisterState receipts() { return fiscal::RegisterEmulation(devices, QStringLiteral("register2")).state(); }
  QString lastNumber() {
    db.commitRetaining();
    return scalarText(db, QStringLiteral("select first 1 FNUMDOC from TJRASCHOD order by FID desc"));
  }
  QString note() const { return home.path() + QStringLiteral("devices/pending_receipt.json"); }

  testsupport::FirebirdServer server;
  QString path;
  testsupport::TemporaryProgramFolder home{false};
  shell::Db db;
  QStringList desk;
  fiscal::Devices devices{fiscal::DeviceEnvironment{home.path() + QStringLiteral("devices/"), {}, {}}};
};

class StoppedTwiceUnderASale : public DeskOnAServer {};

TEST_F(StoppedTwiceUnderASale, TheReceiptFollowsTheSaveAndPrintsOnce) {
  // Stopped with the receipt on paper: the note keeps it.
  const DeskRun printed = runDesk(QStringList{QStringLiteral("post")} + desk, QStringLiteral("receipt-printed"));
  ASSERT_EQ(printed.status, QProcess::CrashExit) << printed.text();
  const QString first = lastNumber();
  ASSERT_EQ(receipts().receiptNumber, 1);

  // Posted again without a start between, and stopped right after the save.
  const DeskRun saved = runDesk(QStringList{QStringLiteral("repost"), QStringLiteral("--number"), first} + desk,
                                QStringLiteral("sale-saved"));
  ASSERT_EQ(saved.status, QProcess::CrashExit) << saved.text();
  const QString second = lastNumber();
  ASSERT_NE(second, first);
  EXPECT_EQ(receipts().receiptNumber, 1);
  // The save took the receipt over with its commit.
  EXPECT_FALSE(scalarText(db, QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {second}).isEmpty());

  // The next start names the document that stands, not the one it replaced.
  const DeskRun recovered = runDesk(QStringList{QStringLiteral("recover")} + desk);
  ASSERT_EQ(recovered.code, 0) << recovered.text();
  const QStringList found = recovered.lines.filter(QStringLiteral("recovered ")).value(0).split(u' ');
  EXPECT_EQ(found.value(1).toInt(), static_cast<int>(sale::InterruptedReceipt::PrintedKept)) << recovered.text();
  EXPECT_EQ(found.value(2), second) << recovered.text();
  EXPECT_EQ(recovered.lines.filter(QStringLiteral("told ")).join(u'\n').contains(second), true) << recovered.text();
  EXPECT_FALSE(QFile::exists(note()));

  const DeskRun again = runDesk(QStringList{QStringLiteral("repost"), QStringLiteral("--number"), second} + desk);
  EXPECT_EQ(again.code, 0) << again.text();
  EXPECT_EQ(receipts().receiptNumber, 1);
  db.commitRetaining();
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1")), 1);
  EXPECT_EQ(scalarText(db, QStringLiteral("select FNUMFR from TJRASCHOD where FREG1 = 1")), QStringLiteral("1"));
  EXPECT_FALSE(QFile::exists(note()));
}

// Stopped after the print, started (the journal row now keeps the receipt),
// then stopped again while posting it from the journal: the start after that
// names the sale, whether the note of the second posting is there or lost,
// and posting it prints nothing.
struct SecondStop {
  const char* name;
  const char* step;
  bool noteLost;  // the note did not outlive the second stop: the journal alone names the sale
};

void PrintTo(const SecondStop& c, std::ostream* out) { *out << c.name; }

class StoppedAgainAfterTheStart : public DeskOnAServer, public testing::WithParamInterface<SecondStop> {};

TEST_P(StoppedAgainAfterTheStart, TheNextStartNamesThePrintedSaleAndItPostsWithoutPrinting) {
  const SecondStop& c = GetParam();
  ASSERT_EQ(runDesk(QStringList{QStringLiteral("post")} + desk, QStringLiteral("receipt-printed")).status,
            QProcess::CrashExit);
  const QString first = lastNumber();
  const DeskRun started = runDesk(QStringList{QStringLiteral("recover")} + desk);
  ASSERT_EQ(started.code, 0) << started.text();
  ASSERT_FALSE(QFile::exists(note()));

  const DeskRun stopped = runDesk(QStringList{QStringLiteral("repost"), QStringLiteral("--number"), first} + desk,
                                  QString::fromUtf8(c.step));
  ASSERT_EQ(stopped.status, QProcess::CrashExit) << stopped.text();
  const QString second = lastNumber();
  ASSERT_NE(second, first);
  ASSERT_EQ(scalarInt(db, QStringLiteral("select FREG1 from TJRASCHOD where FNUMDOC = ?"), {second}), 0);
  if (c.noteLost) QFile::remove(note());

  const DeskRun recovered = runDesk(QStringList{QStringLiteral("recover")} + desk);
  ASSERT_EQ(recovered.code, 0) << recovered.text();
  const QString told = recovered.lines.filter(QStringLiteral("told ")).join(u'\n');
  EXPECT_TRUE(told.contains(QStringLiteral("№ ") + second + u' ')) << recovered.text();
  EXPECT_TRUE(told.contains(QStringLiteral("напечатан"))) << recovered.text();

  const DeskRun again = runDesk(QStringList{QStringLiteral("repost"), QStringLiteral("--number"), second} + desk);
  EXPECT_EQ(again.code, 0) << again.text();
  EXPECT_EQ(receipts().receiptNumber, 1);
  db.commitRetaining();
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1")), 1);
  EXPECT_EQ(scalarText(db, QStringLiteral("select FNUMFR from TJRASCHOD where FREG1 = 1")), QStringLiteral("1"));
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 0")), 0);
  EXPECT_FALSE(QFile::exists(note()));
}

INSTANTIATE_TEST_SUITE_P(Steps, StoppedAgainAfterTheStart,
                         testing::Values(SecondStop{"SaleSaved", "sale-saved", false},
                                         SecondStop{"JournalMarked", "journal-marked", false},
                                         SecondStop{"BeforeCommit", "before-commit", false},
                                         SecondStop{"BeforeCommitNoteLost", "before-commit", true}),
                         [](const testing::TestParamInfo<SecondStop>& info) { return std::string(info.param.name); });

}  // namespace saletest::receipt_once
