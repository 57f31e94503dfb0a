// FtpClient: log-in, retrieve, store and delete on an FTP server, on libcurl, in passive mode.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace shell {

struct FtpLogin {
  QString host;  // "host", "host:port", "ftp://host:port"; a folder after the host is the remote folder
  QString user;
  QString password;
};

struct FtpTimeouts {
  int connectSeconds = 30;  // the log-in gives up after this
  int stallSeconds = 300;   // a transfer that moves no byte for this long is ended
};

// Progress of the transfer under way (bytes so far, bytes in all or 0 when
// unknown). Called on the thread that runs the client.
using FtpProgress = std::function<void(qint64 done, qint64 total)>;

// One connection, kept between the calls. Every call blocks until it ends,
// so a window runs the client off its own thread (shell/ui/ftp_progress.h).
// Nothing a call says, and nothing it leaves in error(), holds the password.
class FtpClient {
 public:
  explicit FtpClient(FtpLogin login, FtpTimeouts timeouts = {});
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // Set before the calls: a flag that, once true, ends the call under way.
  void setCancelFlag(const std::atomic_bool* cancel) { cancel_ = cancel; }
  void setProgress(FtpProgress progress) { progress_ = std::move(progress); }

  // Connects and logs in; false with error() when refused or unreachable.
  bool logIn();
  // The remote file into `localPath`: received into a temporary file beside
  // it, which replaces the local file only once complete.
  bool retrieve(const QString& remoteName, const QString& localPath);
  // The whole local file (never resumed) under a temporary remote name, its
  // size checked on the server, then renamed to `remoteName`: a failure
  // leaves an earlier remote file of that name as it was.
  bool store(const QString& localPath, const QString& remoteName);
  bool remove(const QString& remoteName);  // DELE
  // The remote file's size, -1 when the server has no such file.
  qint64 size(const QString& remoteName);

  const QString& error() const { return error_; }
  bool cancelled() const { return cancel_ && cancel_->load(); }
  // The transfer's progress as libcurl reports it; false ends the call.
  bool reportTransfer(qint64 done, qint64 total) {
    if (cancelled()) return false;
    if (progress_) progress_(done, total);
    return true;
  }

 private:
  struct Handle;
  bool perform(const QString& what);
  QByteArray urlOf(const QString& remoteName) const;
  bool quote(const QStringList& commands, const QString& what);
  void reset();

  FtpLogin login_;
  FtpTimeouts timeouts_;
  QByteArray base_;  // "ftp://host:port/folder/"
  QString folder_;   // the folder after the host, as commands name paths
  std::unique_ptr<Handle> handle_;
  const std::atomic_bool* cancel_ = nullptr;
  FtpProgress progress_;
  QString error_;
};

}  // namespace shell
