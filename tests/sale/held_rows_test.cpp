// Another desk on the server holds a row and never lets go: each operation that needs the row waits for it at most
// its bound, its attempts included (measured: under 1.2 times the bound), then gives up with a message that says what
// the other desk holds and what to do. A sale behind a held goods row is refused before its receipt prints.
#include "posting_fixture.h"

#include "fiscal/cash_orders.h"
#include "fiscal/cash_shift.h"
#include "sale/client_cards.h"
#include "shell/db_error.h"
#include "support/firebird_server.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace saletest::heldrows {
namespace {

using sale::PostingStatus;

constexpr qint64 kCard = 20;
// The desk's own transaction waits this long in these cases (its usual
// wait is Db::kSharedLockWaitSeconds); the sale waits its own.
constexpr int kSharedWait = 2;

class HeldRows;

struct HeldCase {
  const char* name;
  const char* holder;  // the other desk's statement, never committed
  int boundSeconds;
  // Runs the operation; what the desk was told (a refusal message or a DbError's text).
  std::function<QString(HeldRows&)> operation;
  const char* told;  // what the message names as held
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class HeldRows : public PostingFixture, public testing::WithParamInterface<HeldCase> {
 public:
  static void SetUpTestSuite() {
    server_ = new testsupport::FirebirdServer;
    // The server must not take the held row for a deadlock first.
    server_->setDeadlockTimeout(120);
    if (!server_->start()) failure_ = server_->error();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  using PostingFixture::fiscalContext;
  using PostingFixture::oneLine;
  using PostingFixture::post;
  using PostingFixture::receiptsPrinted;
  using PostingFixture::useRegister;
  using SaleFixture::count;
  using SaleFixture::db;
  using SaleFixture::said;

  // Runs `write`; the text of the DbError it threw, empty when it threw none.
  QString refused(const std::function<void()>& write) {
    try {
      write();
    } catch (const shell::DbError& error) {
      EXPECT_TRUE(error.isLockTimeout()) << error.serverMessage().toStdString();
      if (db().inTransaction()) db().rollback();
      return error.text();
    }
    return {};
  }

  std::unique_ptr<shell::Db> holder;

 protected:
  void SetUp() override {
    ASSERT_TRUE(failure_.isEmpty()) << failure_.toStdString();
    db().exec(QStringLiteral("insert into tvip (fid, fobject, fshortname, fshkod, fskidka, fud, fskidkam, fschet) "
                             "values (?, '20', 'Петров', '', 0, 0, 0, 100)"),
              {kCard});
    db().commit();
    const QString source = database.path();
    db().close();
    static int copies = 0;
    path_ = server_->copyDatabase(QStringLiteral("held%1.fdb").arg(++copies), source);
    ASSERT_FALSE(path_.isEmpty());
    db().open(server_->params(path_));
    db().setSharedLockWait(kSharedWait);
    holder = std::make_unique<shell::Db>();
    holder->open(server_->params(path_));
  }

  static testsupport::FirebirdServer* server_;
  static QString failure_;
  QString path_;
};

testsupport::FirebirdServer* HeldRows::server_ = nullptr;
QString HeldRows::failure_;

TEST_P(HeldRows, TheWaitEndsWithinItsBoundAndSaysWhatTheOtherDeskHolds) {
  const HeldCase& c = GetParam();
  if (*c.holder) holder->exec(QString::fromUtf8(c.holder));
  QElapsedTimer clock;
  clock.start();
  const QString told = c.operation(*this);
  const qint64 elapsed = clock.elapsed();
  EXPECT_LT(elapsed, c.boundSeconds * 1200) << "waited " << elapsed << " ms";
  // It did wait for the holder, not fail at once for some other reason.
  EXPECT_GE(elapsed, c.boundSeconds * 500) << "waited " << elapsed << " ms";
  EXPECT_TRUE(told.contains(QStringLiteral("Другое рабочее место держит ") + QString::fromUtf8(c.told)))
      << told.toStdString();
  for (const char* raw : {"update", "lock", "Запрос", "только что изменило"})
    EXPECT_FALSE(told.contains(QString::fromUtf8(raw), Qt::CaseInsensitive)) << raw << '\n' << told.toStdString();
  holder->rollback();
}

// A sale of goods 5 that the other desk holds; nothing of it is posted, and no receipt printed.
QString refusedSale(HeldRows& t, bool withRegister) {
  if (withRegister) t.useRegister(true);
  t.oneLine();
  const sale::PostingResult result = t.post();
  EXPECT_EQ(result.status, PostingStatus::Failed);
  if (withRegister) {
    EXPECT_EQ(t.receiptsPrinted(true), 0);
  }
  EXPECT_EQ(t.count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 0);
  EXPECT_EQ(t.said.size(), 1) << t.said.join(u'\n').toStdString();
  return t.said.join(u'\n');
}

fiscal::OrderEntry entry(fiscal::CashDirection direction) {
  fiscal::OrderEntry e;
  e.amount = shell::Currency::fromInt(15);
  e.author = QStringLiteral("Кассир");
  e.directionWord = direction == fiscal::CashDirection::Receipt ? QStringLiteral("Приход") : QStringLiteral("Расход");
  return e;
}

// The desk's cash and card operations, each behind what the other desk holds.
const HeldCase kHandCashOrder{
    "AHandCashOrder", "update tkassa_lock set fcount = fcount where fid = 1", kSharedWait,
    [](HeldRows& t) {
      return t.refused([&] {
        fiscal::CashOrderState state;
        const QDateTime now = QDateTime::currentDateTime();
        fiscal::CashOrder order = fiscal::startCashOrder(t.db(), state, fiscal::CashDirection::Receipt, now);
        fiscal::postCashOrder(t.db(), state, order, entry(fiscal::CashDirection::Receipt), now);
      });
    },
    "кассовую книгу"};
const HeldCase kCardTopUp{"ACardTopUp", "update tvip set fschet = fschet where fid = 20", kSharedWait,
                          [](HeldRows& t) {
                            return t.refused([&] {
                              sale::CardTopUp topUp;
                              topUp.fid = kCard;
                              topUp.typedAmount = QStringLiteral("1");
                              topUp.author = QStringLiteral("Кассир");
                              topUp.directionWord = QStringLiteral("Приход");
                              topUp.now = QDateTime::currentDateTime();
                              sale::topUpByCard(t.db(), topUp);
                            });
                          },
                          "карту клиента"};
const HeldCase kClientAccountOrder{
    "AClientAccountOrder", "update tvip set fschet = fschet where fid = 20", kSharedWait,
    [](HeldRows& t) {
      return t.refused([&] {
        fiscal::CashOrderState state;
        const QDateTime now = QDateTime::currentDateTime();
        fiscal::CashOrder order =
            fiscal::prepareClientAccountOrder(t.db(), state, fiscal::CashDirection::Outflow, kCard, now);
        fiscal::postCashOrder(t.db(), state, order, entry(fiscal::CashDirection::Outflow), now);
      });
    },
    "карту клиента"};

INSTANTIATE_TEST_SUITE_P(
    Operations, HeldRows,
    testing::Values(HeldCase{"ASaleBehindTheGoodsBalance", "update TOSTATOK_LAST set FID = FID where FTOVAR = 5",
                             sale::kPostingLockWaitSeconds, [](HeldRows& t) { return refusedSale(t, false); },
                             "товар «Чай чёрный»"},
                    // The pass before the receipt takes every row the posting writes.
                    HeldCase{"ASaleWithAReceiptBehindTheGoodsStock",
                             "update TOSTATOK_GOODS set STOCK_TOVAR = STOCK_TOVAR where STOCK_TOVAR = 5",
                             sale::kPostingLockWaitSeconds, [](HeldRows& t) { return refusedSale(t, true); },
                             "товар «Чай чёрный»"},
                    // The row is taken between the print and the posting's last pass:
                    // the receipt is on paper, and the cashier hears who holds what.
                    HeldCase{"APrintedSaleBehindTheGoodsBalance", "", sale::kPostingLockWaitSeconds,
                             [](HeldRows& t) {
                               t.useRegister(true);
                               int passes = 0;
                               t.fiscalContext.hooks.processEvents = [&t, &passes] {
                                 if (++passes == 2)
                                   t.holder->exec(
                                       QStringLiteral("update TOSTATOK_LAST set FID = FID where FTOVAR = 5"));
                               };
                               t.oneLine();
                               EXPECT_EQ(t.post().status, PostingStatus::PrintedNotPosted);
                               t.fiscalContext.hooks.processEvents = {};
                               EXPECT_EQ(t.receiptsPrinted(true), 1);
                               return t.said.join(u'\n');
                             },
                             "товар «Чай чёрный»"},
                    kHandCashOrder, kCardTopUp, kClientAccountOrder,
                    HeldCase{"AZMark", "update TKASSAP set FITOGO = FITOGO", kSharedWait,
                             [](HeldRows& t) {
                               return t.refused([&] {
                                 const QDate today = QDate::currentDate();
                                 const fiscal::ShiftFigures counted = fiscal::shiftFigures(t.db(), today);
                                 fiscal::markShiftClosed(t.db(), today, counted, fiscal::ZMarkWaits{kSharedWait, 6});
                               });
                             },
                             "кассовые ордера этой смены"}),
    [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// The other desk lets go of the row after the first part of the wait, in
// which a lock is simply taken again, and well within the wait: the
// operation begins again by itself and is written once.
TEST_F(HeldRows, RowsLetGoWithinTheWaitLetTheCashAndCardOperationsThrough) {
  struct Case {
    const HeldCase* operation;
    const char* balance;  // the card's account after it
  };
  db().setSharedLockWait(6);
  int orders = 0;
  for (const Case c : {Case{&kHandCashOrder, "100"}, Case{&kCardTopUp, "101"}, Case{&kClientAccountOrder, "86"}}) {
    SCOPED_TRACE(c.operation->name);
    std::promise<void> taken;
    std::thread other([&] {
      shell::Db desk;
      desk.open(server_->params(path_));
      desk.exec(QString::fromUtf8(c.operation->holder));
      taken.set_value();
      QThread::msleep(2500);
      desk.commit();
    });
    taken.get_future().wait();
    const QString told = c.operation->operation(*this);
    other.join();
    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    ++orders;
    EXPECT_EQ(count(QStringLiteral("tkassap")) + count(QStringLiteral("tkassar")), orders + 1);
    EXPECT_EQ(shell::Currency::fromVariant(value(QStringLiteral("select fschet from tvip where fid = ?"), {kCard})),
              *shell::Currency::parse(QString::fromUtf8(c.balance)));
  }
}

}  // namespace
}  // namespace saletest::heldrows
