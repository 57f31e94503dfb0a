// Db: the program's one connection and shared transaction; Dataset: a query kept open between statements.
#pragma once

#include "shell/db_error.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace shell {

class Dataset;
class PostingUnit;
class PreparedQuery;

// The place of each of `names` (upper case) among the record's fields, -1
// where missing; where several fields have a name, the first, as a look-up
// by name finds it.
QList<int> columnPlaces(const QSqlRecord& record, const QStringList& names);

// A date typed as "dd.mm.yyyy" (or "d.m.yyyy") as a value to bind; an invalid
// or empty text gives a null value, which binds as NULL.
QVariant sqlDate(const QString& text);

struct ConnectionParams {
  QString databaseName;  // a file path (or an alias on a server)
  QString hostName;      // empty or "localhost": the embedded engine opens the file
  QString user = QStringLiteral("SYSDBA");
  QString password;

  static bool isEmbeddedHost(const QString& host);
};

// The program's one connection (IBConnection1) and one transaction
// (SQLTransaction1). Every statement runs in the shared transaction, which
// starts by itself with the first statement after a commit or rollback.
class Db : public QObject {
  Q_OBJECT

 public:
  explicit Db(QObject* parent = nullptr);
  ~Db() override;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // IBConnection1
  void open(const ConnectionParams& params);  // throws DbError
  void close();
  bool isConnected() const;
  // A statement found the connection gone (the server stopped, the network
  // failed). The transaction went with it. The next statement begun with no
  // posting unit open connects again with the same parameters (closing every
  // dataset, as any reconnect does); until then, and while the server stays
  // away, statements fail with a DbError that isConnectionLost().
  // A statement that finds the connection gone while its transaction holds
  // nothing it could lose (none open, or one that since it began or was last
  // committed has only read what others committed, with no posting unit
  // open) connects again and runs once more on the new connection, as the
  // first statement of a new transaction: a desk left idle while the server
  // restarted works at its first command. Where the transaction wrote or
  // locked something, the error goes up.
  bool connectionLost() const { return lost_; }
  const ConnectionParams& params() const { return params_; }
  // A second connection to the same database, opened at its first use and
  // closed with this one: for a short transaction of its own beside the
  // shared one. Throws DbError.
  Db& aside();

  // SQLTransaction1. It reads, at each statement, what other desks have
  // committed (see beginReadCommitted), and waits at most
  // kSharedLockWaitSeconds for a row another desk holds. Commit and Rollback
  // end the transaction and close every open dataset; CommitRetaining keeps
  // the transaction and the datasets.
  // A commit the server refuses is rolled back on the server too, so that
  // the refused transaction holds no row locks.
  // While a posting unit is open only the outermost unit may commit: a direct
  // commit would make half a posting permanent, so it throws, and so does a
  // COMMIT statement given to exec, execNamed or execPrepared. A rollback is
  // allowed (it takes the unit's rows back too) and leaves the open units
  // void: their commit throws.
  void commit();
  void commitRetaining();
  void rollback();
  bool inTransaction() const { return inTransaction_; }
  // The open transaction wrote, locked or may have changed something (a
  // statement other than a plain select, or the raw connection handed out)
  // since it began or was last committed: ending it would lose that.
  bool holdsUncommittedWork() const { return inTransaction_ && work_ == Work::Writes; }
  // How long the shared transaction waits for a row another desk holds
  // before its statement fails as an update conflict would: a desk never
  // hangs behind another one's open work.
  static constexpr int kSharedLockWaitSeconds = 10;
  // Another wait for the shared transactions begun from now on (tests keep
  // a held row's wait short with it).
  void setSharedLockWait(int seconds) { sharedLockWaitSeconds_ = seconds; }
  int sharedLockWait() const { return sharedLockWaitSeconds_; }
  // Begins the transaction now (none may be open) as one that reads, at
  // each statement, what other desks have committed, and waits at most
  // `lockWaitSeconds` for a row another desk holds (0: not at all), then
  // fails as an update conflict would. A writer in it locks what it reads before it reads it:
  // nothing refuses a stale read at commit. Throws DbError.
  void beginReadCommitted(int lockWaitSeconds);
  // The open transaction is one of those.
  bool readsCommitted() const { return inTransaction_ && readCommitted_; }
  // Runs `sql`, an update that locks its rows (the driver runs a select ...
  // with lock without taking its locks). In a read-committed transaction the
  // server answers a lock it waited for with a conflict once the holder
  // committed; the statement then runs again at once and sees the holder's
  // row, while no more than a fifth of the transaction's lock wait (at least
  // a second) has passed since the first run; a later conflict ends the
  // transaction. In another transaction it runs once, as execPrepared does.
  // A holder that keeps the rows through the lock wait ends it at once,
  // without another wait: the DbError then isLockTimeout() and its text
  // names `held` (what the rows are to the operator, in the accusative:
  // "кассовую книгу"). Throws DbError.
  void lockRows(const QString& sql, const QVariantList& values = {}, const QString& held = {});
  int openPostingUnits() const { return static_cast<int>(units_.size()); }

