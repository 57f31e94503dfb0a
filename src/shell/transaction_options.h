// The parameters of the next transaction the Firebird driver starts on this thread, the handle it
// gives that transaction, and the transaction a kept statement runs in.
#pragma once

#include <cstdint>

namespace shell {

// Qt's Firebird driver starts every transaction with the server's defaults
// (a snapshot that waits for locked rows without a limit) and takes no
// parameters for it. While an object of this class lives, the next
// transaction started on this thread reads what other connections have
// committed at each statement, and a row another connection holds is waited
// for at most `lockWaitSeconds`, then refused as a lock time-out (0: refused
// at once, as a lock conflict).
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

// While an object of this class lives, every transaction the driver starts
// on this thread is a read-only snapshot: each of its statements sees the
// rows committed before the transaction began, whatever another desk commits
// meanwhile, and it takes no lock (a ReadCommittedTransaction asked for
// meanwhile is not applied). A report made of several statements reads them
// all from that one moment.
class ReadOnlySnapshots {
 public:
  ReadOnlySnapshots();
  ~ReadOnlySnapshots();
  ReadOnlySnapshots(const ReadOnlySnapshots&) = delete;
  ReadOnlySnapshots& operator=(const ReadOnlySnapshots&) = delete;
  // One lives on this thread: its reads are of one moment.
  static bool active();

 private:
  bool previous_;
};

// The client library's handle of a transaction (0: none known).
using TransactionHandle = std::uint32_t;

// While an object of this class lives, the handle of the transaction the
// driver starts on this thread is kept: handle() after the start.
class TransactionStartWatch {
 public:
  TransactionStartWatch();
  ~TransactionStartWatch();
  TransactionStartWatch(const TransactionStartWatch&) = delete;
  TransactionStartWatch& operator=(const TransactionStartWatch&) = delete;
  TransactionHandle handle() const;
};

// The driver keeps with a prepared statement the transaction handle it was
// prepared under and runs it, and reads its blobs, under that handle ever
// after. A statement stays valid on its connection after that transaction
// ended, and the server runs it in whichever transaction it is given. While
// an object of this class lives, the calls of this thread that run a
// statement or open or create a blob under `preparedUnder` run under
// `runsIn` instead; every other handle passes as given. Nothing changes
// when the two are equal or either is 0.
class TransactionRebind {
 public:
  TransactionRebind(TransactionHandle preparedUnder, TransactionHandle runsIn);
  ~TransactionRebind();
  TransactionRebind(const TransactionRebind&) = delete;
  TransactionRebind& operator=(const TransactionRebind&) = delete;

 private:
  TransactionHandle previousFrom_;
  TransactionHandle previousTo_;
};

// How many statements this process has prepared on the server, every
// connection and every way (the driver's own queries too).
std::uint64_t serverStatementPrepares();
// How many of those create, alter or drop something: a statement prepared
// before such a change is committed keeps the shape it was prepared with.
std::uint64_t metadataStatementPrepares();

}  // namespace shell
