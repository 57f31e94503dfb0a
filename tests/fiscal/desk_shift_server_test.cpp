// Two desks on one Firebird server of the test's own: each desk's X figures count its own cash orders, an order that
// no desk owns is counted by the first Z alone, each desk's Z closes only what it counted and purges only the unposted
// sales it saved, and a Z mark that meets a row another desk holds waits for it and gets in, or, held past its waits,
// marks nothing and says so in plain words.
#include "admin/desk_names.h"
#include "fiscal/cash_shift.h"
#include "shell/db_error.h"
#include "support/cash_rows.h"
#include "support/firebird_server.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDate>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using fiscal::CashDirection;
using fiscal::Currency;

const QDate kDay = QDate::currentDate();

// A desk on its own connection, naming its desk as the program does at
// log-in: its id and, for the others to see, its readable name.
struct Desk {
  Desk(const shell::ConnectionParams& params, const QString& id, const QString& readableName = {}) {
    db.open(params);
    admin::nameDesk(db, id, readableName.isEmpty() ? QStringLiteral("kassa-%1/1").arg(++named) : readableName);
  }
  // An order written and committed, as a posting ends; its key.
  int write(CashDirection direction, int amount, bool card = false) {
    const int key = testsupport::addCash(db, direction, Currency::fromInt(amount), kDay, card);
    db.commit();
    return key;
  }
  fiscal::ShiftFigures figures() { return fiscal::shiftFigures(db, kDay); }

  static inline int named = 0;
  shell::Db db;
};

std::string sums(const fiscal::ShiftFigures& f) {
  return (f.receipt.toString() + QLatin1Char('/') + f.outflow.toString() + QLatin1Char('/') + f.receiptCard.toString() +
          QLatin1Char('/') + QString::number(f.outflowCount))
      .toStdString();
}

// Desks' ids as deskName gives them (no '/'), and the names their orders
// carried before desks kept an id.
const QString kOne = QStringLiteral("{desk-one}");
const QString kTwo = QStringLiteral("{desk-two}");
const QString kOneFormer = QStringLiteral("kassa-1/1");

class DeskShiftOnServer : public testing::Test {
 protected:
  // One server for the suite; each case works on a copy of its own.
  static void SetUpTestSuite() {
    server = new testsupport::FirebirdServer;
    started = server->start();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started) << server->error().toStdString();
    static int copies = 0;
    path = server->copyDatabase(QStringLiteral("shop%1.fdb").arg(++copies), testsupport::templateDatabasePath());
    ASSERT_FALSE(path.isEmpty());
  }
  shell::ConnectionParams params() const { return server->params(path); }
  int openRows(shell::Db& db, const QString& table, const QString& desk) {
    const int rows =
        db.scalar(QStringLiteral("select count(*) from %1 where coalesce(FZ,0)<>1 and FDESK = ?").arg(table), {desk})
            .toInt();
    db.commit();
    return rows;
  }

  static inline testsupport::FirebirdServer* server = nullptr;
  static inline bool started = false;
  QString path;
};

TEST_F(DeskShiftOnServer, EachDeskCountsAndClosesItsOwnOrders) {
  Desk one(params(), kOne);
  Desk two(params(), kTwo);
  // An order written before orders kept their desk: no desk's X counts it;
  // the first Z takes it.
  const int older = one.write(CashDirection::Receipt, 10);
  one.db.exec(QStringLiteral("update TKASSAP set FDESK = null where FID = ?"), {older});
  one.db.commit();
  one.write(CashDirection::Receipt, 1000, true);
  two.write(CashDirection::Receipt, 1380);
  one.write(CashDirection::Receipt, 860);
  one.write(CashDirection::Outflow, 120);

  EXPECT_EQ(sums(one.figures()), "1860/120/1000/1");
  EXPECT_EQ(sums(two.figures()), "1380/0/0/0");

  // Desk 1's Z: the older order becomes its own, then it closes its rows;
  // desk 2's stay open.
  EXPECT_EQ(fiscal::claimOrphanOrders(one.db, kDay, kOneFormer).count, 0);
  const fiscal::ShiftFigures counted = one.figures();
  EXPECT_EQ(sums(counted), "1870/120/1000/1");
  fiscal::markShiftClosed(one.db, kDay, counted);
  EXPECT_EQ(openRows(two.db, QStringLiteral("TKASSAP"), kOne), 0);
  EXPECT_EQ(openRows(two.db, QStringLiteral("TKASSAR"), kOne), 0);
  EXPECT_EQ(openRows(two.db, QStringLiteral("TKASSAP"), kTwo), 1);
  EXPECT_EQ(sums(one.figures()), "0/0/0/0");
  // Desk 1 goes on into its next shift.
  one.write(CashDirection::Receipt, 5);

  // Desk 2's Z afterwards: its own till, the older order not again.
  fiscal::claimOrphanOrders(two.db, kDay, QStringLiteral("kassa-2/1"));
  const fiscal::ShiftFigures second = two.figures();
  EXPECT_EQ(sums(second), "1380/0/0/0");
  fiscal::markShiftClosed(two.db, kDay, second);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), kTwo), 0);
  EXPECT_EQ(sums(two.figures()), "0/0/0/0");
  EXPECT_EQ(sums(one.figures()), "5/0/0/0");
}

