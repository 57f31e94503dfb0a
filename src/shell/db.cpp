#include "shell/db.h"

#include "shell/transaction_options.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <algorithm>
#include <optional>
#include <utility>

namespace shell {

namespace {

QString serverText(const QSqlError& error) {
  QString text = error.databaseText().trimmed();
  const QString driver = error.driverText().trimmed();
  if (text.isEmpty()) return driver;
  return text;
}

// Generator names go into the statement text (no parameter can name them),
// so only plain or double-quoted identifiers are accepted.
bool isGeneratorName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9_$]{0,62}$)"));
  static const QRegularExpression quoted(QStringLiteral(R"(^"[A-Za-z][A-Za-z0-9_$]{0,62}"$)"));
  return plain.match(name).hasMatch() || quoted.match(name).hasMatch();
}

// A select that takes no lock: running it again in a new transaction is
// the same as running it for the first time there.
bool isPlainRead(const QString& sql) {
  qsizetype at = 0;
  while (at < sql.size() && sql.at(at).isSpace()) ++at;
  static const QString select = QStringLiteral("select");
  if (QStringView(sql).mid(at, select.size()).compare(select, Qt::CaseInsensitive) != 0) return false;
  const qsizetype after = at + select.size();
  if (after < sql.size() && (sql.at(after).isLetterOrNumber() || sql.at(after) == u'_' || sql.at(after) == u'$'))
    return false;
  if (!sql.contains(QStringLiteral("lock"), Qt::CaseInsensitive)) return true;
  static const QRegularExpression withLock(QStringLiteral(R"(\bwith\s+lock\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
  return !withLock.match(sql).hasMatch();
}

}  // namespace

QList<int> columnPlaces(const QSqlRecord& record, const QStringList& names) {
  QList<int> places(names.size(), -1);
  for (int i = record.count() - 1; i >= 0; --i)
    if (const qsizetype at = names.indexOf(record.fieldName(i).toUpper()); at >= 0) places[at] = i;
  return places;
}

QVariant sqlDate(const QString& text) {
  const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy"));
  return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate));
}

bool ConnectionParams::isEmbeddedHost(const QString& host) {
  const QString h = host.trimmed();
  return h.isEmpty() || h.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
}

