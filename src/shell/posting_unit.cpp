#include "shell/posting_unit.h"

#include <atomic>

namespace shell {

namespace {
std::atomic<int> savepointCounter{0};
}

PostingUnit::PostingUnit(Db& db) : db_(db), savepoint_(QStringLiteral("POSTING_%1").arg(++savepointCounter)) {
  db_.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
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

void PostingUnit::commit(CommitMode mode) {
  if (!active_) return;
  active_ = false;
  if (mode == CommitMode::Commit)
    db_.commit();
  else
    db_.commitRetaining();
}

void PostingUnit::rollback() {
  if (!active_) return;
  active_ = false;
  if (!db_.inTransaction()) return;
  db_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
  db_.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_ + QStringLiteral(" ONLY"));
}

}  // namespace shell
