/*
 * Runs a private Firebird server for tests out of its own folder, bound to the loopback address on
 * a port picked at run time. start lays out the folder with links into the installed package,
 * configure writes the settings and creates the security database, and launch starts the process
 * and waits until it accepts connections. launch leaves its finding in portTaken_, which tells
 * start whether another port is worth trying, and failures leave their text in error_. Clients
 * connect with params, to databases that copyDatabase puts in the data folder.
 */
#include "support/firebird_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace testsupport {

namespace {

// A port nobody listens on now; the server takes it a moment later.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, and getsockname reads back which one it was. If
  // either call fails the result stays 0.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// True means only that something accepts connections on the port, not that it is this server, so
// launch checks the process as well.
bool answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

// The package's own folder of messages, character sets and plugins.
QString engineFolder() {
  // The library folder's name depends on the architecture, so each one is tried and firebird.msg
  // marks the right one: x86_64-linux-gnu gives /usr/lib/x86_64-linux-gnu/firebird/3.0.
  for (const QString& lib : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString folder = QStringLiteral("/usr/lib/") + lib + QStringLiteral("/firebird/3.0");
    if (QFileInfo::exists(folder + QStringLiteral("/firebird.msg"))) return folder;
  }
  return {};
}

// A short write counts as a failure. Empty text succeeds and leaves an empty file, which is how
// configure resets databases.conf.
bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

}  // namespace

FirebirdServer::FirebirdServer()
    : root_([] {
        // The parent folder has to exist before a folder can be made in it from the template.
        QDir().mkpath(QStringLiteral(DERADO7RE_SERVER_ROOT));
        return QStringLiteral(DERADO7RE_SERVER_ROOT "/firebird-XXXXXX");
      }()) {}

FirebirdServer::~FirebirdServer() { stop(); }

QString FirebirdServer::serverBinary() {
  for (const char* path : {"/usr/sbin/firebird", "/usr/lib/x86_64-linux-gnu/firebird/3.0/bin/firebird"})
    if (QFileInfo(QString::fromLatin1(path)).isExecutable()) return QString::fromLatin1(path);
  return {};
}

QString FirebirdServer::host() const { return QStringLiteral("127.0.0.1/") + QString::number(port_); }

QString FirebirdServer::dataFolder() const { return root_.path() + QStringLiteral("/data/"); }

QString FirebirdServer::copyDatabase(const QString& name, const QString& source) const {
  const QString path = dataFolder() + name;
  // QFile::copy does not overwrite, so an earlier copy of the same name has to go first.
  QFile::remove(path);
  // The copy takes over the source's permissions; a read-only source would otherwise give a
  // database that cannot be written.
  if (!QFile::copy(source, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) return {};
  return path;
}

bool FirebirdServer::addAlias(const QString& alias, const QString& path) {
  QFile file(root_.path() + QStringLiteral("/databases.conf"));
  const QDateTime before = QFileInfo(file).lastModified();
  if (!file.open(QIODevice::Append) || file.write((alias + QStringLiteral(" = ") + path + u'\n').toUtf8()) <= 0)
    return false;
  // The server reads the file again when its time changes, to the second: a change within the second of the
  // last one gets a later time.
  file.close();
  const QDateTime after = QFileInfo(file).lastModified();
  // With the last change at 10.2 s and this one at 10.9 s, both read as second 10 and the time is
  // set to 11.2 s. Another call at 10.95 s is then behind the file's time and moves it on to 12.2
  // s. The file is opened again because setFileTime needs it open.
  if (after.toSecsSinceEpoch() <= before.toSecsSinceEpoch() && file.open(QIODevice::Append))
    return file.setFileTime(before.addSecs(1), QFileDevice::FileModificationTime);
  return true;
}

shell::ConnectionParams FirebirdServer::params(const QString& databasePath) const {
  shell::ConnectionParams params;
  params.databaseName = databasePath;
  params.hostName = host();
  params.password = password();
  return params;
}

bool FirebirdServer::runTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // These point the tool at this server's folder, so it reads the firebird.conf written there and
  // not the installed one.
  environment.insert(QStringLiteral("FIREBIRD"), root_.path());
  environment.insert(QStringLiteral("FIREBIRD_LOCK"), root_.path() + QStringLiteral("/lock"));
  environment.insert(QStringLiteral("FIREBIRD_TMP"), root_.path() + QStringLiteral("/tmp"));
  tool.setProcessEnvironment(environment);
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(program, arguments);
  if (!tool.waitForStarted(10000)) {
    error_ = program + QStringLiteral(" did not start");
    return false;
  }
  tool.write(input);
  // End of input is what makes isql finish; with the channel left open it would wait for more
  // statements.
  tool.closeWriteChannel();
  tool.waitForFinished(60000);
  const QByteArray output = tool.readAll();
  // The exit code alone is not enough: isql's message about a failed statement counts as a failure
  // too.
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0 || output.contains("Statement failed")) {
    error_ = program + QStringLiteral(": ") + QString::fromLocal8Bit(output);
    return false;
  }
  return true;
}

