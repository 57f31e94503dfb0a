// PostingUnit: the rows of one posting written together or not at all, nesting inside each other.
#pragma once

#include "shell/db.h"

#include <functional>

namespace shell {

// The rows of one posting are written together or not at all. The unit marks
// a savepoint in the shared transaction. Units nest: the outermost unit's
// commit() makes every row durable, an inner unit's commit() only keeps its
// rows within the outer unit, and leaving any unit's scope without commit()
// (an exception, an early return) takes back everything written since that
// unit began, the committed inner units included. Work of the transaction
// from before the outermost unit stays as it was, and nothing else may commit
// while a unit is open. After an update conflict met inside it, the outermost
// unit ends the whole transaction instead (rolled back, or fully committed
// by an owner that went on): a transaction kept would meet the same conflict
// at every repeat.
class PostingUnit {
 public:
  enum class CommitMode { Commit, CommitRetaining };

  explicit PostingUnit(Db& db);  // throws DbError
  ~PostingUnit();
  PostingUnit(const PostingUnit&) = delete;
  PostingUnit& operator=(const PostingUnit&) = delete;

  // The mode holds for the outermost unit; an inner unit ignores it.
  void commit(CommitMode mode = CommitMode::Commit);  // throws DbError
  void rollback();
  bool isActive() const { return active_; }
  bool isOutermost() const;

 private:
  void leaveStack();

  Db& db_;
  QString savepoint_;
  quint64 generation_ = 0;
  bool active_ = false;
  bool voided_ = false;  // taken back by the rollback of a unit around it
};

// The pause before posting again after an update conflict: another desk
// posted the same goods or cash meanwhile. It is random, so that two desks
// retrying do not meet again, and may be none: a conflict met after waiting
// for the other desk's lock comes as that desk commits, the best moment to
// try again. Its range doubles with each attempt (up to 20, 40, 80, 160 ms).
void pauseBeforeRetry(int attempt);

// Runs `operation`, work that opens and commits its own posting unit, and
// after an update conflict (another desk committed the rows it waited for,
// or changed them since this transaction began) begins it again by itself in
// a new transaction, which sees that desk's work, as often as the shared
// transaction's lock wait (Db::sharedLockWait) allows all the attempts
// together; each new transaction waits only what is left of it. Rows still
// held when it runs out, by the holder it waited for or by the desks that
// took them in turn, end it with heldByAnotherDesk: what is held, in
// Russian, without the server's words. Where the transaction holds work of
// its own (a posting unit open around it, or writes not committed) the
// operation runs once, since a new transaction would lose that work.
// Throws DbError.
void beginAgainAfterConflicts(Db& db, const std::function<void()>& operation);

}  // namespace shell
