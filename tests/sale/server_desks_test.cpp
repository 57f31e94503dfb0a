// Desks as processes of their own: two desks posting the same goods at once through a Firebird server of the test's
// own, and a desk stopped dead at every named step of a posting, then started again.
#include "fiscal/cash_book.h"
#include "fiscal/cash_journal.h"
#include "fiscal/devices.h"
#include "fiscal/register_emulation.h"
#include "inventory/stocktaking_counting.h"
#include "sale/interrupted_posting.h"
#include "sale/sales_journal.h"
#include "shell/firebird_services.h"
#include "shell/posting_unit.h"
#include "stock/ost_balances.h"
#include "support/balance_chains.h"
#include "support/desk_process.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStandardPaths>
#include <optional>

namespace saletest {
using testsupport::brokenChains;

namespace {

using shell::Currency;

using testsupport::DeskRun;
using testsupport::finish;

// A desk process over `database`; `killAt` names the step it stops dead at.
QProcess* startDesk(const QStringList& arguments, const QString& killAt = QString()) {
  return testsupport::startDesk(QStringLiteral(DESK_DRILL), arguments, killAt);
}

DeskRun runDesk(const QStringList& arguments, const QString& killAt = QString()) {
  return finish(startDesk(arguments, killAt));
}

// Until the desk says it waits at its step (started with --wait-for); false
// when it ended or said nothing for a long while.
bool waiting(QProcess* desk) {
  for (int silent = 0; silent < 120;) {
    while (desk->canReadLine())
      if (desk->readLine().startsWith("waiting")) return true;
    if (desk->state() == QProcess::NotRunning) return false;
    if (!desk->waitForReadyRead(1000)) ++silent;
  }
  return false;
}

// Sets the desks waiting at their step going.
void go(const QString& flag) {
  QFile file(flag);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The arguments of a desk on the test's server.
QStringList onServer(const testsupport::FirebirdServer& server, const QString& path,
                     const testsupport::TemporaryProgramFolder& home) {
  return {
      QStringLiteral("--home"), home.path(),   QStringLiteral("--database"), path,
      QStringLiteral("--host"), server.host(), QStringLiteral("--password"), testsupport::FirebirdServer::password()};
}

int receiptsOf(const testsupport::TemporaryProgramFolder& home) {
  fiscal::Devices devices(fiscal::DeviceEnvironment{home.path() + QStringLiteral("devices/"), {}, {}});
  return fiscal::RegisterEmulation(devices, QStringLiteral("register2")).state().receiptNumber;
}

// The shop of the drills: two goods with 1,000 in stock each, received two
// months ago, so that every first sale of a month closes the months between;
// a buyer, 1,000 in the cash book.
void prepareShop(shell::Db& db) {
  using testsupport::GoodsRow;
  testsupport::addGoods(db, GoodsRow(5, QStringLiteral("Чай чёрный"), 100).withCost(60));
  testsupport::addGoods(db, GoodsRow(6, QStringLiteral("Кофе"), 250).withCost(150));
  testsupport::addFirm(db, 7, QStringLiteral("77"), QStringLiteral("Покупатель"));
  testsupport::addLedgerRow(db, 5, 0, 1, 1000);
  testsupport::addLedgerRow(db, 6, 0, 1, 1000);
  db.exec(QStringLiteral("update TOSTATOK set FDATE = dateadd(-2 month to current_date)"));
  fiscal::CashDocument opening;
  opening.amount = Currency::fromVariant(1000.0);
  opening.date = QDate::currentDate();
  opening.time = QTime::currentTime();
  opening.directionWord = QStringLiteral("Приход");
  fiscal::writeCashDocument(db, opening);
  db.commit();
}

// The drills' shop on a copy of the template database on `server`, with `db` connected to it; its path.
QString servedShop(testsupport::FirebirdServer& server, shell::Db& db) {
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  db.open(server.params(path));
  prepareShop(db);
  return path;
}

int scalarInt(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  return db.scalar(sql, values).toInt();
}

// ------------------------------------------------------------ two desks on a server

TEST(FirebirdServerFixture, ServesACopyOfTheTemplateOnAPrivatePort) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  ASSERT_FALSE(path.isEmpty());
  shell::Db db;
  db.open(server.params(path));
  EXPECT_EQ(db.scalar(QStringLiteral("select mon$remote_protocol from mon$attachments where mon$attachment_id = "
                                     "current_connection"))
                .toString()
                .trimmed()
                .toStdString(),
            "TCPv4");
  shell::ConnectionParams wrong = server.params(path);
  wrong.password = QStringLiteral("wrong");
  shell::Db refused;
  EXPECT_THROW(refused.open(wrong), shell::DbError);
}

TEST(TwoDesksOnAServer, PostTheSameGoodsAtOnceAndEveryBalanceChains) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  shell::Db db;
  const QString path = servedShop(server, db);