Db::Db(QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("derado7re-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Db::~Db() {
  close();
  QSqlDatabase::removeDatabase(connectionName_);
}

void Db::open(const ConnectionParams& params) {
  close();
  params_ = params;
  QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                        ? QSqlDatabase::database(connectionName_, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName_);
  if (!db.isValid()) {
    fail(QStringLiteral("Нет драйвера Firebird (QIBASE) для Qt"), {}, QSqlDatabase::drivers().join(u' '));
  }
  db.setDatabaseName(params.databaseName);
  db.setHostName(ConnectionParams::isEmbeddedHost(params.hostName) ? QString() : params.hostName.trimmed());
  db.setUserName(params.user);
  db.setPassword(params.password);
  db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
  if (!db.open()) {
    const QSqlError error = db.lastError();
    db.close();
    fail(QStringLiteral("Не удалось подключиться к базе данных ") + params.databaseName, {}, serverText(error));
  }
  // A reconnect starts with a fresh transaction.
  inTransaction_ = false;
  work_ = Work::None;
  begunLockWait_ = -1;
  lost_ = false;
  transactionLost_ = false;
  ++transactionGeneration_;
  schemaCheckDue_ = true;
  schemaCounterMissing_ = false;
  schemaChanges_ = QVariant();
  emit afterConnect();
}

Db& Db::aside() {
  if (!aside_) {
    auto second = std::make_unique<Db>();
    second->open(params_);
    aside_ = std::move(second);
  }
  return *aside_;
}

void Db::close() {
  aside_.reset();
  closeDatasets();
  conflictInUnit_ = false;
  // The statements belong to this attachment and are freed while it exists.
  dropStatements();
  if (!QSqlDatabase::contains(connectionName_)) return;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (db.isOpen()) {
    if (inTransaction_) db.rollback();
    db.close();
  }
  inTransaction_ = false;
  lost_ = false;
  transactionLost_ = false;
  ++transactionGeneration_;
}

bool Db::isConnected() const {
  return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlDatabase Db::connection() {
  ensureTransaction();
  // What a caller runs on the raw connection is not seen here: it may write.
  work_ = Work::Writes;
  return QSqlDatabase::database(connectionName_, false);
}

void Db::ensureTransaction() {
  if (inTransaction_) return;
  // The shared transaction reads what other desks have committed at each
  // statement: a window's list, a balance a document is built from, a
  // report read here show the shop as it is when asked, never as it was
  // when this transaction began (commit retaining keeps that moment for
  // good). Its writers lock what they read before they read it, as every
  // posting does.
  startTransaction(sharedLockWaitSeconds_, -1);
}

void Db::beginReadCommitted(int lockWaitSeconds) {
  if (inTransaction_) fail(QStringLiteral("Транзакция уже начата"), {}, {});
  startTransaction(lockWaitSeconds, lockWaitSeconds);
}

void Db::startTransaction(int lockWaitSeconds, int begunLockWait) {
  if (lost_) reconnect();
  for (bool again = false;; again = true) {
    QString reason;
    {
      QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
      if (!db.isOpen()) fail(QStringLiteral("Нет подключения к базе данных"), {}, {});
      forgetHandlesAfterMetadataChange();
      const ReadCommittedTransaction options(lockWaitSeconds);
      const TransactionStartWatch watch;
      if (db.transaction()) {
        inTransaction_ = true;
        transactionHandle_ = watch.handle();
        // Without the parameters the transaction is the usual snapshot, and
        // its writers keep their usual way (a stale read ends in a conflict).
        readCommitted_ = options.applied();
        lockWaitMs_ = lockWaitSeconds * 1000;
        schemaCheckDue_ = true;
        work_ = Work::None;
        begunLockWait_ = begunLockWait;
        return;
      }
      reason = serverText(db.lastError());
    }
    // A connection that broke while no transaction was open held no work:
    // connecting again loses nothing, and the statement goes on.
    const DbError error(QStringLiteral("Не удалось начать транзакцию"), {}, reason);
    if (again || !error.isConnectionLost() || !units_.empty())
      fail(QStringLiteral("Не удалось начать транзакцию"), {}, reason);
    noteLost(error);
    reconnect();
  }
}

void Db::noteStatement(const QString& sql) {
  if (!isPlainRead(sql))
    work_ = Work::Writes;
  else if (work_ == Work::None)
    work_ = Work::Reads;
}

template <typename Run>
auto Db::againAfterReconnect(Run run) -> decltype(run()) {
  // Decided before the statement runs: its own failure ends the transaction.
  // A read-committed transaction that only read loses nothing either: its
  // statements each saw the database as it was when they ran, as they would
  // in a new one. A snapshot's reads are of its moment, which a new one
  // would not keep.
  const bool nothingToLose = statementsRunning_ == 0 && units_.empty() &&
                             (!inTransaction_ || work_ == Work::None || (work_ == Work::Reads && readCommitted_));
  const int lockWait = inTransaction_ ? begunLockWait_ : -1;
  const quint64 reconnects = reconnects_;
  {
    const QScopedValueRollback running(statementsRunning_, statementsRunning_ + 1);
    try {
      return run();
    } catch (const DbError& error) {
      // A reconnect that failed already says the server does not answer now.
      if (!nothingToLose || !error.isConnectionLost() || !lost_ || reconnects != reconnects_ || !units_.empty()) throw;
    }
  }
  reconnect();
  if (lockWait >= 0) beginReadCommitted(lockWait);
  const QScopedValueRollback running(statementsRunning_, statementsRunning_ + 1);
  return run();
}

namespace {

// Whether the transaction a conflict names ("concurrent transaction number
// is N") is still active, asked on a connection of its own (its own look at
// the monitoring tables); nothing when that cannot be told.
std::optional<bool> holderStillActive(const ConnectionParams& params, const QString& serverMessage) {
  static const QRegularExpression kHolder(QStringLiteral("concurrent transaction number is (\\d+)"));
  const QRegularExpressionMatch holder = kHolder.match(serverMessage);
  if (!holder.hasMatch()) return std::nullopt;
  try {
    Db probe;
    probe.open(params);
    probe.beginReadCommitted(0);
    const bool active =
        probe
            .scalar(QStringLiteral("select count(*) from mon$transactions where mon$transaction_id = ?"),
                    {holder.captured(1).toLongLong()})
            .toInt() > 0;
    probe.rollback();
    return active;
  } catch (const DbError&) {
    return std::nullopt;
  }
}

}  // namespace

void Db::lockRows(const QString& sql, const QVariantList& values, const QString& held) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const bool retry = readsCommitted();
    const qint64 runStarted = clock.elapsed();
    try {
      const QScopedValueRollback quiet(lockRetried_, retry);
      execPrepared(sql, values);
      return;
    } catch (const DbError& error) {
      if (!error.isUpdateConflict()) throw;
      // The server words a wait that ran out as it words a holder's commit,
      // and ends it up to about a second before the time asked of it: a
      // statement that waited nearly the whole wait met a holder that kept
      // its rows all along. It is told as such, and not waited for a second
      // time. Only a wait ended halfway asks the server whether the holder
      // is still there: the question takes a connection of its own, which on
      // a busy machine would carry a whole wait past its bound.
      const qint64 ran = clock.elapsed() - runStarted;
      const bool nearlyWhole = ran >= std::max(lockWaitMs_ - 1000, lockWaitMs_ / 2);
      if (error.isLockTimeout() ||
          (lockWaitMs_ > 0 && ran >= lockWaitMs_ / 2 &&
           (nearlyWhole || holderStillActive(params_, error.serverMessage()).value_or(false)))) {
        if (retry) noteConflict();
        throw heldByAnotherDesk(error, held, (lockWaitMs_ + 500) / 1000);
      }
      if (!retry) throw conflictOver(error, held);
      // Another run may wait the whole wait again: only early in the wait
      // (its first fifth, and at least a second) does the whole stay near
      // its bound. Later the conflict ends the transaction, and an operation
      // that tries again begins one that waits only what is left (see
      // beginAgainAfterConflicts).
      if (clock.elapsed() > std::max(lockWaitMs_ / 5, 1000)) {
        noteConflict();
        throw conflictOver(error, held);
      }
    }
  }
}

