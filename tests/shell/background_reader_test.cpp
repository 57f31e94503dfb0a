/*
 * Exercises a reader that runs database jobs one after another on a thread and connection of its
 * own and hands each result, or the text of a failure, back to the main thread. A job is a work
 * function given the worker's Db, a function for the result and an optional one for the failure.
 * Results arrive while the main thread waits for idle or processes events, so the tests do that
 * before they look at what was collected. Where a test must cancel, time out or destroy the reader
 * during a job, promises hold that job at a known point.
 */
#include "shell/background_reader.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using shell::BackgroundReader;
using shell::Db;

namespace {

// Names the same file as the test's main connection, so the reader sees what that connection
// commits.
shell::ConnectionParams paramsOf(const testsupport::TestDatabase& database) {
  shell::ConnectionParams params;
  params.databaseName = database.path();
  params.password = QStringLiteral("quartzfog");
  return params;
}

// Has the shape of a job's work function, so it can also be passed to run() as it is.
QVariant countReaderWarehouses(Db& db) { return db.scalar(QStringLiteral("select count(*) from tsklad")); }

// Leaves the insert uncommitted; the caller decides when other connections may see it. The
// generated key also serves as the code.
void addReaderWarehouse(Db& db, const QString& name) {
  const qint64 key = db.idCounter(QStringLiteral("GEN_TSKLAD_ID"));
  db.exec(QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (?, ?, ?, '')"),
          {key, QString::number(key), name});
}

TEST(BackgroundReader, DeliversInOrderInItsOwnThreadAndSeesWhatTheMainConnectionCommitted) {
  testsupport::TestDatabase database;
  Db& main = database.db();
  const int before = countReaderWarehouses(main).toInt();
  BackgroundReader reader(paramsOf(database));

  QStringList delivered;
  // Atomic because the worker thread writes it and the main thread reads it.
  std::atomic<bool> workedElsewhere = true;
  // The tag is copied into the work function, which runs after this call has returned; a reference
  // to the parameter would dangle by then.
  auto job = [&](const QString& tag) {
    reader.run(
        [&workedElsewhere, tag](Db& db) {
          if (QThread::currentThread() == QCoreApplication::instance()->thread()) workedElsewhere = false;
          return QVariant(tag + u'=' + countReaderWarehouses(db).toString());
        },
        [&delivered](const QVariant& result) {
          EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
          delivered << result.toString();
        });
  };

  addReaderWarehouse(main, QStringLiteral("Не зафиксирован"));
  job(QStringLiteral("a"));
  job(QStringLiteral("b"));
  // Both jobs must be over before the commit, or the second might start after it and count the new
  // row.
  ASSERT_TRUE(reader.waitForIdle());
  main.commit();
  // A new job starts a new transaction: it sees the commit.
  job(QStringLiteral("c"));
  ASSERT_TRUE(reader.waitForIdle());

  const QString old = QString::number(before);
  const QString now = QString::number(before + 1);
  EXPECT_EQ(delivered,
            (QStringList{QStringLiteral("a=") + old, QStringLiteral("b=") + old, QStringLiteral("c=") + now}));
  EXPECT_TRUE(workedElsewhere);
  EXPECT_FALSE(reader.isBusy());
}

TEST(BackgroundReader, FailuresReachFailedAndTheWorkerGoesOn) {
  testsupport::TestDatabase database;
  BackgroundReader reader(paramsOf(database));
  QStringList failures;
  QStringList results;
  auto failed = [&failures](const QString& text) { failures << text; };
  auto done = [&results](const QVariant& value) { results << value.toString(); };

  reader.run([](Db& db) { return db.scalar(QStringLiteral("select nothing from no_such_table")); }, done, failed);
  reader.run([](Db&) -> QVariant { throw std::runtime_error("broken job"); }, done, failed);
  // Something thrown that is no std::exception carries no text, yet it must still reach the
  // failure callback with some words.
  reader.run([](Db&) -> QVariant { throw 42; }, done, failed);
  // The statement that failed left no transaction behind to spoil the next job.
  reader.run([](Db& db) { return db.scalar(QStringLiteral("select count(*) from rdb$database")); }, done, failed);
  // Without a `failed` the failure is dropped and the next job still runs.
  reader.run([](Db&) -> QVariant { throw std::runtime_error("unheard"); }, done);
  reader.run([](Db&) { return QVariant(QStringLiteral("after")); }, done, failed);
  ASSERT_TRUE(reader.waitForIdle());

  ASSERT_EQ(failures.size(), 3);
  // The engine turns unquoted names into capitals, so the table may come back as NO_SUCH_TABLE.
  EXPECT_TRUE(failures[0].contains(QStringLiteral("no_such_table"), Qt::CaseInsensitive)) << failures[0].toStdString();
  EXPECT_EQ(failures[1], QStringLiteral("broken job"));
  EXPECT_FALSE(failures[2].isEmpty());
  // rdb$database holds exactly one row, hence the 1.
  EXPECT_EQ(results, (QStringList{QStringLiteral("1"), QStringLiteral("after")}));
}

TEST(BackgroundReader, AConnectionThatCannotOpenReachesFailed) {
  testsupport::TestDatabase database;
  shell::ConnectionParams params = paramsOf(database);
  params.databaseName = database.folder() + QStringLiteral("no_such.fdb");
  // A wrong path does not show here: the constructor returns normally, and the first job gets the
  // failure without its work function being run.
  BackgroundReader reader(params);
  QString failure;
  bool ran = false;
  reader.run(
      [&ran](Db&) {
        ran = true;
        return QVariant();
      },
      [](const QVariant&) { ADD_FAILURE() << "delivered without a connection"; },
      [&failure](const QString& text) { failure = text; });
  ASSERT_TRUE(reader.waitForIdle());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(failure.contains(QStringLiteral("no_such.fdb"))) << failure.toStdString();
}

// The worker holds the first job until the test lets it go, so the others
// stay queued meanwhile.
class HeldReader : public testing::Test {
 protected:
  // Returns only once the worker is inside the held job, so whatever a test queues next is sure to
  // wait behind it. Each test has to set release, since destroying the reader waits for the
  // running job and would otherwise never end.
  void SetUp() override {
    reader = std::make_unique<BackgroundReader>(paramsOf(database));
    reader->run(
        [this](Db&) {
          started.set_value();
          release.get_future().wait();
          return QVariant(QStringLiteral("held"));
        },
        [this](const QVariant& value) { delivered << value.toString(); });
    started.get_future().wait();
  }