  constexpr int kSales = 40;
  testsupport::TemporaryProgramFolder first(false), second(false);
  const auto arguments = [&](const testsupport::TemporaryProgramFolder& home) {
    return QStringList{QStringLiteral("post"),
                       QStringLiteral("--home"),
                       home.path(),
                       QStringLiteral("--database"),
                       path,
                       QStringLiteral("--host"),
                       server.host(),
                       QStringLiteral("--password"),
                       testsupport::FirebirdServer::password(),
                       QStringLiteral("--sales"),
                       QString::number(kSales),
                       QStringLiteral("--goods"),
                       QStringLiteral("5,6")};
  };
  QProcess* a = startDesk(arguments(first));
  QProcess* b = startDesk(arguments(second));
  const DeskRun runA = finish(a);
  const DeskRun runB = finish(b);
  ASSERT_EQ(runA.code, 0) << runA.text();
  ASSERT_EQ(runB.code, 0) << runB.text();
  EXPECT_EQ(runA.count(QStringLiteral("posted ")), kSales) << runA.text();
  EXPECT_EQ(runB.count(QStringLiteral("posted ")), kSales) << runB.text();

  db.rollback();
  EXPECT_EQ(brokenChains(db), "");
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1")), 2 * kSales);
  // Every sale took one from its goods and paid 50 into the book.
  EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 0")),
            1000 - kSales);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 6 and FSCLAD = 0")),
            1000 - kSales);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc")),
            1000 + 2 * kSales * 50);
  // Each desk's register printed one receipt per sale it posted, and each journal row keeps its receipt.
  for (const testsupport::TemporaryProgramFolder* home : {&first, &second}) {
    fiscal::Devices devices(fiscal::DeviceEnvironment{home->path() + QStringLiteral("devices/"), {}, {}});
    EXPECT_EQ(fiscal::RegisterEmulation(devices, QStringLiteral("register2")).state().receiptNumber, kSales);
  }
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1 and trim(FNUMFR) <> ''")),
            2 * kSales);
}

// A desk keeps its transaction open across its own postings (they commit
// retaining): what it reads for a window or a document must still be the
// shop as the other desks have left it when it asks, never as it was when
// the transaction began.
TEST(TwoDesksOnAServer, OneDesksListsAndStocktakingShowWhatTheOtherCommitted) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  shell::Db db;
  const QString path = servedShop(server, db);
  const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));

  const auto journalRows = [&] {
    sale::SalesJournalModel journal(db);
    sale::SalesJournalRequest request;
    request.from = request.to = today;
    journal.open(request);
    while (journal.fetchNext()) {
    }
    return journal.rowCount();
  };
  const auto cashRows = [&] {
    fiscal::CashJournalModel journal(db, fiscal::CashJournalList::Receipts);
    fiscal::CashJournalRequest request;
    request.from = request.to = today;
    journal.open(request);
    return journal.rowCount();
  };
  const auto shownStock = [&] {
    const stock::BalanceList list =
        stock::selectBalances(db, stock::BalanceSelection{QStringLiteral("1"), 0, QDate::currentDate(), {}, false});
    const std::optional<int> row = list.rowOfGoods(5);
    return row ? list.at(*row).balance.toString().toStdString() : std::string("none");
  };
  const auto bookStock = [&] {
    stock::StocktakingDocument document;
    document.header.date = QDate::currentDate();
    document.header.warehouse = 0;
    stock::fillFromBalances(db, document, {});
    for (const stock::StocktakingLine& line : document.lines)
      if (line.goods == 5) return line.book.toString().toStdString();
    return std::string("none");
  };

  // The first desk looks, and posts something of its own, committed retaining.
  ASSERT_EQ(journalRows(), 0);
  ASSERT_EQ(cashRows(), 1);
  ASSERT_EQ(shownStock(), "1000");
  ASSERT_EQ(bookStock(), "1000");
  {
    shell::PostingUnit unit(db);
    db.exec(QStringLiteral("update TNOMENKL set FCENAR = 110 where FID = 5"));
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  }
  ASSERT_TRUE(db.inTransaction());

  testsupport::TemporaryProgramFolder other(false);
  const DeskRun sold = runDesk(QStringList{QStringLiteral("post"), QStringLiteral("--sales"), QStringLiteral("3"),
                                           QStringLiteral("--goods"), QStringLiteral("5")} +
                               onServer(server, path, other));
  ASSERT_EQ(sold.code, 0) << sold.text();
  ASSERT_EQ(sold.count(QStringLiteral("posted ")), 3) << sold.text();

  // Asked again, without a restart or a new transaction of its own.
  EXPECT_EQ(journalRows(), 3);
  EXPECT_EQ(cashRows(), 4);
  EXPECT_EQ(shownStock(), "997");
  EXPECT_EQ(bookStock(), "997");
}

