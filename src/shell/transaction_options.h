// The parameters of the next transaction the Firebird driver starts on this thread.
#pragma once

namespace shell {

// Qt's Firebird driver starts every transaction with the server's defaults
// (a snapshot that waits for locked rows without a limit) and takes no
// parameters for it. While an object of this class lives, the next
// transaction started on this thread reads what other connections have
// committed at each statement, and a row another connection holds is waited
// for at most `lockWaitSeconds`, then refused as a lock time-out.
class ReadCommittedTransaction {
 public:
  explicit ReadCommittedTransaction(int lockWaitSeconds);
  ~ReadCommittedTransaction();
  ReadCommittedTransaction(const ReadCommittedTransaction&) = delete;
  ReadCommittedTransaction& operator=(const ReadCommittedTransaction&) = delete;
  // False when the driver did not start its transaction through the client
  // library's entry this program stands in for: the transaction then got
  // the server's defaults.
  bool applied() const;
};

}  // namespace shell
