// The database backup command, the restore from a backup file and the safe swap of a restored database.
#pragma once

#include "admin/schema_upgrade.h"
#include "shell/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace admin {

// What the backup command needs of the settings.
struct BackupSettings {
  QString archFolder;                // ArchFolder: receives the backups and the settings copies
  bool noGarbageCollection = false;  // gbak: the backup skips the sweep of old record versions
  bool uploadBackup = false;         // ya_db_change: the new backup goes out by FTP
};

// The stages the command tells its window about; the window shows them.
class BackupListener {
 public:
  virtual ~BackupListener() = default;
  enum class Stage { SavingFiles, CopyingDatabase };
  virtual void stage(Stage) {}
  // The backup is made and checked; the restore over the live database follows.
  virtual void readyToRestore() {}
  // ftp_send: the new backup file, when uploads are on.
  virtual void upload(const QString&) {}
};

struct BackupOutcome {
  bool ok = false;
  QString message;        // for the operator: the reason when !ok, a note otherwise
  QString backupFile;     // the backup made (kept whatever followed)
  QStringList copies;     // settings and users files copied
  QStringList purged;     // old backups deleted
  bool replaced = false;  // the live database was replaced by the restored one
  // The restore refused the file itself (not a whole backup, or of a newer
  // program): another try would refuse it again.
  bool fileRefused = false;
};

// "DD_MM_YY_hhmm_Derado7RE.bak" (stampFormat is a QDateTime format); when the
// folder already holds that name, the seconds are added ("_ss"), then a count.
QString freeBackupName(const QString& folder, const QDateTime& now,
                       const QString& stampFormat = QStringLiteral("dd_MM_yy_HHmm"));

// Copies "derado7re.ini" and "derado7re.pwd" (any case) from `databaseFolder`
// as "_DD_MM_YYYY_hh_mm_ss_derado7re.ini"/".pwd"; a missing source is skipped,
// an existing target is never overwritten. The copies made.
QStringList copySettingsFiles(const QString& databaseFolder, const QString& archFolder, const QDateTime& now);