bool FirebirdServer::start() {
  if (running()) return true;
  error_.clear();
  const QString engine = engineFolder();
  if (!root_.isValid()) {
    error_ = QStringLiteral("cannot make the server's folder under ") + QStringLiteral(DERADO7RE_SERVER_ROOT);
    return false;
  }
  if (serverBinary().isEmpty() || engine.isEmpty()) {
    error_ = QStringLiteral("the Firebird server package is not installed");
    return false;
  }
  const QString root = root_.path();
  for (const char* folder : {"lock", "tmp", "data"}) QDir(root).mkpath(QString::fromLatin1(folder));
  for (const char* part : {"firebird.msg", "intl", "plugins", "UDF", "lib"}) {
    const QString link = root + u'/' + QString::fromLatin1(part);
    // The folder outlives stop, so a second start finds these links already in place.
    if (!QFileInfo::exists(link)) QFile::link(engine + u'/' + QString::fromLatin1(part), link);
  }
  // A port free a moment ago may be taken before the server binds it: the
  // server then stops at once, and the next try takes another port.
  for (int attempt = 1;; ++attempt) {
    // Run again on each try, since it picks the new port and writes it into firebird.conf.
    if (!configure()) return false;
    if (launch()) return true;
    // Three tries at most, and only when the port seems taken; other failures would just repeat.
    if (attempt == 3 || !portTaken_) return false;
  }
}

// May run many times on one folder: the port and the settings are made anew, while the security
// database is created once and kept.
bool FirebirdServer::configure() {
  const QString root = root_.path();
  const QString engine = engineFolder();
  port_ = freePort();
  const QString security = root + QStringLiteral("/security3.fdb");
  // The first arg fills each %1, so the port also sets apart the IPC and pipe names of servers
  // running side by side. The second fills %2 and %3 together, so a percent sign in a path is not
  // taken for a place marker. Restrict limits database paths to the data folder, where
  // copyDatabase writes.
  const QByteArray conf =
      QStringLiteral(
          "RemoteServicePort = %1\n"
          "RemoteBindAddress = 127.0.0.1\n"
          "ServerMode = Super\n"
          "SecurityDatabase = %2\n"
          "AuthServer = Srp\n"
          "UserManager = Srp\n"
          "WireCrypt = Enabled\n"
          "UdfAccess = None\n"
          "DatabaseAccess = Restrict %3\n"
          "IpcName = derado7re_%1\n"
          "RemotePipeName = derado7re_%1\n")
          .arg(port_)
          .arg(security, root + QStringLiteral("/data"))
          .toUtf8() +
      (deadlockTimeout_ > 0 ? QByteArray("DeadlockTimeout = ") + QByteArray::number(deadlockTimeout_) + '\n'
                            : QByteArray());
  QFile::copy(engine + QStringLiteral("/plugins.conf"), root + QStringLiteral("/plugins.conf"));
  // Emptying databases.conf drops the aliases of an earlier run, so addAlias has to be called
  // again after each start. firebird.conf must be in place before isql runs below, as runTool
  // makes it read this folder.
  if (!writeFile(root + QStringLiteral("/firebird.conf"), conf) ||
      !writeFile(root + QStringLiteral("/databases.conf"), QByteArray())) {
    error_ = QStringLiteral("cannot write the server's configuration");
    return false;
  }
  if (!QFileInfo::exists(security)) {
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
      error_ = QStringLiteral("isql-fb is not installed");
      return false;
    }
    const QStringList user{QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q")};
    // The path has no host, so isql opens the file itself and no server needs to be running yet.
    if (!runTool(isql, user, "create database '" + security.toUtf8() + "';\n")) return false;
    // Srp keeps its users in the security database, so the user is created there with the same
    // password that params gives to clients.
    if (!runTool(isql, user + QStringList{security},
                 "create user SYSDBA password '" + password().toUtf8() + "' using plugin Srp;\ncommit;\n"))
      return false;
  }
  return true;
}

