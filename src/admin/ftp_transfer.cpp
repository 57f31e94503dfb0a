/*
 * Moves exchange files to and from the FTP server, with a new client and a new log-in for every
 * fetch, delete or upload. File names are built from a day and a store number, so the sending and
 * the receiving side meet only when both use the same ones. A fetch takes the file off the server
 * once it is stored locally. The download sequences try candidate names through that fetch, log
 * each text they report and leave the reason of the last failed try in the report.
 */
#include "admin/ftp_transfer.h"

#include "shell/logs.h"
#include "shell/program_folder.h"

namespace admin {

namespace {

void logEvent(const shell::Logs& logs, const QString& text) { logs.WriteLog(shell::logTimeStamp(), text); }

QString dayName(const QDate& day) { return day.toString(QStringLiteral("dd_MM_yy")); }

// The link's cancel flag and progress line on the client, then the log-in;
// the reason of a refusal into `error` when given.
bool logIn(shell::FtpClient& client, const FtpLink& link, QString* error) {
  // The flag and the progress callback are set before the log-in, so that the log-in already runs
  // with them.
  client.setCancelFlag(link.cancel);
  client.setProgress(link.progress);
  if (client.logIn()) return true;
  if (error) *error = client.error();
  return false;
}

}  // namespace

// The delete comes after the fetch has succeeded, so a failed log-in or transfer leaves the remote
// file where it was and the call can be repeated.
bool MyGetFTPFile(const FtpLink& link, const QString& remoteName, const QString& localPath, const shell::Logs& logs,
                  QString* error) {
  shell::FtpClient client(link.login, link.timeouts);
  if (!logIn(client, link, error)) return false;
  logEvent(logs, QStringLiteral("Соединились"));
  if (!client.retrieve(remoteName, localPath)) {
    if (error) *error = client.error();
    return false;
  }
  // The result is dropped on purpose: the local file is complete by now, and a refused delete does
  // not turn the fetch into a failure.
  client.remove(remoteName);
  return true;
}

bool MyDelFTPFile(const FtpLink& link, const QString& remoteName, const shell::Logs& logs) {
  shell::FtpClient client(link.login, link.timeouts);
  // No reason is passed on here: the caller learns only false, the same as for a refused delete.
  if (!logIn(client, link, nullptr)) return false;
  logEvent(logs, QStringLiteral("Соединились"));
  return client.remove(remoteName);
}

// The sender and downloadSpecialBackup both take the name from here, which keeps them in step.
// With yametode 1 and idMag 3 the name ends in "_mag3.bak"; with yametode 0 idMag is not used.
QString backupRemoteName(int yametode, int idMag, const QDate& day) {
  return dayName(day) + (yametode == 0 ? QStringLiteral("_dom.bak") : QStringLiteral("_mag%1.bak").arg(idMag));
}

bool ftp_send(const FtpLink& link, const QString& localPath, int yametode, int idMag, const QDate& day,
              const shell::Logs& logs, QString* error) {
  const QString remote = backupRemoteName(yametode, idMag, day);
  shell::FtpClient client(link.login, link.timeouts);
  // A refused log-in returns before the log line below, so its reason reaches the caller through
  // `error` alone.
  if (!logIn(client, link, error)) return false;
  const bool sent = client.store(localPath, remote);
  if (!sent && error) *error = client.error();
  logEvent(logs, (sent ? QStringLiteral("Отправили ") : QStringLiteral("Не отправили ")) + remote);
  return sent;
}

DownloadReport downloadSpecialBackup(const FtpLink& link, const QString& folder, int yametode, const QDate& day,
                                     const shell::Logs& logs) {
  DownloadReport report;
  const auto say = [&](const QString& text) {
    logEvent(logs, text);
    report.texts << text;
  };
  // Every candidate is stored under this one fixed name, whatever it was called on the server. It
  // is a name findExchangeFile looks for.
  const QString local = shell::withSlash(folder.trimmed()) + QStringLiteral("derado7re.bak");
  // A store looks for the head office's backup, hence yametode 0 in the name asked for; the head
  // office goes on to the loop over the stores.
  if (yametode == 1) {
    const QString remote = backupRemoteName(0, 0, day);
    report.fetched = MyGetFTPFile(link, remote, local, logs, &report.reason);
    say((report.fetched ? QStringLiteral("Загрузили ") : QStringLiteral("НЕ загрузили ")) + remote);
    return report;
  }
  for (int store = 1; store <= 5; ++store) {
    // Asked before each store, so a cancel does not start another log-in. The pointer may be null,
    // which means that the run cannot be cancelled.
    if (link.cancel && link.cancel->load()) break;
    const QString remote = backupRemoteName(1, store, day);
    // Each failed try overwrites the reason, so after five failures it is the one given for store
    // 5. The first success ends the search, since a further fetch would replace the same local
    // file.
    if (MyGetFTPFile(link, remote, local, logs, &report.reason)) {
      report.fetched = true;
      say(QStringLiteral("Загрузили ") + remote);
      return report;
    }
  }
  say(QStringLiteral("Не загрузили бэкап"));
  return report;
}

DownloadReport downloadTestFiles(const FtpLink& link, const QString& folder, int store, const QDate& day,
                                 const shell::Logs& logs) {
  DownloadReport report;
  const auto say = [&](const QString& text) {
    logEvent(logs, text);
    report.texts << text;
  };
  const QString local = shell::withSlash(folder.trimmed());
  const QString stem = dayName(day) + u'_' + QString::number(store);
  // The database goes before the backup, and the first one fetched ends the call: the CSV files
  // are asked for only when neither came. Both are renamed to the fixed names of the exchange
  // folder, while the CSV files below keep their dated ones.
  for (const auto& [suffix, target] : {std::pair{QStringLiteral(".fdb"), QStringLiteral("derado7re.fdb")},
                                       std::pair{QStringLiteral(".bak"), QStringLiteral("derado7re.bak")}}) {
    if (MyGetFTPFile(link, stem + suffix, local + target, logs, &report.reason)) {
      report.fetched = true;
      say(QStringLiteral("Загрузили ") + stem + suffix);
      return report;
    }
  }
  const QString catalogue = stem + QStringLiteral("_nom.csv");
  const QString purchases = stem + QStringLiteral("_zak.csv");
  const bool catalogueFetched = MyGetFTPFile(link, catalogue, local + catalogue, logs, &report.reason);
  // The fetch deletes the file already; this second delete catches a first
  // one the server refused, so that the dispatcher is not offered it again.
  if (catalogueFetched) MyDelFTPFile(link, catalogue, logs);
  // Tried whether or not the catalogue came: the two files are independent, and either one makes
  // the download a success. The reason may therefore be filled although `fetched` is true.
  const bool purchasesFetched = MyGetFTPFile(link, purchases, local + purchases, logs, &report.reason);
  report.fetched = catalogueFetched || purchasesFetched;
  if (!catalogueFetched && !purchasesFetched) {
    say(QStringLiteral("Ничего не загрузилось"));
    return report;
  }
  if (catalogueFetched) say(QStringLiteral("Загрузили ") + catalogue);
  if (purchasesFetched) say(QStringLiteral("Загрузили ") + purchases);
  return report;
}

QString siteUploadName(int type, const QDate& day, int store) {
  static const char* const suffixes[] = {".fdb", ".bak", "_nom.csv", "_zak.csv"};
  // The check guards the array index below. The empty result is what siteUpload refuses as a type
  // not chosen.
  if (type < 0 || type > 3) return {};
  return dayName(day) + u'_' + QString::number(store) + QLatin1String(suffixes[type]);
}

bool siteUpload(const FtpLink& link, const QString& localPath, const QString& remoteName, const shell::Logs& logs,
                QString* error) {
  // Refused before a client is made, so a missing file type costs no connection.
  if (remoteName.isEmpty()) {
    if (error) *error = QStringLiteral("Выберите тип файла");
    return false;
  }
  shell::FtpClient client(link.login, link.timeouts);
  if (!logIn(client, link, error)) return false;
  if (!client.store(localPath, remoteName)) {
    if (error) *error = client.error();
    return false;
  }
  logEvent(logs, QStringLiteral("Отправили ") + remoteName);
  return true;
}

}  // namespace admin