  // The returned number is what cancel() takes. A failure's text goes to the same list as the
  // results, so an unexpected one spoils the comparison instead of passing unnoticed.
  quint64 queue(const QString& tag) {
    return reader->run(
        [this, tag](Db&) {
          ran << tag;
          return QVariant(tag);
        },
        [this](const QVariant& value) { delivered << value.toString(); },
        [this](const QString& text) { delivered << text; });
  }

  // Declared before the reader so that it is destroyed after it, when the worker's connection is
  // already closed.
  testsupport::TestDatabase database;
  std::unique_ptr<BackgroundReader> reader;
  std::promise<void> started;
  std::promise<void> release;
  QStringList delivered;
  QStringList ran;  // only read once the worker is stopped or idle
};

TEST_F(HeldReader, CancelDropsAQueuedJobAndTheRunningJobsResult) {
  queue(QStringLiteral("first"));
  const quint64 dropped = queue(QStringLiteral("dropped"));
  queue(QStringLiteral("last"));
  reader->cancel(dropped);
  release.set_value();
  ASSERT_TRUE(reader->waitForIdle());
  EXPECT_EQ(delivered, (QStringList{QStringLiteral("held"), QStringLiteral("first"), QStringLiteral("last")}));
  EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("last")}));

  // A job cancelled while it runs still runs, but delivers nothing.
  delivered.clear();
  // A promise can be set only once, and the fixture's pair is already used up.
  std::promise<void> running;
  std::promise<void> finish;
  const quint64 job = reader->run(
      [&](Db&) {
        running.set_value();
        finish.get_future().wait();
        return QVariant(QStringLiteral("late"));
      },
      [this](const QVariant& value) { delivered << value.toString(); });
  running.get_future().wait();
  reader->cancel(job);
  // The job is still blocked at this point, so isBusy() tells whether a result is still owed, not
  // whether the worker is at work.
  EXPECT_FALSE(reader->isBusy());
  finish.set_value();
  // Jobs run in order, so once this one has been delivered the cancelled job is over and its
  // result would have come first.
  queue(QStringLiteral("next"));
  ASSERT_TRUE(reader->waitForIdle());
  EXPECT_EQ(delivered, QStringList{QStringLiteral("next")});
}

