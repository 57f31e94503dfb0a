#include "shell/db.h"
#include "shell/currency.h"
#include "shell/posting_unit.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using shell::Currency;
using shell::Db;
using shell::DbError;

namespace {

// A second attachment to the same file sees only what was committed.
std::unique_ptr<Db> secondConnection(const testsupport::TestDatabase& database) {
  auto other = std::make_unique<Db>();
  shell::ConnectionParams params;
  params.databaseName = database.path();
  params.password = QStringLiteral("quartzfog");
  other->open(params);
  return other;
}

int countWarehouses(Db& db, const QString& name) {
  return db.scalar(QStringLiteral("select count(*) from tsklad where fdescr=?"), {name}).toInt();
}

void addWarehouse(Db& db, const QString& name) {
  const qint64 key = db.idCounter(QStringLiteral("GEN_TSKLAD_ID"));
  db.exec(QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (?, ?, ?, '')"),
          {key, QString::number(key), name});
}

TEST(Db, IdCounterHandsOutKeysFromTheGenerators) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  EXPECT_EQ(db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID")), 101);
  EXPECT_EQ(db.idCounter(QStringLiteral("\"GEN_TDDRASCHOD_ID\"")), 102);
  EXPECT_EQ(db.generatorValue(QStringLiteral("GEN_TDDRASCHOD_ID")), 102);
  EXPECT_EQ(db.idCounter(QStringLiteral("GEN_TNOMENKL_ID")), 1);
  EXPECT_EQ(db.idCounter(QStringLiteral("\"GEN_TSHKOD\"")), 1);
  EXPECT_EQ(db.idCounter(QStringLiteral("GEN_Tcalc_ID")), 1);
  EXPECT_THROW(db.idCounter(QStringLiteral("GEN_TNOMENKL_ID, 1) FROM RDB$DATABASE; --")), DbError);
  EXPECT_THROW(db.idCounter(QStringLiteral("GEN_NO_SUCH_ID")), DbError);
}

TEST(Db, AKeyOfAFailedInsertIsUsedUp) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  const qint64 first = db.idCounter(QStringLiteral("GEN_TSKLAD_ID"));
  // FKOD is required: the insert fails after the key was read
  EXPECT_THROW(db.exec(QStringLiteral("insert into tsklad (fid, fdescr, fmol) values (?, 'x', '')"), {first}), DbError);
  db.rollback();
  EXPECT_EQ(db.idCounter(QStringLiteral("GEN_TSKLAD_ID")), first + 1);
}

TEST(Db, ReportsTheStatementAndTheServersText) {
  testsupport::TestDatabase database;
  const QString sql = QStringLiteral("select fnosuch from tsklad");
  try {
    database.db().exec(sql);
    FAIL() << "no error";
  } catch (const DbError& error) {
    EXPECT_EQ(error.statement(), sql);
    EXPECT_TRUE(error.serverMessage().contains(QStringLiteral("FNOSUCH"))) << error.serverMessage().toStdString();
    EXPECT_TRUE(error.text().contains(sql));
  }
}

TEST(Db, ARowThatFailsToArriveIsAnErrorNotTheEndOfTheRows) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  for (const char* code : {"1", "2", "x", "4"})
    db.exec(
        QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (gen_id(gen_tsklad_id, 1), ?, 'r', '')"),
        {QString::fromLatin1(code)});
  // The cast fails only when the third row is fetched.
  const QString sql = QStringLiteral("select cast(fkod as integer) from tsklad where fdescr='r' order by fid");
  QSqlQuery query = db.exec(sql);
  int rows = 0;
  try {
    while (Db::next(query)) ++rows;
    FAIL() << "the failed fetch ended the loop silently after " << rows << " rows";
  } catch (const DbError& error) {
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(error.statement(), sql);
    EXPECT_FALSE(error.serverMessage().isEmpty());
  }
  // a dataset reads through the same check
  shell::Dataset dataset(db);
  dataset.open(sql);
  EXPECT_THROW(while (dataset.next()){}, DbError);
}

TEST(Db, BindsTextAsData) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  const QString name = QStringLiteral("Склад O'Brien'; delete from tsklad; --");
  addWarehouse(db, name);
  EXPECT_EQ(countWarehouses(db, name), 1);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tsklad")).toInt(), 2);
}

