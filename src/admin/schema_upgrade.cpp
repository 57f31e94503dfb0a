#include "admin/schema_upgrade.h"

#include "admin/backup.h"
#include "admin/desk_names.h"
#include "admin/schema_script.h"
#include "admin/table_reconciliation.h"
#include "admin/upgrade_backup.h"
#include "admin/upgrade_hold.h"
#include "shell/database_hold.h"
#include "shell/database_swap.h"
#include "shell/drill_points.h"
#include "shell/firebird_services.h"
#include "shell/whole_file.h"
#include "stock/kept_balances.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace admin {

namespace {

const QString kVersionTable = QStringLiteral("TDB_VERSION");
// As db/create.sql writes it: a database that gets it here equals a new one.
const QString kVersionTableStatement = QStringLiteral(
    "CREATE TABLE TDB_VERSION (\n"
    "  FID       INTEGER NOT NULL,\n"
    "  FVERSION  INTEGER NOT NULL,\n"
    "  CONSTRAINT PK_TDB_VERSION PRIMARY KEY (FID)\n"
    ")");

void writeLog(const SchemaUpgradeOptions& options, const QString& text) {
  if (options.log) options.log->WriteLog(shell::logTimeStamp(), text);
}

void drill(const QString& step) {
  const QByteArray name = step.toUtf8();
  shell::drillPoint(name.constData());
}

QString readScript(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no step file " + path.toStdString());
  return QString::fromUtf8(file.readAll());
}

QString databaseName(const shell::Db& db) {
  const shell::ConnectionParams& p = db.params();
  return shell::ConnectionParams::isEmbeddedHost(p.hostName) ? p.databaseName
                                                             : p.hostName.trimmed() + u':' + p.databaseName;
}

QString stepLabel(const SchemaStep& step) { return QStringLiteral("шаг %1 «%2»").arg(step.version).arg(step.title); }

// The file's (or folder's) data on the disk; the reason when the disk refused
// it. A file this desk may not open (a server's, of its own user) is left to
// the server, which wrote it.
QString syncFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd < 0) return {};
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced ? QString() : QStringLiteral("файл %1 не записан на диск").arg(QDir::toNativeSeparators(path));
}

// The copy's kept balances against what a rebuild gives, where that is cheap
// to ask: each pair's kept row against the ledger row it names, each goods
// item's stock over the warehouses against its kept rows. Where any differs
// the kept balances are rebuilt in the copy, before it goes live. The rows that
// differed.
qint64 mendKeptBalances(shell::Db& copy) {
  if (!hasRelation(copy, QStringLiteral("TOSTATOK_LAST")) || !hasRelation(copy, QStringLiteral("TOSTATOK_GOODS")))
    return 0;
  const qint64 pairs =
      copy.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST L left join TOSTATOK T on T.FID = L.FID "
                                 "where T.FID is null or T.FSCLAD is distinct from L.FSCLAD or T.FTOVAR is distinct "
                                 "from L.FTOVAR or T.FITOGO is distinct from L.FITOGO"))
          .toLongLong();
  // Each side by its index: a goods item's kept rows by IDX_TOSTATOK_LAST_TOVAR, its total by its key.
  const qint64 goods =
      copy.scalar(QStringLiteral("select count(*) from TOSTATOK_GOODS G where not exists (select 1 from "
                                 "TOSTATOK_LAST K where K.FTOVAR = G.STOCK_TOVAR) or abs(coalesce(G.STOCK_SUM, 0) - "
                                 "coalesce((select sum(K.FITOGO) from TOSTATOK_LAST K where K.FTOVAR = "
                                 "G.STOCK_TOVAR), 0)) > 0.00005"))
          .toLongLong() +
      copy.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST K where not exists (select 1 from "
                                 "TOSTATOK_GOODS G where G.STOCK_TOVAR = K.FTOVAR)"))
          .toLongLong();
  copy.commit();
  if (pairs + goods == 0) return 0;
  stock::rebuildKeptBalances(copy);
  return pairs + goods;
}

// Asks the listener to wait with the connection closed; the caller opens it again.
bool waitReleased(shell::Db& db, SchemaUpgradeListener& listener, const QString& text) {
  rollbackQuietly(db);
  db.close();
  return listener.waitForOthers(text);
}

}  // namespace

QString upgradeCopyPath(const QString& databasePath, const QString& desk) {
  return shell::upgradeCopyPath(databasePath, desk.isEmpty() ? shell::thisDeskName() : desk);
}