TEST_F(HeldReader, CancelAllDropsEveryResult) {
  queue(QStringLiteral("first"));
  queue(QStringLiteral("second"));
  reader->cancelAll();
  // With no time to wait this still succeeds, although the held job has not been released:
  // cancelled jobs no longer count.
  EXPECT_TRUE(reader->waitForIdle(0));
  release.set_value();
  queue(QStringLiteral("after"));
  ASSERT_TRUE(reader->waitForIdle());
  EXPECT_EQ(delivered, QStringList{QStringLiteral("after")});
  EXPECT_EQ(ran, QStringList{QStringLiteral("after")});
}

TEST_F(HeldReader, DestructionWaitsForTheRunningJobAndDropsTheRest) {
  queue(QStringLiteral("queued"));
  // reset() blocks the main thread until the held job returns, so the release has to come from
  // another thread. The pause lets the destruction begin while the job is still running.
  std::thread releaser([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release.set_value();
  });
  reader.reset();
  releaser.join();
  // Gives a result already posted to the main thread its chance to arrive, so that the empty list
  // proves it was dropped.
  QCoreApplication::processEvents();
  EXPECT_TRUE(delivered.isEmpty());
  EXPECT_TRUE(ran.isEmpty());
  // The worker's connection is gone with it: the file opens again for a new reader.
  BackgroundReader again(paramsOf(database));
  QVariant count;
  again.run(countReaderWarehouses, [&count](const QVariant& value) { count = value; });
  ASSERT_TRUE(again.waitForIdle());
  EXPECT_TRUE(count.isValid());
}

// A long read (the kept totals' check at start-up) must not hold the
// program's exit: the reader dropped while it runs cancels its statement.
TEST(BackgroundReader, DestructionCancelsTheRunningStatement) {
  testsupport::TestDatabase database;
  auto reader = std::make_unique<BackgroundReader>(paramsOf(database));
  std::promise<void> started;
  std::atomic<bool> finished = false;
  std::atomic<bool> cancelled = false;
  reader->run(
      [&](Db& db) {
        started.set_value();
        try {
          // Minutes of counting, unless it is cancelled.
          db.scalar(
              QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$relations c, "
                             "rdb$relations d"));
          finished = true;
        } catch (const shell::DbError&) {
          cancelled = true;
          // Passed on so that the reader ends the job the way it ends other failed ones.
          throw;
        }
        return QVariant();
      },
      [](const QVariant&) {});
  started.get_future().wait();
  // The job signals just before its statement, so this pause gives the engine time to be counting
  // when the reader goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  reader.reset();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(finished);
}

TEST(BackgroundReader, WaitForIdleTimesOutWhileAJobRuns) {
  testsupport::TestDatabase database;
  BackgroundReader reader(paramsOf(database));
  std::promise<void> release;
  // A shared future can be copied into the work function; a plain one can only be moved.
  std::shared_future<void> released = release.get_future().share();
  reader.run(
      [released](Db&) {
        released.wait();
        return QVariant();
      },
      [](const QVariant&) {});
  EXPECT_FALSE(reader.waitForIdle(50));
  EXPECT_TRUE(reader.isBusy());
  release.set_value();
  EXPECT_TRUE(reader.waitForIdle());
}

// Counts the connections to the database apart from the engine's own. Within one transaction the
// monitoring tables keep showing the state of their first reading, so without the commit a second
// call would repeat the old number.
int attachments(Db& db) {
  db.commit();  // a fresh snapshot of the monitoring tables
  return db.scalar(QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0")).toInt();
}

TEST(BackgroundReader, ClosingWhenIdleLeavesNoAttachmentBetweenJobs) {
  testsupport::TestDatabase database;
  Db& main = database.db();
  const int alone = attachments(main);
  BackgroundReader reader(paramsOf(database));
  int seenByJob = 0;
  auto countThem = [&](bool closeWhenIdle) {
    reader.setCloseWhenIdle(closeWhenIdle);
    reader.run(
        [](Db& db) {
          return db.scalar(QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0"));
        },
        [&seenByJob](const QVariant& count) { seenByJob = count.toInt(); });
    EXPECT_TRUE(reader.waitForIdle());
  };
  countThem(false);
  EXPECT_EQ(seenByJob, alone + 1);
  // Without closing on idle the worker's connection outlives the job, and the main one still
  // counts it. With closing on, the job itself again sees one more than the baseline, but
  // afterwards only the baseline is left.
  EXPECT_EQ(attachments(main), alone + 1);
  countThem(true);
  EXPECT_EQ(seenByJob, alone + 1);
  EXPECT_EQ(attachments(main), alone);
}

}  // namespace
