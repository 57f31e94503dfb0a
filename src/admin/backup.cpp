#include "admin/backup.h"

#include "admin/desk_names.h"
#include "shell/drill_points.h"
#include "shell/firebird_services.h"
#include "shell/posting_unit.h"
#include "shell/whole_file.h"
#include "stock/balance_repair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace admin {

QString reasonOf(const std::exception& error) {
  if (const auto* dbError = dynamic_cast<const shell::DbError*>(&error)) return dbError->text();
  return QString::fromUtf8(error.what());
}

void rollbackQuietly(shell::Db& db) {
  try {
    if (db.isConnected() && db.inTransaction()) db.rollback();
  } catch (const shell::DbError&) {
  }
}

void endTransactionBeforeAsking(shell::Db& db) {
  try {
    if (db.isConnected() && db.inTransaction() && db.openPostingUnits() == 0) db.commit();
  } catch (const shell::DbError&) {
    rollbackQuietly(db);
  }
}

QString reopen(shell::Db& db, const shell::ConnectionParams& params) {
  if (db.isConnected()) return {};
  try {
    db.open(params);
    return {};
  } catch (const shell::DbError& error) {
    return QStringLiteral("Не удалось снова подключиться к базе данных: %1").arg(error.text());
  }
}

QString reopenReplaced(shell::Db& db, const shell::ConnectionParams& params, const QDateTime& created) {
  // The engine of this process keeps a file open under its path while anything
  // of the process still holds it (another connection, a service that has just
  // stopped on it, such as a backup that failed on a damaged file): a
  // connection made then joins the old file, whatever the name now holds,
  // and what it writes is lost with that file. It is opened again until it
  // reads the file that was put in place.
  for (int attempt = 1;; ++attempt) {
    if (const QString said = reopen(db, params); !said.isEmpty()) return said;
    if (!created.isValid()) return {};
    QDateTime have;
    try {
      have = db.scalar(QStringLiteral("select MON$CREATION_DATE from MON$DATABASE")).toDateTime();
      db.rollback();
    } catch (const shell::DbError& error) {
      // Not left connected to a file it could not tell.
      db.close();
      return QStringLiteral("Не удалось снова подключиться к базе данных: %1").arg(error.text());
    }
    if (have == created) return {};
    db.close();
    if (attempt == 600)
      return QStringLiteral(
          "Не удалось снова подключиться к базе данных: файл заменён, но программа всё ещё читает прежний. "
          "Перезапустите программу.");
    QThread::msleep(50);
  }
}

