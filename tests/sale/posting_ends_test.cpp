// Every way a sale's posting ends, one row each: its status, what the cashier is told, the journal row it leaves
// (posted or not, the receipt it keeps) and whether the desk's pending-receipt note stays. The ends that need a
// server or a second desk run on a server of the test's own.
#include "posting_fixture.h"
#include "tcp_relay.h"

#include "fiscal/pending_receipt.h"
#include "sale/interrupted_posting.h"
#include "sale/sale_saving.h"
#include "support/firebird_server.h"

#include <signal.h>
#include <QThread>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace saletest {
namespace {

using sale::PostingStatus;

class PostingEnds;

enum class Place { File, Server };
enum class Register { None, FirstFamily, Newer };

struct PostingEnd {
  const char* name;
  Place place;
  Register device;
  void (*arrange)(PostingEnds&);  // before the press
  PostingStatus status;
  std::vector<const char*> told;  // a piece of each message the cashier is told, in order
  int questions;                  // questions put to the cashier
  const char* journal;            // the newest journal row as "FREG1|FNUMFR"; empty: none
  bool noteLeft;                  // the pending-receipt note stays
  int attempts;                   // transactions the posting began: 0 when it ended before them
};

// Tried again, more than once.
constexpr int kMany = -1;

void PrintTo(const PostingEnd& c, std::ostream* out) { *out << c.name; }

// Another desk takes the sale's journal row each time the posting begins a
// transaction and commits its change while the posting waits for the row:
// every transaction of the posting meets an update conflict.
class RowTaker {
 public:
  ~RowTaker() {
    if (thread_.joinable()) thread_.join();
  }
  void take(const shell::ConnectionParams& params) {
    if (thread_.joinable()) thread_.join();
    std::promise<void> taken;
    std::future<void> done = taken.get_future();
    thread_ = std::thread([params, taken = std::move(taken)]() mutable {
      bool told = false;
      try {
        shell::Db desk;
        desk.open(params);
        desk.exec(QStringLiteral("update TJRASCHOD set FUD = FUD where FREG1 = 0"));
        taken.set_value();
        told = true;
        QThread::msleep(300);
        desk.commit();
      } catch (const shell::DbError&) {
        // The posting then meets no conflict, and the row says so.
        if (!told) taken.set_value();
      }
    });
    done.wait();
  }

 private:
  std::thread thread_;
};

// Stops the server dead once the desk's save has committed, while the
// desk's next transaction is beginning: a trigger at the start of that
// transaction waits for a row this watcher holds.
class BeginGate {
 public:
  ~BeginGate() {
    if (thread_.joinable()) thread_.join();
  }
  void start(shell::Db& desk, const shell::ConnectionParams& params) {
    desk.exec(QStringLiteral("create table DRILL_GATE (ID integer not null primary key)"));
    desk.commit();
    desk.exec(QStringLiteral("insert into DRILL_GATE (ID) values (1)"));
    desk.commit();
    desk.exec(QStringLiteral(
        "create trigger DRILL_SAVED for TJRASCHOD active after insert position 10 as declare x integer; begin "
        "x = rdb$set_context('USER_SESSION', 'DRILL_SAVED', '1'); end"));
    desk.commit();
    desk.exec(QStringLiteral(
        "create trigger DRILL_GATE_AT_START active on transaction start position 0 as declare x integer; begin "
        "if (rdb$get_context('USER_SESSION', 'DRILL_SAVED') = '1') then begin "
        "x = rdb$set_context('USER_SESSION', 'DRILL_SAVED', null); update DRILL_GATE set ID = ID; end end"));
    desk.commit();
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    thread_ = std::thread([params, holding = std::move(holding)]() mutable {
      bool told = false;
      try {
        shell::Db watcher;
        watcher.open(params);
        const qint64 pid =
            watcher
                .scalar(QStringLiteral(
                    "select mon$server_pid from mon$attachments where mon$attachment_id = current_connection"))
                .toLongLong();
        watcher.exec(QStringLiteral("update DRILL_GATE set ID = ID"));
        holding.set_value();
        told = true;
        for (int tick = 0; tick < 1500; ++tick) {
          if (watcher.scalar(QStringLiteral("select count(*) from TJRASCHOD")).toInt() > 0) {
            // The desk's next transaction now waits at the gate.
            QThread::msleep(1000);
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            return;
          }
          QThread::msleep(20);
        }
      } catch (const shell::DbError&) {
        // The server stays up, and the row says so.
        if (!told) holding.set_value();
      }
    });
    held.wait();
  }

