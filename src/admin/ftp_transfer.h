// The exchange's FTP routines: fetch and delete by name, the daily backup upload, the two download sequences of the
// settings window.
#pragma once

#include "shell/ftp_client.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace shell {
class Logs;
}

namespace admin {

// What the routines connect with: the settings window's fields as they stand
// (address, user, password), the timeouts, and the window's cancel flag and
// progress line.
struct FtpLink {
  shell::FtpLogin login;
  shell::FtpTimeouts timeouts;
  const std::atomic_bool* cancel = nullptr;
  shell::FtpProgress progress;
};

// MyGetFTPFile: logs in ("Соединились" to the event log), fetches the remote
// file into `localPath` (replaced only by a complete file), then deletes it on
// the server. True when the file was fetched, whatever the delete gave.
// `error` (when given) gets the reason of a failure.
bool MyGetFTPFile(const FtpLink& link, const QString& remoteName, const QString& localPath, const shell::Logs& logs,
                  QString* error = nullptr);
// MyDelFTPFile: logs in ("Соединились"), deletes; true when deleted.
bool MyDelFTPFile(const FtpLink& link, const QString& remoteName, const shell::Logs& logs);

// "DD_MM_YY_dom.bak" at the head office (yametode 0), "DD_MM_YY_mag<N>.bak" at store N.
QString backupRemoteName(int yametode, int idMag, const QDate& day);
// ftp_send: the backup file under today's backup name, sent whole; the event
// log gets "Отправили " or "Не отправили " and the name. True when sent.
bool ftp_send(const FtpLink& link, const QString& localPath, int yametode, int idMag, const QDate& day,
              const shell::Logs& logs, QString* error = nullptr);

// What a download button reports: each text goes to the event log (done by
// the routine) and into a message box (done by the window), in this order.
struct DownloadReport {
  QStringList texts;
  bool fetched = false;
  QString reason;  // why the last fetch failed (the server's or the file's words); for the message, not the log
};

// btn_getmyftpfileClick: at a store today's "_dom.bak", at the head office the
// first of stores 1 to 5, into <folder>/derado7re.bak.
DownloadReport downloadSpecialBackup(const FtpLink& link, const QString& folder, int yametode, const QDate& day,
                                     const shell::Logs& logs);
// btn_getftpfileClick: store N's database, else its backup, else its catalogue
// and purchase files, under today's names, into <folder>.
DownloadReport downloadTestFiles(const FtpLink& link, const QString& folder, int store, const QDate& day,
                                 const shell::Logs& logs);

// The site upload's remote name: "DD_MM_YY_N" and ".fdb", ".bak", "_nom.csv"
// or "_zak.csv" by the type (0 to 3); empty for no type.
QString siteUploadName(int type, const QDate& day, int store);
// Stores `localPath` under `remoteName` whole; "Отправили " + name to the
// event log when stored. False with the reason in `error` otherwise.
bool siteUpload(const FtpLink& link, const QString& localPath, const QString& remoteName, const shell::Logs& logs,
                QString* error);

}  // namespace admin
