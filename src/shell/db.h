// Db: the program's one connection and shared transaction; Dataset: a query kept open between statements.
#pragma once

#include "shell/db_error.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

namespace shell {

class Dataset;
class PostingUnit;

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
  const ConnectionParams& params() const { return params_; }

  // SQLTransaction1. Commit and Rollback end the transaction and close every
  // open dataset; CommitRetaining keeps the transaction and the datasets.
  // While a posting unit is open only the outermost unit may commit: a direct
  // commit would make half a posting permanent, so it throws. A rollback is
  // allowed (it takes the unit's rows back too) and leaves the open units
  // void: their commit throws.
  void commit();
  void commitRetaining();
  void rollback();
  bool inTransaction() const { return inTransaction_; }
  int openPostingUnits() const { return static_cast<int>(units_.size()); }

  // Runs one statement with its values bound in order to the '?' markers
  // (execNamed: by name to ':name' markers). Throws DbError with the
  // statement and the server's text.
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
  void closeDatasets();
  [[noreturn]] void fail(const QString& what, const QString& statement, const QString& serverText) const;
  void refuseCommitInsideUnit(const QString& statement) const;

  // The posting units open now, outermost first; kept by PostingUnit.
  friend class PostingUnit;
  void commitTransaction();
  void commitTransactionRetaining();
  std::vector<PostingUnit*> units_;
  // Bumped by every rollback and reconnect: a unit begun under an older
  // value lost its savepoint with the transaction.
  quint64 transactionGeneration_ = 0;

  QString connectionName_;
  ConnectionParams params_;
  bool inTransaction_ = false;
  std::vector<Dataset*> datasets_;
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
