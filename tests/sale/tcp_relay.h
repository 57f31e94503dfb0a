// A loopback relay in front of a test's Firebird server, so that a desk keeps its address while the server restarts.
#pragma once

#include <atomic>
#include <thread>

namespace saletest {

// Listens on 127.0.0.1 on a port of its own and passes every connection on
// to the target port. The server behind it may stop (its connections end,
// and the relay ends the desk's side too) and start again on another port:
// the desk reaches it at the same address, as a shop's desks reach a server
// that was restarted.
class TcpRelay {
 public:
  TcpRelay() = default;
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  bool start();
  int port() const { return port_; }
  void setTarget(int port) { target_ = port; }

 private:
  void run();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> target_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace saletest