// Two cashiers press Z at closing time, each on a desk of its own thread:
// the order no desk owns goes into exactly one of the two Z reports.
TEST_F(DeskShiftOnServer, AnOrderNoDeskOwnsIsCountedByOneZOnly) {
  {
    Desk setUp(params(), QString());
    setUp.write(CashDirection::Receipt, 100);
  }
  std::atomic<int> ready{0};
  std::array<std::string, 2> seen;
  std::array<std::string, 2> failed;
  const auto closing = [&](int index, const QString& desk) {
    try {
      Desk d(params(), desk);
      ++ready;
      while (ready < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      fiscal::claimOrphanOrders(d.db, kDay, QString());
      const fiscal::ShiftFigures counted = d.figures();
      fiscal::markShiftClosed(d.db, kDay, counted);
      seen[index] = sums(counted);
    } catch (const shell::DbError& error) {
      failed[index] = text(error.text());
    }
  };
  std::thread first(closing, 0, kOne);
  std::thread second(closing, 1, kTwo);
  first.join();
  second.join();
  EXPECT_EQ(failed[0] + failed[1], "");
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen[0], "0/0/0/0");
  EXPECT_EQ(seen[1], "100/0/0/0");
}

// The orders a desk wrote under its former name (the computer's name and the
// desk's number before desks kept an id) are its own at its Z, also after
// the name changed; another desk's former name is not placed, and the Z
// says how many and how much.
TEST_F(DeskShiftOnServer, AZTakesItsFormerNamesOrdersAndTellsTheOnesItCannotPlace) {
  Desk one(params(), kOne);
  {
    Desk former(params(), kOneFormer);
    former.write(CashDirection::Receipt, 300);
    former.write(CashDirection::Outflow, 40);
  }
  {
    Desk other(params(), QStringLiteral("kassa-9/3"));
    other.write(CashDirection::Receipt, 5000);
    other.write(CashDirection::Receipt, 352);
    other.write(CashDirection::Outflow, 0);
  }
  one.write(CashDirection::Receipt, 25);
  EXPECT_EQ(sums(one.figures()), "25/0/0/0");

  const fiscal::UnplacedOrders unplaced = fiscal::claimOrphanOrders(one.db, kDay, kOneFormer);
  EXPECT_EQ(unplaced.count, 3);
  EXPECT_EQ(unplaced.receipt, Currency::fromInt(5352));
  EXPECT_EQ(unplaced.outflow, Currency());
  const QString told = fiscal::unplacedOrdersText(unplaced);
  for (const char* word : {"3 шт.", "приход 5352", "расход 0", "сохранены открытыми"})
    EXPECT_TRUE(told.contains(QString::fromUtf8(word))) << word << '\n' << text(told);
  EXPECT_EQ(fiscal::unplacedOrdersText({}), QString());

  const fiscal::ShiftFigures counted = one.figures();
  EXPECT_EQ(sums(counted), "325/40/0/1");
  fiscal::markShiftClosed(one.db, kDay, counted);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), QStringLiteral("kassa-9/3")), 2);
}

