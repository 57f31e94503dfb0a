// Receipt desks as processes of their own: a purchase stopped dead at every named step of its posting, then posted
// again; and a receipt desk and a sale desk posting the same goods at once through a Firebird server of the test's own.
#include "fiscal/cash_book.h"
#include "support/balance_chains.h"
#include "support/desk_process.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

namespace receipttest {
using testsupport::brokenChains;

namespace {

using shell::Currency;

using testsupport::DeskRun;
using testsupport::finish;
using testsupport::startDesk;

// Goods 5 and 6 (60 / 100 and 150 / 250) with 1,000 each in warehouse 0,
// the supplier "17", the sale desk's buyer "77", 1,000 in the cash book.
void prepareShop(shell::Db& db) {
  using testsupport::GoodsRow;
  // The costs of 60 and 150 are the starting point for the price check: posting the drill's
  // purchase moves goods 5 from 60 to 61.
  testsupport::addGoods(db, GoodsRow(5, QStringLiteral("Чай чёрный"), 100).withCost(60));
  testsupport::addGoods(db, GoodsRow(6, QStringLiteral("Кофе"), 250).withCost(150));
  testsupport::addFirm(db, 17, QStringLiteral("17"), QStringLiteral("Поставщик"), 0, 1);
  testsupport::addFirm(db, 7, QStringLiteral("77"), QStringLiteral("Покупатель"));
  testsupport::addLedgerRow(db, 5, 0, 1, 1000);
  testsupport::addLedgerRow(db, 6, 0, 1, 1000);
  // Every later cash check counts from this opening 1,000: one posted receipt of 244 leaves 1000 -
  // 244 = 756.
  fiscal::CashDocument opening;
  opening.amount = Currency::fromInt(1000);
  opening.date = QDate::currentDate();
  opening.time = QTime::currentTime();
  opening.directionWord = QStringLiteral("Приход");
  fiscal::writeCashDocument(db, opening);
  // The desks are processes with connections of their own, so they can see these rows only once
  // they are committed.
  db.commit();
}

// QVariant::toInt turns a null into 0, so an empty column and a stored 0 read alike in the checks.
int scalarInt(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  return db.scalar(sql, values).toInt();
}

// ------------------------------------------------------------ stopped dead at a step of a posting

struct KillCase {
  // The step name is handed to startDesk; "none" marks the control run, which is left to finish.
  const char* step;
  bool posted;  // the receipt is posted after the stop
};

// GoogleTest finds this function by argument-dependent lookup and prints the step name instead of
// the struct's raw bytes.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.step; }

// Holds no state: each case builds its own database and home folder in the test body, so a killed
// desk leaves nothing behind for the next case.
class ReceiptKillDrill : public testing::TestWithParam<KillCase> {};

// One desk posts a purchase and dies at the given step, the database is checked, and an unposted
// receipt is then posted by a second process and checked again. The commit is the dividing line:
// before it no trace of the posting may remain, after it the whole posting must be there.
TEST_P(ReceiptKillDrill, LeavesThePurchaseWholeOrAbsent) {
  const KillCase& c = GetParam();
  testsupport::TestDatabase database;
  prepareShop(database.db());
  database.db().close();  // the embedded file is the desk's alone while it runs
  testsupport::TemporaryProgramFolder home(false);
  // Both runs share these arguments, so the second desk works on the very database file the killed
  // one left.
  const QStringList desk{QStringLiteral("--home"), home.path(), QStringLiteral("--database"), database.path()};

  const DeskRun killed = finish(startDesk(QStringLiteral(RECEIPT_DRILL), QStringList{QStringLiteral("post")} + desk,
                                          std::string(c.step) == "none" ? QString() : QString::fromLatin1(c.step)));
  if (std::string(c.step) == "none") {
    ASSERT_EQ(killed.code, 0) << killed.text();
  } else {
    // A desk that never reaches the named step would end normally and fail here, so a renamed or
    // dropped step cannot pass as a survived kill.
    ASSERT_EQ(killed.status, QProcess::CrashExit) << "not stopped at " << c.step << ": " << killed.text();
  }

  shell::Db& db = database.db();
  db.open(database.params());
  // The number is read from the newest journal row because a killed desk cannot be relied on to
  // have printed it.
  const QString number =
      db.scalar(QStringLiteral("select first 1 FNUMDOC from TJPRICHOD order by FID desc")).toString().trimmed();
  ASSERT_FALSE(number.isEmpty()) << "the receipt is saved before its posting begins";
  // The same list describes both states. With posted false it is a receipt that is saved but has
  // touched neither stock, prices nor cash.
  const auto check = [&](bool posted) {
    // The two document lines belong to the saving, so they are expected in either state.
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TDDPRICHOD where FNUMDOC = ?"), {number}), 2);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FREG1 from TJPRICHOD where FNUMDOC = ?"), {number}), posted ? 1 : 0);
    // One ledger row for each of the two goods; a single row would match neither expected count.
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TOSTATOK where FNUMDOC = ?"), {number}),
              posted ? 2 : 0);
    // Rows of both cash tables are added together, so a cash entry written by halves gives 1 and
    // fails whichever state is expected.
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TKASSAR where FDOCSCLAD = ?"), {number.toInt()}) +
                  scalarInt(db, QStringLiteral("select count(*) from TKASSA where FDOCSCLAD = ?"), {number.toInt()}),
              posted ? 2 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FCENAZ from TNOMENKL where FID = 5")), posted ? 61 : 60);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FRORDER from TDPRICHOD where FNUMDOC = ?"), {number}) != 0, posted);
    // The purchase brings two of goods 5, so the last balance goes from 1000 to 1002.
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 0")),
              posted ? 1002 : 1000);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc")),
              posted ? 756 : 1000);
    EXPECT_EQ(brokenChains(db), "");
    const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
    EXPECT_EQ(kept, rebuilt);
  };
  check(c.posted);
  // The embedded file has to be released again before the second desk can open it.
  db.close();

  // The storekeeper posts it again from the journal.
  if (!c.posted) {
    // The repost names the saved document by its number, so the desk posts that receipt and does
    // not write a new one.
    const DeskRun again =
        finish(startDesk(QStringLiteral(RECEIPT_DRILL),
                         QStringList{QStringLiteral("repost"), QStringLiteral("--number"), number} + desk));
    EXPECT_EQ(again.code, 0) << again.text();
  }
  db.open(database.params());
  // The repost must not add to leftovers of the first attempt: had that one counted too, the
  // balance would be 1004 and the cash 512.
  check(true);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJPRICHOD")), 1);
}