int checkRestoredCopy(const shell::ConnectionParams& params, QDateTime* created) {
  shell::Db copy;
  copy.open(params);
  if (copy.scalar(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE")).toInt() != 0)
    throw std::runtime_error("восстановление не завершено: резервная копия неполная или повреждена");
  if (created) *created = copy.scalar(QStringLiteral("select MON$CREATION_DATE from MON$DATABASE")).toDateTime();
  if (!copy.scalar(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'TNOMENKL'")).isValid())
    throw std::runtime_error("в базе данных нет таблиц программы");
  const int version = readSchemaVersion(copy);
  copy.rollback();
  copy.close();
  return version;
}

namespace {

// The engine reports some failures of a restore only in its verbose output.
struct RestoreErrors {
  QStringList lines;
  void operator()(const QString& line) {
    if (line.contains(QLatin1String("ERROR"), Qt::CaseInsensitive)) lines << line.trimmed();
  }
};

}  // namespace

QString freeBackupName(const QString& folder, const QDateTime& now, const QString& stampFormat) {
  const QDir dir(folder);
  const QString stamp = now.toString(stampFormat);
  QString name = stamp + QStringLiteral("_Derado7RE.bak");
  if (!QFileInfo::exists(dir.filePath(name))) return name;
  const QString withSeconds = stamp + u'_' + now.toString(QStringLiteral("ss"));
  name = withSeconds + QStringLiteral("_Derado7RE.bak");
  for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
    name = QStringLiteral("%1_%2_Derado7RE.bak").arg(withSeconds).arg(n);
  return name;
}

QStringList copySettingsFiles(const QString& databaseFolder, const QString& archFolder, const QDateTime& now) {
  QStringList copies;
  const QString stamp = now.toString(QStringLiteral("dd_MM_yyyy_HH_mm_ss"));
  const QDir source(databaseFolder);
  for (const QString& name : {QStringLiteral("derado7re.ini"), QStringLiteral("derado7re.pwd")}) {
    const QStringList found = source.entryList({name}, QDir::Files);  // name filters ignore case
    if (found.isEmpty()) continue;
    const QString target = QDir(archFolder).filePath(u'_' + stamp + u'_' + name);
    if (QFileInfo::exists(target)) continue;
    // Whole or not at all: a copy cut short by a full disk would be taken
    // for the settings when the shop restores them.
    if (shell::copyWholeFile(source.filePath(found.first()), target).isEmpty()) copies << target;
  }
  return copies;
}

QStringList deleteOldBackups(const QString& folder, const QDateTime& now) {
  QStringList deleted;
  const QFileInfoList files =
      QDir(folder).entryInfoList({QStringLiteral("*.bak")}, QDir::Files | QDir::Hidden, QDir::Time);
  QFileInfoList readable;
  for (const QFileInfo& info : files) {
    QFile file(info.absoluteFilePath());
    if (file.open(QIODevice::ReadOnly)) readable << info;
  }
  if (readable.isEmpty()) return deleted;
  // Sorted newest first: the first one stays whatever its age.
  const QDateTime limit = now.addDays(-14);
  for (qsizetype i = 1; i < readable.size(); ++i) {
    const QFileInfo& info = readable[i];
    if (info.lastModified() < limit && QFile::remove(info.absoluteFilePath())) deleted << info.absoluteFilePath();
  }
  return deleted;
}

QString archiveFolderProblem(const QString& folder) {
  const QString typed = folder.trimmed();
  if (typed.isEmpty())
    return QStringLiteral("Не задана папка архива (Сервис → Система): резервную копию сохранить некуда.");
  const QFileInfo info(typed);
  if (!info.isDir()) return QStringLiteral("Папка архива %1 не найдена.").arg(QDir::toNativeSeparators(typed));
  QFile probe(QDir(typed).filePath(QStringLiteral(".derado7re-write-check")));
  if (!probe.open(QIODevice::WriteOnly))
    return QStringLiteral("В папку архива %1 нельзя записать файл.").arg(QDir::toNativeSeparators(typed));
  probe.close();
  probe.remove();
  return {};
}

QString backupTempPath(const QString& backupFile) { return backupFile + QLatin1String(kBackupTempSuffix); }

bool isBackupFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The engine's backup begins with its header record (0) and the format
  // attribute (2) of four bytes; the header's attributes end with a zero.
  const QByteArray head = file.read(512);
  if (head.size() < 8 || head[0] != 0 || head[1] != 2 || head[2] != 4) return false;
  const quint32 format =
      quint8(head[3]) | quint32(quint8(head[4])) << 8 | quint32(quint8(head[5])) << 16 | quint32(quint8(head[6])) << 24;
  if (format == 0 || format > 100) return false;
  for (qsizetype at = 7; at + 1 < head.size();) {
    if (head[at] == 0) return file.size() > at + 1;  // the header is whole and data follows it
    at += 2 + quint8(head[at + 1]);
  }
  return false;
}

QStringList removeBackupLeftovers(const QString& folder) {
  QStringList removed;
  if (folder.trimmed().isEmpty()) return removed;
  const QDir dir(folder.trimmed());
  // The archive's backups and the copies taken before a schema upgrade.
  const QStringList patterns = {QStringLiteral("*.bak") + QLatin1String(kBackupTempSuffix),
                                QStringLiteral("*.fbk") + QLatin1String(kBackupTempSuffix)};
  for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden))
    if (QFile::remove(dir.filePath(name))) removed << dir.filePath(name);
  return removed;
}

void makeBackup(shell::Db& db, const QString& file, bool noGarbageCollection) {
  if (QFileInfo::exists(file))
    throw std::runtime_error(("файл резервной копии уже есть: " + QDir::toNativeSeparators(file)).toStdString());
  // The service writes under a name no list of backups picks up; the backup
  // gets its own name only once it is whole, so a stop leaves no short file
  // that looks like a backup.
  const QString temp = backupTempPath(file);
  QFile::remove(temp);
  rollbackQuietly(db);
  try {
    shell::FirebirdServices::backup(db.params(), temp, {}, !noGarbageCollection);
  } catch (...) {
    QFile::remove(temp);
    throw;
  }
  shell::drillPoint("backup-temp-written");
  if (!isBackupFile(temp)) {
    QFile::remove(temp);
    throw std::runtime_error(("резервная копия не записана: " + QDir::toNativeSeparators(file)).toStdString());
  }
  shell::drillPoint("backup-before-rename");
  const QString renamed = shell::replaceWithWritten(temp, file);
  if (!renamed.isEmpty()) throw std::runtime_error(renamed.toStdString());
  shell::drillPoint("backup-renamed");
}

QString restoreTempPath(const QString& databasePath) { return databasePath + QStringLiteral(".restoring"); }

bool removeRestoreLeftover(const QString& databasePath) {
  const QString temp = restoreTempPath(databasePath);
  bool removed = QFileInfo::exists(temp) && QFile::remove(temp);
  // An upgrade stopped before its copy took the live file's place: its copy, its backups and its mark, whichever
  // desk's. Called while this desk is connected, so no upgrade holds the database now.
  const QFileInfo tempFile(temp);
  const QDir folder = tempFile.dir();
  for (const QString& name : folder.entryList({QFileInfo(databasePath).fileName() + QStringLiteral(".upgrading*")},
                                              QDir::Files | QDir::Hidden))
    removed = QFile::remove(folder.filePath(name)) || removed;
  // A received database stopped while it was being copied beside the live one.
  for (const QString& part :
       folder.entryList({u'.' + tempFile.fileName() + QStringLiteral(".*") + QLatin1String(shell::kWholeFileSuffix)},
                        QDir::Files | QDir::Hidden))
    removed = QFile::remove(folder.filePath(part)) || removed;
  return removed;
}

void writeDatabaseNote(const shell::ConnectionParams& params, const QString& note) {
  shell::Db copy;
  copy.open(params);
  QString quoted = note;
  quoted.replace(u'\'', QStringLiteral("''"));
  copy.exec(QStringLiteral("comment on database is '%1'").arg(quoted));
  copy.commit();
  copy.close();
}

QString readDatabaseNote(shell::Db& db) {
  const QString note =
      db.scalar(QStringLiteral("select cast(RDB$DESCRIPTION as varchar(4000)) from RDB$DATABASE")).toString();
  db.commit();
  return note;
}

namespace {

// A failure of the restore that comes from where the copy is written (a full
// disk), not from the backup file: the same file may restore another time.
bool targetFailure(const QString& reason) {
  return reason.contains(QLatin1String("No space"), Qt::CaseInsensitive) ||
         reason.contains(QLatin1String("write"), Qt::CaseInsensitive);
}

// The backup restored into the temporary file beside the live database and
// read there (a newer one refused), `note` written into it. False with the
// outcome's message; the temporary file is removed then.
bool restoreBeside(const shell::ConnectionParams& temp, const QString& backupFile, const QString& note,
                   SchemaUpgradeListener* listener, SwapOutcome& outcome) {
  try {
    RestoreErrors errors;
    // A large shop's backup takes minutes to restore: the window says which table it is at.
    const QString text =
        QStringLiteral("Восстановление базы данных из %1...").arg(QDir::toNativeSeparators(backupFile));
    QElapsedTimer shown;
    shown.start();
    if (listener) listener->progress(text, 0, 0);
    shell::FirebirdServices::restore(temp, backupFile, true, [&](const QString& line) {
      errors(line);
      if (!listener || shown.elapsed() < 200) return;
      shown.restart();
      listener->progress(text + u'\n' + line.trimmed(), 0, 0);
    });
    if (!errors.lines.isEmpty()) throw std::runtime_error(errors.lines.join(u'\n').toStdString());
    outcome.version = checkRestoredCopy(temp, &outcome.created);
    if (!note.isEmpty() && outcome.version <= kSchemaVersion) writeDatabaseNote(temp, note);
  } catch (const std::exception& error) {
    QFile::remove(temp.databaseName);
    const QString reason = reasonOf(error);
    outcome.fileRefused = !targetFailure(reason);
    outcome.message = QStringLiteral("База данных не восстановлена из %1: %2\nРабочая база данных не изменена.")
                          .arg(QDir::toNativeSeparators(backupFile), reason);
    return false;
  }
  if (outcome.version > kSchemaVersion) {
    outcome.newer = true;
    outcome.fileRefused = true;
    QFile::remove(temp.databaseName);
    outcome.message = QStringLiteral(
                          "Резервная копия %1 сделана более новой программой (версия базы %2, программа "
                          "работает с версией %3). Рабочая база данных не изменена.")
                          .arg(QDir::toNativeSeparators(backupFile))
                          .arg(outcome.version)
                          .arg(kSchemaVersion);
    return false;
  }
  shell::drillPoint("restore-temp-written");
  return true;
}

// The restored temporary file put in place of the live one, then the
// connection opened again and an older database upgraded.
SwapOutcome swapIn(shell::Db& db, const shell::ConnectionParams& live, const shell::ConnectionParams& temp,
                   const QString& backupFile, const SchemaUpgradeOptions& upgradeOptions,
                   SchemaUpgradeListener* upgrade, const QString& note, SwapOutcome outcome) {
  const bool server = !shell::ConnectionParams::isEmbeddedHost(live.hostName);
  if (server) {
    const std::optional<QStringList> others = checkOtherDesks(db, outcome.message);
    if (!others) {
      QFile::remove(temp.databaseName);
      return outcome;
    }
    if (!others->isEmpty()) {
      QFile::remove(temp.databaseName);
      outcome.message = QStringLiteral(
                            "База данных не заменена: к ней подключены другие рабочие места (%1):\n%2\n"
                            "Закройте программу на них и повторите.")
                            .arg(others->size())
                            .arg(others->join(u'\n'));
      return outcome;
    }
  }

  db.close();
  QString swapError;
  if (QFileInfo::exists(live.databaseName)) {
    // One rename: the live file is the old one or the new one, never a mix.
    if (std::rename(QFile::encodeName(temp.databaseName).constData(),
                    QFile::encodeName(live.databaseName).constData()) != 0)
      swapError = QStringLiteral("файл %1 не заменён").arg(QDir::toNativeSeparators(live.databaseName));
  } else {
    // A server's file this desk cannot see: the server restores over it, from
    // the backup that has just been restored and read whole.
    try {
      shell::FirebirdServices::restore(live, backupFile, true);
    } catch (const shell::DbError& error) {
      swapError = error.text();
    }
    // Here the note follows the swap instead of travelling with it; the
    // restore stands even when the note cannot be written.
    if (swapError.isEmpty() && !note.isEmpty()) {
      try {
        writeDatabaseNote(live, note);
      } catch (const std::exception&) {
      }
    }
  }
  if (swapError.isEmpty()) {
    outcome.swapped = true;
    shell::drillPoint("restore-swapped");
  }
  const QString reconnect = outcome.swapped && !server ? reopenReplaced(db, live, outcome.created) : reopen(db, live);
  if (!swapError.isEmpty()) {
    QFile::remove(temp.databaseName);
    outcome.message = QStringLiteral("База данных не заменена: %1").arg(swapError);
    if (!reconnect.isEmpty()) outcome.message += u'\n' + reconnect;
    return outcome;
  }
  if (!reconnect.isEmpty()) {
    outcome.message = reconnect;
    return outcome;
  }
  outcome.ok = true;
  if (outcome.version < kSchemaVersion && upgrade) {
    // The upgrade works on a copy of its own and replaces this file only when
    // it has succeeded: a stop or a failure leaves the restored database.
    const SchemaResult result = bringSchemaUp(db, upgradeOptions, *upgrade);
    outcome.upgraded = result.outcome == SchemaOutcome::Upgraded;
    if (!result.usable()) {
      outcome.ok = false;
      outcome.message = result.message;
    }
  }
  return outcome;
}

// "<name>-unsaved-<moment>.<suffix>" beside the live file, a count added when taken.
QString unsavedName(const QString& live, const QDateTime& now) {
  const QFileInfo file(live);
  const QString base =
      file.completeBaseName() + QStringLiteral("-unsaved-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
  QString kept = file.dir().filePath(base + suffix);
  for (int n = 2; QFileInfo::exists(kept); ++n) kept = file.dir().filePath(base + u'-' + QString::number(n) + suffix);
  return kept;
}

// A second name for the live file (a hard link, else a copy of its bytes),
// which the swap leaves holding the old database. Empty when none was made.
QString keepAside(const QString& live, const QDateTime& now) {
  if (!QFileInfo::exists(live)) return {};
  const QString kept = unsavedName(live, now);
  std::error_code error;
  std::filesystem::create_hard_link(QFile::encodeName(live).toStdString(), QFile::encodeName(kept).toStdString(),
                                    error);
  if (!error || shell::copyWholeFile(live, kept).isEmpty()) return kept;
  return {};
}

}  // namespace

SwapOutcome restoreOverLive(shell::Db& db, const QString& backupFile, const SchemaUpgradeOptions& upgradeOptions,
                            SchemaUpgradeListener* upgrade, const QString& note) {
  SwapOutcome outcome;
  const shell::ConnectionParams live = db.params();
  shell::ConnectionParams temp = live;
  temp.databaseName = restoreTempPath(live.databaseName);
  rollbackQuietly(db);
  if (!restoreBeside(temp, backupFile, note, upgrade, outcome)) return outcome;
  return swapIn(db, live, temp, backupFile, upgradeOptions, upgrade, note, outcome);
}

QStringList reactivateIndices(shell::Db& db) {
  QStringList names;
  QSqlQuery q = db.exec(QStringLiteral(
      "select trim(rdb$index_name) from rdb$indices where coalesce(rdb$index_inactive, 0) <> 0 and "
      "(rdb$index_name in ('RDB$2', 'RDB$PRIMARY1') or (rdb$index_type is not null and rdb$relation_name "
      "starting with 'T')) order by iif(rdb$index_name = 'RDB$2', 0, iif(rdb$index_name = 'RDB$PRIMARY1', 1, 2))"));
  while (shell::Db::next(q)) names << q.value(0).toString();
  q = QSqlQuery();
  db.commit();
  QStringList failed;
  for (const QString& name : names) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    try {
      db.exec(QStringLiteral("alter index \"%1\" active").arg(quoted));
      db.commit();
    } catch (const shell::DbError& error) {
      rollbackQuietly(db);
      failed << name + QStringLiteral(": ") + error.text();
    }
  }
  return failed;
}

BackupOutcome runBackupCommand(shell::Db& db, const BackupSettings& settings, BackupListener& listener,
                               const QDateTime& now) {
  BackupOutcome outcome;
  const QString folder = settings.archFolder.trimmed();
  outcome.message = archiveFolderProblem(folder);
  if (!outcome.message.isEmpty()) return outcome;

  endTransactionBeforeAsking(db);
  listener.stage(BackupListener::Stage::SavingFiles);
  outcome.copies = copySettingsFiles(QFileInfo(db.params().databaseName).absolutePath(), folder, now);

  // The repair commits as it goes, in short units: a desk's sale meanwhile
  // waits for one unit at most, and none is open while a box is shown.
  QString mendedTotals;
  try {
    const stock::RepairCounts repair = stock::repairBalances(db, now.date().addDays(-10), now.date());
    mendedTotals = stock::keptTotalsMended(repair.kept);
  } catch (const std::exception& error) {
    rollbackQuietly(db);
    outcome.message = QStringLiteral("Остатки не пересчитаны, резервная копия не сделана: %1").arg(reasonOf(error));
    return outcome;
  }

  endTransactionBeforeAsking(db);
  listener.stage(BackupListener::Stage::CopyingDatabase);
  const QString file = QDir(folder).filePath(freeBackupName(folder, now));
  try {
    makeBackup(db, file, settings.noGarbageCollection);
  } catch (const std::exception& error) {
    outcome.message = QStringLiteral("Резервная копия в папку %1 не сделана: %2\nБаза данных не изменена.")
                          .arg(QDir::toNativeSeparators(folder), reasonOf(error));
    return outcome;
  }
  outcome.backupFile = file;
  shell::drillPoint("backup-written");
  outcome.purged = deleteOldBackups(folder, now);
  if (settings.uploadBackup) listener.upload(file);
  listener.readyToRestore();

  const SwapOutcome swap = restoreOverLive(db, file, {}, nullptr);
  if (!swap.ok) {
    outcome.message =
        swap.message + QStringLiteral("\nРезервная копия сохранена: %1").arg(QDir::toNativeSeparators(file));
    return outcome;
  }
  outcome.replaced = true;
  const QStringList failed = reactivateIndices(db);
  outcome.ok = true;
  QStringList notes;
  if (!mendedTotals.isEmpty()) notes << mendedTotals;
  if (!failed.isEmpty()) notes << QStringLiteral("Не включены индексы:\n%1").arg(failed.join(u'\n'));
  outcome.message = notes.join(u'\n');
  return outcome;
}

BackupOutcome restoreFromFile(shell::Db& db, const QString& backupFile, const BackupSettings& settings,
                              const SchemaUpgradeOptions& upgradeOptions, SchemaUpgradeListener* upgrade,
                              const QDateTime& now, const QString& note) {
  BackupOutcome outcome;
  QFile source(backupFile);
  if (!source.open(QIODevice::ReadOnly)) {
    outcome.message =
        QStringLiteral("Файл %1 не прочитан: база данных не восстановлена.").arg(QDir::toNativeSeparators(backupFile));
    return outcome;
  }
  source.close();
  // Refused before the live database is saved: a backup still being written
  // (or left by a stop) and a file that does not begin as a whole backup
  // would only fail in the engine after that.
  if (backupFile.endsWith(QLatin1String(kBackupTempSuffix)) || !isBackupFile(backupFile)) {
    outcome.fileRefused = true;
    outcome.message = QStringLiteral(
                          "Файл %1 не является целой резервной копией базы данных: база данных не "
                          "восстановлена.")
                          .arg(QDir::toNativeSeparators(backupFile));
    return outcome;
  }
  const QString folder = settings.archFolder.trimmed();
  outcome.message = archiveFolderProblem(folder);
  if (!outcome.message.isEmpty()) {
    outcome.message += QStringLiteral("\nСначала сохраняется рабочая база данных: восстановление не начато.");
    return outcome;
  }
  const bool hadDatabase = db.isConnected();
  const shell::ConnectionParams live = db.params();
  shell::ConnectionParams temp = live;
  temp.databaseName = restoreTempPath(live.databaseName);
  rollbackQuietly(db);
  // The file is restored and read first: one cut short or damaged is refused
  // before the live database is saved, so trying it again costs no backup.
  SwapOutcome restored;
  if (!restoreBeside(temp, backupFile, note, upgrade, restored)) {
    outcome.fileRefused = restored.fileRefused;
    outcome.message = restored.message;
    reopen(db, live);
    return outcome;
  }

  const QString file = QDir(folder).filePath(freeBackupName(folder, now));
  QString kept;
  QString unsaved;
  try {
    makeBackup(db, file, settings.noGarbageCollection);
    outcome.backupFile = file;
  } catch (const std::exception& error) {
    // A live database that cannot be read whole cannot be backed up: it is
    // kept under a name of its own instead, so the way back to the copy is
    // open and nothing is deleted.
    unsaved = reasonOf(error);
    kept = keepAside(live.databaseName, now);
    if (kept.isEmpty()) {
      QFile::remove(temp.databaseName);
      outcome.message = QStringLiteral("Рабочая база данных не сохранена в %1: %2\nВосстановление не начато.")
                            .arg(QDir::toNativeSeparators(folder), unsaved);
      reopen(db, live);
      return outcome;
    }
  }
  const SwapOutcome swap = swapIn(db, live, temp, backupFile, upgradeOptions, upgrade, note, restored);
  const QString keptNote = kept.isEmpty()
                               ? QString()
                               : QStringLiteral(
                                     "Рабочую базу данных не удалось сохранить в резервную копию (%1); она не удалена, "
                                     "а сохранена как файл %2.")
                                     .arg(unsaved, QDir::toNativeSeparators(kept));
  if (!swap.ok) {
    // Replaced all the same when the failure came after the swap (an upgrade
    // declined or failed): the windows must not go on showing the old data.
    outcome.replaced = swap.swapped;
    if (!swap.swapped && !kept.isEmpty()) QFile::remove(kept);
    outcome.message = swap.message;
    if (swap.swapped && !keptNote.isEmpty()) outcome.message += u'\n' + keptNote;
    return outcome;
  }
  outcome.replaced = true;
  const QStringList failed = reactivateIndices(db);
  outcome.ok = true;
  outcome.message =
      failed.isEmpty() ? QStringLiteral("Ok") : QStringLiteral("Ok\nНе включены индексы:\n%1").arg(failed.join(u'\n'));
  if (!keptNote.isEmpty()) outcome.message += u'\n' + keptNote;
  // The program started without a database: its windows over the data open with the next start.
  if (!hadDatabase) outcome.message += QStringLiteral("\nПерезапустите программу, чтобы начать работу с базой данных.");
  return outcome;
}

}  // namespace admin