void Db::noteLost(const DbError& error) {
  if (!error.isConnectionLost() || lost_) return;
  lost_ = true;
  if (inTransaction_) transactionLost_ = true;
  inTransaction_ = false;
  // The units' savepoints went with the transaction.
  ++transactionGeneration_;
}

void Db::reconnect() {
  if (!units_.empty()) fail(connectionLostText(), {}, {});
  ++reconnects_;
  const ConnectionParams params = params_;
  // The old attachment is gone on the server: what close() frees is only
  // the client's side of it. Every open dataset is closed, as at any reconnect.
  close();
  // The driver keeps the broken attachment's transaction handle and refuses
  // to begin another while it holds one: the connection starts afresh.
  QSqlDatabase::removeDatabase(connectionName_);
  try {
    open(params);
  } catch (const DbError& error) {
    lost_ = true;
    fail(connectionLostText(), {}, error.serverMessage());
  }
}

void Db::refuseCommitInsideUnit(const QString& statement) {
  if (!units_.empty())
    fail(QStringLiteral("Фиксация транзакции во время незавершённой проводки запрещена"), statement, {});
}

void Db::refuseCommitStatementInsideUnit(const QString& sql) {
  if (units_.empty()) return;
  static const QRegularExpression commitStatement(QStringLiteral("^\\s*commit\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
  if (commitStatement.match(sql).hasMatch()) refuseCommitInsideUnit(sql);
}

void Db::commit() {
  refuseCommitInsideUnit(QStringLiteral("COMMIT"));
  commitTransaction();
}

void Db::commitRetaining() {
  refuseCommitInsideUnit(QStringLiteral("COMMIT RETAIN"));
  commitTransactionRetaining();
}

void Db::commitTransaction() {
  closeDatasets();
  ++transactionGeneration_;
  conflictInUnit_ = false;
  if (transactionLost_) {
    // What the transaction held went with the connection.
    transactionLost_ = false;
    fail(connectionLostText(), QStringLiteral("COMMIT"), {});
  }
  if (!inTransaction_) return;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  inTransaction_ = false;
  // Committed as a statement: the driver's own commit forgets its handle
  // even when the server refuses, and the refused transaction then keeps its
  // rows locked until the connection ends. The statement leaves the handle
  // with the driver.
  bool committed = false;
  QString reason;
  {
    QSqlQuery statement(db);
    committed = statement.exec(QStringLiteral("COMMIT"));
    if (!committed) reason = serverText(statement.lastError());
  }
  // Refused: the work is taken back on the server, so nothing is left
  // half-written or locked, and the next statement starts a fresh
  // transaction. Committed: the driver still holds the handle the statement
  // ended; its rollback only drops it (the server knows no such handle).
  db.rollback();
  if (!committed) fail(QStringLiteral("Не удалось зафиксировать транзакцию"), QStringLiteral("COMMIT"), reason);
}

void Db::commitTransactionRetaining() {
  if (transactionLost_) {
    transactionLost_ = false;
    fail(connectionLostText(), QStringLiteral("COMMIT RETAIN"), {});
  }
  if (!inTransaction_) return;
  schemaCheckDue_ = true;
  try {
    exec(QStringLiteral("COMMIT RETAIN"));
    // The transaction's moment is kept; its work is written.
    work_ = Work::Reads;
  } catch (const DbError& error) {
    // As with a refused commit: the work is taken back, never left pending for
    // the next commit of some other window.
    rollback();
    fail(QStringLiteral("Не удалось зафиксировать транзакцию"), QStringLiteral("COMMIT RETAIN"), error.serverMessage());
  }
}

void Db::rollback() {
  closeDatasets();
  ++transactionGeneration_;
  conflictInUnit_ = false;
  // A transaction lost with the connection is taken back already.
  transactionLost_ = false;
  if (!inTransaction_) return;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  inTransaction_ = false;
  if (!db.rollback())
    fail(QStringLiteral("Не удалось откатить транзакцию"), QStringLiteral("ROLLBACK"), serverText(db.lastError()));
}

QSqlQuery Db::prepare(const QString& sql) {
  return againAfterReconnect([&] { return prepareStatement(sql); });
}

QSqlQuery Db::prepareStatement(const QString& sql) {
  refuseCommitStatementInsideUnit(sql);
  ensureTransaction();
  noteStatement(sql);
  QSqlQuery query(QSqlDatabase::database(connectionName_, false));
  query.setForwardOnly(true);
  if (!query.prepare(sql)) fail(QStringLiteral("Ошибка в запросе"), sql, serverText(query.lastError()));
  return query;
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& values) {
  return againAfterReconnect([&] {
    QSqlQuery query = prepareStatement(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) statementFailed(QStringLiteral("Ошибка выполнения запроса"), sql, serverText(query.lastError()));
    return query;
  });
}

QSqlQuery Db::execNamed(const QString& sql, const QVariantMap& values) {
  return againAfterReconnect([&] {
    QSqlQuery query = prepareStatement(sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it) query.bindValue(u':' + it.key(), it.value());
    if (!query.exec()) statementFailed(QStringLiteral("Ошибка выполнения запроса"), sql, serverText(query.lastError()));
    return query;
  });
}

bool Db::next(QSqlQuery& query) {
  if (query.next()) return true;
  const QSqlError error = query.lastError();
  if (error.isValid())
    throw DbError(QStringLiteral("Ошибка чтения строк запроса"), query.lastQuery(), serverText(error));
  return false;
}

QVariant Db::scalar(const QString& sql, const QVariantList& values) {
  QSqlQuery query = exec(sql, values);
  if (!next(query)) return {};
  return query.value(0);
}

quint64 Db::serverStatementPrepares() { return shell::serverStatementPrepares(); }

std::shared_ptr<Db::PreparedStatement> Db::checkOut(const QString& sql) {
  refuseCommitStatementInsideUnit(sql);
  ensureTransaction();
  if (schemaCheckDue_) noticeSchemaChanges();
  noteStatement(sql);
  std::shared_ptr<PreparedStatement> statement;
  const auto found = statements_.find(sql);
  if (found != statements_.end() && !(*found.value())->busy) {
    statementOrder_.splice(statementOrder_.begin(), statementOrder_, found.value());
    statement = statementOrder_.front();
  } else {
    statement = std::make_shared<PreparedStatement>();
    statement->sql = sql;
    if (found == statements_.end()) {
      statementOrder_.push_front(statement);
      statements_.insert(sql, statementOrder_.begin());
      if (statementOrder_.size() > static_cast<size_t>(kPreparedStatements)) {
        // A busy statement leaves the cache too; its reader still holds it.
        statements_.remove(statementOrder_.back()->sql);
        statementOrder_.pop_back();
      }
    } else {
      std::erase_if(looseStatements_, [](const auto& weak) { return weak.expired(); });
      looseStatements_.push_back(statement);
    }
  }
  // The driver keeps the transaction handle of the prepare with the
  // statement: one from an ended transaction runs under the live handle
  // (see TransactionRebind) where both are known, else it is prepared anew.
  const bool rebinds = statement->prepared && statement->preparedUnder != 0 && transactionHandle_ != 0;
  if (!statement->prepared || (statement->transaction != transactionGeneration_ && !rebinds)) {
    if (!statement->prepared) {
      statement->query = QSqlQuery(QSqlDatabase::database(connectionName_, false));
      statement->query.setForwardOnly(true);
    }
    statement->prepared = false;
    statement->places.clear();
    if (!statement->query.prepare(sql)) {
      const QString reason = serverText(statement->query.lastError());
      if (const auto it = statements_.find(sql); it != statements_.end() && *it.value() == statement) {
        statementOrder_.erase(it.value());
        statements_.erase(it);
      }
      fail(QStringLiteral("Ошибка в запросе"), sql, reason);
    }
    statement->prepared = true;
    statement->preparedUnder = transactionHandle_;
    ++statementPrepares_;
  }
  statement->transaction = transactionGeneration_;
  statement->runsIn = transactionHandle_;
  statement->busy = true;
  return statement;
}

void Db::checkIn(const std::shared_ptr<PreparedStatement>& statement) {
  statement->busy = false;
  // Left active, the next exec would close the cursor anyway; finishing now
  // keeps a later reader from taking these rows for its own.
  statement->query.finish();
}

void Db::forgetHandlesAfterMetadataChange() {
  const quint64 changes = metadataStatementPrepares();
  if (changes == metadataChanges_) return;
  metadataChanges_ = changes;
  for (const auto& statement : statementOrder_) statement->preparedUnder = 0;
  for (const auto& weak : looseStatements_)
    if (const auto statement = weak.lock()) statement->preparedUnder = 0;
}

void Db::noticeSchemaChanges() {
  schemaCheckDue_ = false;
  if (schemaCounterMissing_) return;
  QVariant changes;
  try {
    changes = scalarPrepared(QStringLiteral("select gen_id(GEN_SCHEMA_CHANGES, 0) from rdb$database"));
  } catch (const DbError&) {
    // A database from before the count: the upgrade brings it, and the
    // reconnect after it reads it.
    schemaCounterMissing_ = true;
    return;
  }
  if (schemaChanges_.isValid() && changes != schemaChanges_) prepareKeptStatementsAgain();
  schemaChanges_ = changes;
}

void Db::prepareKeptStatementsAgain() {
  // A statement being read goes on with its rows; its next use prepares it.
  for (const auto& statement : statementOrder_) statement->prepared = false;
  for (const auto& weak : looseStatements_)
    if (const auto statement = weak.lock()) statement->prepared = false;
}

void Db::dropStatements() {
  const auto drop = [](PreparedStatement& statement) {
    statement.dropped = true;
    statement.query = QSqlQuery();
  };
  for (const auto& statement : statementOrder_) drop(*statement);
  for (const auto& weak : looseStatements_)
    if (const auto statement = weak.lock()) drop(*statement);
  statementOrder_.clear();
  statements_.clear();
  looseStatements_.clear();
}

PreparedQuery Db::execPrepared(const QString& sql, const QVariantList& values) {
  return againAfterReconnect([&] {
    PreparedQuery prepared(this, checkOut(sql));
    QSqlQuery& query = prepared.query();
    for (qsizetype i = 0; i < values.size(); ++i) query.bindValue(static_cast<int>(i), values.at(i));
    const TransactionRebind rebind(prepared.statement_->preparedUnder, prepared.statement_->runsIn);
    if (!query.exec()) statementFailed(QStringLiteral("Ошибка выполнения запроса"), sql, serverText(query.lastError()));
    // Only a select: the driver takes a block without results for one too,
    // and a fetch from it fails hard.
    if (isPlainRead(sql) && query.isSelect()) {
      try {
        prepared.primedRow_ = next(query);
      } catch (const DbError& error) {
        noteLost(error);
        throw;
      }
      prepared.primed_ = true;
    }
    return prepared;
  });
}

QVariant Db::scalarPrepared(const QString& sql, const QVariantList& values) {
  PreparedQuery prepared = execPrepared(sql, values);
  if (!prepared.next()) return {};
  return prepared.value(0);
}

QVariant Db::firstOfFew(const QString& fewSql, const QString& orderedSql, const QVariantList& values) {
  QVariant first;
  {
    PreparedQuery few = execPrepared(fewSql, values);
    if (!few.next()) return {};
    first = few.value(0);
    if (!few.next()) return first;
  }
  return scalarPrepared(orderedSql, values);
}

qint64 Db::idCounter(const QString& generator) {
  if (!isGeneratorName(generator)) fail(QStringLiteral("Недопустимое имя генератора"), generator, {});
  const QString sql = QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator);
  const QVariant value = scalarPrepared(sql);
  if (!value.isValid()) fail(QStringLiteral("Генератор не вернул значение"), sql, {});
  return value.toLongLong();
}

qint64 Db::generatorValue(const QString& generator) {
  if (!isGeneratorName(generator)) fail(QStringLiteral("Недопустимое имя генератора"), generator, {});
  const QString sql = QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator);
  const QVariant value = scalarPrepared(sql);
  if (!value.isValid()) fail(QStringLiteral("Генератор не вернул значение"), sql, {});
  return value.toLongLong();
}