// Only "none" and "receipt-committed" expect a posted receipt; a stop at "receipt-before-commit",
// with the work done but not committed, must still leave it unposted.
INSTANTIATE_TEST_SUITE_P(Steps, ReceiptKillDrill,
                         testing::Values(KillCase{"none", true}, KillCase{"receipt-saved", false},
                                         KillCase{"receipt-ledger-written", false},
                                         KillCase{"receipt-prices-written", false},
                                         KillCase{"receipt-cash-written", false},
                                         KillCase{"receipt-before-commit", false}, KillCase{"receipt-committed", true}),
                         [](const testing::TestParamInfo<KillCase>& info) {
                           // GoogleTest does not accept hyphens in test names, so
                           // "receipt-before-commit" becomes "receipt_before_commit".
                           std::string name = info.param.step;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// ------------------------------------------------------------ a receipt desk and a sale desk on one server

TEST(ReceiptAndSaleOnAServer, PostTheSameGoodsAtOnceAndEveryBalanceChains) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  shell::Db db;
  db.open(server.params(path));
  prepareShop(db);

  // Both desks post this many documents, and every expected total below is derived from it.
  constexpr int kDocuments = 25;
  testsupport::TemporaryProgramFolder receiptHome(false), saleHome(false);
  // The two desks differ in their home folder and in the option that carries the document count;
  // server, database and goods are the same, which makes them compete for the same balances.
  const auto arguments = [&](const testsupport::TemporaryProgramFolder& home, const char* count) {
    return QStringList{QStringLiteral("post"),
                       QStringLiteral("--home"),
                       home.path(),
                       QStringLiteral("--database"),
                       path,
                       QStringLiteral("--host"),
                       server.host(),
                       QStringLiteral("--password"),
                       testsupport::FirebirdServer::password(),
                       QString::fromLatin1(count),
                       QString::number(kDocuments),
                       QStringLiteral("--goods"),
                       QStringLiteral("5,6")};
  };
  // Both processes are started before either is waited for; finishing the first before starting
  // the second would take away the overlap under test.
  QProcess* receipts = startDesk(QStringLiteral(RECEIPT_DRILL), arguments(receiptHome, "--receipts"));
  QProcess* sales = startDesk(QStringLiteral(DESK_DRILL), arguments(saleHome, "--sales"));
  const DeskRun receiptRun = finish(receipts);
  const DeskRun saleRun = finish(sales);
  ASSERT_EQ(receiptRun.code, 0) << receiptRun.text();
  ASSERT_EQ(saleRun.code, 0) << saleRun.text();
  EXPECT_EQ(receiptRun.count(QStringLiteral("posted ")), kDocuments) << receiptRun.text();
  EXPECT_EQ(saleRun.count(QStringLiteral("posted ")), kDocuments) << saleRun.text();

  // Ends any transaction still open on this connection, so the reads below start a new one and see
  // what the desks committed.
  db.rollback();
  EXPECT_EQ(brokenChains(db), "");
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJPRICHOD where FREG1 = 1")), kDocuments);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1")), kDocuments);
  // Each receipt brought two of each goods and paid 244; each sale took one and paid 50 in.
  const int soldOut = scalarInt(db, QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 2 and FKODOB = 2"));
  EXPECT_EQ(soldOut, kDocuments);
  // Two goods at 1,000 make 2000. Each receipt adds 2 + 2 and each sale takes 1, so 2000 + 100 -
  // 25 = 2075, in whatever order the desks got through.
  EXPECT_EQ(scalarInt(db, QStringLiteral("select sum(FITOGO) from TOSTATOK_LAST where FSCLAD = 0")),
            2000 + 4 * kDocuments - kDocuments);
  // 1000 + 1250 - 6100 = -3850. The newest cash row carries the running balance, so an entry
  // computed from a stale predecessor would shift this figure.
  EXPECT_EQ(scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc")),
            1000 + 50 * kDocuments - 244 * kDocuments);
  const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
  EXPECT_EQ(kept, rebuilt);
}