  // Runs one statement with its values bound in order to the '?' markers
  // (execNamed: by name to ':name' markers). Throws DbError with the
  // statement and the server's text.
  // An update conflict (another desk changed the row after this transaction
  // began) ends the transaction, so that repeating the operation sees the
  // other desk's work: at once when no posting unit is open, else when the
  // outermost unit ends (see PostingUnit).
  // Dates and times are bound as QDate and QTime. The driver reads a QString
  // bound to a DATE marker as ISO text and stores a wrong date for
  // "dd.mm.yyyy" without any error; sqlDate() turns typed text into a QDate.
  QSqlQuery exec(const QString& sql, const QVariantList& values = {});
  QSqlQuery execNamed(const QString& sql, const QVariantMap& values);
  // The next row of a query read on this connection: false at the end of the
  // rows. A row the server fails to deliver (a conversion or arithmetic
  // error met while fetching) throws DbError with the statement and the
  // server's text, so a reading loop never takes a failure for the end.
  static bool next(QSqlQuery& query);
  // First column of the first row; an invalid QVariant when there is no row.
  QVariant scalar(const QString& sql, const QVariantList& values = {});

  // Statements that run again and again (look-ups per scan or keystroke,
  // per-row statements): prepared once and kept by their text, up to
  // kPreparedStatements of them, the least recently used dropped first.
  // Kept apart from exec/scalar on purpose: exec hands out QSqlQuery copies
  // whose lifetime Db cannot see, and one-off texts (DDL, savepoint names)
  // would only churn the cache. The driver ties a prepared statement to the
  // transaction handle it was prepared under; the server does not, so a
  // statement kept from an earlier transaction runs, and reads its rows,
  // in the transaction open now (see TransactionRebind) without a second
  // prepare. Where the handles are not known, or the process has created,
  // altered or dropped something since (the statement would keep its old
  // shape), it is prepared again before it runs. A reconnect drops them all. A text whose statement is still being
  // read (a loop inside a loop over the same statement) gets a fresh
  // statement of its own.
  // Throw DbError as exec does.
  PreparedQuery execPrepared(const QString& sql, const QVariantList& values = {});
  QVariant scalarPrepared(const QString& sql, const QVariantList& values = {});
  // A look-up that names "the first in some order" among rows that are
  // nearly always one or none (a barcode, a key): `fewSql` reads at most two
  // rows without an order, an equality on an index; only when two come back
  // does `orderedSql` choose, so the answer is the ordered statement's own.
  // Both take `values`. The first column of the row; invalid for none.
  QVariant firstOfFew(const QString& fewSql, const QString& orderedSql, const QVariantList& values);
  static constexpr int kPreparedStatements = 64;
  int preparedStatementCount() const { return static_cast<int>(statementOrder_.size()); }
  // How many times execPrepared prepared a statement on the server.
  quint64 statementPrepares() const { return statementPrepares_; }
  // How many statements the whole process prepared on the server, through
  // the cache, exec and the windows' own queries alike.
  static quint64 serverStatementPrepares();

