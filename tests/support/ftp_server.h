// An FTP server of a test's own: loopback, a private port, a folder, a user with a password and one who may only read.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Runs Debian's pyftpdlib under python3 on 127.0.0.1 and a free port, with a
// home folder of its own. The server stops with the object.
class FtpServer {
 public:
  FtpServer();
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  // False with `error()` when this machine cannot (no python3-pyftpdlib).
  bool start();
  const QString& error() const { return error_; }

  // Kills the server at once, as a dropped line would.
  void stop();

  int port() const { return port_; }
  QString url() const;     // "127.0.0.1:<port>", as the settings' ftp_url
  QString folder() const;  // the served folder, with a trailing '/'
  static QString user() { return QStringLiteral("desk"); }
  static QString password() { return QStringLiteral("Pw-7f3kq9Zx"); }
  // Logs in with the same password but may not write.
  static QString readOnlyUser() { return QStringLiteral("viewer"); }

 private:
  QTemporaryDir home_;
  QProcess process_;
  int port_ = 0;
  QString error_;
};

}  // namespace testsupport