// A receipt saved unposted and opened on two desks, which post it at once:
// it is posted once, and the other desk is told or refused.
TEST(ReceiptAndSaleOnAServer, ASavedReceiptPostedByTwoDesksAtOnceIsPostedOnce) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  shell::Db db;
  db.open(server.params(path));
  prepareShop(db);
  testsupport::TemporaryProgramFolder first(false), second(false);
  // Leaves out the command word, which the callers put in front: "save" first, then "repost" with
  // a number.
  const auto desk = [&](const testsupport::TemporaryProgramFolder& home) {
    return QStringList{
        QStringLiteral("--home"), home.path(),   QStringLiteral("--database"), path,
        QStringLiteral("--host"), server.host(), QStringLiteral("--password"), testsupport::FirebirdServer::password()};
  };
  // The save is waited for, because both later desks need the number of a receipt that is already
  // stored.
  const DeskRun saved =
      finish(startDesk(QStringLiteral(RECEIPT_DRILL), QStringList{QStringLiteral("save")} + desk(first)));
  ASSERT_EQ(saved.code, 0) << saved.text();
  // From a line such as "saved 12" this keeps "12". Without such a line value(0) yields an empty
  // string, which the next assertion catches.
  const QString number = saved.lines.filter(QStringLiteral("saved ")).value(0).section(u' ', 1);
  ASSERT_FALSE(number.isEmpty()) << saved.text();

  const QStringList repost{QStringLiteral("repost"), QStringLiteral("--number"), number};
  QProcess* a = startDesk(QStringLiteral(RECEIPT_DRILL), repost + desk(first));
  QProcess* b = startDesk(QStringLiteral(RECEIPT_DRILL), repost + desk(second));
  const DeskRun runA = finish(a);
  const DeskRun runB = finish(b);
  // Which desk wins is left open, so the lines of both runs are added up: one "posted" and, below,
  // one "failed" between them. The exit codes are not compared, for the same reason.
  EXPECT_EQ(runA.count(QStringLiteral("posted ")) + runB.count(QStringLiteral("posted ")), 1) << runA.text() << "\n--\n"
                                                                                              << runB.text();
  EXPECT_EQ(runA.count(QStringLiteral("failed ")) + runB.count(QStringLiteral("failed ")), 1) << runA.text() << "\n--\n"
                                                                                              << runB.text();

  db.rollback();
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJPRICHOD")), 1);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select FREG1 from TJPRICHOD where FNUMDOC = ?"), {number}), 1);
  // Two rows are one posting of two goods; a double posting would leave four, and a balance of
  // 1004 instead of 1002.
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TOSTATOK where FNUMDOC = ?"), {number}), 2);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TKASSAR where FDOCSCLAD = ?"), {number.toInt()}), 1);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 0")), 1002);
  EXPECT_EQ(brokenChains(db), "");
  const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
  EXPECT_EQ(kept, rebuilt);
}

}  // namespace
}  // namespace receipttest