  // ID_counter: the next key of a generator ("SELECT GEN_ID(<g>, 1) FROM RDB$DATABASE").
  // The generator is written as given, with or without double quotes.
  qint64 idCounter(const QString& generator);
  // The generator's current value without advancing it.
  qint64 generatorValue(const QString& generator);

  // For query models of the windows; the transaction is started first.
  QSqlDatabase connection();
  // Prepares a query in the shared transaction (prepare after it starts: a
  // statement prepared before fails inside it).
  QSqlQuery prepare(const QString& sql);

  // Runs `close` for every open dataset at Commit and Rollback.
  void attach(Dataset* dataset);
  void detach(Dataset* dataset);

 signals:
  void afterConnect();
  // Commit, Rollback or a reconnect closed every open dataset.
  void datasetsClosed();

 private:
  void ensureTransaction();
  // Begins the transaction, connecting again once when the connection is
  // found gone (nothing was open to lose); `begunLockWait` as begunLockWait_.
  void startTransaction(int lockWaitSeconds, int begunLockWait);
  void closeDatasets();
  // The connection broke: the transaction is gone, and no commit may report
  // what it held as written.
  void noteLost(const DbError& error);
  void reconnect();
  // What the open transaction did since it began or was last committed.
  enum class Work { None, Reads, Writes };
  Work work_ = Work::None;
  void noteStatement(const QString& sql);
  // The lock wait beginReadCommitted gave the open transaction (-1: it began
  // as the shared one), so that a statement run again after a reconnect
  // runs in a transaction of the same kind.
  int begunLockWait_ = -1;
  // Statements running now, nested ones included: only the outermost one
  // decides whether to run again on a new connection.
  int statementsRunning_ = 0;
  // Runs `run`, a statement's whole work, and once more on a new connection
  // when it found the connection gone and nothing of the transaction would
  // be lost.
  template <typename Run>
  auto againAfterReconnect(Run run) -> decltype(run());
  // prepare() without the second run: a part of exec and execNamed.
  QSqlQuery prepareStatement(const QString& sql);
  bool lost_ = false;
  quint64 reconnects_ = 0;
  bool transactionLost_ = false;  // the transaction open at the loss had not ended
  [[noreturn]] void fail(const QString& what, const QString& statement, const QString& serverText);
  // A statement the server refused; an update conflict ends the transaction first.
  [[noreturn]] void statementFailed(const QString& what, const QString& statement, const QString& serverText);
  void refuseCommitInsideUnit(const QString& statement);
  // The same for a commit written as a statement text.
  void refuseCommitStatementInsideUnit(const QString& sql);

  // A statement of the cache; `transaction` is transactionGeneration_ when
  // it was prepared, `busy` while a PreparedQuery reads it.
  struct PreparedStatement {
    QString sql;
    QSqlQuery query;
    quint64 transaction = 0;
    bool prepared = false;
    // The transaction handle the driver keeps with the statement, and the
    // one it runs in now (0: unknown; it was then prepared in this one).
    quint32 preparedUnder = 0;
    quint32 runsIn = 0;
    bool busy = false;
    bool dropped = false;  // the connection it was prepared on is gone
    // Where named columns lie in the result, found once per prepare.
    QHash<const QStringList*, QList<int>> places;
  };
  friend class PreparedQuery;
  std::shared_ptr<PreparedStatement> checkOut(const QString& sql);
  void checkIn(const std::shared_ptr<PreparedStatement>& statement);
  void dropStatements();
  // A transaction begins: after a change of metadata no kept statement runs
  // in it without a new prepare.
  void forgetHandlesAfterMetadataChange();
  quint64 metadataChanges_ = 0;
  // Another desk or an outside tool may change the schema while this
  // connection keeps statements prepared with the old shape of a table: an
  // insert would leave a new column without its default, an update would
  // write it as NULL. The database counts its committed changes of the
  // schema (GEN_SCHEMA_CHANGES); it is read once a transaction, after each
  // commit retaining and before each posting, ahead of the first kept
  // statement, and a count moved on prepares every kept statement again.
  void noticeSchemaChanges();
  void prepareKeptStatementsAgain();
  bool schemaCheckDue_ = true;
  bool schemaCounterMissing_ = false;  // a database without the count (before its upgrade)
  QVariant schemaChanges_;
  std::unique_ptr<Db> aside_;
  std::list<std::shared_ptr<PreparedStatement>> statementOrder_;  // most recently used first
  // Fresh statements handed out beside a busy one of the same text; not kept.
  std::vector<std::weak_ptr<PreparedStatement>> looseStatements_;
  quint64 statementPrepares_ = 0;
  QHash<QString, std::list<std::shared_ptr<PreparedStatement>>::iterator> statements_;

