/*
 * Moves files to and from an FTP server with libcurl, through one easy handle that the operations
 * share, so they have to run one after another. An operation calls reset(), sets its own options
 * and ends in perform(), which leaves the reason of a failure in error_. Transfers address files
 * by URL from base_, raw commands by a path from folder_. An upload goes under a temporary name,
 * is checked by its size and only then renamed.
 */
#include "shell/ftp_client.h"

#include "shell/ftp_upload.h"
#include "shell/whole_file.h"

#include <curl/curl.h>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <mutex>

namespace shell {

// curl keeps a pointer to `errors` and may write there, so the buffer lives beside the handle and
// outlasts its cleanup.
struct FtpClient::Handle {
  CURL* easy = nullptr;
  char errors[CURL_ERROR_SIZE] = {};
  ~Handle() {
    if (easy) curl_easy_cleanup(easy);
  }
};

namespace {

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning fewer bytes than were offered makes curl stop the transfer, so a short write ends it
// at once.
size_t writeToWholeFile(char* data, size_t size, size_t count, void* target) {
  auto* file = static_cast<WholeFile*>(target);
  const qint64 bytes = static_cast<qint64>(size * count);
  return file->write(data, bytes) == bytes ? size * count : 0;
}

// Zero tells curl that the file has ended. A read error has to be told apart from that, or a cut
// file would pass for a whole one.
size_t readFromFile(char* data, size_t size, size_t count, void* source) {
  auto* file = static_cast<QFile*>(source);
  const qint64 read = file->read(data, static_cast<qint64>(size * count));
  return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

// Claims the bytes as taken; without a write function curl would print them to the standard
// output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, so a false from
// reportTransfer() cancels the transfer.
int reportProgress(void* client, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
  auto* self = static_cast<FtpClient*>(client);
  const bool upload = upTotal > 0 || upNow > 0;
  return self->reportTransfer(upload ? upNow : downNow, upload ? upTotal : downTotal) ? 0 : 1;
}

// The remote path as an FTP command takes it: relative to the log-in folder.
QString commandPath(const QString& folder, const QString& name) {
  // Folder "/in/day" and name "a.zip" give "in/day/a.zip"; folder "/" gives just "a.zip". A
  // leading slash left in place would start from the server's root.
  QString path = folder;
  while (path.startsWith(u'/')) path.remove(0, 1);
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  return path + name;
}

}  // namespace

FtpClient::FtpClient(FtpLogin login, FtpTimeouts timeouts)
    : login_(std::move(login)), timeouts_(timeouts), handle_(std::make_unique<Handle>()) {
  initialiseCurlOnce();
  handle_->easy = curl_easy_init();
  const FtpAddress address = parseFtpUrl(login_.host);
  QByteArray base = "ftp://" + QUrl::toAce(address.host);
  // toAce() gives nothing for a host it cannot convert; the host is then used as written.
  if (base == "ftp://") base += address.host.toUtf8();
  if (address.port > 0) base += ':' + QByteArray::number(address.port);
  QString folder = address.folder;
  // The closing slash makes the URL name a folder, and lets urlOf() simply append a file name.
  if (!folder.endsWith(u'/')) folder += u'/';
  base += QUrl::toPercentEncoding(folder, "/");
  base_ = base;
  folder_ = address.folder;
}

FtpClient::~FtpClient() = default;

QByteArray FtpClient::urlOf(const QString& remoteName) const { return base_ + QUrl::toPercentEncoding(remoteName); }

// Clears the options of the operation before, so that its upload or no-body setting cannot leak
// into the next; curl keeps the open connection through this. Texts are copied by curl, so the
// temporaries may go at once. A transfer below one byte a second for stallSeconds counts as
// stalled.
void FtpClient::reset() {
  CURL* easy = handle_->easy;
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, handle_->errors);
  handle_->errors[0] = 0;
  curl_easy_setopt(easy, CURLOPT_USERNAME, login_.user.toUtf8().constData());
  curl_easy_setopt(easy, CURLOPT_PASSWORD, login_.password.toUtf8().constData());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeouts_.connectSeconds));
  curl_easy_setopt(easy, CURLOPT_FTP_RESPONSE_TIMEOUT, static_cast<long>(timeouts_.stallSeconds));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts_.stallSeconds));
  // Off by default: without this curl would not call reportProgress, and nothing could be
  // cancelled.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, reportProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
}

bool FtpClient::perform(const QString& what) {
  const CURLcode code = curl_easy_perform(handle_->easy);
  if (code == CURLE_OK) {
    error_.clear();
    return true;
  }
  // cancelled() is asked too, so that a cancel which reached curl as some other error is still
  // told as an interruption.
  if (code == CURLE_ABORTED_BY_CALLBACK || cancelled()) {
    error_ = what + QStringLiteral(": прервано");
    return false;
  }
  const QString reason =
      handle_->errors[0] ? QString::fromUtf8(handle_->errors).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
  error_ = what + QStringLiteral(": ") + reason;
  return false;
}

