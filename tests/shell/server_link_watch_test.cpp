// A helper program whose server goes away is stopped instead of waited for: the link watch, and gbak's run with it.
#include "shell/server_link_watch.h"
#include "shell/database_swap.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace shelltest {
namespace {

// A listening socket on loopback that takes one connection and can drop it, as a server that dies does.
class OneConnectionServer {
 public:
  OneConnectionServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~OneConnectionServer() {
    drop();
    ::close(listener_);
  }
  int port() const { return port_; }
  void accept() { client_ = ::accept(listener_, nullptr, nullptr); }
  void drop() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  int port_ = 0;
};

// A client that connects and then spins without reading, as gbak does in the client library after its server
// died under a restore; arguments: the port.
const char* const kSpinningClient =
    "import socket, sys\n"
    "s = socket.create_connection(('127.0.0.1', int(sys.argv[-1])))\n"
    "print('connected', flush=True)\n"
    "while True: pass\n";

QString writeFakeGbak(const QTemporaryDir& dir) {
  const QString script = dir.filePath(QStringLiteral("client.py"));
  QFile file(script);
  file.open(QIODevice::WriteOnly);
  file.write(kSpinningClient);
  file.close();
  const QString gbak = dir.filePath(QStringLiteral("gbak"));
  QFile launcher(gbak);
  launcher.open(QIODevice::WriteOnly);
  launcher.write(QStringLiteral("#!/bin/sh\nexec python3 %1 \"$@\"\n").arg(script).toUtf8());
  launcher.close();
  launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner);
  return gbak;
}

TEST(ServerLinkWatch, ACutConnectionIsToldOnlyAfterTheGraceAndAnOpenOneNever) {
  QTemporaryDir dir;
  OneConnectionServer server;
  QProcess client;
  client.start(writeFakeGbak(dir), {QString::number(server.port())});
  ASSERT_TRUE(client.waitForStarted());
  server.accept();
  ASSERT_TRUE(client.waitForReadyRead(10000));

  shell::ServerLinkWatch watch(client.processId(), 500);
  EXPECT_EQ(shell::ServerLinkWatch::linkOf(client.processId()), shell::ServerLinkWatch::Link::Open);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(watch.cutOff());
    QThread::msleep(100);
  }
  server.drop();
  QElapsedTimer clock;
  clock.start();
  while (!watch.cutOff() && clock.elapsed() < 10000) QThread::msleep(50);
  EXPECT_GE(clock.elapsed(), 450);
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_NE(shell::ServerLinkWatch::linkOf(client.processId()), shell::ServerLinkWatch::Link::Open);
  client.kill();
  client.waitForFinished();
}

// A process that never connected is not cut off: it may still be starting.
TEST(ServerLinkWatch, AProcessThatNeverConnectedIsNotCutOff) {
  QProcess sleeper;
  sleeper.start(QStringLiteral("sleep"), {QStringLiteral("5")});
  ASSERT_TRUE(sleeper.waitForStarted());
  shell::ServerLinkWatch watch(sleeper.processId(), 100);
  EXPECT_EQ(shell::ServerLinkWatch::linkOf(sleeper.processId()), shell::ServerLinkWatch::Link::None);
  QThread::msleep(300);
  EXPECT_FALSE(watch.cutOff());
  sleeper.kill();
  sleeper.waitForFinished();
}

// gbak left spinning by a server that died is stopped within seconds and said as that, not waited for for good.
TEST(ServerLinkWatch, GbakThatLostItsServerIsStoppedAndToldAsThat) {
  QTemporaryDir dir;
  OneConnectionServer server;
  const QString gbak = writeFakeGbak(dir);
  QThread* dropper = QThread::create([&] {
    server.accept();
    QThread::msleep(500);
    server.drop();
  });
  dropper->start();
  QElapsedTimer clock;
  clock.start();
  QString error;
  try {
    shell::runGbak(gbak, shell::ConnectionParams{}, {QString::number(server.port())});
  } catch (const std::runtime_error& e) {
    error = QString::fromUtf8(e.what());
  }
  dropper->wait();
  delete dropper;
  EXPECT_EQ(error, QString::fromUtf8(shell::kGbakCutOff));
  EXPECT_LT(clock.elapsed(), 30000);
}

}  // namespace
}  // namespace shelltest