TEST(Db, DoublesReadBackToFourPlaces) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  db.exec(QStringLiteral(
              "insert into tkassa (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, fsclad, favtor) "
              "values (1, 0, '1', ?, ?, current_date, current_time, '1', 0, 'test')"),
          {0.1 + 0.2, Currency::fromUnits(12345).toVariant()});
  QSqlQuery row = db.exec(QStringLiteral("select fitogo, fsumdoc from tkassa where fid=1"));
  ASSERT_TRUE(row.next());
  EXPECT_EQ(Currency::fromVariant(row.value(0)), Currency::fromUnits(3000));
  EXPECT_EQ(Currency::fromVariant(row.value(1)), Currency::fromUnits(12345));
}

TEST(Db, CommitClosesEveryOpenDatasetAndMakesWorkDurable) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  shell::Dataset grid(db);
  grid.open(QStringLiteral("select * from tsklad"));
  QSignalSpy closed(&db, &Db::datasetsClosed);
  addWarehouse(db, QStringLiteral("Новый"));

  db.commit();

  EXPECT_FALSE(grid.isOpen());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(countWarehouses(*secondConnection(database), QStringLiteral("Новый")), 1);
  // the next statement starts a new transaction by itself
  addWarehouse(db, QStringLiteral("Ещё"));
  EXPECT_EQ(countWarehouses(db, QStringLiteral("Ещё")), 1);
}

TEST(Db, CommitRetainingKeepsDatasetsOpen) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  shell::Dataset grid(db);
  grid.open(QStringLiteral("select fid from tsklad"));
  addWarehouse(db, QStringLiteral("Сохранён"));

  db.commitRetaining();

  EXPECT_TRUE(grid.isOpen());
  EXPECT_TRUE(grid.next());
  EXPECT_TRUE(db.inTransaction());
  EXPECT_EQ(countWarehouses(*secondConnection(database), QStringLiteral("Сохранён")), 1);
}

// A commit the server refuses (here a commit trigger) takes the work back, so
// that no later commit of another window can store what was reported failed.
TEST(Db, RefusedCommitTakesTheWorkBack) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  db.exec(QStringLiteral("create exception E_NO_COMMIT 'refused'"));
  db.commit();
  db.exec(
      QStringLiteral("create trigger T_NO_COMMIT on transaction commit as begin "
                     "if (exists(select 1 from tsklad where fdescr = 'Отказ')) then exception E_NO_COMMIT; end"));
  db.commit();
  for (const bool retaining : {false, true}) {
    shell::Dataset grid(db);
    grid.open(QStringLiteral("select fid from tsklad"));
    addWarehouse(db, QStringLiteral("Отказ"));
    EXPECT_THROW(retaining ? db.commitRetaining() : db.commit(), DbError) << retaining;
    EXPECT_FALSE(db.inTransaction()) << retaining;
    EXPECT_FALSE(grid.isOpen()) << retaining;
    EXPECT_EQ(countWarehouses(db, QStringLiteral("Отказ")), 0) << retaining;
    db.commit();
    EXPECT_EQ(countWarehouses(*secondConnection(database), QStringLiteral("Отказ")), 0) << retaining;
  }
}

// A refused full commit leaves the transaction on the server unless it is
// rolled back there: its row locks would keep every other desk waiting on
// those rows until this connection ends.
TEST(Db, ARefusedCommitKeepsNoLockOnItsRows) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  db.exec(QStringLiteral("create exception E_NO_COMMIT 'refused'"));
  db.commit();
  db.exec(
      QStringLiteral("create trigger T_NO_COMMIT on transaction commit as begin "
                     "if (exists(select 1 from tsklad where fid = 0 and fdescr = 'Отказ')) then "
                     "exception E_NO_COMMIT; end"));
  db.commit();
  const qint64 attachment = db.scalar(QStringLiteral("select current_connection from rdb$database")).toLongLong();
  db.commit();
  std::unique_ptr<Db> other = secondConnection(database);
  const std::vector<std::pair<const char*, std::function<void()>>> commits = {
      {"Db::commit", [&] { db.commit(); }},
      {"the outermost unit's commit",
       [&] {
         shell::PostingUnit unit(db);
         unit.commit();
       }},
  };
  for (const auto& [name, commit] : commits) {
    SCOPED_TRACE(name);
    db.exec(QStringLiteral("update tsklad set fdescr = 'Отказ' where fid = 0"));
    EXPECT_THROW(commit(), DbError);
    EXPECT_FALSE(db.inTransaction());
    other->rollback();  // a fresh look at the monitoring tables
    ASSERT_EQ(
        other->scalar(QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = ?"), {attachment})
            .toInt(),
        0)
        << "the refused transaction is still open on the server";
    other->exec(QStringLiteral("update tsklad set fdescr = 'Склад' where fid = 0"));
    other->commit();
    EXPECT_EQ(db.scalar(QStringLiteral("select fdescr from tsklad where fid = 0")).toString().trimmed(),
              QStringLiteral("Склад"));
    db.commit();
  }
}