bool FirebirdServer::launch() {
  const QString root = root_.path();
  // Cleared for each try, so that an earlier try's finding cannot cause another one.
  portTaken_ = false;
  process_ = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FIREBIRD"), root);
  environment.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
  environment.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
  process_->setProcessEnvironment(environment);
  process_->setProcessChannelMode(QProcess::MergedChannels);
  // Written to a file because nothing here reads the process's output while it runs.
  process_->setStandardOutputFile(root + QStringLiteral("/server.out"));
  process_->start(serverBinary(), {});
  if (!process_->waitForStarted(10000)) {
    error_ = QStringLiteral("the server did not start: ") + process_->errorString();
    process_.reset();
    return false;
  }
  QElapsedTimer waited;
  waited.start();
  // Asks every 20 ms, until the server answers, ends or has been silent for 20 seconds. Only an
  // ended process sets portTaken_; a silent one makes start give up.
  while (!answers(port_)) {
    if (process_->state() != QProcess::Running || waited.elapsed() > 20000) {
      // Stopped before answering: most likely its port was taken meanwhile.
      portTaken_ = process_->state() != QProcess::Running;
      QFile log(root + QStringLiteral("/firebird.log"));
      error_ =
          QStringLiteral("the server did not answer on port ") + QString::number(port_) +
          (log.open(QIODevice::ReadOnly) ? QStringLiteral(": ") + QString::fromLocal8Bit(log.readAll()) : QString());
      stop();
      return false;
    }
    QThread::msleep(20);
  }
  // Another server on the port would answer too: ours must still be running.
  QThread::msleep(200);
  // The pause gives a server that could not bind the time to exit; without it the process might
  // still count as running while another one answers.
  if (process_->state() != QProcess::Running) {
    error_ = QStringLiteral("the server stopped at once: port ") + QString::number(port_) + QStringLiteral(" taken");
    portTaken_ = true;
    stop();
    return false;
  }
  return true;
}

bool FirebirdServer::running() const { return process_ && process_->state() == QProcess::Running; }

// Ends the server with no chance to shut down in order. The folder and its databases stay, so
// start can bring it up again on them, on a newly picked port.
void FirebirdServer::kill() {
  if (!process_) return;
  process_->kill();
  process_->waitForFinished(10000);
  process_.reset();
}

// Does nothing without a process, so the destructor may follow an earlier stop or kill.
void FirebirdServer::stop() {
  if (!process_) return;
  if (process_->state() == QProcess::Running) {
    // A server that a desk stopped dead had an attachment on does not end on
    // SIGTERM until it gives that attachment up, which takes it longer than
    // any test is worth waiting: what a test wrote is on the disk at its
    // commit (forced writes), so after a short wait the server is killed.
    process_->terminate();
    if (!process_->waitForFinished(2000)) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
  process_.reset();
}

}  // namespace testsupport
