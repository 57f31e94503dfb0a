/*
 * Runs a small Python FTP server as a child process for one test. start() hands the script to the
 * interpreter with the folder and the logins as arguments, then waits for the single line on which
 * the script prints the port it got. url() is meaningful only after a successful start(). stop()
 * and the destructor both kill the child and wait for its end.
 */
#include "support/ftp_server.h"

#include <QElapsedTimer>

namespace testsupport {

namespace {

// The arguments arrive in the order start() lists them: folder, user, password, reader. Port 0
// lets the system pick a free one, and the flush matters because Python buffers output to a pipe,
// which would leave start() waiting.
const char* const kServerScript = R"(
import sys, os, fnmatch, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
home, user, password, reader = sys.argv[1:5]
logging.basicConfig(level=logging.WARNING)
# NLST with a wildcard, as the usual servers answer it: the downloader's
# "prefix*" asks for it.
class Handler(FTPHandler):
    def ftp_NLST(self, path):
        folder, pattern = os.path.split(path)
        if not any(c in pattern for c in "*?["):
            return FTPHandler.ftp_NLST(self, path)
        try:
            names = sorted(n for n in self.fs.listdir(folder) if fnmatch.fnmatchcase(n, pattern))
        except OSError as err:
            self.respond("550 %s." % err.strerror)
            return
        if not names:
            self.respond("550 No files found.")
            return
        self.push_dtp_data(("\r\n".join(names) + "\r\n").encode("utf8"), cmd="NLST")
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elradfmwMT")
authorizer.add_user(reader, password, home, perm="elr")
Handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

}  // namespace

FtpServer::FtpServer() = default;

FtpServer::~FtpServer() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool FtpServer::start() {
  if (!home_.isValid()) {
    error_ = QStringLiteral("no temporary folder");
    return false;
  }
  // Log warnings go to stderr; merged into stdout they could spoil the port line.
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  // Debian's interpreter: the package installs the module for it.
  process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kServerScript),
                                                      home_.path(), user(), password(), readOnlyUser()});
  if (!process_.waitForStarted(10000)) {
    error_ = QStringLiteral("python3 does not start");
    return false;
  }
  QElapsedTimer timer;
  timer.start();
  QByteArray line;
  // Output may come in pieces, say "40" and then "123\n", so it is gathered up to the newline, the
  // child's end or 20 seconds.
  while (!line.contains('\n') && timer.elapsed() < 20000) {
    if (process_.state() == QProcess::NotRunning) break;
    process_.waitForReadyRead(500);
    line += process_.readAllStandardOutput();
  }
  bool ok = false;
  port_ = line.trimmed().toInt(&ok);
  if (!ok || port_ <= 0) {
    error_ = QStringLiteral("the FTP server did not start: ") + QString::fromLocal8Bit(process_.readAllStandardError());
    return false;
  }
  return true;
}

void FtpServer::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(5000);
}

QString FtpServer::url() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

QString FtpServer::folder() const { return home_.path() + u'/'; }

}  // namespace testsupport
