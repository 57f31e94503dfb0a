// The sales journal on a shop's server while another desk sells: every row the grid pages through, newest first or
// sorted, adds up to the totals panel, and the journal's moment ends when the window hides or goes unread.
#include "sale/ui/jr.h"
#include "shell/shell_services.h"
#include "support/firebird_server.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <set>
#include <thread>

using shell::Currency;

namespace {

// A sale of today: its header and its journal row, unposted as the desk saves
// it. Every fourth a return, every third paid by card.
const QString kSaveSale = QStringLiteral(
    "execute block (n integer = ?) returns (k integer) as declare num char(9); declare sumr double precision; begin "
    "  k = gen_id(GEN_TDRASCHOD_ID, 1); num = k; sumr = 100 + mod(:n * 37, 900) + 0.25; "
    "  insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPORDER, FOSN, FAVTOR, "
    "    FPFIRM, FUD) values (:k, :num, :sumr - 30, :sumr, current_date, '12:00:00', '0', 1, 0, 'Продажа', "
    "    'ivan', '1', 0); "
    "  insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, FREG4, FPFIRM, FUD, "
    "    FDOCKASS, FSKLAD, FNUMFR, FBEZNAL) values (gen_id(GEN_TJRASCHOD_ID, 1), :num, :sumr - 30, :sumr, "
    "    current_date, '12:00:00', 0, iif(mod(:n, 4) = 0, 1, 0), 0, 0, '1', 0, :n, 1, '', "
    "    iif(mod(:n, 3) = 0, 1, 0)); "
    "  suspend; end");

void saveAndPost(shell::Db& db, int n) {
  const QString number = QString::number(db.scalar(kSaveSale, {n}).toLongLong());
  db.commit();
  // Posted in a transaction of its own, as the desk posts it after saving.
  db.exec(QStringLiteral("update TJRASCHOD set FREG1 = 1 where FNUMDOC = ?"), {number});
  db.commit();
}

// A desk of its own saving and posting sales until told to stop.
class SellingDesk {
 public:
  explicit SellingDesk(const shell::ConnectionParams& params) : thread_([this, params] { sell(params); }) {}
  ~SellingDesk() { stop(); }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int sales() const { return sales_; }
  const QString& error() const { return error_; }

 private:
  void sell(const shell::ConnectionParams& params) {
    try {
      shell::Db db;
      db.open(params);
      for (int n = 1000; !stopping_; ++n) {
        saveAndPost(db, n);
        ++sales_;
      }
    } catch (const shell::DbError& failure) {
      error_ = failure.text();
    }
  }

  std::atomic<bool> stopping_ = false;
  std::atomic<int> sales_ = 0;
  QString error_;
  std::thread thread_;
};

// What the grid shows, summed as the totals sum it: the posted rows, sales and returns, their card parts.
struct Sums {
  Currency sales, returns, cardSales, cardReturns;
  int rows = 0;
};

// Every row of the listing, from its first page down to its end, each counted once (the model drops pages far
// above the grid). A pause between pages lets the desk commit meanwhile.
Sums pageThrough(sale::Tf_jr& journal) {
  sale::SalesJournalModel& list = *journal.list();
  std::set<qint64> seen;
  Sums sums;
  const auto take = [&] {
    for (int row = 0; row < list.rowCount(); ++row) {
      if (!seen.insert(list.key(row)).second) continue;
      ++sums.rows;
      if (list.value(row, QStringLiteral("FREG1")).toInt() != 1) continue;
      const Currency amount = Currency::fromVariant(list.value(row, QStringLiteral("FSUMR")));
      const bool card = list.value(row, QStringLiteral("FBEZNAL")).toInt() == 1;
      if (list.value(row, QStringLiteral("FREG2")).toInt() == 1) {
        sums.returns += amount;
        if (card) sums.cardReturns += amount;
      } else {
        sums.sales += amount;
        if (card) sums.cardSales += amount;
      }
    }
  };
  take();
  do {
    QThread::msleep(3);
    QApplication::processEvents();
    take();
  } while (list.fetchNext());
  take();
  return sums;
}

class JournalOnServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testsupport::FirebirdServer;
    if (!server_->start()) return;
    path_ = server_->copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->running()) << server_->error().toStdString();
    ASSERT_FALSE(path_.isEmpty());
    db.open(server_->params(path_));
    services = std::make_unique<shell::ShellServices>(db);
    services->settings.firm = QStringLiteral("1");
    services->settings.sklad = QStringLiteral("1");
    journal = std::make_unique<sale::Tf_jr>(
        shell::FormEnvironment{false, [this](const QString& text) { said << text; }}, *services);
    journal->openFromMenu(7, QPoint(0, 0), {QStringLiteral("ivan-Кассир")}, QDate::currentDate());
  }

  static testsupport::FirebirdServer* server_;
  static QString path_;
  shell::Db db;
  std::unique_ptr<shell::ShellServices> services;
  std::unique_ptr<sale::Tf_jr> journal;
  QStringList said;
};