// Deletes the "*.bak" files of `folder` (not its subfolders) modified more than
// 14 days before `now`; the newest backup is always kept, and a file that
// cannot be opened for reading is left alone. The files deleted.
QStringList deleteOldBackups(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

// The database's own words for a database error, else the exception's text.
QString reasonOf(const std::exception& error);
// Rolls back an open transaction, saying nothing when that fails too: the
// caller is already reporting the failure that brought it here.
void rollbackQuietly(shell::Db& db);
// Ends the shared transaction (committed) unless a posting unit is open:
// called before every question or message to the operator, so that no row
// a desk's sale needs is held while a box waits for someone.
void endTransactionBeforeAsking(shell::Db& db);

// The folder as the operator typed it, checked: empty text when it exists and
// takes files, else the reason naming it.
QString archiveFolderProblem(const QString& folder);

// A backup of the live database into `file`. The engine writes it under
// backupTempPath(file); only when the file it wrote reads as a whole backup
// is it synced and renamed to `file` in one step, so no file under a backup's
// name is ever short. Throws shell::DbError or std::runtime_error with the
// reason; the temporary file is removed then.
void makeBackup(shell::Db& db, const QString& file, bool noGarbageCollection);

// The name a backup has while the engine writes it: no "*.bak" filter, list
// of backups or file dialog takes it for a backup.
inline constexpr char kBackupTempSuffix[] = ".incomplete";
QString backupTempPath(const QString& backupFile);
// Whether the file begins as the engine's backups begin (the header record
// with the format and its attributes, whole) and holds data after it.
bool isBackupFile(const QString& path);
// Temporary backups a stop left in `folder` (the archive folder, or the
// folder of the copies taken before a schema upgrade): removed at start,
// before anything writes there. The files removed.
QStringList removeBackupLeftovers(const QString& folder);

// Opens the connection again after a swap or a failure; the reason when it cannot.
QString reopen(shell::Db& db, const shell::ConnectionParams& params);

// As reopen, after a file was put in place of the live one by a rename: the
// connection is made again (for up to 30 s) until it reads the file made at
// `created` (its header's creation moment), not the replaced one, which the
// engine goes on serving under the name while anything of this process still
// holds it. An invalid `created` checks nothing.
QString reopenReplaced(shell::Db& db, const shell::ConnectionParams& params, const QDateTime& created);

// Reads a restored or received copy on a connection of its own: it opens,
// the restore finished (a restore cut short leaves the database shut down),
// it holds the program's tables; its schema version. Throws shell::DbError
// or std::runtime_error with the reason. `created`, when given, gets the
// moment its header says it was made (a restore makes a file of its own).
int checkRestoredCopy(const shell::ConnectionParams& params, QDateTime* created = nullptr);

// The restore beside the live database: the temporary file its name gets.
QString restoreTempPath(const QString& databasePath);
// A temporary restore, an upgrade's copy (upgradeCopyPath) or a received
// database's copy, left by a stop: removed before the database opens.
bool removeRestoreLeftover(const QString& databasePath);

struct SwapOutcome {
  bool ok = false;
  QString message;
  int version = 0;        // the restored database's schema version
  bool upgraded = false;  // it was older and has been brought up
  bool newer = false;     // refused: made by a newer program
  bool swapped = false;   // the live file is the restored one, even when a later step failed
  QDateTime created;      // the restored file's own creation moment, which tells it from the file it replaced
  // The backup file itself could not be restored (cut short, damaged, of a
  // newer program): another try would refuse it again.
  bool fileRefused = false;
};

// The database's own note (its description): a line of text that travels
// with the file through backups and restores. write opens a connection of its
// own; read reads on `db` and ends its transaction.
void writeDatabaseNote(const shell::ConnectionParams& params, const QString& note);
QString readDatabaseNote(shell::Db& db);

// Restores `backupFile` into a temporary file beside the live database, opens
// it and checks it (its schema version: a newer one is refused), writes `note`
// into it when one is given, and only then replaces the live file with it by
// one rename. On a server the replacement
// waits for no other attachment; if there are others, nothing is replaced.
// The connection is open again on every path; an older database is upgraded
// through `upgrade` after the swap. Never throws.
SwapOutcome restoreOverLive(shell::Db& db, const QString& backupFile, const SchemaUpgradeOptions& upgradeOptions,
                            SchemaUpgradeListener* upgrade, const QString& note = {});

// Makes the known and the application's inactive indices active, each in a
// transaction of its own; a missing index is skipped. The indices that failed.
QStringList reactivateIndices(shell::Db& db);

// The backup command: settings copies, the 10-day balance repair (with the
// kept totals of the latest period checked and mended, each in short units),
// a checked backup, the purge of old backups, then the restore over the live
// database. No transaction is open while the listener tells the operator
// anything. A successful outcome's message names the kept totals mended.
// Any failure stops it with the reason; the live database is never half
// written. Never throws.
BackupOutcome runBackupCommand(shell::Db& db, const BackupSettings& settings, BackupListener& listener,
                               const QDateTime& now = QDateTime::currentDateTime());

// MyDbRestore: `backupFile` restored and read beside the live database first
// (a file cut short or damaged is refused then, with fileRefused, before the
// live database is saved), then a backup of the live database, then the swap
// as restoreOverLive does (with `note`). A live database that cannot be backed
// up (it cannot be read whole) is kept beside under a new name
// ("<name>-unsaved-<moment>.fdb") instead, and the message says so; where it
// cannot be kept either, nothing is replaced. A file that is not a whole
// backup (isBackupFile), or is named as one still being written, is refused
// before anything else. Works without an open connection too (the program
// started without its database). Never throws.
BackupOutcome restoreFromFile(shell::Db& db, const QString& backupFile, const BackupSettings& settings,
                              const SchemaUpgradeOptions& upgradeOptions, SchemaUpgradeListener* upgrade,
                              const QDateTime& now = QDateTime::currentDateTime(), const QString& note = {});

}  // namespace admin
