#include "shell/ftp_upload.h"

#include "shell/message_table.h"
#include "shell/program_folder.h"
#include "shell/shared_routines.h"
#include "shell/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace shell {

FtpAddress parseFtpUrl(const QString& url) {
  FtpAddress address;
  QString rest = url.trimmed();
  if (rest.startsWith(QStringLiteral("ftp://"), Qt::CaseInsensitive)) rest = rest.mid(6);
  const int slash = rest.indexOf(u'/');
  if (slash >= 0) {
    const QString folder = rest.mid(slash);
    if (folder.size() > 1) address.folder = folder;
    rest = rest.left(slash);
  }
  const int colon = rest.lastIndexOf(u':');
  if (colon >= 0) {
    bool ok = false;
    const int port = rest.mid(colon + 1).toInt(&ok);
    if (ok && port > 0 && port < 65536) {
      address.port = port;
      rest = rest.left(colon);
    }
  }
  address.host = rest;
  return address;
}

// A refused connection is reported at once (-r 0): the uploader would
// otherwise wait 20 s before each of its redials.
QStringList ftpArguments(const FtpUpload& upload, const QString& loginFile, const QString& fileName) {
  const FtpAddress address = parseFtpUrl(upload.url);
  QStringList arguments{QStringLiteral("-f"), loginFile,
                        QStringLiteral("-d"), withSlash(upload.logFolder) + QStringLiteral("ftp.log"),
                        QStringLiteral("-t"), QStringLiteral("30"),
                        QStringLiteral("-r"), QStringLiteral("0"),
                        QStringLiteral("-T"), QStringLiteral(".upload-")};
  if (address.port > 0) arguments << QStringLiteral("-P") << QString::number(address.port);
  arguments << address.folder << withSlash(upload.exchangeFolder) + fileName;
  return arguments;
}

namespace {

// A private file the uploader reads the host and login from.
bool writeLoginFile(QTemporaryFile& file, const FtpUpload& upload) {
  if (!file.open()) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const FtpAddress address = parseFtpUrl(upload.url);
  const QByteArray text =
      "host " + address.host.toUtf8() + "\nuser " + upload.login.toUtf8() + "\npass " + upload.password.toUtf8() + "\n";
  const bool written = file.write(text) == text.size() && file.flush();
  file.close();
  return written;
}

// The uploader's log may echo what the server was sent; the password never
// stays there. The log is replaced whole; where that fails (a full disk) it is
// removed rather than kept with the password. Empty, or what went wrong.
QString scrubLog(const QString& path, const QString& password) {
  if (password.isEmpty()) return {};
  QFile log(path);
  if (!log.open(QIODevice::ReadOnly)) return {};
  QByteArray text = log.readAll();
  log.close();
  const QByteArray secret = password.toUtf8();
  if (!text.contains(secret)) return {};
  text.replace(secret, QByteArray(8, '*'));
  const QString error = writeWholeFile(path, text);
  if (error.isEmpty()) return {};
  // Emptying needs no room on the disk where a removal is refused.
  if (QFile::remove(path) || log.resize(0)) return error + QStringLiteral(" В нём был пароль, поэтому журнал удалён.");
  return error + QStringLiteral(" В нём остался пароль: удалите журнал.");
}

}  // namespace

QStringList ftpGetArguments(const FtpUpload& settings, const QString& loginFile, const QString& prefix) {
  const FtpAddress address = parseFtpUrl(settings.url);
  QStringList arguments{QStringLiteral("-f"), loginFile, QStringLiteral("-d"),
                        withSlash(settings.logFolder) + QStringLiteral("ftp.log"), QStringLiteral("-t"),
                        QStringLiteral("30"), QStringLiteral("-r"), QStringLiteral("0"),
                        // A file is fetched whole, never appended to what an earlier try left.
                        QStringLiteral("-Z")};
  if (address.port > 0) arguments << QStringLiteral("-P") << QString::number(address.port);
  arguments << settings.exchangeFolder << withSlash(address.folder) + prefix + u'*';
  return arguments;
}

namespace {

// Runs one of the two programs with a private login file; true on exit code 0.
bool runFtpProgram(const QString& program, const FtpUpload& settings, FtpDialogs& dialogs,
                   const std::function<QStringList(const QString& loginFile)>& arguments) {
  const QString logPath = withSlash(settings.logFolder) + QStringLiteral("ftp.log");
  QTemporaryFile login(QDir::tempPath() + QStringLiteral("/derado7re-ftp-XXXXXX"));
  bool done = false;
  if (writeLoginFile(login, settings)) {
    const QStringList args = arguments(login.fileName());
    dialogs.command(program + u' ' + args.join(u' '));
    int exitCode = -1;
    done = RunProgramAndWait(program, args, 0, {}, &exitCode) && exitCode == 0;
  }
  if (const QString error = scrubLog(logPath, settings.password); !error.isEmpty()) dialogs.tell(error);
  return done;
}

}  // namespace

FtpOutcome Sendftp(const QString& fileName, const FtpUpload& upload, const MessageTable& messages,
                   FtpDialogs& dialogs) {
  if (!dialogs.confirm(messages.mainform(41) + withSlash(upload.logFolder) + QStringLiteral("ftp.log"),
                       messages.mainform(42)))
    return FtpOutcome::Cancelled;

  const QString bareName = QFileInfo(fileName).fileName();
  bool delivered = false;
  if (!bareName.isEmpty() && QFileInfo(withSlash(upload.exchangeFolder) + bareName).isFile())
    delivered = runFtpProgram(upload.program, upload, dialogs,
                              [&](const QString& loginFile) { return ftpArguments(upload, loginFile, bareName); });
  dialogs.tell(messages.mainform(delivered ? 1 : 40));
  return delivered ? FtpOutcome::Delivered : FtpOutcome::Failed;
}

FtpOutcome Mgetftp(const QString& prefix, const FtpUpload& settings, const MessageTable& messages,
                   FtpDialogs& dialogs) {
  if (!dialogs.confirm(messages.mainform(41) + withSlash(settings.logFolder) + QStringLiteral("ftp.log"),
                       messages.mainform(42)))
    return FtpOutcome::Cancelled;
  bool fetched = false;
  if (QFileInfo(settings.exchangeFolder).isDir())
    fetched = runFtpProgram(settings.getProgram, settings, dialogs,
                            [&](const QString& loginFile) { return ftpGetArguments(settings, loginFile, prefix); });
  dialogs.tell(messages.mainform(fetched ? 1 : 40));
  return fetched ? FtpOutcome::Delivered : FtpOutcome::Failed;
}

}  // namespace shell