QString latestUpgradeBackup(const QString& folder, const QString& databasePath) {
  if (folder.trimmed().isEmpty()) return {};
  const QDir dir(folder);
  const QStringList found =
      dir.entryList({QFileInfo(databasePath).completeBaseName() + QStringLiteral("-v*.fbk")}, QDir::Files, QDir::Time);
  for (const QString& name : found)
    if (isBackupFile(dir.filePath(name))) return dir.filePath(name);
  return {};
}

QString upgradeBackupAdvice(const QString& backupFile) {
  if (backupFile.isEmpty()) return {};
  return QStringLiteral(
             "Копия базы данных, сделанная перед обновлением: %1.\nЕсли база данных не открывается или обновление не "
             "проходит снова, восстановите её из этой копии: Сервис → Система → «Восстановление БД» (доступно и "
             "без подключённой базы данных); обновление начнётся после восстановления.")
      .arg(QDir::toNativeSeparators(backupFile));
}

const std::vector<SchemaStep>& schemaSteps() {
  static const std::vector<SchemaStep> steps = {
      {1, QStringLiteral("таблицы и генераторы"), QStringLiteral(":/db/upgrade/001-tables.sql")},
      {2, QStringLiteral("индексы, процедуры и триггеры; остатки пересчитываются по журналу движения товаров"),
       QStringLiteral(":/db/upgrade/002-stock-rules.sql")},
      {3, QStringLiteral("коды товаров любой длины"), QStringLiteral(":/db/upgrade/003-goods-keys.sql")},
      {4, QStringLiteral("индексы сортировок журнала продаж и кассовой книги"),
       QStringLiteral(":/db/upgrade/004-list-orders.sql")},
      {5, QStringLiteral("индексы списков услуг и клиентов"), QStringLiteral(":/db/upgrade/005-service-lists.sql")},
      {6, QStringLiteral("индексы отчетов по оборотам"), QStringLiteral(":/db/upgrade/006-turnover.sql")},
      {7, QStringLiteral("заголовок списка переоценки"), QStringLiteral(":/db/upgrade/007-repricing-header.sql")},
      {8, QStringLiteral("индекс журнала движения товаров по складу и виду движения"),
       QStringLiteral(":/db/upgrade/008-ledger-kind-index.sql")},
      {9, QStringLiteral("индексы сортировок реестра операций"),
       QStringLiteral(":/db/upgrade/009-register-orders.sql")},
      {10, QStringLiteral("таблица остатков на конец месяцев"),
       QStringLiteral(":/db/upgrade/010-month-closings-table.sql")},
      {11, QStringLiteral("остатки на конец каждого месяца"), QStringLiteral(":/db/upgrade/011-month-closings.sql")},
      {12, QStringLiteral("удаление прежней таблицы закрытий месяцев"),
       QStringLiteral(":/db/upgrade/012-sparse-closings-dropped.sql")},
      {13, QStringLiteral("индексы сортировки журнала продаж по основанию"),
       QStringLiteral(":/db/upgrade/013-sales-basis-order.sql")},
      {14, QStringLiteral("таблица остатков товаров по всем складам"),
       QStringLiteral(":/db/upgrade/014-goods-stock-totals-table.sql")},
      {15, QStringLiteral("остатки товаров по всем складам"),
       QStringLiteral(":/db/upgrade/015-goods-stock-totals.sql")},
      {16, QStringLiteral("индексы остатков склада по наименованию и по месяцу"),
       QStringLiteral(":/db/upgrade/016-kept-rows-orders.sql")},
      {17, QStringLiteral("индексы строк продаж и поступлений по наименованию"),
       QStringLiteral(":/db/upgrade/017-register-name-order.sql")},
      {18, QStringLiteral("строки кассовой книги, ждущие остатка"),
       QStringLiteral(":/db/upgrade/018-cash-book-pending.sql")},
      {19, QStringLiteral("таблица дневных итогов журналов"),
       QStringLiteral(":/db/upgrade/019-journal-day-totals-table.sql")},
      {20, QStringLiteral("дневные итоги журналов закупок и продаж"),
       QStringLiteral(":/db/upgrade/020-journal-day-totals.sql")},
      {21, QStringLiteral("таблица движения товаров по годам"),
       QStringLiteral(":/db/upgrade/021-goods-year-totals-table.sql")},
      {22, QStringLiteral("движение товаров по годам для отчетов"),
       QStringLiteral(":/db/upgrade/022-goods-year-totals.sql")},
      {23, QStringLiteral("столбцы значений остатков на конец месяцев и параметры процедур"),
       QStringLiteral(":/db/upgrade/023-month-closing-values-columns.sql")},
      {24, QStringLiteral("значения остатков на конец месяцев"),
       QStringLiteral(":/db/upgrade/024-month-closing-values.sql")},
      {25, QStringLiteral("запись итогов товаров двумя кассами сразу"),
       QStringLiteral(":/db/upgrade/025-goods-rows-two-desks.sql")},
      {26, QStringLiteral("рабочее место в кассовых ордерах"), QStringLiteral(":/db/upgrade/026-cash-orders-desk.sql")},
      {27, QStringLiteral("счетчик изменений схемы базы данных"),
       QStringLiteral(":/db/upgrade/027-schema-changes-count.sql")},
      {28, QStringLiteral("рабочее место в журнале продаж"), QStringLiteral(":/db/upgrade/028-sales-desk.sql")},
  };
  return steps;
}

