#include "admin/exchange_folder.h"

#include "shell/drill_points.h"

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
  return !error || QFile::copy(live, kept);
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
  if (!shell::ConnectionParams::isEmbeddedHost(live.hostName) || !QFileInfo::exists(live.databaseName))
    return refuse(QStringLiteral("файл рабочей базы данных не на этом компьютере"));
  QFile::remove(temp.databaseName);
  if (!QFile::copy(received, temp.databaseName)) return refuse(QStringLiteral("файл не скопирован"));
  QFile(temp.databaseName).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
  try {
    outcome.version = checkRestoredCopy(temp);
  } catch (const std::exception& error) {
    return refuse(reasonOf(error));
  }
  if (outcome.version > kSchemaVersion)
    return refuse(QStringLiteral("она сделана более новой программой (версия базы %1, программа работает с версией %2)")
                      .arg(outcome.version)
                      .arg(kSchemaVersion));

  rollbackQuietly(db);
  db.close();
  const QFileInfo liveFile(live.databaseName);
  const QString kept = liveFile.dir().filePath(now.toString(QStringLiteral("dd_MM_yy_HHmmss_")) + liveFile.fileName());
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
  const QString reconnect = reopen(db, live);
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
      } else {
        log(QStringLiteral("Не подменили файл БД: ") + swap.message);
        tell(swap.message);
      }
      break;
    }
    case ExchangeFileKind::Backup: {
      const BackupOutcome restore =
          restoreFromFile(context.db, found.path, context.backup, context.upgradeOptions, context.upgrade, context.now);
      if (restore.ok) {
        QFile::remove(found.path);
        log(QStringLiteral("Восстановили БД из полученного файла-бэкапа"));
      } else {
        // The received backup stays for another try.
        log(QStringLiteral("Не восстановили БД из полученного файла-бэкапа: ") + restore.message);
        tell(restore.message);
      }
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
