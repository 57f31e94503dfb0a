#include "shell/posting_unit.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace shell {

namespace {
std::atomic<int> savepointCounter{0};
}

PostingUnit::PostingUnit(Db& db) : db_(db), savepoint_(QStringLiteral("POSTING_%1").arg(++savepointCounter)) {
  // A posting writes with the schema as it is now, whoever changed it.
  if (db_.units_.empty()) db_.schemaCheckDue_ = true;
  db_.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
  generation_ = db_.transactionGeneration_;
  db_.units_.push_back(this);
  active_ = true;
}

PostingUnit::~PostingUnit() {
  if (!active_) return;
  try {
    rollback();
  } catch (const DbError&) {
    // A destructor cannot report; the connection is gone or the transaction
    // ended, and either way nothing of the unit was committed.
  }
}

bool PostingUnit::isOutermost() const { return !db_.units_.empty() && db_.units_.front() == this; }

void PostingUnit::leaveStack() { std::erase(db_.units_, this); }

void PostingUnit::commit(CommitMode mode) {
  if (voided_) {
    // An outer unit took these rows back already; saying they were kept
    // would report a posting that was not written.
    throw DbError(QStringLiteral("Проводка отменена: объемлющая проводка откачена"), savepoint_, {});
  }
  if (!active_) return;
  if (db_.units_.empty() || db_.units_.back() != this) {
    // An inner unit still open under this one: committing now would keep
    // rows that the inner unit may yet take back.
    throw DbError(QStringLiteral("Проводка завершается раньше вложенной в неё проводки"), savepoint_, {});
  }
  if (generation_ != db_.transactionGeneration_) {
    // The transaction was rolled back under the unit: its rows are gone, and
    // committing now would report a posting that was not written.
    active_ = false;
    leaveStack();
    throw DbError(QStringLiteral("Проводка отменена: транзакция была откачена до её завершения"), savepoint_, {});
  }
  const bool outermost = isOutermost();
  active_ = false;
  leaveStack();
  if (!outermost) {
    db_.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_ + QStringLiteral(" ONLY"));
    return;
  }
  // An owner that went on past an update conflict still ends the
  // transaction: retained, its snapshot would meet the conflict again.
  if (db_.conflictInUnit_) mode = CommitMode::Commit;
  if (mode == CommitMode::Commit)
    db_.commitTransaction();
  else
    db_.commitTransactionRetaining();
}

void PostingUnit::rollback() {
  if (!active_) return;
  const bool outermost = isOutermost();
  // Units opened inside this one lose their rows with it.
  auto self = std::find(db_.units_.begin(), db_.units_.end(), this);
  if (self != db_.units_.end()) {
    for (auto inner = std::next(self); inner != db_.units_.end(); ++inner) {
      (*inner)->active_ = false;
      (*inner)->voided_ = true;
    }
    db_.units_.erase(self, db_.units_.end());
  }
  active_ = false;
  // A rollback or reconnect under the unit already took its rows back.
  if (!db_.inTransaction() || generation_ != db_.transactionGeneration_) return;
  if (outermost && db_.conflictInUnit_) {
    // Another desk changed rows this transaction saw older versions of: a
    // new transaction lets the repeat see that desk's work. What the
    // transaction held from before the unit goes with it.
    db_.rollback();
    return;
  }
  db_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
  db_.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_ + QStringLiteral(" ONLY"));
}

void pauseBeforeRetry(int attempt) {
  const int range = 20 << std::clamp(attempt - 1, 0, 3);
  QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(range + 1)));
}

void beginAgainAfterConflicts(Db& db, const std::function<void()>& operation) {
  const bool mayBeginAgain = db.openPostingUnits() == 0 && !db.holdsUncommittedWork();
  const qint64 boundMs = qint64(db.sharedLockWait()) * 1000;
  const auto seconds = [](qint64 ms) { return std::max(1, int((ms + 500) / 1000)); };
  QElapsedTimer waited;
  waited.start();
  for (int round = 1;; ++round) {
    try {
      operation();
    } catch (const DbError& error) {
      if (!mayBeginAgain || !error.isUpdateConflict()) throw;
      // A holder that kept the rows through this transaction's whole wait
      // is told at once: another transaction would only wait for it again.
      if (error.isLockTimeout()) {
        if (round == 1) throw;
        throw heldByAnotherDesk(error, error.held(), seconds(waited.elapsed()));
      }
      // A new transaction waits whole seconds, and no more than is left.
      const int left = int((boundMs - waited.elapsed()) / 1000);
      if (left < 1) throw heldByAnotherDesk(error, error.held(), seconds(boundMs));
      // The conflict took the transaction back already, unless it came
      // outside the operation's unit.
      if (db.inTransaction()) db.rollback();
      pauseBeforeRetry(round);
      db.beginReadCommitted(left);
      continue;
    }
    if (round > 1 && db.openPostingUnits() == 0 && db.inTransaction()) {
      // The operation committed. Its transaction waits less than the shared
      // one would and holds nothing now: it ends, so that the next command
      // begins one with the whole wait.
      try {
        db.commit();
      } catch (const DbError&) {
        // The operation's work is written; the next statement begins afresh.
      }
    }
    return;
  }
}

}  // namespace shell