// Another desk's script (here an outside tool) adds a column with a
// default while this desk keeps its statements prepared: every row it
// writes afterwards has the column as the table now gives it.
TEST(TwoDesksOnAServer, KeptStatementsWriteWithTheSchemaAnotherDeskChanged) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  shell::Db db;
  db.open(server.params(path));
  db.exec(QStringLiteral("create table TKEPT (ID integer not null primary key, NAME varchar(10))"));
  db.commit();
  const QString insert = QStringLiteral("insert into TKEPT (ID, NAME) values (?, ?)");
  const QString update = QStringLiteral("update TKEPT set NAME = ? where ID = ?");
  db.execPrepared(insert, {1, QStringLiteral("до")});
  db.execPrepared(update, {QStringLiteral("до"), 1});
  db.commitRetaining();

  const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
  ASSERT_FALSE(isql.isEmpty());
  QProcess tool;
  tool.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                    QStringLiteral("-password"), testsupport::FirebirdServer::password(), server.host() + u':' + path});
  ASSERT_TRUE(tool.waitForStarted());
  tool.write(
      "alter table TKEPT add FLAG integer default 5;\ncommit;\n"
      "insert into TKEPT (ID, NAME) values (2, 'чужой');\ncommit;\nquit;\n");
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  // Within the transaction kept open, and in a posting after it.
  db.execPrepared(insert, {3, QStringLiteral("после")});
  db.commitRetaining();
  {
    shell::PostingUnit unit(db);
    db.execPrepared(update, {QStringLiteral("после"), 2});
    db.execPrepared(insert, {4, QStringLiteral("после")});
    unit.commit();
  }
  EXPECT_EQ(testsupport::queryRows(db, QStringLiteral("select ID, NAME, FLAG from TKEPT where ID > 1 order by ID")),
            "2|после|5; 3|после|5; 4|после|5");
}

// Two desks sell the same two goods, each sale both of them, one desk in the
// other's order of lines: from one warehouse, where the goods' kept balances
// are what they share, or from two, where they share the goods' rows kept
// over the warehouses (stock and year totals): the year's rows first written
// by these sales, or every row of goods never stocked before. Goods never
// stocked in the one warehouse both desks sell from have no row to lock
// before the first sale writes one: a desk whose sale met the other's first
// row posts it again at once, unseen by the seller. The server
// looks for a deadlock only after five minutes here, so desks that waited for
// each other in a circle would still be waiting when the test gives up on
// them.
struct Meeting {
  const char* name;
  int warehouseB;          // desk A sells from warehouse 0
  int stockedMonthsAgo;    // 13: the year's totals come with the first sale; 0: goods 8 and 9, never stocked
  int retriesAllowed = 0;  // postings that met the other desk's first row of a pair and went round again
};

class TwoDesksMeet : public testing::TestWithParam<Meeting> {};

