// Reports made of several statements while another desk sells: the reference balance read from one moment.
#include "reports/period_report.h"
#include "shell/background_reader.h"
#include "shell/transaction_options.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"
#include "turnover/reference_balance.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using shell::Currency;

namespace {

// One price for the goods, the opening stock and the sales, so the shop itself gives no cause for
// repricing.
constexpr double kPrice = 47.5;

// Three goods with 100,000 each in warehouse 1 since yesterday, at one price.
void prepareShop(shell::Db& db) {
  for (int goods = 1; goods <= 3; ++goods) {
    testsupport::addGoods(db,
                          testsupport::GoodsRow(goods, QStringLiteral("Товар %1").arg(goods), kPrice).withWarehouse(1));
    // Dated yesterday, so that it falls before the report's period, which is today, and counts
    // towards the opening balance.
    db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, FCENAR, FCENAZ, "
                           "FPFIRM) values (gen_id(GEN_TOSTATOK_ID, 1), ?, 1, 1, 100000, ?, 1, ?, 0, 'F1')"),
            {goods, QDate::currentDate().addDays(-1), kPrice});
  }
  // The desks and reports use connections of their own and see these rows only once they are
  // committed.
  db.commit();
}

// A desk of its own selling one piece a sale, each sale committed (journal
// row, lines and its ledger row), until told to stop.
class SellingDesk {
 public:
  // The thread takes its own copy of params, since the argument may be a temporary that is gone
  // when the constructor ends.
  explicit SellingDesk(const shell::ConnectionParams& params) : thread_([this, params] { sell(params); }) {}
  // Destroying a thread that is still joinable ends the program; this joins it even when a failed
  // ASSERT leaves the test early.
  ~SellingDesk() { stop(); }
  void stop() {
    stopping_ = true;
    // After the first join the thread is no longer joinable, so the destructor may call stop()
    // again.
    if (thread_.joinable()) thread_.join();
  }
  int sales() const { return sales_; }
  // A plain string written by the thread: read it only after stop(), whose join makes the write
  // visible.
  const QString& error() const { return error_; }

 private:
  void sell(const shell::ConnectionParams& params) {
    // An exception that left the thread's function would end the program, so a database error is
    // kept for the test to report.
    try {
      shell::Db db;
      db.open(params);
      for (int n = 0; !stopping_; ++n) {
        const int goods = 1 + n % 3;
        turnovertest::DocumentRow sale;
        sale.date = QDate::currentDate();
        sale.lines = {turnovertest::LineRow{goods, 1, 0, kPrice, 0, {}}};
        const QString number = turnovertest::addSale(db, sale);
        // addSale writes the document only; the ledger row is added below in the same transaction,
        // so a reader sees both or neither.
        db.exec(QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, "
                               "FCENAR, FCENAZ, FPFIRM) values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, 1, 2, 1, ?, 2, ?, 0, "
                               "'F1')"),
                {number, goods, QDate::currentDate(), kPrice});
        db.commit();
        // Counted after the commit, so the count never runs ahead of what other connections can
        // see.
        ++sales_;
      }
    } catch (const shell::DbError& failure) {
      error_ = failure.text();
    }
  }

  std::atomic<bool> stopping_ = false;
  std::atomic<int> sales_ = 0;
  QString error_;
  // Must stay the last member: the thread starts at once and uses the members above, which have to
  // be initialised by then.
  std::thread thread_;
};

TEST(ReportsReadOneMoment, ReferenceBalanceShowsNoRepricingWhileADeskSells) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  ASSERT_FALSE(path.isEmpty());
  shell::Db db;
  db.open(server.params(path));
  prepareShop(db);

  turnover::BalanceRequest request;
  request.period = {QDate::currentDate(), QDate::currentDate()};
  request.warehouse = 1;
  request.firmCode = QStringLiteral("F1");
  // Three goods of 100,000 pieces at 47.5 make 14,250,000.
  const Currency opening = Currency::fromInt(3 * 100000).multiplied(Currency::fromVariant(kPrice));

  SellingDesk desk(server.params(path));
  reports::ReportRunner runner(server.params(path));
  int rounds = 0;
  int soldDuring = 0;
  // At least 12 rounds, then on until the desk has made 60 sales, but no more than 40 rounds.
  for (; rounds < 40 && (rounds < 12 || desk.sales() < 60); ++rounds) {
    const int before = desk.sales();
    std::optional<turnover::BalanceResult> read;
    QString failure;
    runner.run<turnover::BalanceResult>(
        [request](shell::Db& own, reports::RowCounter& counter) {
          return turnover::referenceBalance(own, request, &counter);
        },
        [&read](turnover::BalanceResult& result) { read = result; }, [&failure](const QString& e) { failure = e; });
    // The callbacks write to this round's locals by reference, so the job must be over before they
    // go out of scope.
    ASSERT_TRUE(runner.waitForIdle());
    ASSERT_TRUE(read) << failure.toStdString();
    soldDuring += desk.sales() - before;
    EXPECT_EQ(read->opening, opening);
    EXPECT_EQ(read->repricing, Currency()) << "round " << rounds << ": sold " << read->sold.toString().toStdString()
                                           << ", closing " << read->closing.toString().toStdString();
    // If the sold sum and the closing came from different moments, they would be 47.5 apart for
    // each sale committed in between.
    EXPECT_EQ(read->opening - read->sold, read->closing);
  }
  desk.stop();
  ASSERT_TRUE(desk.error().isEmpty()) << desk.error().toStdString();
  // With no sale made during the reads, the checks above would prove nothing.
  EXPECT_GT(soldDuring, 0);
}

// The reader's transactions: one moment for a job that asks for it, what is
// committed at each statement for one that does not.
TEST(ReportsReadOneMoment, ABackgroundJobSeesOnlyWhatWasCommittedBeforeItBegan) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  ASSERT_FALSE(path.isEmpty());
  shell::Db db;
  db.open(server.params(path));
  prepareShop(db);

  for (const bool oneMoment : {true, false}) {
    shell::BackgroundReader reader(server.params(path));
    reader.setReadsOneMoment(oneMoment);
    QVariantList seen;
    reader.run(
        [params = server.params(path)](shell::Db& own) {
          const QString count = QStringLiteral("select count(*) from TOSTATOK");
          const int first = own.scalar(count).toInt();
          // Another desk commits between the job's two statements.
          std::thread([params] {
            shell::Db desk;
            desk.open(params);
            testsupport::addLedgerRow(desk, 1, 1, 2, 1);
            desk.commit();
          }).join();
          // The other desk's thread has been joined, so its row is surely committed before this
          // count.
          const int second = own.scalar(count).toInt();
          bool refused = false;
          try {
            // Sets the column to its own value: it only asks whether this transaction may write.
            own.exec(QStringLiteral("update TNOMENKL set FUD = FUD where FID = 1"));
          } catch (const shell::DbError&) {
            refused = true;
          }
          return QVariant(QVariantList{second - first, refused});
        },
        [&seen](const QVariant& result) { seen = result.toList(); });
    ASSERT_TRUE(reader.waitForIdle());
    // A job that failed leaves the list empty; this stops the test before it is indexed.
    ASSERT_EQ(seen.size(), 2);
    // One moment hides the row committed in between and refuses the update; otherwise the count
    // grows by 1 and the update goes through.
    EXPECT_EQ(seen[0].toInt(), oneMoment ? 0 : 1) << "one moment: " << oneMoment;
    EXPECT_EQ(seen[1].toBool(), oneMoment) << "one moment: " << oneMoment;
  }
}

}  // namespace