void Db::attach(Dataset* dataset) {
  if (std::find(datasets_.begin(), datasets_.end(), dataset) == datasets_.end()) datasets_.push_back(dataset);
}

void Db::detach(Dataset* dataset) { std::erase(datasets_, dataset); }

void Db::closeDatasets() {
  // close() detaches, so walk a copy.
  const std::vector<Dataset*> open = datasets_;
  for (Dataset* dataset : open) dataset->close();
  emit datasetsClosed();
}

void Db::fail(const QString& what, const QString& statement, const QString& serverText) {
  DbError error(what, statement, serverText);
  noteLost(error);
  throw error;
}

void Db::statementFailed(const QString& what, const QString& statement, const QString& serverText) {
  DbError error(what, statement, serverText);
  noteLost(error);
  if (error.isUpdateConflict() && !lockRetried_) noteConflict();
  throw error;
}

void Db::noteConflict() {
  // The operation is taken back whole, so that repeating it reads the other
  // desk's rows from the start (a snapshot begun by beginReadCommitted's
  // fallback would meet the same conflict at each repeat). A unit's owner
  // may still be writing its rows, so an open unit keeps the transaction
  // until the outermost one ends.
  if (!units_.empty()) {
    conflictInUnit_ = true;
  } else {
    try {
      rollback();
    } catch (const DbError&) {
      // The connection is gone; the statement's own error says more.
    }
  }
}

