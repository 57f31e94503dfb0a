/*
 * Accepts connections on a loopback port and copies bytes both ways between each of them and a
 * second connection opened to the current target port. start() binds, reads back the port the
 * system chose and starts one thread, whose loop in run() owns the socket pairs. The target is
 * read when a connection is accepted, so a changed target applies to new connections and leaves
 * the open ones alone. The destructor raises the stop flag and joins the thread before closing the
 * listener, because the thread still polls it until then.
 */
#include "tcp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace saletest {

namespace {

// Port 0 lets the system pick a free port, which is how start() binds.
sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// send() may take only part of the data, so it repeats until the rest is gone. MSG_NOSIGNAL turns
// a closed peer into a failed send; otherwise SIGPIPE would end the test process.
bool sendAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= sent;
  }
  return true;
}

}  // namespace

TcpRelay::~TcpRelay() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

bool TcpRelay::start() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return false;
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof(address);
  // On failure the socket stays in listener_, and the destructor closes it.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
  return true;
}

void TcpRelay::run() {
  struct Pair {
    int desk;
    int server;
  };
  std::vector<Pair> pairs;
  std::vector<char> buffer(65536);
  while (!stopping_) {
    // Slot 0 is the listener and pair i has slots 1 + 2i and 2 + 2i: for i = 2 the desk is at 5,
    // the server at 6.
    std::vector<pollfd> watched{{listener_, POLLIN, 0}};
    for (const Pair& pair : pairs) {
      watched.push_back({pair.desk, POLLIN, 0});
      watched.push_back({pair.server, POLLIN, 0});
    }
    // The 50 ms limit lets an idle loop notice the stop flag.
    if (::poll(watched.data(), watched.size(), 50) <= 0) continue;
    std::vector<Pair> kept;
    for (size_t i = 0; i < pairs.size(); ++i) {
      bool open = true;
      for (int side = 0; side < 2 && open; ++side) {
        const pollfd& polled = watched[1 + 2 * i + static_cast<size_t>(side)];
        if (!(polled.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const int to = side == 0 ? pairs[i].server : pairs[i].desk;
        const ssize_t got = ::recv(polled.fd, buffer.data(), buffer.size(), 0);
        open = got > 0 && sendAll(to, buffer.data(), got);
      }
      if (open) {
        kept.push_back(pairs[i]);
      } else {
        // One side ended: so does the other, as a broken link would.
        ::close(pairs[i].desk);
        ::close(pairs[i].server);
      }
    }
    pairs = std::move(kept);
    // New pairs join after the loop above, since they have no slots in this round's watched list.
    if (watched[0].revents & POLLIN) {
      const int desk = ::accept(listener_, nullptr, nullptr);
      if (desk < 0) continue;
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      const sockaddr_in target = loopback(target_);
      // With no server listening the connection is refused, and the desk sees its own connection
      // close.
      if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
        if (server >= 0) ::close(server);
        ::close(desk);
        continue;
      }
      pairs.push_back({desk, server});
    }
  }
  for (const Pair& pair : pairs) {
    ::close(pair.desk);
    ::close(pair.server);
  }
}

}  // namespace saletest