TEST_P(TwoDesksMeet, SellingTheSameGoodsInOppositeOrderWithoutWaitingForEachOther) {
  const Meeting& meeting = GetParam();
  testsupport::FirebirdServer server;
  server.setDeadlockTimeout(300);
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  shell::Db db;
  const QString path = servedShop(server, db);
  const bool stocked = meeting.stockedMonthsAgo > 0;
  const QString goods = stocked ? QStringLiteral("5,6") : QStringLiteral("8,9");
  if (stocked && meeting.warehouseB != 0) {
    testsupport::addLedgerRow(db, 5, meeting.warehouseB, 1, 1000);
    testsupport::addLedgerRow(db, 6, meeting.warehouseB, 1, 1000);
  }
  if (!stocked) {
    testsupport::addGoods(db, testsupport::GoodsRow(8, QStringLiteral("Сахар"), 80).withCost(50));
    testsupport::addGoods(db, testsupport::GoodsRow(9, QStringLiteral("Соль"), 30).withCost(20));
  }
  db.exec(QStringLiteral("update TOSTATOK set FDATE = dateadd(? month to current_date)"),
          {-std::max(2, meeting.stockedMonthsAgo)});
  db.commit();

  constexpr int kSales = 15;
  testsupport::TemporaryProgramFolder first(false), second(false);
  const QString flag = first.path() + QStringLiteral("go");
  const auto sell = [&](const testsupport::TemporaryProgramFolder& home, const QString& goods, int warehouse) {
    return startDesk(QStringList{QStringLiteral("post"), QStringLiteral("--sales"), QString::number(kSales),
                                 QStringLiteral("--lines"), QStringLiteral("2"), QStringLiteral("--goods"), goods,
                                 QStringLiteral("--warehouse"), QString::number(warehouse),
                                 QStringLiteral("--wait-for"), flag} +
                     onServer(server, path, home));
  };
  QProcess* a = sell(first, goods, 0);
  QProcess* b = sell(second, goods.section(u',', 1, 1) + u',' + goods.section(u',', 0, 0), meeting.warehouseB);
  const bool bothWaiting = waiting(a) && waiting(b);
  go(flag);
  const DeskRun runA = finish(a, 120000);
  const DeskRun runB = finish(b, 120000);
  ASSERT_TRUE(bothWaiting) << runA.text() << "\n-----\n" << runB.text();
  ASSERT_EQ(runA.status, QProcess::NormalExit) << runA.text() << "\n-----\n" << runB.text();
  ASSERT_EQ(runB.status, QProcess::NormalExit) << runB.text() << "\n-----\n" << runA.text();
  EXPECT_EQ(runA.code, 0) << runA.text();
  EXPECT_EQ(runB.code, 0) << runB.text();
  // Posted at the first press: a desk that met the other one waited for it.
  EXPECT_EQ(runA.count(QStringLiteral("posted ")) + runB.count(QStringLiteral("posted ")), 2 * kSales)
      << runA.text() << "\n-----\n"
      << runB.text();
  EXPECT_EQ(runA.count(QStringLiteral("failed")) + runB.count(QStringLiteral("failed")), 0)
      << runA.text() << "\n-----\n"
      << runB.text();
  // Nor did a conflict take a posting back to try again: "posted <number> <receipt> <attempts> <ms>".
  const auto retried = [](const DeskRun& run) {
    int n = 0;
    for (const QString& line : run.lines)
      if (line.startsWith(QStringLiteral("posted ")) && line.section(u' ', 3, 3) != u"1") ++n;
    return n;
  };
  EXPECT_LE(retried(runA) + retried(runB), meeting.retriesAllowed) << runA.text() << "\n-----\n" << runB.text();

  db.rollback();
  EXPECT_EQ(brokenChains(db), "");
  const int sharing = meeting.warehouseB == 0 ? 2 : 1;  // desks selling from a warehouse
  for (const int warehouse : {0, meeting.warehouseB})
    for (const QString& item : goods.split(u','))
      EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = ? and FSCLAD = ?"),
                          {item.toInt(), warehouse}),
                (stocked ? 1000 : 0) - sharing * kSales);
  // Each sale's lines keep their numbers and order in the ledger's keys.
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TOSTATOK a join TOSTATOK b on b.FNUMDOC = a.FNUMDOC "
                                         "and b.FNS > a.FNS where a.FNUMDOC <> '' and b.FID < a.FID")),
            0);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc")),
            1000 + 2 * kSales * 100);
  EXPECT_EQ(receiptsOf(first) + receiptsOf(second), 2 * kSales);
  // Both desks' first sales of the month closed the months since the receipt of the goods at once; every total
  // either desk kept is a rebuild's.
  const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
  EXPECT_EQ(kept, rebuilt);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(distinct FTOVAR) from TOSTATOK_CLOSE where FSCLAD = 0")),
            stocked ? 2 : 0);
  EXPECT_EQ(scalarInt(db,
                      QStringLiteral("select count(*) from TOSTATOK_YEAR where FYEAR = extract(year from "
                                     "current_date) and COUT12 = ?"),
                      {2 * kSales}),
            2);
}

INSTANTIATE_TEST_SUITE_P(Desks, TwoDesksMeet,
                         testing::Values(Meeting{"OneWarehouse", 0, 2},
                                         Meeting{"TwoWarehousesInTheYearsFirstSales", 1, 13},
                                         Meeting{"TwoWarehousesSellingNewGoods", 1, 0},
                                         Meeting{"OneWarehouseSellingNewGoods", 0, 0, 2}),
                         [](const testing::TestParamInfo<Meeting>& info) { return std::string(info.param.name); });

