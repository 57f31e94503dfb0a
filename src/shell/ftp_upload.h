// Sendftp: uploading a file of the exchange folder to the FTP address of the settings with ncftpput.
#pragma once

#include <QString>
#include <QStringList>

namespace shell {

class MessageTable;

// What the upload asks and tells the operator; a test answers at once.
class FtpDialogs {
 public:
  virtual ~FtpDialogs() = default;
  // An OK/Cancel question, Cancel the default; true for OK.
  virtual bool confirm(const QString& text, const QString& title) = 0;
  virtual void tell(const QString& text) = 0;
  // The command line run, for the exchange window's protocol page: the
  // login file's name stands where the login would.
  virtual void command(const QString&) {}
};

struct FtpUpload {
  QString exchangeFolder;  // the file is always taken from here (`changfolder`, resolved)
  QString logFolder;       // ftp.log is written here (the program folder)
  QString url;             // `ftp_url`: host[:port][/folder], "ftp://" allowed
  QString login;           // `ftp_login`
  QString password;        // `ftp_passwd`, plain
  QString program = QStringLiteral("ncftpput");
  QString getProgram = QStringLiteral("ncftpget");
};

enum class FtpOutcome { Cancelled, Delivered, Failed };

// The address split as the uploader takes it.
struct FtpAddress {
  QString host;
  int port = 0;  // 0: the default
  QString folder = QStringLiteral("/");
};
FtpAddress parseFtpUrl(const QString& url);

// The uploader's arguments. The login goes in a file of its own (`loginFile`),
// never on the command line; the file goes up under a temporary name and is
// renamed at the end, so a broken upload leaves the earlier remote file whole.
QStringList ftpArguments(const FtpUpload& upload, const QString& loginFile, const QString& fileName);

// Asks first (message 1/41 with the log's path, titled 1/42); on OK uploads
// `fileName` (a bare name) from the exchange folder and tells 1/1 when the
// uploader reports success, 1/40 otherwise. The password is written only
// into a private file removed afterwards, and taken out of the log.
FtpOutcome Sendftp(const QString& fileName, const FtpUpload& upload, const MessageTable& messages, FtpDialogs& dialogs);

// The downloader's arguments: every remote file of the address's folder whose
// name begins with `prefix`, into the exchange folder.
QStringList ftpGetArguments(const FtpUpload& settings, const QString& loginFile, const QString& prefix);

// Mgetftp: the same question as Sendftp; on OK fetches the files named by the
// prefix into the exchange folder; 1/1 when the downloader reports success,
// 1/40 otherwise.
FtpOutcome Mgetftp(const QString& prefix, const FtpUpload& settings, const MessageTable& messages, FtpDialogs& dialogs);

}  // namespace shell