// Another desk holds the row and commits while the operation waits for it:
// the operation is taken back and its transaction ended, so that repeating
// it works on the other desk's row.
struct ConflictCase {
  const char* name;
  std::function<void(Db&)> operation;  // adds "+A" to warehouse 0's name and commits
};

void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

const QString kAddA = QStringLiteral("update tsklad set fdescr = trim(fdescr) || '+A' where fid = 0");

class UpdateConflicts : public testing::TestWithParam<ConflictCase> {};

TEST_P(UpdateConflicts, EndTheTransactionSoThatTheRepeatSucceeds) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  db.scalar(QStringLiteral("select fdescr from tsklad where fid = 0"));
  db.commitRetaining();
  std::atomic<bool> held = false;
  std::thread holder([&] {
    std::unique_ptr<Db> other = secondConnection(database);
    other->exec(QStringLiteral("update tsklad set fdescr = 'B' where fid = 0"));
    held = true;
    QThread::msleep(300);
    other->commit();
  });
  while (!held) QThread::msleep(5);

  bool conflict = false;
  QString text;
  try {
    GetParam().operation(db);
  } catch (const DbError& error) {
    conflict = error.isUpdateConflict();
    text = error.text();
  }
  holder.join();
  EXPECT_TRUE(conflict) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("повторите её"))) << text.toStdString();
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(db.openPostingUnits(), 0);
  GetParam().operation(db);
  EXPECT_EQ(secondConnection(database)
                ->scalar(QStringLiteral("select fdescr from tsklad where fid = 0"))
                .toString()
                .trimmed(),
            QStringLiteral("B+A"));
}