PreparedQuery::PreparedQuery(Db* db, std::shared_ptr<Db::PreparedStatement> statement)
    : db_(db), statement_(std::move(statement)) {}

PreparedQuery::PreparedQuery(PreparedQuery&& other) noexcept
    : db_(other.db_),
      statement_(std::move(other.statement_)),
      primed_(std::exchange(other.primed_, false)),
      primedRow_(other.primedRow_) {}

PreparedQuery::~PreparedQuery() {
  // A dropped statement outlived its connection, perhaps the Db too.
  if (statement_ && !statement_->dropped) db_->checkIn(statement_);
}

bool PreparedQuery::next() {
  if (statement_->dropped)
    throw DbError(QStringLiteral("Ошибка чтения строк запроса: соединение с базой данных закрыто"), statement_->sql,
                  {});
  if (primed_) {
    primed_ = false;
    return primedRow_;
  }
  // A blob of the row is read under the transaction the statement runs in.
  const TransactionRebind rebind(statement_->preparedUnder, statement_->runsIn);
  try {
    return Db::next(statement_->query);
  } catch (const DbError& error) {
    db_->noteLost(error);
    throw;
  }
}

QVariant PreparedQuery::value(int column) const { return statement_->query.value(column); }

const QList<int>& PreparedQuery::placesOf(const QStringList& names) {
  auto found = statement_->places.constFind(&names);
  if (found != statement_->places.cend()) return *found;
  return *statement_->places.insert(&names, columnPlaces(statement_->query.record(), names));
}

Dataset::Dataset(Db& db) : db_(db) {}

Dataset::~Dataset() { close(); }

void Dataset::open(const QString& sql, const QVariantList& values) {
  close();
  query_ = db_.exec(sql, values);
  open_ = true;
  db_.attach(this);
}

void Dataset::close() {
  if (!open_) return;
  open_ = false;
  query_.finish();
  query_ = QSqlQuery();
  db_.detach(this);
}

}  // namespace shell