 private:
  std::thread thread_;
};

class PostingEnds : public PostingFixture, public testing::WithParamInterface<PostingEnd> {
 public:
  // ---- the arrangements of the rows
  static void nothing(PostingEnds&) {}
  static void declined(PostingEnds& t) {
    t.services.settings.nowar = false;
    t.answer = false;
  }
  static void journalView(PostingEnds& t) { t.document.journalView = true; }
  static void noBuyer(PostingEnds& t) { t.document.setVle(sale::VleBuyerName, QStringLiteral("Namepokup"), QString()); }
  // The sale was saved and its receipt sent to the register, which never
  // told how it ended; the cashier does not answer about the tape.
  static void noteOfAnUnknownEnd(PostingEnds& t) {
    ASSERT_EQ(sale::saveSale(t.context, t.document).status, sale::SaveStatus::Saved);
    fiscal::PendingReceipt note;
    note.number = t.document.documentNumber();
    ASSERT_TRUE(fiscal::writePendingReceipt(t.devices, note).isEmpty());
    t.document.e_numdoc = note.number;
    t.oneLine();
  }
  static void shiftClosed(PostingEnds& t) { t.services.session.smena_open = false; }
  static void saveRefused(PostingEnds& t) {
    t.failOn(QStringLiteral("TJRASCHOD"), QStringLiteral("before insert"), QStringLiteral("1 = 1"));
  }
  static void serverStopped(PostingEnds& t) {
    t.server->stop();
    t.stopped = true;
  }
  static void serverKilledAtTheBegin(PostingEnds& t) {
    t.gate.start(t.db(), t.server->params(t.path));
    t.stopped = true;
  }
  static void serverStoppedInTheFirstPass(PostingEnds& t) { t.stopServerAt(1); }
  static void serverStoppedAfterThePrint(PostingEnds& t) { t.stopServerAt(2); }
  static void ledgerRefused(PostingEnds& t) {
    t.failOn(QStringLiteral("TOSTATOK"), QStringLiteral("before insert"), QStringLiteral("1 = 1"));
  }
  static void commitRefused(PostingEnds& t) { refuseCommitsOfPostings(t.db()); }
  static void closeRefused(PostingEnds& t) { t.script(QStringLiteral("fail FNCloseCheckEx code 88")); }
  static void closeUnanswered(PostingEnds& t) { t.script(QStringLiteral("fail FNCloseCheckEx 1 after")); }
  static void newerCloseRefused(PostingEnds& t) { t.script(QStringLiteral("fail closeReceipt text Ошибка ФН")); }
  static void newerCloseUnanswered(PostingEnds& t) {
    t.script(QStringLiteral("fail closeReceipt 1 after\nfail queryData 2"));
  }
  static void goodsHeld(PostingEnds& t) {
    t.holder->exec(QStringLiteral("update TOSTATOK_LAST set FID = FID where FTOVAR = 5"));
  }
  static void goodsHeldAfterThePrint(PostingEnds& t) {
    t.fiscalContext.hooks.processEvents = [&t] {
      if (++t.calls == 2) t.holder->exec(QStringLiteral("update TOSTATOK_LAST set FID = FID where FTOVAR = 5"));
    };
  }
  static void journalRowTakenAtEachPass(PostingEnds& t) {
    t.fiscalContext.hooks.processEvents = [&t] { t.taker.take(t.server->params(t.path)); };
  }

 protected:
  void SetUp() override {
    const PostingEnd& c = GetParam();
    if (c.place == Place::Server) {
      server = std::make_unique<testsupport::FirebirdServer>();
      // The server must not take a held row for a deadlock first.
      server->setDeadlockTimeout(120);
      ASSERT_TRUE(server->start()) << server->error().toStdString();
      ASSERT_TRUE(relay.start());
      relay.setTarget(server->port());
      const QString source = database.path();
      db().close();
      path = server->copyDatabase(QStringLiteral("shop.fdb"), source);
      ASSERT_FALSE(path.isEmpty());
      shell::ConnectionParams params = server->params(path);
      params.hostName = QStringLiteral("127.0.0.1/%1").arg(relay.port());
      db().open(params);
      holder = std::make_unique<shell::Db>();
      holder->open(server->params(path));
    }
    if (c.device != Register::None) useRegister(c.device == Register::Newer);
    oneLine();
  }

