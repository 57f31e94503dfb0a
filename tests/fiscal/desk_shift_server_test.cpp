// Two desks on one Firebird server of the test's own: each desk's X figures count its own cash orders (and those
// written before orders kept their desk), each desk's Z closes only what it counted, and a Z mark that meets a row
// another desk holds waits for it and gets in, or, held past its waits, marks nothing and says so in plain words.
#include "fiscal/cash_shift.h"
#include "shell/db_error.h"
#include "support/cash_rows.h"
#include "support/firebird_server.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDate>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using fiscal::CashDirection;
using fiscal::Currency;

const QDate kDay = QDate::currentDate();

// A desk on its own connection, naming its desk as the program does.
struct Desk {
  Desk(const shell::ConnectionParams& params, const QString& name) {
    db.open(params);
    fiscal::setCashDesk(db, name);
  }
  // An order written and committed, as a posting ends; its key.
  int write(CashDirection direction, int amount, bool card = false) {
    const int key = testsupport::addCash(db, direction, Currency::fromInt(amount), kDay, card);
    db.commit();
    return key;
  }
  fiscal::ShiftFigures figures() { return fiscal::shiftFigures(db, kDay); }

  shell::Db db;
};

std::string sums(const fiscal::ShiftFigures& f) {
  return (f.receipt.toString() + QLatin1Char('/') + f.outflow.toString() + QLatin1Char('/') + f.receiptCard.toString() +
          QLatin1Char('/') + QString::number(f.outflowCount))
      .toStdString();
}

class DeskShiftOnServer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
    ASSERT_FALSE(path.isEmpty());
  }
  shell::ConnectionParams params() const { return server.params(path); }
  int openRows(shell::Db& db, const QString& table, const QString& desk) {
    const int rows =
        db.scalar(QStringLiteral("select count(*) from %1 where coalesce(FZ,0)<>1 and FDESK = ?").arg(table), {desk})
            .toInt();
    db.commit();
    return rows;
  }

  testsupport::FirebirdServer server;
  QString path;
};

TEST_F(DeskShiftOnServer, EachDeskCountsAndClosesItsOwnOrders) {
  Desk one(params(), QStringLiteral("kassa-1/1"));
  Desk two(params(), QStringLiteral("kassa-2/1"));
  // An order written before orders kept their desk: every desk counts it
  // until the first Z closes it.
  const int older = one.write(CashDirection::Receipt, 10);
  one.db.exec(QStringLiteral("update TKASSAP set FDESK = null where FID = ?"), {older});
  one.db.commit();
  one.write(CashDirection::Receipt, 1000, true);
  two.write(CashDirection::Receipt, 1380);
  one.write(CashDirection::Receipt, 860);
  one.write(CashDirection::Outflow, 120);

  EXPECT_EQ(sums(one.figures()), "1870/120/1000/1");
  EXPECT_EQ(sums(two.figures()), "1390/0/0/0");

  // Desk 1's Z closes its rows and the older one; desk 2's stay open.
  const fiscal::ShiftFigures counted = one.figures();
  fiscal::markShiftClosed(one.db, kDay, counted);
  EXPECT_EQ(openRows(two.db, QStringLiteral("TKASSAP"), QStringLiteral("kassa-1/1")), 0);
  EXPECT_EQ(openRows(two.db, QStringLiteral("TKASSAR"), QStringLiteral("kassa-1/1")), 0);
  EXPECT_EQ(openRows(two.db, QStringLiteral("TKASSAP"), QStringLiteral("kassa-2/1")), 1);
  EXPECT_EQ(sums(one.figures()), "0/0/0/0");
  // Desk 1 goes on into its next shift.
  one.write(CashDirection::Receipt, 5);

  // Desk 2's X and Z afterwards: its own till, marked without a conflict.
  const fiscal::ShiftFigures second = two.figures();
  EXPECT_EQ(sums(second), "1380/0/0/0");
  fiscal::markShiftClosed(two.db, kDay, second);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), QStringLiteral("kassa-2/1")), 0);
  EXPECT_EQ(sums(two.figures()), "0/0/0/0");
  EXPECT_EQ(sums(one.figures()), "5/0/0/0");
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
  Desk one(params(), QStringLiteral("kassa-1/1"));
  const int held = one.write(CashDirection::Receipt, 700);
  one.write(CashDirection::Outflow, 20);
  const fiscal::ShiftFigures counted = one.figures();
  {
    const HeldRow holder(params(), held, std::chrono::milliseconds(1500));
    fiscal::markShiftClosed(one.db, kDay, counted, fiscal::ZMarkWaits{2, 10});
  }
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), QStringLiteral("kassa-1/1")), 0);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAR"), QStringLiteral("kassa-1/1")), 0);
}

TEST_F(DeskShiftOnServer, AZMarkHeldPastItsWaitsMarksNothingAndSaysSoPlainly) {
  Desk one(params(), QStringLiteral("kassa-1/1"));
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
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), QStringLiteral("kassa-1/1")), 1);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAR"), QStringLiteral("kassa-1/1")), 1);
  // Once the row is free, the same Z gets in.
  fiscal::markShiftClosed(one.db, kDay, counted);
  EXPECT_EQ(openRows(one.db, QStringLiteral("TKASSAP"), QStringLiteral("kassa-1/1")), 0);
}

}  // namespace