// Desk A's register takes ten seconds over its receipt. Desk B sells the same
// goods meanwhile and posts at once: A holds no lock while its register
// prints, and its own sale posts after the receipt, behind B's.
TEST(TwoDesksOnAServer, ADeskSellsTheGoodsAnotherDesksRegisterIsPrintingFor) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  shell::Db db;
  const QString path = servedShop(server, db);

  testsupport::TemporaryProgramFolder slow(false), quick(false);
  ASSERT_TRUE(QDir().mkpath(slow.path() + QStringLiteral("devices")));
  {
    QFile script(slow.path() + QStringLiteral("devices/script.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("receipt delay 10000");
  }
  const auto sell = [&](const testsupport::TemporaryProgramFolder& home) {
    return QStringList{QStringLiteral("post"),    QStringLiteral("--sales"), QStringLiteral("1"),
                       QStringLiteral("--lines"), QStringLiteral("2"),       QStringLiteral("--goods"),
                       QStringLiteral("5,6")} +
           onServer(server, path, home);
  };
  QProcess* printing = startDesk(sell(slow));
  // A's receipt is under way once its note is on disk.
  const QString note = slow.path() + QStringLiteral("devices/pending_receipt.json");
  for (int i = 0; i < 600 && !QFile::exists(note) && printing->state() != QProcess::NotRunning; ++i)
    printing->waitForFinished(50);
  ASSERT_TRUE(QFile::exists(note)) << finish(printing).text();
  const DeskRun runB = runDesk(sell(quick));
  const DeskRun runA = finish(printing, 120000);
  EXPECT_EQ(runB.count(QStringLiteral("posted ")), 1) << runB.text();
  EXPECT_EQ(runA.count(QStringLiteral("posted ")), 1) << runA.text();

  db.rollback();
  EXPECT_EQ(brokenChains(db), "");
  // The first sale row of the goods is B's: B did not wait for A's receipt.
  const QString first =
      db.scalar(QStringLiteral("select FNUMDOC from TOSTATOK where FID = (select min(FID) from TOSTATOK where "
                               "FTOVAR = 5 and FCODEDOC = 2)"))
          .toString()
          .trimmed();
  EXPECT_TRUE(runB.lines.filter(QStringLiteral("posted ") + first + u' ').size() == 1) << first.toStdString() << "\n"
                                                                                       << runB.text() << "\n-----\n"
                                                                                       << runA.text();
  EXPECT_EQ(receiptsOf(slow) + receiptsOf(quick), 2);
  const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
  EXPECT_EQ(kept, rebuilt);
}

// Desk B's journal lists a saved sale as unposted; desk A posts it from its
// own journal; then B opens it or, already holding it open, posts it. The
// sale is posted once: B is told that another desk has it.
struct StaleJournalCase {
  const char* name;
  const char* stage;     // where B stands when A posts: "listed" or "loaded"
  bool keepTransaction;  // B's transaction began before A's posting and goes on
};

void PrintTo(const StaleJournalCase& c, std::ostream* os) { *os << c.name; }

class StaleJournal : public testing::TestWithParam<StaleJournalCase> {};

TEST_P(StaleJournal, ASaleAnotherDeskPostedIsNotPostedAgain) {
  const StaleJournalCase& c = GetParam();
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  shell::Db db;
  const QString path = servedShop(server, db);
  testsupport::TemporaryProgramFolder deskA(false), deskB(false);

  const DeskRun saved = runDesk(QStringList{QStringLiteral("defer")} + onServer(server, path, deskA));
  ASSERT_EQ(saved.code, 0) << saved.text();
  const QString number = saved.lines.filter(QStringLiteral("saved ")).value(0).section(u' ', 1);
  ASSERT_FALSE(number.isEmpty()) << saved.text();

  const QString flag = deskB.path() + QStringLiteral("go");
  QStringList reopen{QStringLiteral("reopen"),     QStringLiteral("--number"),   number, QStringLiteral("--stage"),
                     QString::fromLatin1(c.stage), QStringLiteral("--wait-for"), flag};
  if (c.keepTransaction) reopen << QStringLiteral("--keep-transaction");
  QProcess* b = startDesk(reopen + onServer(server, path, deskB));
  const bool bWaiting = waiting(b);
  const DeskRun postedByA = runDesk(QStringList{QStringLiteral("repost"), QStringLiteral("--number"), number} +
                                    onServer(server, path, deskA));
  go(flag);
  const DeskRun byB = finish(b);
  ASSERT_TRUE(bWaiting) << byB.text();
  ASSERT_EQ(postedByA.code, 0) << postedByA.text();
  ASSERT_EQ(byB.code, 0) << byB.text();

  // The journal sees the row as it is now (replaced by A's posting), and the
  // save of a sale already open finds it no longer unposted.
  if (std::string(c.stage) == "listed") {
    EXPECT_EQ(byB.count(QStringLiteral("refused 2")), 1) << byB.text();
  } else {
    EXPECT_EQ(byB.count(QStringLiteral("failed 2")), 1) << byB.text();
    EXPECT_EQ(byB.count(QStringLiteral("told Продажа № ") + number + QStringLiteral(" уже проведена")), 1)
        << byB.text();
  }
  EXPECT_EQ(byB.count(QStringLiteral("posted ")), 0) << byB.text();

  db.rollback();
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1")), 1);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 0")), 0);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 0")), 999);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc")), 1050);
  EXPECT_EQ(brokenChains(db), "");
  EXPECT_EQ(receiptsOf(deskA), 1);
  EXPECT_EQ(receiptsOf(deskB), 0);
}

INSTANTIATE_TEST_SUITE_P(Desks, StaleJournal,
                         testing::Values(StaleJournalCase{"ListedThenANewTransaction", "listed", false},
                                         StaleJournalCase{"ListedInTheSameTransaction", "listed", true},
                                         StaleJournalCase{"OpenThenANewTransaction", "loaded", false},
                                         StaleJournalCase{"OpenInTheSameTransaction", "loaded", true}),
                         [](const testing::TestParamInfo<StaleJournalCase>& info) {
                           return std::string(info.param.name);
                         });