INSTANTIATE_TEST_SUITE_P(Operations, UpdateConflicts,
                         testing::Values(ConflictCase{"AStatement",
                                                      [](Db& db) {
                                                        db.exec(kAddA);
                                                        db.commitRetaining();
                                                      }},
                                         ConflictCase{"APreparedStatement",
                                                      [](Db& db) {
                                                        db.execPrepared(kAddA);
                                                        db.commitRetaining();
                                                      }},
                                         ConflictCase{"APostingUnit",
                                                      [](Db& db) {
                                                        shell::PostingUnit unit(db);
                                                        db.exec(kAddA);
                                                        unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
                                                      }},
                                         ConflictCase{"AnInnerUnit",
                                                      [](Db& db) {
                                                        shell::PostingUnit outer(db);
                                                        {
                                                          shell::PostingUnit inner(db);
                                                          db.exec(kAddA);
                                                          inner.commit();
                                                        }
                                                        outer.commit(shell::PostingUnit::CommitMode::CommitRetaining);
                                                      }},
                                         // An owner that catches the conflict and commits what
                                         // else it wrote still ends the transaction.
                                         ConflictCase{"AUnitThatGoesOnPastTheConflict",
                                                      [](Db& db) {
                                                        shell::PostingUnit unit(db);
                                                        std::optional<DbError> met;
                                                        try {
                                                          db.exec(kAddA);
                                                        } catch (const DbError& error) {
                                                          met = error;
                                                        }
                                                        unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
                                                        if (!met) return;
                                                        EXPECT_FALSE(db.inTransaction());
                                                        throw *met;
                                                      }}),
                         [](const testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

// A posting's transaction on a server: it reads what the other desk
// committed, waits a bounded time for a row the other desk holds, and once
// that desk commits it writes on the committed row instead of failing with
// an update conflict as a snapshot would.
TEST(Db, AReadCommittedTransactionWaitsForTheOtherDeskAndWritesOnItsRow) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  db.beginReadCommitted(2);
  ASSERT_TRUE(db.readsCommitted()) << "the driver's transaction did not take the parameters";
  EXPECT_EQ(db.scalar(QStringLiteral("select rdb$get_context('SYSTEM', 'ISOLATION_LEVEL') from rdb$database"))
                .toString()
                .trimmed(),
            QStringLiteral("READ COMMITTED"));
  EXPECT_EQ(db.scalar(QStringLiteral("select mon$lock_timeout from mon$transactions "
                                     "where mon$transaction_id = current_transaction"))
                .toInt(),
            2);
  EXPECT_THROW(db.beginReadCommitted(2), DbError);
  db.commit();
  // The shared transaction reads committed rows too, with its own lock wait.
  EXPECT_EQ(db.scalar(QStringLiteral("select rdb$get_context('SYSTEM', 'ISOLATION_LEVEL') from rdb$database"))
                .toString()
                .trimmed(),
            QStringLiteral("READ COMMITTED"));
  EXPECT_EQ(db.scalar(QStringLiteral("select mon$lock_timeout from mon$transactions "
                                     "where mon$transaction_id = current_transaction"))
                .toInt(),
            Db::kSharedLockWaitSeconds);
  EXPECT_TRUE(db.readsCommitted());
  db.commit();

  const QString add = QStringLiteral("update tsklad set fdescr = trim(fdescr) || ? where fid = 0");
  const QString name = QStringLiteral("select trim(fdescr) from tsklad where fid = 0");
  db.exec(QStringLiteral("update tsklad set fdescr = 'Склад' where fid = 0"));
  db.commit();
  for (const bool holderCommits : {true, false}) {
    SCOPED_TRACE(holderCommits ? "the holder commits" : "the holder keeps the row");
    db.exec(add, {QStringLiteral("+A")});  // held by this desk, uncommitted
    QString waiterText;
    bool waiterConflict = false;
    qint64 waitedMs = 0;
    std::thread waiter([&] {
      std::unique_ptr<Db> other = secondConnection(database);
      QElapsedTimer clock;
      clock.start();
      try {
        other->beginReadCommitted(2);
        other->lockRows(add, {QStringLiteral("+B")});
        other->commit();
      } catch (const DbError& error) {
        waiterConflict = error.isUpdateConflict();
        waiterText = error.text();
      }
      waitedMs = clock.elapsed();
    });
    if (holderCommits) {
      QThread::msleep(400);
      db.commit();
    }
    waiter.join();
    if (holderCommits) {
      EXPECT_TRUE(waiterText.isEmpty()) << waiterText.toStdString();
      EXPECT_GE(waitedMs, 300);
      EXPECT_EQ(db.scalar(name).toString(), QStringLiteral("Склад+A+B"));
    } else {
      EXPECT_TRUE(waiterConflict) << waiterText.toStdString();
      // Waited for once, not again: the engine ends a wait up to about a
      // second before the time asked.
      EXPECT_GE(waitedMs, 900);
      EXPECT_LT(waitedMs, 2400);
      db.rollback();
      EXPECT_EQ(db.scalar(name).toString(), QStringLiteral("Склад+A+B"));
    }
    db.commit();
  }
}

TEST(Db, RollbackDropsUncommittedWork) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  shell::Dataset grid(db);
  grid.open(QStringLiteral("select fid from tsklad"));
  addWarehouse(db, QStringLiteral("Черновик"));
  db.rollback();
  EXPECT_FALSE(grid.isOpen());
  EXPECT_EQ(countWarehouses(db, QStringLiteral("Черновик")), 0);
}

TEST(Db, ClosedConnectionRefusesStatements) {
  testsupport::TestDatabase database;
  database.db().close();
  EXPECT_FALSE(database.db().isConnected());
  EXPECT_THROW(database.db().exec(QStringLiteral("select 1 from rdb$database")), DbError);
}

struct BadConnection {
  const char* what;
  std::function<shell::ConnectionParams(const QString& folder)> params;
};