testsupport::FirebirdServer* JournalOnServer::server_ = nullptr;
QString JournalOnServer::path_;

TEST_F(JournalOnServer, EveryRowTheGridPagesThroughAddsUpToTheTotalsWhileADeskSells) {
  for (int n = 0; n < 250; ++n) saveAndPost(db, n);
  SellingDesk desk(server_->params(path_));
  int rounds = 0;
  int soldDuring = 0;
  for (; rounds < 30 && (rounds < 12 || soldDuring < 60); ++rounds) {
    const int before = desk.sales();
    // "Показать", the refresh after a posting, and a sort of the listing shown.
    if (rounds % 3 == 1) {
      journal->refreshAfterPosting(0);
    } else {
      journal->SpeedButton8Click();
      if (rounds % 3 == 2) journal->DBGrid1TitleClick(4);
    }
    const Sums shown = pageThrough(*journal);
    soldDuring += desk.sales() - before;
    const sale::SalesJournalTotals& totals = journal->totals();
    const std::string round = "round " + std::to_string(rounds) + ", rows " + std::to_string(shown.rows);
    EXPECT_EQ(totals.sales.value_or(Currency()), shown.sales) << round;
    EXPECT_EQ(totals.returns.value_or(Currency()), shown.returns) << round;
    EXPECT_EQ(totals.cardSales, shown.cardSales) << round;
    EXPECT_EQ(totals.cardReturns, shown.cardReturns) << round;
  }
  desk.stop();
  ASSERT_TRUE(desk.error().isEmpty()) << desk.error().toStdString();
  EXPECT_GT(soldDuring, 0);
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

TEST_F(JournalOnServer, TheMomentEndsWhenHiddenOrUnreadAndTheNextReadListsAgainWithItsTotals) {
  for (int n = 1; n <= 3; ++n) saveAndPost(db, n);
  journal->setMomentIdle(50);
  journal->SpeedButton8Click();
  ASSERT_TRUE(journal->holdsMoment());
  const Currency listed = journal->totals().sales.value_or(Currency());
  QElapsedTimer waited;
  waited.start();
  while (journal->holdsMoment() && waited.elapsed() < 10000) {
    QThread::msleep(10);
    QApplication::processEvents();
  }
  EXPECT_FALSE(journal->holdsMoment());

  // A sale posted since; the next read begins a new moment, and the listing with its totals follows it.
  saveAndPost(db, 5);
  journal->list()->toFirst();
  QApplication::processEvents();
  EXPECT_EQ(journal->totals().sales.value_or(Currency()) - listed, Currency::fromVariant(100 + 5 * 37 + 0.25));
  EXPECT_EQ(pageThrough(*journal).sales, journal->totals().sales.value_or(Currency()));

  journal->setMomentIdle(sale::Tf_jr::kMomentIdleMs);
  journal->SpeedButton8Click();
  ASSERT_TRUE(journal->holdsMoment());
  journal->hide();
  EXPECT_FALSE(journal->holdsMoment());
}

}  // namespace