// A sale as the sale window saves it on the desk's connection: header, lines
// and journal row, unposted (FREG1 0), committed.
// With `receipt`, its journal row keeps the register's receipt number.
void saveSale(shell::Db& db, int key, int lines, const QString& receipt = {}) {
  const QString number = QString::number(key);
  db.exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FDATE, FUD) values (?, ?, ?, 0)"), {key, number, kDay});
  for (int line = 1; line <= lines; ++line)
    db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FKOL) values (?, ?, 1)"), {key * 10 + line, number});
  db.exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FDATE, FREG1, FUD, FSUMR) values (?, ?, ?, 0, 0, 315)"),
          {key, number, kDay});
  if (!receipt.isEmpty()) db.exec(QStringLiteral("update TJRASCHOD set FNUMFR = ? where FID = ?"), {receipt, key});
  db.commit();
}

// FUD of the journal row and of the header, and the number of lines.
std::string saleState(shell::Db& db, int key) {
  const std::string state =
      (db.scalar(QStringLiteral("select FUD from TJRASCHOD where FID=?"), {key}).toString() + u'/' +
       db.scalar(QStringLiteral("select FUD from TDRASCHOD where FID=?"), {key}).toString() + u'/' +
       db.scalar(QStringLiteral("select count(*) from TDDRASCHOD where FNUMDOC=?"), {QString::number(key)}).toString())
          .toStdString();
  db.commit();
  return state;
}

// The setting "Автоматически удалять не проведенные" on: desk 1's Z purges
// the sales desk 1 saved and nothing else. Desk 2 is at its receipt step
// with a sale saved and not yet posted; a sale of desk 1's that another
// connection holds is being posted there; a sale saved before sales kept
// their desk is nobody's to purge.
TEST_F(DeskShiftOnServer, AZPurgesOnlyItsOwnDesksUnpostedSales) {
  Desk one(params(), kOne);
  Desk two(params(), kTwo);
  saveSale(two.db, 201, 3);  // desk 2, at the receipt step
  saveSale(two.db, 202, 2);  // desk 2's deferred sale
  saveSale(one.db, 101, 2);  // desk 1's deferred sale
  saveSale(one.db, 102, 1);  // desk 1's, held by another connection
  saveSale(one.db, 103, 1);  // saved before sales kept their desk
  one.db.exec(QStringLiteral("update TJRASCHOD set FDESK = null where FID = 103"));
  one.db.commit();
  EXPECT_EQ(one.db.scalar(QStringLiteral("select FDESK from TJRASCHOD where FID = 201")).toString(), kTwo);
  one.db.commit();

  int purged = -1;
  {
    shell::Db holder;
    holder.open(params());
    holder.exec(QStringLiteral("update TJRASCHOD set FSUMR = FSUMR where FID = 102"));
    purged = fiscal::purgeUnpostedSales(one.db);
    holder.commit();
  }
  EXPECT_EQ(purged, 1);
  // Desk 2 posts its sale afterwards, as its register has printed.
  EXPECT_EQ(
      two.db.exec(QStringLiteral("update TJRASCHOD set FREG1 = 1 where FID = 201 and FREG1 = 0")).numRowsAffected(), 1);
  two.db.commit();

  const struct {
    int key;
    int ud;
    int lines;
  } expected[] = {{201, 0, 3}, {202, 0, 2}, {101, 1, 0}, {102, 0, 1}, {103, 0, 1}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ(two.db.scalar(QStringLiteral("select FUD from TJRASCHOD where FID = ?"), {e.key}).toInt(), e.ud);
    EXPECT_EQ(two.db.scalar(QStringLiteral("select FUD from TDRASCHOD where FID = ?"), {e.key}).toInt(), e.ud);
    EXPECT_EQ(
        two.db.scalar(QStringLiteral("select count(*) from TDDRASCHOD where FNUMDOC = ?"), {QString::number(e.key)})
            .toInt(),
        e.lines);
  }
  two.db.commit();
}