TEST(Db, BadConnectionsGiveAMessageAndStayClosed) {
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  QFile text(folder + QStringLiteral("text.fdb"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(QByteArray(20000, 'x'));
  text.close();

  const BadConnection cases[] = {
      {"missing file",
       [](const QString& f) {
         return shell::ConnectionParams{f + "none.fdb", {}, "SYSDBA", "quartzfog"};
       }},
      {"wrong folder",
       [](const QString&) {
         return shell::ConnectionParams{"/no/such/folder/x.fdb", "localhost", "SYSDBA", "quartzfog"};
       }},
      {"not a Firebird file",
       [](const QString& f) {
         return shell::ConnectionParams{f + "text.fdb", {}, "SYSDBA", "quartzfog"};
       }},
      // a closed port on this machine: the server does not answer
      {"host that does not answer",
       [](const QString& f) {
         return shell::ConnectionParams{f + "x.fdb", "127.0.0.1/1", "SYSDBA", "wrong"};
       }},
  };
  for (const BadConnection& bad : cases) {
    Db db;
    try {
      db.open(bad.params(folder));
      ADD_FAILURE() << bad.what << ": connected";
    } catch (const DbError& error) {
      EXPECT_FALSE(error.serverMessage().isEmpty()) << bad.what;
      EXPECT_TRUE(error.text().startsWith(QStringLiteral("Не удалось подключиться к базе данных"))) << bad.what;
    }
    EXPECT_FALSE(db.isConnected()) << bad.what;
  }
}

}  // namespace

namespace {

TEST(Db, TypedDatesBindAsDates) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  const QVariant typed = shell::sqlDate(QStringLiteral("15.03.2026"));
  EXPECT_EQ(typed.toDate(), QDate(2026, 3, 15));
  EXPECT_EQ(shell::sqlDate(QStringLiteral("1.3.2026")).toDate(), QDate(2026, 3, 1));
  for (const char* bad : {"", "32.01.2026", "2026-03-15", "15.03.26", "вчера"})
    EXPECT_TRUE(shell::sqlDate(QString::fromUtf8(bad)).isNull()) << bad;
  db.exec(QStringLiteral("insert into tinv (fid, fdate) values (1, ?)"), {typed});
  db.exec(QStringLiteral("insert into tinv (fid, fdate) values (2, ?)"), {shell::sqlDate(QStringLiteral("x"))});
  EXPECT_EQ(db.scalar(QStringLiteral("select fdate from tinv where fid=1")).toDate(), QDate(2026, 3, 15));
  EXPECT_TRUE(db.scalar(QStringLiteral("select fdate from tinv where fid=2")).isNull());
}

}  // namespace