// Two desks' print services share one queue of posted sales: each sale is
// printed once, by the desk whose claim took it.
TEST(TwoDesksOnAServer, ShareOnePrintQueueAndPrintEachSaleOnce) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  shell::Db db;
  db.open(server.params(path));
  constexpr int kQueued = 30;
  for (int sale = 1; sale <= kQueued; ++sale) {
    const QString number = QString::number(100 + sale);
    db.exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, FUD) "
                           "values (?, ?, 50, current_date, current_time, 1, 0, 1, 0)"),
            {db.idCounter(QStringLiteral("GEN_TJRASCHOD_ID")), number});
    db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNS, FNUMDOC, FDESCR, FKOL, FCENAR, FSKIDKAD, FMARKA) "
                           "values (?, 1, ?, 'Чай', 1, 50, 0, 'is not set')"),
            {db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID")), number});
  }
  db.commit();

  testsupport::TemporaryProgramFolder first(false), second(false);
  const QString flag = first.path() + QStringLiteral("go");
  const QStringList print{QStringLiteral("print"), QStringLiteral("--wait-for"), flag};
  QProcess* a = startDesk(print + onServer(server, path, first));
  QProcess* b = startDesk(print + onServer(server, path, second));
  const bool bothWaiting = waiting(a) && waiting(b);
  go(flag);
  const DeskRun runA = finish(a);
  const DeskRun runB = finish(b);
  ASSERT_TRUE(bothWaiting) << runA.text() << "\n-----\n" << runB.text();
  ASSERT_EQ(runA.code, 0) << runA.text();
  ASSERT_EQ(runB.code, 0) << runB.text();

  EXPECT_EQ(receiptsOf(first) + receiptsOf(second), kQueued);
  QString paper;
  for (const testsupport::TemporaryProgramFolder* home : {&first, &second}) {
    QFile file(home->path() + QStringLiteral("devices/register2.paper.txt"));
    if (file.open(QIODevice::ReadOnly)) paper += QString::fromUtf8(file.readAll());
  }
  for (int sale = 1; sale <= kQueued; ++sale)
    EXPECT_EQ(paper.count(QStringLiteral("Продажа %1 ").arg(100 + sale)), 1) << "sale " << 100 + sale;
  db.rollback();
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG3 = 3")), kQueued);
}

// A desk whose posting is committed moves its waiting cash book row, unless
// another desk is moving rows just then: it leaves the row to that desk,
// which looks again once its move is committed and moves it.
TEST(TwoDesksOnAServer, ADeskFindingAnotherMovingTheCashBookLeavesItsRowToIt) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  shell::Db mover;
  const QString path = servedShop(server, mover);
  shell::Db desk;
  desk.open(server.params(path));
  const auto waitingRow = [](shell::Db& db, const char* amount) {
    db.beginReadCommitted(5);
    fiscal::CashDocument cash;
    cash.amount = money(amount);
    cash.date = QDate::currentDate();
    cash.time = QTime::currentTime();
    cash.directionWord = QStringLiteral("Приход");
    cash.deferBalance = true;
    fiscal::writeCashDocument(db, cash);
  };
  waitingRow(mover, "10.01");
  waitingRow(desk, "0.02");
  // The mover has marked itself (its second connection) and not yet moved.
  shell::Db& mark = mover.aside();
  mark.beginReadCommitted(0);
  mark.execPrepared(QStringLiteral("update or insert into tkassa_lock (fid, fcount) values (2, 0) matching (fid)"));

  EXPECT_EQ(fiscal::settleCashBookAfterCommit(desk), "");
  EXPECT_EQ(scalarInt(desk, QStringLiteral("select count(*) from TKASSA_PENDING")), 2);
  EXPECT_EQ(fiscal::cashBalance(desk), money("1010.03"));

  mark.rollback();
  EXPECT_EQ(fiscal::settleCashBookAfterCommit(mover), "");
  EXPECT_EQ(scalarInt(desk, QStringLiteral("select count(*) from TKASSA_PENDING")), 0);
  EXPECT_EQ(testsupport::queryRows(desk, QStringLiteral("select FSUMDOC, FITOGO from TKASSA order by FID")),
            "1000|1000; 10.01|1010.01; 0.02|1010.03");
  EXPECT_EQ(fiscal::cashBalance(desk), money("1010.03"));
}