  // The posting units open now, outermost first; kept by PostingUnit.
  friend class PostingUnit;
  void commitTransaction();
  void commitTransactionRetaining();
  std::vector<PostingUnit*> units_;
  // Bumped by every rollback and reconnect: a unit begun under an older
  // value lost its savepoint with the transaction.
  quint64 transactionGeneration_ = 0;
  // An update conflict met while a unit was open: the outermost unit ends
  // the whole transaction, not only its savepoint.
  bool conflictInUnit_ = false;

  QString connectionName_;
  ConnectionParams params_;
  bool inTransaction_ = false;
  quint32 transactionHandle_ = 0;  // the client library's, while inTransaction_; 0 when not known
  bool readCommitted_ = false;
  int lockWaitMs_ = 0;
  int sharedLockWaitSeconds_ = kSharedLockWaitSeconds;
  bool lockRetried_ = false;  // a conflict of lockRows is its own to try again
  void noteConflict();
  std::vector<Dataset*> datasets_;
};

// A statement of Db's cache, checked out while its rows are read; going out
// of scope hands it back. Reading on after the transaction ended or the
// connection was reopened throws DbError, never passes for the end of rows.
class PreparedQuery {
 public:
  PreparedQuery(PreparedQuery&& other) noexcept;
  PreparedQuery& operator=(PreparedQuery&&) = delete;
  PreparedQuery(const PreparedQuery&) = delete;
  PreparedQuery& operator=(const PreparedQuery&) = delete;
  ~PreparedQuery();

  bool next();
  QVariant value(int column) const;
  QSqlQuery& query() { return statement_->query; }
  // The place of each of `names` (upper case) in the result, -1 where
  // missing, the first field of a name where several have it. Found once
  // while the statement stays prepared: reading the result's fields anew
  // cost more than the row itself. `names` outlives the statement (a static).
  const QList<int>& placesOf(const QStringList& names);

 private:
  friend class Db;
  PreparedQuery(Db* db, std::shared_ptr<Db::PreparedStatement> statement);
  Db* db_;
  std::shared_ptr<Db::PreparedStatement> statement_;
  // A select's first row is fetched as it runs (the client sends a kept
  // select to the server only with its first fetch, so only then is a broken
  // connection found); next() hands it out first.
  bool primed_ = false;
  bool primedRow_ = false;
};

// A query kept open between statements, like a window's grid query. Commit
// and Rollback of the shared transaction close it.
class Dataset {
 public:
  explicit Dataset(Db& db);
  ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  void open(const QString& sql, const QVariantList& values = {});  // throws DbError
  void close();
  bool isOpen() const { return open_; }
  QSqlQuery& query() { return query_; }
  bool next() { return open_ && Db::next(query_); }
  QVariant value(const QString& field) const { return query_.value(field); }

 private:
  Db& db_;
  QSqlQuery query_;
  bool open_ = false;
};

}  // namespace shell