namespace {

const QString kTransaction = QStringLiteral("select current_transaction from rdb$database");

struct TransactionEvent {
  const char* name;
  std::function<void(Db&)> run;
  bool keepsStatements;  // its statements stay prepared
};

// A kept statement runs in the transaction current when it runs, whatever
// ended or went on since it was prepared, and sees that transaction's rows.
TEST(DbPreparedStatements, RunInTheCurrentTransactionAfterEveryKindOfEnd) {
  const TransactionEvent events[] = {
      {"commit", [](Db& db) { db.commit(); }, true},
      {"commit retaining", [](Db& db) { db.commitRetaining(); }, true},
      {"rollback", [](Db& db) { db.rollback(); }, true},
      {"posting unit committed (savepoint released)",
       [](Db& db) {
         shell::PostingUnit outer(db);
         {
           shell::PostingUnit inner(db);
           addWarehouse(db, QStringLiteral("в проводке"));
           inner.commit();
         }
         outer.commit(shell::PostingUnit::CommitMode::CommitRetaining);
       },
       true},
      {"posting unit rolled back to its savepoint",
       [](Db& db) {
         shell::PostingUnit unit(db);
         addWarehouse(db, QStringLiteral("откат"));
         EXPECT_EQ(countWarehouses(db, QStringLiteral("откат")), 1);
       },
       true},
      {"reconnect", [](Db& db) { db.open(db.params()); }, false},
      {"commit with a look-up run while the datasets close",
       [](Db& db) {
         // a window reloading on datasetsClosed uses the cache before the commit goes through
         const auto connection = QObject::connect(&db, &Db::datasetsClosed, [&db] { db.scalarPrepared(kTransaction); });
         db.commit();
         QObject::disconnect(connection);
       },
       true},
      {"read-committed transaction after a commit",
       [](Db& db) {
         db.commit();
         db.beginReadCommitted(2);
       },
       true},
  };
  const QString count = QStringLiteral("select count(*) from tsklad where fdescr=?");
  for (const TransactionEvent& event : events) {
    testsupport::TestDatabase database;
    Db& db = database.db();
    addWarehouse(db, QStringLiteral("до"));
    EXPECT_EQ(db.scalarPrepared(count, {QStringLiteral("до")}).toInt(), 1) << event.name;
    db.scalarPrepared(kTransaction);
    const quint64 prepares = db.statementPrepares();

    event.run(db);

    addWarehouse(db, QStringLiteral("после"));
    EXPECT_EQ(db.scalarPrepared(kTransaction), db.scalar(kTransaction)) << event.name;
    EXPECT_EQ(db.scalarPrepared(count, {QStringLiteral("до")}).toInt(), countWarehouses(db, QStringLiteral("до")))
        << event.name;
    EXPECT_EQ(db.scalarPrepared(count, {QStringLiteral("после")}).toInt(), 1) << event.name;
    EXPECT_EQ(db.scalarPrepared(count, {QStringLiteral("откат")}).toInt(), 0) << event.name;
    // prepared anew: the look-up, the count, the new warehouse's key and the
    // read of the schema's count of changes
    EXPECT_EQ(db.statementPrepares() - prepares, event.keepsStatements ? 0U : 4U) << event.name;
  }
}

TEST(DbPreparedStatements, ALoopInsideALoopOverTheSameStatementReadsBothInFull) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  for (const char* name : {"a", "b", "c"}) addWarehouse(db, QString::fromLatin1(name));
  const QString sql =
      QStringLiteral("select fdescr from tsklad where fdescr in ('a', 'b', 'c') and fdescr<>? order by fdescr");
  QStringList pairs;
  const int kept = db.preparedStatementCount();
  shell::PreparedQuery outer = db.execPrepared(sql, {QStringLiteral("b")});
  while (outer.next()) {
    shell::PreparedQuery inner = db.execPrepared(sql, {outer.value(0)});
    while (inner.next()) pairs << outer.value(0).toString().trimmed() + inner.value(0).toString().trimmed();
  }
  EXPECT_EQ(pairs,
            (QStringList{QStringLiteral("ab"), QStringLiteral("ac"), QStringLiteral("ca"), QStringLiteral("cb")}));
  EXPECT_EQ(db.preparedStatementCount(), kept + 1);
  // handed back, the kept statement serves the next reader with its own rows
  shell::PreparedQuery again = db.execPrepared(sql, {QStringLiteral("a")});
  ASSERT_TRUE(again.next());
  EXPECT_EQ(again.value(0).toString().trimmed(), QStringLiteral("b"));
}

// Where named columns lie in a kept statement's result: the first field of a
// name, upper case, -1 where none; found again when the statement is prepared
// anew, so that a changed table is read by its new places.
TEST(DbPreparedStatements, ColumnPlacesFollowTheStatementAsPrepared) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  db.exec(QStringLiteral("create table TPLACES (A integer, B integer)"));
  db.commit();
  static const QStringList names = {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")};
  const QString sql = QStringLiteral("select 5 as b, P.* from TPLACES P");
  {
    shell::PreparedQuery query = db.execPrepared(sql);
    EXPECT_EQ(query.placesOf(names), (QList<int>{0, 1, -1}));
    EXPECT_EQ(shell::columnPlaces(query.query().record(), names), (QList<int>{0, 1, -1}));
  }
  db.commit();
  db.exec(QStringLiteral("alter table TPLACES add C integer"));
  db.commit();
  shell::PreparedQuery query = db.execPrepared(sql);
  EXPECT_EQ(query.placesOf(names), (QList<int>{0, 1, 3}));
}

