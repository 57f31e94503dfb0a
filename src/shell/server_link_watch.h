// Tells when a helper program (gbak) working through a database server has lost its connection to it.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace shell {

// gbak whose server goes away in the middle of a restore can stay in the
// client library for good, using a whole processor and saying nothing. The
// watch reads the process's TCP connections (Linux's /proc): once it has seen
// one open, a moment with none left open means the server has gone, and the
// caller stops the program instead of waiting for it.
class ServerLinkWatch {
 public:
  // `grace`: how long the process may go without an open connection, once
  // it had one, before it counts as cut off (its own end closes them too).
  explicit ServerLinkWatch(qint64 pid, int graceMs = 3000) : pid_(pid), graceMs_(graceMs) {}

  // True when the process had a connection open and has had none for the
  // grace period. Call it often while waiting for the process.
  bool cutOff();

  enum class Link { None, Open, Closed };
  // The state of the process's TCP sockets now: Open when any is
  // established, Closed when it holds some and none is, None when it holds none.
  static Link linkOf(qint64 pid);

 private:
  qint64 pid_;
  int graceMs_;
  bool seenOpen_ = false;
  QElapsedTimer withoutLink_;
};

}  // namespace shell