bool FtpClient::logIn() {
  reset();
  curl_easy_setopt(handle_->easy, CURLOPT_URL, base_.constData());
  curl_easy_setopt(handle_->easy, CURLOPT_NOBODY, 1L);
  return perform(QStringLiteral("Вход на сервер %1").arg(login_.host));
}

bool FtpClient::retrieve(const QString& remoteName, const QString& localPath) {
  // The local file is replaced only by a whole download: a broken transfer or
  // a full disk leaves the one there before.
  WholeFile file(localPath);
  if (!file.open()) {
    error_ = file.error();
    return false;
  }
  reset();
  const QByteArray url = urlOf(remoteName);
  curl_easy_setopt(handle_->easy, CURLOPT_URL, url.constData());
  // Larger pieces: fewer calls into the file for a big backup.
  curl_easy_setopt(handle_->easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
  curl_easy_setopt(handle_->easy, CURLOPT_WRITEFUNCTION, writeToWholeFile);
  curl_easy_setopt(handle_->easy, CURLOPT_WRITEDATA, &file);
  // commit() is reached only after a whole transfer, and failed() is asked first, since curl's own
  // words would hide the disk's reason.
  const bool received = perform(QStringLiteral("Получение файла %1").arg(remoteName));
  // A write the disk refused stops the transfer; the file's reason is the one to tell.
  if (file.failed() || (received && !file.commit())) {
    error_ = file.error();
    return false;
  }
  return received;
}

// With no body wanted, curl only asks the server for the file's size. -1 stands for a failure and
// for a size the server does not tell.
qint64 FtpClient::size(const QString& remoteName) {
  reset();
  const QByteArray url = urlOf(remoteName);
  curl_easy_setopt(handle_->easy, CURLOPT_URL, url.constData());
  curl_easy_setopt(handle_->easy, CURLOPT_NOBODY, 1L);
  if (!perform(QStringLiteral("Размер файла %1").arg(remoteName))) return -1;
  curl_off_t length = -1;
  curl_easy_getinfo(handle_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  return static_cast<qint64>(length);
}

// curl sends the commands in order and stops at the first one refused. It does not copy the list,
// which therefore has to live until perform() returns and is taken off the handle before it is
// freed.
bool FtpClient::quote(const QStringList& commands, const QString& what) {
  reset();
  curl_slist* list = nullptr;
  for (const QString& command : commands) list = curl_slist_append(list, command.toUtf8().constData());
  curl_easy_setopt(handle_->easy, CURLOPT_URL, base_.constData());
  curl_easy_setopt(handle_->easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(handle_->easy, CURLOPT_QUOTE, list);
  const bool done = perform(what);
  curl_easy_setopt(handle_->easy, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(list);
  return done;
}

bool FtpClient::remove(const QString& remoteName) {
  return quote({QStringLiteral("DELE ") + commandPath(folder_, remoteName)},
               QStringLiteral("Удаление файла %1").arg(remoteName));
}

// The real name appears only after the size on the server matches `bytes`, so a broken transfer
// never stands under it.
bool FtpClient::store(const QString& localPath, const QString& remoteName) {
  QFile file(localPath);
  if (!file.open(QIODevice::ReadOnly)) {
    error_ = QStringLiteral("Файл %1 не читается: %2").arg(localPath, file.errorString());
    return false;
  }
  const qint64 bytes = file.size();
  const QString temporary = QStringLiteral(".upload-") + remoteName;
  const QString what = QStringLiteral("Отправка файла %1").arg(remoteName);
  reset();
  const QByteArray url = urlOf(temporary);
  curl_easy_setopt(handle_->easy, CURLOPT_URL, url.constData());
  curl_easy_setopt(handle_->easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(handle_->easy, CURLOPT_READFUNCTION, readFromFile);
  curl_easy_setopt(handle_->easy, CURLOPT_READDATA, &file);
  curl_easy_setopt(handle_->easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes));
  if (!perform(what)) {
    // The clean-up runs through perform() as well, which overwrites error_; the first reason is
    // kept and put back.
    const QString reason = error_;
    quote({QStringLiteral("DELE ") + commandPath(folder_, temporary)}, what);
    error_ = reason;
    return false;
  }
  const qint64 arrived = size(temporary);
  if (arrived != bytes) {
    const QString reason = arrived < 0 ? error_ : QStringLiteral("на сервере %1 байт из %2").arg(arrived).arg(bytes);
    quote({QStringLiteral("DELE ") + commandPath(folder_, temporary)}, what);
    error_ = what + QStringLiteral(": ") + reason;
    return false;
  }
  // RNTO has to follow its RNFR directly on the same connection, so both go in one list.
  const QStringList rename = {QStringLiteral("RNFR ") + commandPath(folder_, temporary),
                              QStringLiteral("RNTO ") + commandPath(folder_, remoteName)};
  if (quote(rename, what)) return true;
  // A server that renames over no existing file: the old one goes first.
  if (quote(QStringList{QStringLiteral("DELE ") + commandPath(folder_, remoteName)} + rename, what)) return true;
  const QString reason = error_;
  quote({QStringLiteral("DELE ") + commandPath(folder_, temporary)}, what);
  error_ = reason;
  return false;
}

}  // namespace shell
