#include "admin/exchange_folder.h"

#include "shell/drill_points.h"
#include "shell/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>

namespace admin {

ExchangeFile findExchangeFile(const QString& folder, const QDate& today, int store) {
  if (folder.trimmed().isEmpty()) return {};
  const QDir dir(folder);
  const QStringList present = dir.entryList(QDir::Files | QDir::Hidden);
  const QString stamp = today.toString(u"dd_MM_yy") + u'_' + QString::number(store);
  const std::pair<ExchangeFileKind, QString> wanted[] = {
      {ExchangeFileKind::Database, QStringLiteral("derado7re.fdb")},
      {ExchangeFileKind::Backup, QStringLiteral("derado7re.bak")},
      {ExchangeFileKind::Catalogue, stamp + QStringLiteral("_nom.csv")},
      {ExchangeFileKind::Purchase, stamp + QStringLiteral("_zak.csv")},
  };
  for (const auto& [kind, name] : wanted)
    for (const QString& file : present)
      if (file.compare(name, Qt::CaseInsensitive) == 0) return {kind, dir.filePath(file)};
  return {};
}

namespace {

bool renameFile(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A second name for the live file: a hard link costs nothing and leaves the
// live name in place; a copy where the file system has none.
bool keepUnder(const QString& live, const QString& kept) {
  std::error_code error;
  std::filesystem::create_hard_link(QFile::encodeName(live).toStdString(), QFile::encodeName(kept).toStdString(),
                                    error);
  return !error || shell::copyWholeFile(live, kept).isEmpty();
}

// "dd_MM_yy_HHmmss_<live name>", a count added when a stop left that name.
QString keptName(const QString& live, const QDateTime& now) {
  const QFileInfo liveFile(live);
  const QString stamp = now.toString(QStringLiteral("dd_MM_yy_HHmmss_"));
  QString kept = liveFile.dir().filePath(stamp + liveFile.fileName());
  for (int n = 2; QFileInfo::exists(kept); ++n)
    kept = liveFile.dir().filePath(stamp + QString::number(n) + u'_' + liveFile.fileName());
  return kept;
}

// The received file as the note of the database it became names it: its
// name, size and modification time, then when it was applied.
QString receivedIdentity(const QFileInfo& file) {
  return QStringLiteral("received|%1|%2|%3|")
      .arg(file.fileName())
      .arg(file.size())
      .arg(file.lastModified().toMSecsSinceEpoch());
}

QString receivedNote(const QString& received, const QDateTime& now) {
  return receivedIdentity(QFileInfo(received)) + now.toString(Qt::ISODate);
}

// When the live database became `received`; invalid when it never did.
QDateTime appliedAt(shell::Db& db, const QString& received) {
  QString note;
  try {
    note = readDatabaseNote(db);
  } catch (const std::exception&) {
    rollbackQuietly(db);
    return {};
  }
  const QString identity = receivedIdentity(QFileInfo(received));
  if (!note.startsWith(identity)) return {};
  return QDateTime::fromString(note.mid(identity.size()), Qt::ISODate);
}

// The file moved aside in its folder under "<name>.<tag>_<stamp>", which the
// dispatcher no longer finds; the new path, empty when it stays.
QString moveAside(const QString& path, const QString& tag, const QDateTime& stamp) {
  const QString base = path + u'.' + tag + u'_' + stamp.toString(QStringLiteral("yyyyMMdd_HHmmss"));
  QString target = base;
  for (int n = 2; QFileInfo::exists(target); ++n) target = base + u'_' + QString::number(n);
  return renameFile(path, target) ? target : QString();
}

QString whereItWent(const QString& moved) {
  return moved.isEmpty() ? QStringLiteral("Файл не удалось убрать из папки обмена: удалите его.")
                         : QStringLiteral("Файл перемещён в %1.").arg(QDir::toNativeSeparators(moved));
}

// A received file that the live database already became: refused, moved aside.
// `what` and `done` name the file and what became of it ("подключена").
QString refuseApplied(const QString& received, const QDateTime& applied, const QString& what, const QString& done) {
  const QString moved = moveAside(received, QStringLiteral("applied"), applied);
  return QStringLiteral("%1 %2 уже %3 %4 в %5, повторно не применяется.\nРабочая база данных не изменена.\n%6")
      .arg(what, QDir::toNativeSeparators(received), done, applied.toString(QStringLiteral("dd.MM.yyyy")),
           applied.toString(QStringLiteral("HH:mm:ss")), whereItWent(moved));
}

}  // namespace

SwapOutcome replaceWithReceived(shell::Db& db, const QString& received, const QDateTime& now,
                                const SchemaUpgradeOptions& upgradeOptions, SchemaUpgradeListener* upgrade) {
  SwapOutcome outcome;
  const shell::ConnectionParams live = db.params();
  shell::ConnectionParams temp = live;
  temp.databaseName = restoreTempPath(live.databaseName);
  const QString shownReceived = QDir::toNativeSeparators(received);
  const auto refuse = [&](const QString& why) {
    QFile::remove(temp.databaseName);
    outcome.message = QStringLiteral("Полученная база данных %1 не подключена: %2\nРабочая база данных не изменена.")
                          .arg(shownReceived, why);
    return outcome;
  };
  // A file that is not a database of this program, or of a newer one, would
  // be refused again at every call: it is moved aside.
  const auto refuseDamaged = [&](const QString& why) {
    refuse(why);
    outcome.message += u'\n' + whereItWent(moveAside(received, QStringLiteral("refused"), now));
    return outcome;
  };
  // A stop between the swap and the removal of the file leaves it here; the
  // note of the live database tells it was applied.
  if (const QDateTime applied = appliedAt(db, received); applied.isValid()) {
    outcome.message =
        refuseApplied(received, applied, QStringLiteral("Полученная база данных"), QStringLiteral("подключена"));
    return outcome;
  }
  if (!shell::ConnectionParams::isEmbeddedHost(live.hostName) || !QFileInfo::exists(live.databaseName))
    return refuse(QStringLiteral("файл рабочей базы данных не на этом компьютере"));
  QFile::remove(temp.databaseName);
  // A copy cut short (a full disk) is refused as such, not taken for a
  // damaged received file.
  if (const QString copied = shell::copyWholeFile(received, temp.databaseName); !copied.isEmpty())
    return refuse(copied);
  QFile(temp.databaseName).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
  try {
    outcome.version = checkRestoredCopy(temp, &outcome.created);
  } catch (const std::exception& error) {
    return refuseDamaged(reasonOf(error));
  }
  if (outcome.version > kSchemaVersion)
    return refuseDamaged(
        QStringLiteral("она сделана более новой программой (версия базы %1, программа работает с версией %2)")
            .arg(outcome.version)
            .arg(kSchemaVersion));
  // The record that the file was applied goes into the copy itself: the one
  // rename below makes it live together with the data, so no stop can split them.
  try {
    writeDatabaseNote(temp, receivedNote(received, now));
  } catch (const std::exception& error) {
    return refuse(reasonOf(error));
  }
  shell::drillPoint("exchange-db-checked");

  rollbackQuietly(db);
  db.close();
  const QString kept = keptName(live.databaseName, now);
  if (!keepUnder(live.databaseName, kept)) {
    const QString reconnect = reopen(db, live);
    refuse(QStringLiteral("не удалось сохранить рабочую базу данных как %1").arg(QDir::toNativeSeparators(kept)));
    if (!reconnect.isEmpty()) outcome.message += u'\n' + reconnect;
    return outcome;
  }
  shell::drillPoint("exchange-db-set-aside");
  // One rename: the live name holds the old file or the new one, never a mix.
  if (!renameFile(temp.databaseName, live.databaseName)) {
    QFile::remove(kept);
    const QString reconnect = reopen(db, live);
    refuse(QStringLiteral("файл %1 не заменён").arg(QDir::toNativeSeparators(live.databaseName)));
    if (!reconnect.isEmpty()) outcome.message += u'\n' + reconnect;
    return outcome;
  }
  shell::drillPoint("exchange-db-moved-in");
  const auto putBack = [&](const QString& why) {
    db.close();
    renameFile(kept, live.databaseName);
    const QString reconnect = reopen(db, live);
    outcome.ok = false;
    outcome.message = QStringLiteral("Полученная база данных %1 не подключена: %2\nВозвращена прежняя база данных.")
                          .arg(shownReceived, why);
    if (!reconnect.isEmpty()) outcome.message += u'\n' + reconnect;
    return outcome;
  };
  const QString reconnect = reopenReplaced(db, live, outcome.created);
  if (!reconnect.isEmpty()) return putBack(reconnect);
  if (outcome.version < kSchemaVersion && upgrade) {
    const SchemaResult result = bringSchemaUp(db, upgradeOptions, *upgrade);
    if (!result.usable()) return putBack(result.message);
    outcome.upgraded = result.outcome == SchemaOutcome::Upgraded;
  }
  QFile::remove(received);
  outcome.ok = true;
  outcome.message = QStringLiteral("Прежняя база данных сохранена как %1").arg(QDir::toNativeSeparators(kept));
  return outcome;
}

ExchangeFileKind YaChangeDB(ExchangeFolderContext& context, const ExchangeFolderHooks& hooks) {
  const ExchangeFile found = findExchangeFile(context.folder, context.now.date(), context.store);
  const auto log = [&](const QString& text) {
    if (context.log) context.log->WriteLog(shell::logTimeStamp(context.now), text);
  };
  const auto tell = [&](const QString& text) {
    if (hooks.tell && !text.isEmpty()) hooks.tell(text);
  };
  const auto replaced = [&] {
    if (hooks.replaced) hooks.replaced();
  };
  const QString name = QFileInfo(found.path).fileName();
  // A window that fails to open says why; the call is logged all the same.
  const auto open = [&](const std::function<void(const QString&)>& hook) {
    if (!hook) return;
    try {
      hook(found.path);
    } catch (const std::exception& error) {
      tell(reasonOf(error));
    }
  };
  switch (found.kind) {
    case ExchangeFileKind::Database: {
      const SwapOutcome swap =
          replaceWithReceived(context.db, found.path, context.now, context.upgradeOptions, context.upgrade);
      if (swap.ok) {
        log(QStringLiteral("Подменили файл БД"));
        replaced();
      } else {
        log(QStringLiteral("Не подменили файл БД: ") + swap.message);
        tell(swap.message);
      }
      break;
    }
    case ExchangeFileKind::Backup: {
      // As with a received database: the restored copy carries the note that
      // it came from this file, so a stop before the file's removal cannot
      // have it restored twice.
      if (const QDateTime applied = appliedAt(context.db, found.path); applied.isValid()) {
        const QString message = refuseApplied(found.path, applied, QStringLiteral("Полученная резервная копия"),
                                              QStringLiteral("восстановлена"));
        log(QStringLiteral("Не восстановили БД из полученного файла-бэкапа: ") + message);
        tell(message);
        break;
      }
      const BackupOutcome restore =
          restoreFromFile(context.db, found.path, context.backup, context.upgradeOptions, context.upgrade, context.now,
                          receivedNote(found.path, context.now));
      if (restore.ok) {
        shell::drillPoint("exchange-backup-restored");
        QFile::remove(found.path);
        log(QStringLiteral("Восстановили БД из полученного файла-бэкапа"));
      } else {
        // A file that is no whole backup, one cut short or damaged, or one of
        // a newer program would be refused again at every call: it is moved
        // aside. Otherwise (a full disk, another desk attached) it stays for
        // another try.
        const QString message =
            restore.fileRefused
                ? restore.message + u'\n' + whereItWent(moveAside(found.path, QStringLiteral("refused"), context.now))
                : restore.message;
        log(QStringLiteral("Не восстановили БД из полученного файла-бэкапа: ") + message);
        tell(message);
      }
      if (restore.replaced) replaced();
      break;
    }
    case ExchangeFileKind::Catalogue:
      open(hooks.openCatalogue);
      log(QStringLiteral("Открыли форму загрузки номенклатуры из полученного файла ") + name);
      break;
    case ExchangeFileKind::Purchase:
      open(hooks.openPurchase);
      log(QStringLiteral("Открыли закупку из полученного файла ") + name);
      break;
    case ExchangeFileKind::None:
      log(QStringLiteral("Ничего не обработали в папке обмена"));
      break;
  }
  return found.kind;
}

}  // namespace admin
