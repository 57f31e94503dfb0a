// Two desks on one Firebird server work one client card at once, each on its own connection and thread, in
// read-committed transactions that wait a bounded time for a lock: top-ups by card (the card list's) and the order
// windows' top-ups and withdrawals, in both orders. Every operation goes through (no lock wait runs out: the cash
// book's lock and the card's are taken in one order) and the account ends at the exact sum.
#include "fiscal/cash_orders.h"
#include "sale/client_cards.h"
#include "shell/db_error.h"
#include "support/firebird_server.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace saletest {
namespace {

using shell::Currency;

constexpr qint64 kCard = 20;
constexpr int kRounds = 25;
// Each statement waits this long for another desk's lock, as a desk on a
// server does; a lock-order cycle between the desks would run it out.
constexpr int kLockWaitSeconds = 5;

// One desk's operations on the card, each in the desk's read-committed transaction.
class CardDesk {
 public:
  explicit CardDesk(const shell::ConnectionParams& params) { db.open(params); }

  void topUpByCard(const QString& amount) {
    run([&] {
      sale::CardTopUp topUp;
      topUp.fid = kCard;
      topUp.typedAmount = amount;
      topUp.author = QStringLiteral("Кассир");
      topUp.directionWord = QStringLiteral("Приход");
      topUp.now = QDateTime::currentDateTime();
      const sale::CardTopUpResult result = sale::topUpByCard(db, topUp);
      if (result.outcome != sale::CardTopUpResult::Outcome::Written) failures << result.refusal;
    });
  }
  // The order windows' top-up (receipt) or withdrawal (outflow) of the card's account.
  void accountOrder(fiscal::CashDirection direction, const QString& amount) {
    run([&] {
      fiscal::CashOrderState state;
      const QDateTime now = QDateTime::currentDateTime();
      fiscal::CashOrder order = fiscal::prepareClientAccountOrder(db, state, direction, kCard, now);
      fiscal::OrderEntry entry;
      entry.amount = *Currency::parse(amount);
      entry.author = QStringLiteral("Кассир");
      entry.directionWord =
          direction == fiscal::CashDirection::Receipt ? QStringLiteral("Приход") : QStringLiteral("Расход");
      fiscal::postCashOrder(db, state, order, entry, now);
    });
  }

  shell::Db db;
  QStringList failures;

 private:
  void run(const std::function<void()>& operation) {
    try {
      if (!db.inTransaction()) db.beginReadCommitted(kLockWaitSeconds);
      operation();
    } catch (const shell::DbError& error) {
      failures << error.text();
      if (db.inTransaction()) db.rollback();
    }
  }
};

TEST(CardOnTwoDesks, TopUpsAndWithdrawalsInBothOrdersAllGoThroughToTheExactSum) {
  testsupport::FirebirdServer server;
  // The server must not break a cycle before the desks' own lock wait runs out.
  server.setDeadlockTimeout(120);
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  ASSERT_FALSE(path.isEmpty());
  {
    shell::Db db;
    db.open(server.params(path));
    db.exec(QStringLiteral("insert into tvip (fid, fobject, fshortname, fshkod, fskidka, fud, fskidkam, fschet) "
                           "values (?, '20', 'Петров', '', 0, 0, 0, 100)"),
            {kCard});
    db.commit();
  }

  std::vector<QStringList> failures(2);
  std::mutex told;
  const auto desk = [&](int index, const std::function<void(CardDesk&)>& round) {
    CardDesk d(server.params(path));
    for (int i = 0; i < kRounds; ++i) round(d);
    const std::lock_guard lock(told);
    failures[index] = d.failures;
  };
  // The first desk tops up by card and then withdraws through the order
  // window; the second tops up through the order window and then by card.
  std::thread first(desk, 0, [](CardDesk& d) {
    d.topUpByCard(QStringLiteral("1"));
    d.accountOrder(fiscal::CashDirection::Outflow, QStringLiteral("0.5"));
  });
  std::thread second(desk, 1, [](CardDesk& d) {
    d.accountOrder(fiscal::CashDirection::Receipt, QStringLiteral("2"));
    d.topUpByCard(QStringLiteral("0.25"));
  });
  first.join();
  second.join();
  EXPECT_TRUE(failures[0].isEmpty()) << text(failures[0].join(u'\n'));
  EXPECT_TRUE(failures[1].isEmpty()) << text(failures[1].join(u'\n'));

  shell::Db db;
  db.open(server.params(path));
  // 100 + 25 x (1 - 0.5) + 25 x (2 + 0.25)
  EXPECT_EQ(Currency::fromVariant(db.scalar(QStringLiteral("select fschet from tvip where fid = ?"), {kCard})),
            *Currency::parse(QStringLiteral("168.75")));
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tkassap")).toInt(), 3 * kRounds);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tkassar")).toInt(), kRounds);
}

// Six desks work the card at once while a seventh one, slow, keeps taking
// the cash book for a second and a half at a time: a desk behind it, or
// behind another one's cash book or card, begins its operation again by
// itself once that desk has committed, however long into its wait, and no
// operation is refused.
TEST(CardOnSixDesks, EveryOperationGoesThroughAndTheAccountEndsAtTheExactSum) {
  constexpr int kDesks = 6;
  constexpr int kSixDeskRounds = 3;
  testsupport::FirebirdServer server;
  server.setDeadlockTimeout(120);
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  ASSERT_FALSE(path.isEmpty());
  {
    shell::Db db;
    db.open(server.params(path));
    db.exec(QStringLiteral("insert into tvip (fid, fobject, fshortname, fshkod, fskidka, fud, fskidkam, fschet) "
                           "values (?, '20', 'Петров', '', 0, 0, 0, 100)"),
            {kCard});
    db.commit();
  }

  std::atomic<bool> done{false};
  std::thread slowDesk([&] {
    shell::Db db;
    db.open(server.params(path));
    while (!done) {
      try {
        db.exec(QStringLiteral("update tkassa_lock set fcount = fcount where fid = 1"));
        QThread::msleep(1500);
        db.commit();
      } catch (const shell::DbError&) {
        if (db.inTransaction()) db.rollback();
      }
      QThread::msleep(200);
    }
  });
  std::vector<QStringList> failures(kDesks);
  std::mutex told;
  std::vector<std::thread> desks;
  for (int index = 0; index < kDesks; ++index)
    desks.emplace_back([&, index] {
      CardDesk d(server.params(path));
      for (int i = 0; i < kSixDeskRounds; ++i) {
        d.topUpByCard(QStringLiteral("1"));
        d.accountOrder(fiscal::CashDirection::Receipt, QStringLiteral("2"));
        d.accountOrder(fiscal::CashDirection::Outflow, QStringLiteral("0.5"));
      }
      const std::lock_guard lock(told);
      failures[index] = d.failures;
    });
  for (std::thread& desk : desks) desk.join();
  done = true;
  slowDesk.join();
  for (const QStringList& desk : failures) EXPECT_TRUE(desk.isEmpty()) << text(desk.join(u'\n'));

  shell::Db db;
  db.open(server.params(path));
  // 100 + 6 x 3 x (1 + 2 - 0.5)
  EXPECT_EQ(Currency::fromVariant(db.scalar(QStringLiteral("select fschet from tvip where fid = ?"), {kCard})),
            *Currency::parse(QStringLiteral("145")));
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tkassap")).toInt(), 2 * kDesks * kSixDeskRounds);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tkassar")).toInt(), kDesks * kSixDeskRounds);
}

}  // namespace
}  // namespace saletest
