// A Firebird server of a test's own: loopback, a private port, its own configuration, users and database folder.
#pragma once

#include "shell/db.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// Starts the packaged server binary with a root folder of its own under the
// build folder: its configuration, security database and lock files never
// touch the system's, and it listens on 127.0.0.1 only, on a free port. The
// server stops with the object. Nothing runs as a system service.
class FirebirdServer {
 public:
  FirebirdServer();
  ~FirebirdServer();
  FirebirdServer(const FirebirdServer&) = delete;
  FirebirdServer& operator=(const FirebirdServer&) = delete;

  // Starts it; false with `error()` when this machine cannot (no server
  // binary, a configuration refused, no answer within the time).
  bool start();
  // Before start(): how long a transaction waits for a row before the server
  // looks for a deadlock (its DeadlockTimeout; 10 s unless set). A test that
  // must see no deadlock sets it far above its own time.
  void setDeadlockTimeout(int seconds) { deadlockTimeout_ = seconds; }
  void stop();
  // Stops it dead, as a crash or a power cut would (its files as they are); start() runs it again, on a port of
  // its own again.
  void kill();
  bool running() const;
  const QString& error() const { return error_; }

  int port() const { return port_; }
  // "127.0.0.1/<port>": the settings' host of a desk on this server.
  QString host() const;
  static QString password() { return QStringLiteral("deskserver"); }
  // A folder of the server's databases (the server process reads them).
  QString dataFolder() const;
  // A copy of the database file `source` in the data folder under `name`; empty when it cannot be made.
  QString copyDatabase(const QString& name, const QString& source) const;
  // `alias` names `path` in the server's databases.conf: a desk that connects by it cannot see the file.
  bool addAlias(const QString& alias, const QString& path);
  // The connection to one of its databases.
  shell::ConnectionParams params(const QString& databasePath) const;

  // The server binary of the package, or empty when it is not installed.
  static QString serverBinary();

 private:
  bool runTool(const QString& program, const QStringList& arguments, const QByteArray& input);
  bool configure();  // the configuration on a free port, and the users once
  bool launch();     // the server process, until it answers on its port

  bool portTaken_ = false;

  QTemporaryDir root_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
  int deadlockTimeout_ = 0;
  QString error_;
};

}  // namespace testsupport
