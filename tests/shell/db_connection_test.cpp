// A connection that breaks under the program: told plainly, its transaction never reported as committed, and the
// next statement connecting again on the same Db.
#include "shell/db.h"
#include "shell/posting_unit.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using shell::Db;
using shell::DbError;

namespace {

struct LostCase {
  const char* name;
  const char* what;
  const char* server;
  bool lost;
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class ConnectionLostText : public testing::TestWithParam<LostCase> {};

TEST_P(ConnectionLostText, IsToldPlainlyWithoutTheClientsWords) {
  const LostCase& c = GetParam();
  const DbError error(QString::fromUtf8(c.what), QStringLiteral("select 1 from RDB$DATABASE"),
                      QString::fromUtf8(c.server));
  EXPECT_EQ(error.isConnectionLost(), c.lost);
  EXPECT_EQ(error.text() == shell::connectionLostText(), c.lost) << error.text().toStdString();
  EXPECT_EQ(QString::fromUtf8(error.what()) == shell::connectionLostText(), c.lost);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectionLostText,
    testing::Values(LostCase{"Writing", "Ошибка выполнения запроса", "Error writing data to the connection.", true},
                    LostCase{"Reading", "Ошибка чтения строк запроса", "Error reading data from the connection.", true},
                    LostCase{"Shutdown", "Ошибка выполнения запроса", "connection shutdown", true},
                    LostCase{"TransactionStart", "Не удалось начать транзакцию", "connection lost to database", true},
                    LostCase{"DatabaseShutdown", "Ошибка выполнения запроса", "database /srv/shop.fdb shutdown", true},
                    // A first connect keeps the client's words: the settings may be wrong.
                    LostCase{"FirstConnect", "Не удалось подключиться к базе данных shop.fdb",
                             "Unable to complete network request to host \"10.0.0.9\".", false},
                    LostCase{"Conflict", "Ошибка выполнения запроса", "update conflicts with concurrent update", false},
                    LostCase{"Syntax", "Ошибка в запросе", "Dynamic SQL Error", false}),
    [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

class LostAttachment : public testing::Test {
 protected:
  LostAttachment() {
    db.exec(QStringLiteral("create table T_LOST (A integer)"));
    db.commit();
  }

  // Another attachment shuts this one down, as a stopped server or a
  // broken network would end it. `idle`: this one has no transaction open then.
  void cutConnection(bool idle = false) {
    const QVariant own = db.scalar(QStringLiteral("select current_connection from RDB$DATABASE"));
    if (idle) db.commit();
    Db other;
    other.open(database.params());
    other.exec(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"), {own});
    other.commit();
  }

  int rows() { return db.scalar(QStringLiteral("select count(*) from T_LOST")).toInt(); }

  testsupport::TestDatabase database;
  Db& db = database.db();
};

TEST_F(LostAttachment, ItsTransactionIsNeverCommittedAndTheNextStatementConnectsAgain) {
  db.exec(QStringLiteral("insert into T_LOST values (1)"));
  cutConnection();
  try {
    db.exec(QStringLiteral("insert into T_LOST values (2)"));
    FAIL() << "the statement ran on a connection that was shut down";
  } catch (const DbError& error) {
    EXPECT_TRUE(error.isConnectionLost()) << error.text().toStdString();
    EXPECT_EQ(error.text(), shell::connectionLostText());
  }
  EXPECT_TRUE(db.connectionLost());
  // The first row went with the transaction: a commit must not say it is kept.
  try {
    db.commit();
    FAIL() << "a commit after the loss passed for the lost transaction";
  } catch (const DbError& error) {
    EXPECT_TRUE(error.isConnectionLost()) << error.text().toStdString();
  }

  QSignalSpy connected(&db, &Db::afterConnect);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(connected.count(), 1);
  EXPECT_FALSE(db.connectionLost());
  db.exec(QStringLiteral("insert into T_LOST values (3)"));
  db.commit();
  EXPECT_EQ(rows(), 1);
}

TEST_F(LostAttachment, WithNoTransactionOpenTheStatementGoesOnOnANewConnection) {
  cutConnection(true);
  EXPECT_EQ(rows(), 0);
  EXPECT_FALSE(db.connectionLost());
}

TEST_F(LostAttachment, AnOpenPostingUnitIsNeverContinuedOnANewConnection) {
  db.commit();
  {
    shell::PostingUnit unit(db);
    db.exec(QStringLiteral("insert into T_LOST values (1)"));
    cutConnection();
    EXPECT_THROW(db.exec(QStringLiteral("insert into T_LOST values (2)")), DbError);
    // Still inside the unit: its first row is gone, so nothing may go on.
    EXPECT_THROW(db.exec(QStringLiteral("insert into T_LOST values (3)")), DbError);
    EXPECT_THROW(unit.commit(), DbError);
  }
  EXPECT_EQ(db.openPostingUnits(), 0);
  EXPECT_EQ(rows(), 0);
}

// What the desk's transaction held when its connection broke, and whether
// the next statement runs on a new connection at once (nothing of the
// transaction would be lost) or fails as lost (its writes went with it).
struct BrokenUnder {
  const char* name;
  void (*before)(Db&);
  bool goesOn;
};

void PrintTo(const BrokenUnder& c, std::ostream* out) { *out << c.name; }

class LostUnderTheTransaction : public LostAttachment, public testing::WithParamInterface<BrokenUnder> {};

TEST_P(LostUnderTheTransaction, TheStatementRunsOnceOnANewConnectionOnlyWhenNothingWasWritten) {
  const BrokenUnder& c = GetParam();
  c.before(db);
  cutConnection();
  try {
    db.exec(QStringLiteral("insert into T_LOST values (7)"));
    EXPECT_TRUE(c.goesOn) << "the statement ran on although the transaction's writes were lost";
    db.commit();
  } catch (const DbError& error) {
    EXPECT_FALSE(c.goesOn) << error.text().toStdString();
    EXPECT_TRUE(error.isConnectionLost()) << error.text().toStdString();
    db.rollback();
  }
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T_LOST where A = 7")).toInt(), c.goesOn ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, LostUnderTheTransaction,
    testing::Values(BrokenUnder{"ReadsOnly", [](Db&) {}, true},
                    BrokenUnder{"CommittedRetaining",
                                [](Db& db) {
                                  db.exec(QStringLiteral("insert into T_LOST values (1)"));
                                  db.commitRetaining();
                                },
                                true},
                    BrokenUnder{"AKeptStatementRead",
                                [](Db& db) { db.scalarPrepared(QStringLiteral("select count(*) from T_LOST")); }, true},
                    BrokenUnder{"AWriteNotCommitted",
                                [](Db& db) { db.exec(QStringLiteral("insert into T_LOST values (1)")); }, false},
                    BrokenUnder{"ARowLocked",
                                [](Db& db) {
                                  db.exec(QStringLiteral("insert into T_LOST values (1)"));
                                  db.commitRetaining();
                                  db.lockRows(QStringLiteral("update T_LOST set A = A"));
                                },
                                false}),
    [](const testing::TestParamInfo<BrokenUnder>& info) { return std::string(info.param.name); });

}  // namespace
