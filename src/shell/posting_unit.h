#pragma once

#include "shell/db.h"

namespace shell {

// The rows of one posting are written together or not at all. The unit marks
// a savepoint in the shared transaction; commit() makes every row durable, and
// leaving the scope without commit() (an exception, an early return) takes
// back everything written since the unit began. Work of the transaction from
// before the unit stays as it was.
class PostingUnit {
 public:
  enum class CommitMode { Commit, CommitRetaining };

  explicit PostingUnit(Db& db);
  ~PostingUnit();
  PostingUnit(const PostingUnit&) = delete;
  PostingUnit& operator=(const PostingUnit&) = delete;

  void commit(CommitMode mode = CommitMode::Commit);  // throws DbError
  void rollback();
  bool isActive() const { return active_; }

 private:
  Db& db_;
  QString savepoint_;
  bool active_ = false;
};

}  // namespace shell