TEST(DbPreparedStatements, AReaderHeldOverTheEndOfItsTransactionFailsInsteadOfEndingSilently) {
  const TransactionEvent events[] = {
      {"commit", [](Db& db) { db.commit(); }, true},
      {"rollback", [](Db& db) { db.rollback(); }, true},
      {"reconnect", [](Db& db) { db.open(db.params()); }, false},
      {"close", [](Db& db) { db.close(); }, false},
  };
  for (const TransactionEvent& event : events) {
    testsupport::TestDatabase database;
    Db& db = database.db();
    for (const char* name : {"a", "b", "c"}) addWarehouse(db, QString::fromLatin1(name));
    db.commit();
    shell::PreparedQuery reader = db.execPrepared(QStringLiteral("select fid from tsklad"));
    ASSERT_TRUE(reader.next()) << event.name;
    event.run(db);
    EXPECT_THROW(while (reader.next()){}, DbError) << event.name;
  }
}

// A kept statement's blobs, the value it is given and the one it reads, go
// through the transaction it runs in, not the one it was prepared in; and a
// read-committed transaction runs it as one.
TEST(DbPreparedStatements, AKeptStatementWritesAndReadsBlobsAndReadsCommittedInTheCurrentTransaction) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  const QString echo = QStringLiteral(
      "select cast(? as blob sub_type text), "
      "rdb$get_context('SYSTEM', 'ISOLATION_LEVEL') from rdb$database");
  const QString text = QStringLiteral("строка в блобе ").repeated(3000);
  const auto run = [&] {
    shell::PreparedQuery query = db.execPrepared(echo, {text});
    EXPECT_TRUE(query.next());
    return std::make_pair(query.value(0).toString(), query.value(1).toString().trimmed());
  };
  EXPECT_EQ(run(), std::make_pair(text, QStringLiteral("READ COMMITTED")));
  const quint64 prepares = db.statementPrepares();
  db.commit();
  EXPECT_EQ(run(), std::make_pair(text, QStringLiteral("READ COMMITTED")));
  db.rollback();
  db.beginReadCommitted(2);
  EXPECT_EQ(run(), std::make_pair(text, QStringLiteral("READ COMMITTED")));
  db.commit();
  EXPECT_EQ(db.statementPrepares(), prepares);
}

TEST(DbPreparedStatements, KeepsAtMostItsLimitDroppingTheLeastRecentlyUsed) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  const auto text = [](int n) { return QStringLiteral("select %1 from rdb$database").arg(n); };
  for (int n = 0; n <= Db::kPreparedStatements; ++n) EXPECT_EQ(db.scalarPrepared(text(n)).toInt(), n);
  EXPECT_EQ(db.preparedStatementCount(), Db::kPreparedStatements);
  const quint64 prepares = db.statementPrepares();
  db.scalarPrepared(text(Db::kPreparedStatements));  // the most recent one is kept
  EXPECT_EQ(db.statementPrepares(), prepares);
  db.scalarPrepared(text(0));  // the oldest one was dropped
  EXPECT_EQ(db.statementPrepares(), prepares + 1);
  EXPECT_EQ(db.preparedStatementCount(), Db::kPreparedStatements);
}

TEST(DbPreparedStatements, ErrorsNameTheStatementAndLeaveNothingBehind) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  const QString bad = QStringLiteral("select fnosuch from tsklad");
  db.scalarPrepared(QStringLiteral("select 1 from rdb$database"));
  const int kept = db.preparedStatementCount();
  try {
    db.scalarPrepared(bad);
    FAIL() << "no error";
  } catch (const DbError& error) {
    EXPECT_EQ(error.statement(), bad);
    EXPECT_TRUE(error.serverMessage().contains(QStringLiteral("FNOSUCH")));
  }
  EXPECT_EQ(db.preparedStatementCount(), kept);
  // a failed run keeps the statement usable
  const QString insert = QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (?, ?, 'x', '')");
  EXPECT_THROW(db.execPrepared(insert, {0, QStringLiteral("0")}), DbError);  // the template's warehouse 0
  db.execPrepared(insert, {77, QStringLiteral("77")});
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tsklad where fid=77")).toInt(), 1);
  // text is bound, never pasted
  EXPECT_EQ(
      db.scalarPrepared(QStringLiteral("select count(*) from tsklad where fdescr=?"), {QStringLiteral("x' or '1'='1")})
          .toInt(),
      0);
}

}  // namespace