  void stopServerAt(int call) {
    fiscalContext.hooks.processEvents = [this, call] {
      if (++calls == call) {
        server->stop();
        stopped = true;
      }
    };
  }

  // The server back, for the rows to be read.
  void restartServer() {
    fiscalContext.hooks.processEvents = {};
    server->stop();
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    relay.setTarget(server->port());
  }

  std::unique_ptr<testsupport::FirebirdServer> server;
  TcpRelay relay;
  QString path;
  std::unique_ptr<shell::Db> holder;  // another desk on the server
  RowTaker taker;
  BeginGate gate;
  int calls = 0;
  bool stopped = false;
};

TEST_P(PostingEnds, StatusMessagesJournalRowAndNote) {
  const PostingEnd& c = GetParam();
  c.arrange(*this);
  said.clear();
  asked.clear();

  const sale::PostingResult result = post();
  if (holder) holder->rollback();
  if (stopped) restartServer();

  EXPECT_EQ(result.status, c.status) << said.join(u'\n').toStdString();
  ASSERT_EQ(said.size(), static_cast<qsizetype>(c.told.size())) << said.join(u'\n').toStdString();
  for (size_t i = 0; i < c.told.size(); ++i)
    EXPECT_TRUE(said.at(static_cast<qsizetype>(i)).contains(QString::fromUtf8(c.told[i])))
        << i << ": " << said.at(static_cast<qsizetype>(i)).toStdString();
  if (c.attempts == kMany) {
    // Tried again while the patience lasted, and says how often.
    EXPECT_GE(result.attempts, 2);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().contains(QStringLiteral("(попыток: %1)").arg(result.attempts)))
        << said.last().toStdString();
  } else {
    EXPECT_EQ(result.attempts, c.attempts);
  }
  EXPECT_EQ(asked.size(), c.questions) << asked.join(u'\n').toStdString();
  const QString journalRow =
      row(QStringLiteral("select first 1 FREG1, FNUMFR from TJRASCHOD where FUD = 0 order by FID desc")).join(u'|');
  EXPECT_EQ(journalRow, QString::fromUtf8(c.journal));
  EXPECT_EQ(fiscal::readPendingReceipt(devices).has_value(), c.noteLeft);
  if (result.status == PostingStatus::Posted) {
    EXPECT_EQ(result.last_posted_number,
              text(QStringLiteral("select first 1 FNUMDOC from TJRASCHOD where FUD = 0 order by FID desc")));
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 1);
  } else {
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 0);
    EXPECT_EQ(result.last_posted_number,
              result.status == PostingStatus::NotStarted ? QStringLiteral(" ") : QStringLiteral("error!!"));
  }
}

const char kNotPosted[] = "Не проведено ошибка - ";
const char kLost[] = "потеряна связь с базой данных";