// Two desks write cash at once; each order that meets the other desk's is
// written when the cashier repeats it, and the book's balance chains.
TEST(TwoDesksOnAServer, CashWrittenAtOnceSucceedsWhenRepeated) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  shell::Db db;
  const QString path = servedShop(server, db);

  constexpr int kOrders = 25;
  testsupport::TemporaryProgramFolder first(false), second(false);
  const QString flag = first.path() + QStringLiteral("go");
  const QStringList cash{QStringLiteral("cash"),
                         QStringLiteral("--orders"),
                         QString::number(kOrders),
                         QStringLiteral("--wait-for"),
                         flag,
                         QStringLiteral("--register"),
                         QStringLiteral("none")};
  QProcess* a = startDesk(cash + onServer(server, path, first));
  QProcess* b = startDesk(cash + onServer(server, path, second));
  const bool bothWaiting = waiting(a) && waiting(b);
  go(flag);
  const DeskRun runA = finish(a);
  const DeskRun runB = finish(b);
  ASSERT_TRUE(bothWaiting) << runA.text() << "\n-----\n" << runB.text();
  ASSERT_EQ(runA.code, 0) << runA.text() << "\n-----\n" << runB.text();
  ASSERT_EQ(runB.code, 0) << runB.text() << "\n-----\n" << runA.text();
  EXPECT_EQ(runA.count(QStringLiteral("cash ")) + runB.count(QStringLiteral("cash ")), 2 * kOrders);

  db.rollback();
  EXPECT_EQ(brokenChains(db), "");
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TKASSA")), 1 + 2 * kOrders);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc")),
            1000 + 2 * kOrders * 10);
}

TEST(TwoDesksOnAServer, TheShopMovesFromItsFileToTheServerByBackupAndRestore) {
  testsupport::TestDatabase database;
  prepareShop(database.db());
  const shell::ConnectionParams file = database.params();
  database.db().close();
  const QString backup = database.folder() + QStringLiteral("shop.fbk");
  shell::FirebirdServices::backup(file, backup);

  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const shell::ConnectionParams served = server.params(server.dataFolder() + QStringLiteral("derado7re.fdb"));
  shell::FirebirdServices::restore(served, backup, false);
  shell::Db db;
  db.open(served);
  EXPECT_EQ(testsupport::queryRows(db, QStringLiteral("select FTOVAR, FITOGO from TOSTATOK_LAST order by FTOVAR")),
            "5|1000; 6|1000");
  EXPECT_EQ(brokenChains(db), "");
}

// ------------------------------------------------------------ stopped dead at a step of a posting

struct KillOutcome {
  bool posted;                     // the sale is posted after the stop
  int printed;                     // receipts the register printed before the stop
  sale::InterruptedReceipt found;  // what the next start finds
};

struct KillCase {
  const char* step;
  std::optional<KillOutcome> onFile;  // none: a step the file's posting does not pass
  KillOutcome onServer;
};

// Each step on a database file, and on a server, where the receipt goes
// between two passes of the posting (the first takes the goods' locks and
// gives them back, the second writes the rows after the paper) and the
// sale's cash book row waits for its balance until just after the commit.
class KillDrill : public testing::TestWithParam<std::tuple<KillCase, bool>> {};