// A desk named at log-in as the program names it: its sales keep its id, so
// that its Z with "Автоматически удалять не проведенные" purges its deferred
// sale, never the one whose receipt is on paper; the others still see it by
// its readable name.
TEST_F(DeskShiftOnServer, AZPurgesTheSalesOfTheDeskNamedAtLogInAndKeepsAPrintedOne) {
  Desk one(params(), kOne, QStringLiteral("kassa1/1"));
  saveSale(one.db, 101, 2);                        // deferred
  saveSale(one.db, 102, 3, QStringLiteral("77"));  // printed, its posting stopped
  EXPECT_EQ(one.db.scalar(QStringLiteral("select FDESK from TJRASCHOD where FID = 101")).toString(), kOne);
  one.db.commit();

  fiscal::ZStartOptions options;
  options.purgeUnposted = true;
  fiscal::ZQuestions questions;
  QString asked;
  questions.askDefaultNo = [&asked](const QString&, const QString& text) {
    asked = text;
    return true;
  };
  const fiscal::ZStart start = fiscal::startZ(one.db, kDay, options, questions);
  EXPECT_EQ(start.outcome, fiscal::ZStart::Outcome::GoOn);
  EXPECT_EQ(start.purged, 1);
  EXPECT_TRUE(asked.contains(QStringLiteral("№ 102"))) << text(asked);

  shell::Db other;
  other.open(params());
  EXPECT_EQ(saleState(other, 101), "1/1/0");
  EXPECT_EQ(saleState(other, 102), "0/0/3");
  EXPECT_EQ(admin::otherDesks(other), QStringList{QStringLiteral("kassa1/1")});
  other.commit();
}

// Another desk holds one of the counted rows (as the cash book's mover does
// while it gives orders their balance) in a transaction of its own thread,
// until letGo(), or for `holdFor` when given.
class HeldRow {
 public:
  HeldRow(const shell::ConnectionParams& params, int orderKey,
          std::chrono::milliseconds holdFor = std::chrono::milliseconds::zero()) {
    thread_ = std::thread([this, params, orderKey, holdFor] {
      shell::Db db;
      db.open(params);
      db.exec(QStringLiteral("update TKASSAP set FITOGO = FITOGO where FID = ?"), {orderKey});
      held_ = true;
      const auto until = std::chrono::steady_clock::now() + holdFor;
      while (!release_ && (holdFor.count() == 0 || std::chrono::steady_clock::now() < until))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      db.commit();
    });
    while (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~HeldRow() { letGo(); }
  HeldRow(const HeldRow&) = delete;
  HeldRow& operator=(const HeldRow&) = delete;
  // Commits the holder's transaction; from now on the row is free.
  void letGo() {
    release_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> held_{false};
  std::atomic<bool> release_{false};
  std::thread thread_;
};

TEST_F(DeskShiftOnServer, AZMarkWaitsForARowAnotherDeskHoldsAndGetsIn) {
  Desk one(params(), kOne);
  const int held = one.write(CashDirection::Receipt, 700);
  one.write(CashDirection::Outflow, 20);
  const fiscal::ShiftFigures counted = one.figures();
  {
    // The server may end a wait up to a second before the seconds asked:
    // the holder lets go well inside the wait.
    const HeldRow holder(params(), held, std::chrono::milliseconds(1500));
    fiscal::markShiftClosed(one.db, kDay, counted, fiscal::ZMarkWaits{4, 10});
  }
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), kOne), 0);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAR"), kOne), 0);
}

TEST_F(DeskShiftOnServer, AZMarkHeldPastItsWaitsMarksNothingAndSaysSoPlainly) {
  Desk one(params(), kOne);
  const int held = one.write(CashDirection::Receipt, 700);
  one.write(CashDirection::Outflow, 20);
  const fiscal::ShiftFigures counted = one.figures();
  HeldRow holder(params(), held);
  try {
    fiscal::markShiftClosed(one.db, kDay, counted, fiscal::ZMarkWaits{1, 2});
    FAIL() << "marked under another desk's lock";
  } catch (const shell::DbError& error) {
    EXPECT_TRUE(error.isUpdateConflict()) << text(error.text());
    const QString told = fiscal::zNotRecordedText(error, true);
    for (const char* word : {"не закрыта", "другое рабочее место", "смена ККМ закрыта", "сохранены",
                             "Нажмите «Z-отчет» ещё раз", "ККМ второй раз печатать не будет"})
      EXPECT_TRUE(told.contains(QString::fromUtf8(word))) << word << '\n' << text(told);
    for (const char* word : {"отменена", "update", "TKASSA", "lock", "Запрос"})
      EXPECT_FALSE(told.contains(QString::fromUtf8(word), Qt::CaseInsensitive)) << word;
  }
  holder.letGo();
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), kOne), 1);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAR"), kOne), 1);
  // Once the row is free, the same Z gets in.
  fiscal::markShiftClosed(one.db, kDay, counted);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), kOne), 0);
}

}  // namespace