// One row an end, its columns aligned by hand.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EveryEnd, PostingEnds,
    testing::Values(
        // Ended before the save: nothing written.
        PostingEnd{"Declined", Place::File, Register::None, &PostingEnds::declined,
                   PostingStatus::NotStarted, {}, 1, "", false, 0},
        PostingEnd{"JournalView", Place::File, Register::None, &PostingEnds::journalView,
                   PostingStatus::NotStarted, {"Проведено ранее"}, 0, "", false, 0},
        PostingEnd{"NoBuyer", Place::File, Register::None, &PostingEnds::noBuyer,
                   PostingStatus::NotStarted, {"Не задан покупатель"}, 0, "", false, 0},
        PostingEnd{"SettleRefused", Place::File, Register::FirstFamily, &PostingEnds::noteOfAnUnknownEnd,
                   PostingStatus::NotStarted, {"Проведение отменено, чек не печатался"}, 2, "0|", true, 0},
        PostingEnd{"ShiftClosed", Place::File, Register::FirstFamily, &PostingEnds::shiftClosed,
                   PostingStatus::NotStarted, {"Не открыта кассовая смена на ККМ"}, 0, "", false, 0},
        // The save, and the posting's own transaction after it.
        PostingEnd{"SaveRefused", Place::File, Register::None, &PostingEnds::saveRefused,
                   PostingStatus::Failed, {"error saveraschod", kNotPosted}, 0, "", false, 0},
        PostingEnd{"SaveLost", Place::Server, Register::None, &PostingEnds::serverStopped,
                   PostingStatus::Failed, {kLost}, 0, "", false, 0},
        PostingEnd{"BeginLost", Place::Server, Register::None, &PostingEnds::serverKilledAtTheBegin,
                   PostingStatus::Failed, {"сохранена в журнале как непроведённая под №"}, 0, "0|", false, 0},
        // The posting's transactions: the end after a failure, cause by cause.
        PostingEnd{"LostInThePosting", Place::Server, Register::None, &PostingEnds::serverStoppedInTheFirstPass,
                   PostingStatus::Failed, {kLost}, 0, "0|", false, 1},
        PostingEnd{"StepRefused", Place::File, Register::None, &PostingEnds::ledgerRefused,
                   PostingStatus::Failed, {"Не проведено ошибка -  Ошибка при изменении остатка"}, 0, "0|", false, 1},
        PostingEnd{"CommitRefused", Place::File, Register::None, &PostingEnds::commitRefused,
                   PostingStatus::Failed, {"Ошибка записи проведения в БД;\nПричина: "}, 0, "0|", false, 1},
        PostingEnd{"PrintRefused", Place::File, Register::FirstFamily, &PostingEnds::closeRefused,
                   PostingStatus::Failed, {"Ошибка печати чека-88", "Не проведено ошибка - Ошибка печати чека ККМ"},
                   0, "0|", false, 1},
        PostingEnd{"PrintUnanswered", Place::File, Register::FirstFamily, &PostingEnds::closeUnanswered,
                   PostingStatus::Failed, {"Ошибка печати чека", "ККМ не сообщила, закрыла ли она чек"},
                   0, "0|", true, 1},
        PostingEnd{"PrintFailedAfterTheTrial", Place::Server, Register::Newer, &PostingEnds::newerCloseRefused,
                   PostingStatus::Failed, {"Ошибка ФН", "Не проведено ошибка - Ошибка печати чека ККМ"},
                   0, "0|", false, 1},
        PostingEnd{"PrintUnansweredAfterTheTrial", Place::Server, Register::Newer, &PostingEnds::newerCloseUnanswered,
                   PostingStatus::Failed, {"Нет связи с ККТ", "ККМ не сообщила, закрыла ли она чек"}, 0, "0|", true, 1},
        PostingEnd{"PrintedNotPosted", Place::File, Register::FirstFamily, &PostingEnds::commitRefused,
                   PostingStatus::PrintedNotPosted,
                   {"Ошибка записи проведения в БД;", "но продажа не проведена: база данных не приняла запись"},
                   0, "0|напечатан", false, 1},
        PostingEnd{"PrintedThenHeld", Place::Server, Register::Newer, &PostingEnds::goodsHeldAfterThePrint,
                   PostingStatus::PrintedNotPosted,
                   {"Ошибка при изменении остатка", "Другое рабочее место держит товар «Чай чёрный»"},
                   0, "0|1", false, 1},
        PostingEnd{"PrintedThenLost", Place::Server, Register::Newer, &PostingEnds::serverStoppedAfterThePrint,
                   PostingStatus::PrintedNotPosted, {"Чек ККМ напечатан (1)"}, 0, "0|", true, 1},
        PostingEnd{"Held", Place::Server, Register::None, &PostingEnds::goodsHeld,
                   PostingStatus::Failed, {"Другое рабочее место держит товар «Чай чёрный» и не отпускает"},
                   0, "0|", false, 1},
        PostingEnd{"ConflictsSpent", Place::Server, Register::None, &PostingEnds::journalRowTakenAtEachPass,
                   PostingStatus::Failed, {"Другое рабочее место в это же время проводило"}, 0, "0|", false, kMany},
        // Posted.
        PostingEnd{"Posted", Place::File, Register::FirstFamily, &PostingEnds::nothing,
                   PostingStatus::Posted, {}, 0, "1|напечатан", false, 1},
        PostingEnd{"PostedPrintedApart", Place::Server, Register::Newer, &PostingEnds::nothing,
                   PostingStatus::Posted, {}, 0, "1|1", false, 1}),
    [](const testing::TestParamInfo<PostingEnd>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace saletest