TEST_P(KillDrill, LeavesTheSaleWholeOrAbsentAndItsReceiptPrintedOnce) {
  const KillCase& kill = std::get<0>(GetParam());
  const bool served = std::get<1>(GetParam());
  if (!served && !kill.onFile) GTEST_SKIP() << "a posting on a file passes no step " << kill.step;
  const KillOutcome& c = served ? kill.onServer : *kill.onFile;
  testsupport::TestDatabase database;
  testsupport::FirebirdServer server;
  testsupport::TemporaryProgramFolder home(false);
  QStringList desk{QStringLiteral("--home"), home.path(), QStringLiteral("--database"), database.path()};
  shell::ConnectionParams params = database.params();
  if (served) {
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
    params = server.params(path);
    desk = onServer(server, path, home);
  }
  database.db().close();
  shell::Db& db = database.db();
  db.open(params);
  prepareShop(db);
  db.close();  // the embedded file is the desk's alone while it runs

  const DeskRun killed = runDesk(QStringList{QStringLiteral("post")} + desk, QString::fromLatin1(kill.step));
  if (std::string(kill.step) == "none") {
    ASSERT_EQ(killed.code, 0) << killed.text();
  } else {
    ASSERT_EQ(killed.status, QProcess::CrashExit) << "not stopped at " << kill.step << ": " << killed.text();
  }

  db.open(params);
  const QString number =
      db.scalar(QStringLiteral("select first 1 FNUMDOC from TJRASCHOD order by FID desc")).toString().trimmed();
  ASSERT_FALSE(number.isEmpty()) << "the sale is saved before its posting begins";
  const int lines = scalarInt(db, QStringLiteral("select count(*) from TDDRASCHOD where FNUMDOC = ?"), {number});
  const int ledgerRows = scalarInt(db, QStringLiteral("select count(*) from TOSTATOK where FNUMDOC = ?"), {number});
  // The cash order and its book row name the sale by its key, which the drills' sale shares with its number.
  // A book row may still wait for its balance (stopped just after the commit, on a server).
  const int cashRows =
      scalarInt(db, QStringLiteral("select count(*) from TKASSA where FDOCSCLAD = ?"), {number.toInt()}) +
      scalarInt(db, QStringLiteral("select count(*) from TKASSA_PENDING where FDOCSCLAD = ?"), {number.toInt()}) +
      scalarInt(db, QStringLiteral("select count(*) from TKASSAP where FDOCSCLAD = ?"), {number.toInt()});
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select FREG1 from TJRASCHOD where FNUMDOC = ?"), {number}), c.posted ? 1 : 0);
  EXPECT_EQ(ledgerRows, c.posted ? 1 : 0);
  EXPECT_EQ(cashRows, c.posted ? 2 : 0);
  // Stopped between the commit and the book's move, the book row waits for the next start.
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TKASSA_PENDING")),
            served && std::string(kill.step) == "committed" ? 1 : 0);
  EXPECT_EQ(brokenChains(db), "");
  {
    const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
    EXPECT_EQ(kept, rebuilt) << "after a stop at " << kill.step;
  }
  fiscal::Devices devices(fiscal::DeviceEnvironment{home.path() + QStringLiteral("devices/"), {}, {}});
  const auto receipts = [&] { return fiscal::RegisterEmulation(devices, QStringLiteral("register2")).state(); };
  EXPECT_EQ(receipts().receiptNumber, c.printed);
  db.close();

  // The next start.
  const DeskRun recovered = runDesk(QStringList{QStringLiteral("recover")} + desk);
  ASSERT_EQ(recovered.code, 0) << recovered.text();
  const QStringList found = recovered.lines.filter(QStringLiteral("recovered ")).value(0).split(u' ');
  EXPECT_EQ(found.value(1).toInt(), static_cast<int>(c.found)) << recovered.text();
  if (c.found != sale::InterruptedReceipt::None) {
    EXPECT_EQ(found.value(2), number) << recovered.text();
  }
  const bool told = c.found != sale::InterruptedReceipt::None && c.found != sale::InterruptedReceipt::Posted;
  EXPECT_EQ(recovered.count(QStringLiteral("told ")), told ? 1 : 0) << recovered.text();
  if (told) {
    EXPECT_NE(recovered.text().find(number.toStdString()), std::string::npos) << recovered.text();
  }
  EXPECT_FALSE(receipts().receiptOpen);
  EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("devices/pending_receipt.json")));

  // The seller posts it again from the journal; a receipt on paper is not printed again.
  if (!c.posted) {
    const DeskRun again = runDesk(QStringList{QStringLiteral("repost"), QStringLiteral("--number"), number} + desk);
    EXPECT_EQ(again.code, 0) << again.text();
  }
  EXPECT_EQ(receipts().receiptNumber, 1);
  db.open(params);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1")), 1);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TOSTATOK where FNUMDOC <> '' and FKODOB = 2")), 1);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 0")), 999);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc")), 1050);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TKASSA_PENDING")), 0);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSAP order by FID desc")), 1050);
  EXPECT_EQ(brokenChains(db), "");
  const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
  EXPECT_EQ(kept, rebuilt);
}

using sale::InterruptedReceipt;
INSTANTIATE_TEST_SUITE_P(
    Steps, KillDrill,
    testing::Combine(
        testing::Values(
            KillCase{"none", {{true, 1, InterruptedReceipt::None}}, {true, 1, InterruptedReceipt::None}},
            KillCase{"sale-saved", {{false, 0, InterruptedReceipt::None}}, {false, 0, InterruptedReceipt::None}},
            KillCase{"goods-locked", std::nullopt, {false, 0, InterruptedReceipt::None}},
            // On a server the rows are written after the paper.
            KillCase{
                "ledger-written", {{false, 0, InterruptedReceipt::None}}, {false, 1, InterruptedReceipt::PrintedKept}},
            KillCase{
                "cash-written", {{false, 0, InterruptedReceipt::None}}, {false, 1, InterruptedReceipt::PrintedKept}},
            KillCase{
                "journal-marked", {{false, 0, InterruptedReceipt::None}}, {false, 1, InterruptedReceipt::PrintedKept}},
            KillCase{"receipt-noted",
                     {{false, 0, InterruptedReceipt::NotPrinted}},
                     {false, 0, InterruptedReceipt::NotPrinted}},
            KillCase{
                "receipt-line", {{false, 0, InterruptedReceipt::Cancelled}}, {false, 0, InterruptedReceipt::Cancelled}},
            KillCase{"receipt-printed",
                     {{false, 1, InterruptedReceipt::PrintedKept}},
                     {false, 1, InterruptedReceipt::PrintedKept}},
            KillCase{"before-commit",
                     {{false, 1, InterruptedReceipt::PrintedKept}},
                     {false, 1, InterruptedReceipt::PrintedKept}},
            KillCase{"committed", {{true, 1, InterruptedReceipt::Posted}}, {true, 1, InterruptedReceipt::Posted}}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<KillCase, bool>>& info) {
      std::string name = std::get<0>(info.param).step;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name + (std::get<1>(info.param) ? "_on_a_server" : "_on_a_file");
    });

}  // namespace
}  // namespace saletest