int readSchemaVersion(shell::Db& db) {
  if (!hasRelation(db, kVersionTable)) return 0;
  const QVariant version = db.scalar(QStringLiteral("select FVERSION from TDB_VERSION where FID = 1"));
  return version.isValid() ? version.toInt() : 0;
}

SchemaResult bringSchemaUp(shell::Db& db, const SchemaUpgradeOptions& options, SchemaUpgradeListener& listener) {
  const std::vector<SchemaStep>& steps = options.steps.empty() ? schemaSteps() : options.steps;
  const int newest = steps.empty() ? 0 : steps.back().version;
  const QString name = databaseName(db);
  SchemaResult result;
  // A database somebody else has shut down, come into through the one place the shutdown leaves: this desk
  // leaves at once, whatever the version, and waits only for a live upgrade.
  if (!shell::ConnectionParams::isEmbeddedHost(db.params().hostName)) {
    const shell::ConnectionParams live = db.params();
    const HeldBy held = heldByAnother(db);
    if (held.held()) {
      result.outcome = SchemaOutcome::Declined;
      result.message = held.text;
      if (held.waits() && listener.waitForOthers(held.text)) {
        result.message = reopenAfterWait(db, live, listener);
        if (result.message.isEmpty()) return bringSchemaUp(db, options, listener);
      }
      writeLog(options, result.message);
      return result;
    }
  }
  bool versioned = false;
  try {
    versioned = hasRelation(db, kVersionTable);
    if (!versioned && !(hasRelation(db, QStringLiteral("TNOMENKL")) && hasRelation(db, QStringLiteral("TOSTATOK")))) {
      result.outcome = SchemaOutcome::NotOurs;
      result.message = QStringLiteral(
                           "В базе данных %1 нет таблиц программы (TNOMENKL, TOSTATOK): это не её база данных. "
                           "В ней ничего не изменено.")
                           .arg(name);
      writeLog(options, result.message);
      rollbackQuietly(db);
      return result;
    }
    result.found = readSchemaVersion(db);
    rollbackQuietly(db);
  } catch (const shell::DbError& error) {
    rollbackQuietly(db);
    result.message = QStringLiteral("Не удалось прочитать версию базы данных %1: %2").arg(name, error.text());
    const QString advice = upgradeBackupAdvice(latestUpgradeBackup(options.backupFolder, db.params().databaseName));
    if (!advice.isEmpty()) result.message += QStringLiteral("\n\n") + advice;
    writeLog(options, result.message);
    return result;
  }
  result.reached = result.found;
  if (result.found == newest) {
    // What upgrades of other desks left behind goes whoever finds the database current.
    dropLeftoverCopies(db.params());
    result.outcome = SchemaOutcome::Current;
    return result;
  }
  if (result.found > newest) {
    result.outcome = SchemaOutcome::Newer;
    result.message = QStringLiteral(
                         "База данных %1 имеет версию %2, а эта программа работает с версиями до %3: базу обновила "
                         "более новая программа. Установите её на этом рабочем месте. В базе данных ничего не "
                         "изменено.")
                         .arg(name)
                         .arg(result.found)
                         .arg(newest);
    writeLog(options, result.message);
    return result;
  }

  std::vector<SchemaStep> due;
  QStringList plan;
  for (const SchemaStep& step : steps) {
    if (step.version <= result.found) continue;
    due.push_back(step);
    plan << QStringLiteral("  %1. %2").arg(step.version).arg(step.title);
  }
  const QString announcement =
      QStringLiteral(
          "База данных %1 создана или обновлена прежней версией программы (версия базы %2, программа работает с "
          "версией %3).\n\nПрограмма обновит её. Сначала она сделает резервную копию базы в папку %4, затем "
          "выполнит шаги:\n%5\n\nШаги выполняются в копии базы данных, рабочая база заменяется копией только "
          "после того, как все шаги выполнены и копия проверена; прерванное обновление оставляет рабочую базу "
          "прежней и начнётся сначала при следующем запуске. Обновить базу данных сейчас?")
          .arg(name)
          .arg(result.found)
          .arg(newest)
          .arg(QDir::toNativeSeparators(options.backupFolder))
          .arg(plan.join(u'\n'));
  if (!listener.confirm(announcement)) {
    result.outcome = SchemaOutcome::Declined;
    result.message = QStringLiteral("База данных %1 не обновлена: программа работает только с базой версии %2.")
                         .arg(name)
                         .arg(newest);
    writeLog(options, result.message);
    return result;
  }

  // The upgrade needs the database to itself: on a server, once no other desk is attached, the engine keeps
  // every other desk out from the backup to the swap.
  const shell::ConnectionParams live = db.params();
  LiveHold hold(live, options.desk.isEmpty() ? shell::thisDeskName() : options.desk);
  const QString notReleased =
      QStringLiteral("База данных %1 не обновлена: другие рабочие места не отключились.").arg(name);
  // After a wait: connected again and the version read again. What to return when the desk cannot go on or the
  // database was changed meanwhile (another desk upgraded it); nullopt to look again.
  const auto afterWait = [&](bool waited, const QString& declined) -> std::optional<SchemaResult> {
    if (const QString reconnect = reopenAfterWait(db, live, listener); !reconnect.isEmpty()) {
      result.message = reconnect;
    } else if (!waited) {
      result.outcome = SchemaOutcome::Declined;
      result.message = declined;
    } else if (liveVersion(db) != result.found) {
      return bringSchemaUp(db, options, listener);
    } else {
      return std::nullopt;
    }
    writeLog(options, result.message);
    return result;
  };
  for (;;) {
    const std::optional<QStringList> others = checkOtherDesks(db, result.message);
    if (!others) {
      writeLog(options, result.message);
      return result;
    }
    if (others->isEmpty()) {
      if (!hold.server()) break;
      const HeldBy by = heldByAnother(db);
      if (by.held() && !by.waits()) {
        result.outcome = SchemaOutcome::Declined;
        result.message = by.text;
        writeLog(options, result.message);
        return result;
      }
      QString held = by.text;
      // One desk at a time: the lock is claimed before the hold and kept until the upgraded database is read.
      if (held.isEmpty()) {
        try {
          if (!hold.claim()) {
            rollbackQuietly(db);
            db.close();
            held = upgradingText(live);
          }
        } catch (const shell::DbError& error) {
          result.message = QStringLiteral("База данных %1 не обновлена: %2").arg(name, error.text());
          writeLog(options, result.message);
          return result;
        }
      }
      if (!held.isEmpty()) {
        // Another desk upgrades the database: this desk waits for it like for the others.
        if (std::optional<SchemaResult> done = afterWait(listener.waitForOthers(held), held)) return *done;
        continue;
      }
      // The desk that held the lock before may have upgraded the database just now.
      if (liveVersion(db) != result.found) {
        hold.end();
        return bringSchemaUp(db, options, listener);
      }
      db.close();
      try {
        hold.take(shell::FirebirdServices::Shutdown::Single);
        break;
      } catch (const shell::DbError& error) {
        // A desk came in meanwhile: it is waited for like the others.
        hold.end();
        const bool waited = listener.waitForOthers(
            QStringLiteral("Обновление базы данных ждёт: к ней подключилось другое рабочее место.\n%1")
                .arg(error.text()));
        if (std::optional<SchemaResult> done = afterWait(waited, notReleased)) return *done;
        continue;
      }
    }
    const QString waiting =
        QStringLiteral(
            "Обновление базы данных ждёт: к ней подключены другие рабочие места или программы (%1):\n%2\n\n"
            "Закройте программу на них. Обновление начнётся само, как только они отключатся.")
            .arg(others->size())
            .arg(others->join(u'\n'));
    // The wait lets go of the database: two desks that wait for each other would otherwise wait for ever.
    if (std::optional<SchemaResult> done = afterWait(waitReleased(db, listener, waiting), notReleased)) return *done;
  }

  const int total = static_cast<int>(due.size());
  writeLog(options,
           QStringLiteral("Обновление базы данных %1 с версии %2 до %3").arg(name).arg(result.found).arg(newest));
  listener.progress(QStringLiteral("Резервная копия базы данных..."), 0, total);
  hold.letBackupIn();
  try {
    QElapsedTimer shown;
    shown.start();
    result.backupFile = takeUpgradeBackup(
        db, options, result.found,
        [&] {
          if (shown.elapsed() < 200) return;
          shown.restart();
          listener.progress(QStringLiteral("Резервная копия базы данных..."), 0, total);
        },
        [&] { return listener.cancelRequested(); });
  } catch (const std::exception& error) {
    // The live database is as it was: on line again and this desk connected to it.
    hold.end();
    reopen(db, live);
    if (dynamic_cast<const UpgradeCancelled*>(&error)) {
      result.outcome = SchemaOutcome::Declined;
      result.message =
          QStringLiteral("Обновление базы данных %1 отменено на этом рабочем месте. База данных не изменена.")
              .arg(name);
      writeLog(options, result.message);
      return result;
    }
    const auto* dbError = dynamic_cast<const shell::DbError*>(&error);
    result.message =
        QStringLiteral("Резервная копия базы данных %1 не сделана, обновление не начато: %2\nБаза данных не изменена.")
            .arg(name, dbError ? dbError->text() : QString::fromUtf8(error.what()));
    // A database that cannot be read whole cannot be backed up either: the copy an earlier upgrade took is the
    // way back.
    const QString advice = upgradeBackupAdvice(latestUpgradeBackup(options.backupFolder, db.params().databaseName));
    if (!advice.isEmpty()) result.message += QStringLiteral("\n\n") + advice;
    writeLog(options, result.message);
    return result;
  }
  writeLog(options, QStringLiteral("Резервная копия базы данных: %1").arg(result.backupFile));
  drill(QStringLiteral("upgrade-backup"));

  // The copy beside the live file: every step runs there, and the live file is touched only by the rename that
  // puts the checked copy in its place.
  shell::ConnectionParams copyParams = live;
  copyParams.databaseName = upgradeCopyPath(live.databaseName, options.desk);
  const bool visible = QFileInfo::exists(live.databaseName);
  // A copy on a server this desk cannot see is removed by connecting to it.
  const auto dropCopy = [&] {
    if (hold.server()) {
      // A restore of the copy left by a cancel goes on at the server to its end: the copy is removed after it.
      for (int look = 0; look < 600; ++look) {
        QStringList inUse;
        try {
          inUse = shell::FirebirdServices::databasesInUse(live);
        } catch (const shell::DbError&) {
        }
        const QString copyName = QFileInfo(copyParams.databaseName).fileName();
        if (std::none_of(inUse.cbegin(), inUse.cend(),
                         [&](const QString& name) { return name.endsWith(copyName, Qt::CaseInsensitive); }))
          break;
        QThread::msleep(200);
      }
    }
    if (visible)
      QFile::remove(copyParams.databaseName);
    else
      shell::HeldMarker::dropIfThere(copyParams);
  };
  const auto stopped = [&](const QString& why) {
    rollbackQuietly(db);
    // What the live database holds is told as it reads, not as this desk expects it.
    const QString online = hold.end();
    const QString reconnect = reopen(db, live);
    dropCopy();
    const int version = reconnect.isEmpty() ? liveVersion(db) : -1;
    QString state =
        version == result.found ? QStringLiteral("Рабочая база данных не изменена (версия %1).").arg(version)
        : version >= 0 ? QStringLiteral("Рабочая база данных имеет версию %1.").arg(version)
                       : QStringLiteral("Версию рабочей базы данных прочитать не удалось. %1").arg(reconnect);
    if (!online.isEmpty())
      state += QStringLiteral(" База данных осталась закрытой для других рабочих мест: %1").arg(online);
    result.outcome = SchemaOutcome::Failed;
    result.reached = version >= 0 ? version : result.found;
    result.message = QStringLiteral(
                         "Обновление базы данных %1 остановлено: %2\n\n%3 %4\nУстраните причину и запустите "
                         "программу снова: обновление начнётся сначала.")
                         .arg(name, why, state, upgradeBackupAdvice(result.backupFile));
    writeLog(options, QStringLiteral("Обновление базы данных остановлено: %1").arg(QString(why).simplified()));
    return result;
  };
  const auto cancelledAt = [&](const QString& why) {
    SchemaResult cancelled = stopped(why);
    cancelled.outcome = SchemaOutcome::Declined;
    result.outcome = SchemaOutcome::Declined;
    return cancelled;
  };
  const auto stepFailed = [&](const QString& where, const QString& serverText, const QString& statement) {
    return stopped(QStringLiteral("%1 не выполнен.\nОтвет сервера: %2%3")
                       .arg(where, serverText,
                            statement.isEmpty() ? QString() : QStringLiteral("\nОператор: ") + statement.left(500)));
  };

  const QString copyText = QStringLiteral("Копия базы данных для обновления...");
  rollbackQuietly(db);
  // From here to the swap nobody attaches at all; a desk that slipped into the one place the backup had left
  // makes this fail, and what it may have written stays in the live database.
  try {
    hold.take(shell::FirebirdServices::Shutdown::Full);
  } catch (const shell::DbError& error) {
    return stopped(QStringLiteral("к базе данных подключилось другое рабочее место во время резервной копии: %1")
                       .arg(error.text()));
  }
  // Nobody can attach now; whoever came in between the backup and Full wrote where the backup cannot see.
  if (const QString came = hold.cameInSinceBackup(); !came.isEmpty()) return stopped(came);
  drill(QStringLiteral("upgrade-held"));
  listener.progress(copyText, 0, total);
  try {
    // The restore tells each table it reads: the window stays painted and says how far it is.
    QElapsedTimer shown;
    shown.start();
    QStringList restoreErrors;
    dropCopy();
    const auto told = [&](const QString& line) {
      if (line.contains(QLatin1String("ERROR"), Qt::CaseInsensitive)) restoreErrors << line.trimmed();
      if (line.contains(QLatin1String("restoring data"))) drill(QStringLiteral("upgrade-copy-restoring"));
      if (listener.cancelRequested()) throw UpgradeCancelled();
      if (shown.elapsed() < 200) return;
      shown.restart();
      listener.progress(copyText + u'\n' + line.trimmed(), 0, total);
    };
    // A copy a stopped desk had begun may still be restored by the server: it is waited for, two minutes at most.
    for (int look = 0;; ++look) {
      try {
        restoreErrors.clear();
        if (visible) {
          shell::FirebirdServices::restore(copyParams, result.backupFile, true, told);
        } else {
          // A server this desk cannot see the files of cannot read the desk's backup: gbak sends it over, so that
          // the server holds nothing but databases, which can be dropped by connecting to them.
          shell::runGbak(shell::gbakProgram(options.gbak), live,
                         {QStringLiteral("-c"), QStringLiteral("-rep"), QStringLiteral("-v"), result.backupFile,
                          shell::serverDatabaseName(copyParams)},
                         told);
        }
        break;
      } catch (const UpgradeCancelled&) {
        throw;
      } catch (const std::exception& error) {
        if (look == 120 || !reasonOf(error).contains(QLatin1String("in use"))) throw;
        listener.progress(QStringLiteral("Копия базы данных для обновления ждёт: сервер ещё занят копией, начатой "
                                         "при прошлом запуске..."),
                          0, total);
        QThread::msleep(1000);
      }
    }
    if (!restoreErrors.isEmpty()) throw std::runtime_error(restoreErrors.join(u'\n').toStdString());
  } catch (const std::exception& error) {
    if (dynamic_cast<const UpgradeCancelled*>(&error)) return cancelledAt(reasonOf(error));
    // A copy that filled the server's disk is told as that, whatever words gbak found for it.
    const QString full =
        visible ? fullDiskText(QFileInfo(copyParams.databaseName).absolutePath(), reasonOf(error),
                               QStringLiteral("для копии базы данных"), QFileInfo(live.databaseName).size())
                : QString();
    return stopped(
        QStringLiteral("копия базы данных для обновления не сделана: %1").arg(full.isEmpty() ? reasonOf(error) : full));
  }
  drill(QStringLiteral("upgrade-copy-restored"));

  shell::Db copy;
  try {
    copy.open(copyParams);
  } catch (const shell::DbError& error) {
    return stopped(QStringLiteral("копия базы данных для обновления не открылась: %1").arg(error.text()));
  }
  int reached = result.found;
  if (!versioned) {
    try {
      execStatement(copy, kVersionTableStatement);
      copy.commit();
    } catch (const shell::DbError& error) {
      rollbackQuietly(copy);
      copy.close();
      return stepFailed(QStringLiteral("создание таблицы версии TDB_VERSION"), error.serverMessage(),
                        error.statement());
    }
    drill(QStringLiteral("upgrade-version-table"));
  }

  int done = 0;
  for (const SchemaStep& step : due) {
    const QString title = QStringLiteral("Шаг %1 из %2: %3").arg(done + 1).arg(total).arg(step.title);
    listener.progress(title, done, total);
    if (listener.cancelRequested()) {
      copy.close();
      return cancelledAt(QString::fromUtf8(UpgradeCancelled().what()));
    }
    try {
      rollbackQuietly(copy);
      runStepScript(copy, readScript(step.script),
                    [&](const QString& statement) { listener.progress(title + u'\n' + statement, done, total); });
      drill(QStringLiteral("upgrade-%1-run").arg(step.version));
      copy.exec(QStringLiteral("UPDATE OR INSERT INTO TDB_VERSION (FID, FVERSION) VALUES (1, ?) MATCHING (FID)"),
                {step.version});
      drill(QStringLiteral("upgrade-%1-written").arg(step.version));
      copy.commit();
    } catch (const shell::DbError& error) {
      rollbackQuietly(copy);
      copy.close();
      return stepFailed(stepLabel(step), error.serverMessage().isEmpty() ? error.text() : error.serverMessage(),
                        error.statement());
    } catch (const std::exception& error) {
      rollbackQuietly(copy);
      copy.close();
      return stepFailed(stepLabel(step), QString::fromUtf8(error.what()), QString());
    }
    drill(QStringLiteral("upgrade-%1-committed").arg(step.version));
    reached = step.version;
    ++done;
    writeLog(options,
             QStringLiteral("Обновление базы данных: %1 выполнен, версия %2").arg(stepLabel(step)).arg(step.version));
  }

  // The copy is checked before it may become the live database: the version it says, then the engine's own
  // validation of every page, record and index.
  const QString checkText = QStringLiteral("Проверка обновлённой базы данных...");
  listener.progress(checkText, total, total);
  try {
    const int version = readSchemaVersion(copy);
    copy.rollback();
    if (const qint64 differed = mendKeptBalances(copy); differed > 0)
      writeLog(options, QStringLiteral("Обновление базы данных: остатки в %1 строках не совпадали с журналом движения "
                                       "товаров и пересчитаны")
                            .arg(differed));
    copy.close();
    if (version != newest)
      throw std::runtime_error(QStringLiteral("она имеет версию %1 вместо %2").arg(version).arg(newest).toStdString());
    QStringList faults;
    QElapsedTimer shown;
    shown.start();
    shell::FirebirdServices::validate(copyParams, [&](const QString& line) {
      if (line.contains(QLatin1String("error"), Qt::CaseInsensitive)) faults << line.trimmed();
      if (listener.cancelRequested()) throw UpgradeCancelled();
      if (shown.elapsed() < 200) return;
      shown.restart();
      listener.progress(checkText + u'\n' + line.trimmed(), total, total);
    });
    if (!faults.isEmpty()) throw std::runtime_error(faults.join(u'\n').toStdString());
  } catch (const std::exception& error) {
    rollbackQuietly(copy);
    copy.close();
    if (dynamic_cast<const UpgradeCancelled*>(&error)) return cancelledAt(reasonOf(error));
    return stopped(QStringLiteral("обновлённая база данных не прошла проверку: %1").arg(reasonOf(error)));
  }
  drill(QStringLiteral("upgrade-copy-checked"));

  // The swap needs the database to itself, as the steps did: a desk that came meanwhile would go on with the
  // file that is about to be replaced. On a server the hold keeps everybody out already.
  while (!hold.server()) {
    const std::optional<QStringList> others = checkOtherDesks(db, result.message);
    if (!others) return stopped(result.message);
    if (others->isEmpty()) break;
    const QString waiting =
        QStringLiteral(
            "Обновлённая база данных готова и ждёт замены рабочей: к ней подключены другие рабочие места или "
            "программы (%1):\n%2\n\nЗакройте программу на них.")
            .arg(others->size())
            .arg(others->join(u'\n'));
    const bool waited = waitReleased(db, listener, waiting);
    if (const QString reconnect = reopen(db, live); !reconnect.isEmpty()) return stopped(reconnect);
    if (!waited) {
      dropCopy();
      result.outcome = SchemaOutcome::Declined;
      result.message = QStringLiteral("База данных %1 не обновлена: другие рабочие места не отключились.").arg(name);
      writeLog(options, result.message);
      return result;
    }
  }

  db.close();
  if (hold.server()) {
    // The hold must still stand: a database somebody could attach to meanwhile may hold what they wrote.
    try {
      shell::Db probe;
      probe.open(live);
      probe.close();
      return stopped(QStringLiteral("база данных перестала быть закрытой для других рабочих мест до замены"));
    } catch (const shell::DbError&) {
    }
  }
  QString swapError;
  if (visible) {
    // The copy's pages reach the disk before its name changes: a power cut after the rename finds it whole.
    swapError = syncFile(copyParams.databaseName);
    // One rename: the live name holds the old file or the upgraded one, never a mix.
    if (swapError.isEmpty() && std::rename(QFile::encodeName(copyParams.databaseName).constData(),
                                           QFile::encodeName(live.databaseName).constData()) != 0)
      swapError = QStringLiteral("файл %1 не заменён").arg(QDir::toNativeSeparators(live.databaseName));
    if (swapError.isEmpty()) {
      hold.replaced();
      syncFile(QFileInfo(live.databaseName).absolutePath());
    }
  } else {
    // A server's file this desk cannot see and so cannot rename: the live database is restored over itself from
    // a backup of the checked copy, the engine having no other way. A mark on the server names the copy meanwhile,
    // so that a restore a stop cuts short is finished from the copy at the next start.
    const QString swapText = QStringLiteral("Замена рабочей базы данных обновлённой...");
    QElapsedTimer shown;
    shown.start();
    try {
      shell::replaceInPlace(live, copyParams, reached, shell::gbakProgram(options.gbak),
                            result.backupFile + QStringLiteral(".upgraded"), [&](const QString& line) {
                              if (line.isEmpty() && shown.elapsed() < 200) return;
                              shown.restart();
                              listener.progress(swapText + u'\n' + line, total, total);
                            });
      hold.replaced();
    } catch (const shell::SwapCutShort& error) {
      // The live database may be cut short: it is not brought on line as it is, and the copy stays.
      hold.replaced();
      hold.end();
      const shell::SwapRecovery again = shell::finishInterruptedSwap(live, options.gbak, options.backupFolder);
      if (!again.finished) {
        result.outcome = SchemaOutcome::Failed;
        result.message = QStringLiteral(
                             "Обновление базы данных %1: замена рабочей базы данных обновлённой копией прервана: "
                             "%2\n\nРабочая база данных может быть неполной. Обновлённая копия осталась на "
                             "сервере: при следующем запуске программа закончит замену из неё. %3")
                             .arg(name, QString::fromUtf8(error.what()), upgradeBackupAdvice(result.backupFile));
        writeLog(options, result.message);
        return result;
      }
      writeLog(options, again.message);
    } catch (const std::exception& error) {
      swapError = reasonOf(error);
    }
  }
  const QString reconnect = swapError.isEmpty() ? reopenUpgraded(db, live, reached) : reopen(db, live);
  if (!swapError.isEmpty()) {
    result.message = swapError;
    if (!reconnect.isEmpty()) result.message += u'\n' + reconnect;
    return stopped(QStringLiteral("обновлённая база данных не заменила рабочую: %1").arg(result.message));
  }
  drill(QStringLiteral("upgrade-swapped"));
  // The mark goes only now, with the live database read: a stop before leaves the replace to the next start.
  if (!visible && reconnect.isEmpty()) shell::endSwap(live, copyParams);
  if (visible || reconnect.isEmpty()) dropCopy();
  // What the desk goes on with is what the live name holds now, read from it.
  result.reached = reconnect.isEmpty() ? liveVersion(db) : reached;
  if (reconnect.isEmpty() && result.reached != reached) {
    result.outcome = SchemaOutcome::Failed;
    result.message = QStringLiteral(
                         "Обновлённая база данных %1 заменила рабочую, но подключение к ней читает версию %2 "
                         "вместо %3. Работа на этом рабочем месте остановлена: запустите программу снова.")
                         .arg(name)
                         .arg(result.reached)
                         .arg(reached);
    rollbackQuietly(db);
    db.close();
    writeLog(options, result.message);
    return result;
  }
  if (!reconnect.isEmpty()) {
    result.outcome = SchemaOutcome::Failed;
    result.message =
        QStringLiteral("База данных %1 обновлена до версии %2, но %3").arg(name).arg(reached).arg(reconnect);
    writeLog(options, result.message);
    return result;
  }
  dropLeftoverCopies(live);
  listener.progress(QStringLiteral("База данных обновлена до версии %1").arg(result.reached), total, total);
  result.outcome = SchemaOutcome::Upgraded;
  writeLog(options, QStringLiteral("База данных %1 обновлена до версии %2").arg(name).arg(result.reached));
  return result;
}

}  // namespace admin
