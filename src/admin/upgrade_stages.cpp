// The schema upgrade at connect as a run of named stages: read the version, ask, hold (wait, lock, shutdown), back
// up, close for the copy, copy, steps, check, swap, release. Each stage either lets the next one go on or ends the
// run with its result; a stop between any two leaves what the stage before it left.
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
#include "stock/kept_balances.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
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

// What a stage comes to: nothing to go on with the next one, or the run's result.
using Stage = std::optional<SchemaResult>;

// One upgrade at connect: what its stages share.
class UpgradeRun {
 public:
  UpgradeRun(shell::Db& db, const SchemaUpgradeOptions& options, SchemaUpgradeListener& listener)
      : db_(db),
        options_(options),
        listener_(listener),
        steps_(options.steps.empty() ? schemaSteps() : options.steps),
        newest_(steps_.empty() ? 0 : steps_.back().version),
        name_(databaseName(db)) {}

  Stage readVersion();
  Stage ask();
  Stage holdDatabase();
  Stage backUp();
  Stage closeForCopy();
  Stage copy();
  Stage runSteps();
  Stage check();
  Stage swap();
  SchemaResult release();

  // The run ended to begin again from the version (another desk changed the database while this one waited).
  bool startsOver() const { return startOver_; }

 private:
  Stage startOver() {
    startOver_ = true;
    return result_;
  }
  // After a wait: connected again and the version read again. What to return when the desk cannot go on or the
  // database was changed meanwhile (another desk upgraded it: the run starts over); nullopt to look again.
  Stage afterWait(bool waited, const QString& declined);
  // What the desk waits with while other attachments keep the database; `ready`: the copy waits for the swap.
  QString othersText(const QStringList& others, bool ready) const;
  QString notReleasedText() const;
  // The copy removed; on a server, once a restore a cancel left is over.
  void dropCopy();
  // Every end before the swap: the hold let go, the live database on line and connected to again, the copy
  // removed. What the live database is then, as it reads; its version in `version` (-1 unread).
  QString closeDown(int& version);
  // Who keeps connecting to the database, looked for a moment once it is on line again: a program that comes
  // into the one place the backup's shutdown leaves stops every upgrade until it is closed.
  QString callersNow();
  // The run ends before the swap: the live database on line and read again, the copy removed.
  SchemaResult stopped(const QString& why, bool nameCallers = false);
  SchemaResult cancelledAt(const QString& why);
  SchemaResult stepFailed(const QString& where, const QString& serverText, const QString& statement);
  SchemaResult ended(SchemaOutcome outcome, const QString& message);

  shell::Db& db_;
  const SchemaUpgradeOptions& options_;
  SchemaUpgradeListener& listener_;
  const std::vector<SchemaStep>& steps_;
  const int newest_;
  const QString name_;
  SchemaResult result_;
  bool versioned_ = false;
  std::vector<SchemaStep> due_;
  int total_ = 0;
  shell::ConnectionParams live_;
  std::unique_ptr<LiveHold> hold_;
  shell::ConnectionParams copyParams_;
  bool visible_ = false;  // this desk sees the live file (embedded, or a server's folder it can read)
  shell::Db copy_;
  int reached_ = 0;
  QString reconnect_;  // why the connection to the live name failed after the swap; empty when it reads
  bool startOver_ = false;
};

}  // namespace

int readSchemaVersion(shell::Db& db) {
  if (!hasRelation(db, kVersionTable)) return 0;
  const QVariant version = db.scalar(QStringLiteral("select FVERSION from TDB_VERSION where FID = 1"));
  return version.isValid() ? version.toInt() : 0;
}

namespace {

Stage UpgradeRun::readVersion() {
  // A database somebody else has shut down, come into through the one place the shutdown leaves: this desk
  // leaves at once, whatever the version, and waits only for a live upgrade.
  if (!shell::ConnectionParams::isEmbeddedHost(db_.params().hostName)) {
    const shell::ConnectionParams live = db_.params();
    const HeldBy held = heldByAnother(db_);
    if (held.held()) {
      result_.outcome = SchemaOutcome::Declined;
      result_.message = held.text;
      if (held.waits() && listener_.waitForOthers(held.text)) {
        result_.message = reopenAfterWait(db_, live, listener_);
        if (result_.message.isEmpty()) return startOver();
      }
      writeLog(options_, result_.message);
      return result_;
    }
    // On line and nobody's upgrade holding it: what an ended upgrade left beside it goes.
    shell::dropStaleUpgradeMarks(live);
  }
  try {
    versioned_ = hasRelation(db_, kVersionTable);
    if (!versioned_ &&
        !(hasRelation(db_, QStringLiteral("TNOMENKL")) && hasRelation(db_, QStringLiteral("TOSTATOK")))) {
      rollbackQuietly(db_);
      return ended(SchemaOutcome::NotOurs,
                   QStringLiteral("В базе данных %1 нет таблиц программы (TNOMENKL, TOSTATOK): это не её база "
                                  "данных. В ней ничего не изменено.")
                       .arg(name_));
    }
    result_.found = readSchemaVersion(db_);
    rollbackQuietly(db_);
  } catch (const shell::DbError& error) {
    rollbackQuietly(db_);
    QString message = QStringLiteral("Не удалось прочитать версию базы данных %1: %2").arg(name_, error.text());
    const QString advice = upgradeBackupAdvice(latestUpgradeBackup(options_.backupFolder, db_.params().databaseName));
    if (!advice.isEmpty()) message += QStringLiteral("\n\n") + advice;
    return ended(SchemaOutcome::Failed, message);
  }
  result_.reached = result_.found;
  if (result_.found == newest_) {
    // What upgrades of other desks left behind goes whoever finds the database current.
    dropLeftoverCopies(db_.params());
    result_.outcome = SchemaOutcome::Current;
    return result_;
  }
  if (result_.found > newest_)
    return ended(SchemaOutcome::Newer,
                 QStringLiteral("База данных %1 имеет версию %2, а эта программа работает с версиями до %3: базу "
                                "обновила более новая программа. Установите её на этом рабочем месте. В базе данных "
                                "ничего не изменено.")
                     .arg(name_)
                     .arg(result_.found)
                     .arg(newest_));
  return std::nullopt;
}

Stage UpgradeRun::ask() {
  QStringList plan;
  for (const SchemaStep& step : steps_) {
    if (step.version <= result_.found) continue;
    due_.push_back(step);
    plan << QStringLiteral("  %1. %2").arg(step.version).arg(step.title);
  }
  total_ = static_cast<int>(due_.size());
  const QString announcement =
      QStringLiteral(
          "База данных %1 создана или обновлена прежней версией программы (версия базы %2, программа работает с "
          "версией %3).\n\nПрограмма обновит её. Сначала она сделает резервную копию базы в папку %4, затем "
          "выполнит шаги:\n%5\n\nШаги выполняются в копии базы данных, рабочая база заменяется копией только "
          "после того, как все шаги выполнены и копия проверена; прерванное обновление оставляет рабочую базу "
          "прежней и начнётся сначала при следующем запуске. Обновить базу данных сейчас?")
          .arg(name_)
          .arg(result_.found)
          .arg(newest_)
          .arg(QDir::toNativeSeparators(options_.backupFolder))
          .arg(plan.join(u'\n'));
  if (listener_.confirm(announcement)) return std::nullopt;
  return ended(SchemaOutcome::Declined,
               QStringLiteral("База данных %1 не обновлена: программа работает только с базой версии %2.")
                   .arg(name_)
                   .arg(newest_));
}

Stage UpgradeRun::afterWait(bool waited, const QString& declined) {
  if (const QString reconnect = reopenAfterWait(db_, live_, listener_); !reconnect.isEmpty()) {
    result_.message = reconnect;
  } else if (!waited) {
    result_.outcome = SchemaOutcome::Declined;
    result_.message = declined;
  } else if (liveVersion(db_) != result_.found) {
    return startOver();
  } else {
    return std::nullopt;
  }
  writeLog(options_, result_.message);
  return result_;
}

Stage UpgradeRun::holdDatabase() {
  // The upgrade needs the database to itself: on a server, once no other desk is attached, the engine keeps
  // every other desk out from the backup to the swap.
  live_ = db_.params();
  hold_ = std::make_unique<LiveHold>(live_, options_.desk.isEmpty() ? shell::thisDeskName() : options_.desk);
  LiveHold& hold = *hold_;
  copyParams_ = live_;
  copyParams_.databaseName = upgradeCopyPath(live_.databaseName, options_.desk);
  visible_ = QFileInfo::exists(live_.databaseName);
  const QString notReleased = notReleasedText();
  for (;;) {
    const std::optional<QStringList> others = checkOtherDesks(db_, result_.message);
    if (!others) {
      writeLog(options_, result_.message);
      return result_;
    }
    if (others->isEmpty()) {
      if (!hold.server()) return std::nullopt;
      const HeldBy by = heldByAnother(db_);
      if (by.held() && !by.waits()) return ended(SchemaOutcome::Declined, by.text);
      QString held = by.text;
      // One desk at a time: the lock is claimed before the hold and kept until the upgraded database is read.
      if (held.isEmpty()) {
        try {
          if (!hold.claim()) {
            rollbackQuietly(db_);
            db_.close();
            held = upgradingText(live_);
          }
        } catch (const shell::DbError& error) {
          result_.message = QStringLiteral("База данных %1 не обновлена: %2").arg(name_, error.text());
          writeLog(options_, result_.message);
          return result_;
        }
      }
      if (!held.isEmpty()) {
        // Another desk upgrades the database: this desk waits for it like for the others.
        if (Stage done = afterWait(listener_.waitForOthers(held), held)) return done;
        continue;
      }
      // The desk that held the lock before may have upgraded the database just now.
      if (liveVersion(db_) != result_.found) {
        hold.end();
        return startOver();
      }
      db_.close();
      try {
        hold.take(shell::FirebirdServices::Shutdown::Single);
        return std::nullopt;
      } catch (const LiveHold::MarkNotMade& error) {
        // Nobody to wait for: the server cannot keep this desk's marks (a file a stop left in the way).
        hold.end();
        reopen(db_, live_);
        return ended(SchemaOutcome::Failed, QStringLiteral("База данных %1 не обновлена: %2").arg(name_, error.text()));
      } catch (const shell::DbError& error) {
        // A desk came in meanwhile: it is waited for like the others.
        hold.end();
        const bool waited = listener_.waitForOthers(
            QStringLiteral("Обновление базы данных ждёт: к ней подключилось другое рабочее место.\n%1")
                .arg(error.text()));
        if (Stage done = afterWait(waited, notReleased)) return done;
        continue;
      }
    }
    // The wait lets go of the database: two desks that wait for each other would otherwise wait for ever.
    if (Stage done = afterWait(waitReleased(db_, listener_, othersText(*others, false)), notReleased)) return done;
  }
}

Stage UpgradeRun::backUp() {
  writeLog(options_,
           QStringLiteral("Обновление базы данных %1 с версии %2 до %3").arg(name_).arg(result_.found).arg(newest_));
  listener_.progress(QStringLiteral("Резервная копия базы данных..."), 0, total_);
  hold_->letBackupIn();
  try {
    QElapsedTimer shown;
    shown.start();
    result_.backupFile = takeUpgradeBackup(
        db_, options_, result_.found,
        [&] {
          if (shown.elapsed() < 200) return;
          shown.restart();
          listener_.progress(QStringLiteral("Резервная копия базы данных..."), 0, total_);
        },
        [&] { return listener_.cancelRequested(); });
  } catch (const std::exception& error) {
    // The live database is as it was: on line again and this desk connected to it.
    if (dynamic_cast<const UpgradeCancelled*>(&error)) return cancelledAt(reasonOf(error));
    int version = -1;
    closeDown(version);
    const auto* dbError = dynamic_cast<const shell::DbError*>(&error);
    QString reason = dbError ? dbError->text() : QString::fromUtf8(error.what());
    // gbak refused again and again: somebody keeps taking the one place the shutdown leaves.
    if (reason.contains(QLatin1String("shutdown"))) reason += callersNow();
    QString message = QStringLiteral(
                          "Резервная копия базы данных %1 не сделана, обновление не начато: %2\nБаза данных не "
                          "изменена.")
                          .arg(name_, reason);
    // A database that cannot be read whole cannot be backed up either: the copy an earlier upgrade took is the
    // way back.
    const QString advice = upgradeBackupAdvice(latestUpgradeBackup(options_.backupFolder, db_.params().databaseName));
    if (!advice.isEmpty()) message += QStringLiteral("\n\n") + advice;
    return ended(SchemaOutcome::Failed, message);
  }
  writeLog(options_, QStringLiteral("Резервная копия базы данных: %1").arg(result_.backupFile));
  drill(QStringLiteral("upgrade-backup"));
  return std::nullopt;
}

void UpgradeRun::dropCopy() {
  // A copy on a server this desk cannot see is removed by connecting to it.
  if (hold_->server()) {
    // A restore of the copy left by a cancel goes on at the server to its end: the copy is removed after it.
    const QString copyName = QFileInfo(copyParams_.databaseName).fileName();
    for (int look = 0; look < 600; ++look) {
      QStringList inUse;
      try {
        inUse = shell::FirebirdServices::databasesInUse(live_);
      } catch (const shell::DbError&) {
      }
      if (std::none_of(inUse.cbegin(), inUse.cend(),
                       [&](const QString& name) { return name.endsWith(copyName, Qt::CaseInsensitive); }))
        break;
      QThread::msleep(200);
    }
  }
  if (visible_) {
    QFile::remove(copyParams_.databaseName);
  } else {
    shell::HeldMarker::dropIfThere(copyParams_);
    noteUpgradeCopy(live_, copyParams_.databaseName, false);
  }
}

QString UpgradeRun::othersText(const QStringList& others, bool ready) const {
  return (ready ? QStringLiteral("Обновлённая база данных готова и ждёт замены рабочей: к ней подключены другие "
                                 "рабочие места или программы (%1):\n%2\n\nЗакройте программу на них.")
                : QStringLiteral("Обновление базы данных ждёт: к ней подключены другие рабочие места или программы "
                                 "(%1):\n%2\n\nЗакройте программу на них. Обновление начнётся само, как только они "
                                 "отключатся."))
      .arg(others.size())
      .arg(others.join(u'\n'));
}

QString UpgradeRun::notReleasedText() const {
  return QStringLiteral("База данных %1 не обновлена: другие рабочие места не отключились.").arg(name_);
}

QString UpgradeRun::closeDown(int& version) {
  rollbackQuietly(db_);
  const QString online = hold_ ? hold_->end() : QString();
  const QString reconnect = reopen(db_, live_);
  if (hold_) dropCopy();
  version = reconnect.isEmpty() ? liveVersion(db_) : -1;
  QString state = version == result_.found ? QStringLiteral("Рабочая база данных не изменена (версия %1).").arg(version)
                  : version >= 0 ? QStringLiteral("Рабочая база данных имеет версию %1.").arg(version)
                                 : QStringLiteral("Версию рабочей базы данных прочитать не удалось. %1").arg(reconnect);
  if (!online.isEmpty())
    state += QStringLiteral(" База данных осталась закрытой для других рабочих мест: %1").arg(online);
  result_.reached = version >= 0 ? version : result_.found;
  return state;
}

QString UpgradeRun::callersNow() {
  if (!hold_ || !hold_->server()) return {};
  for (int look = 0; look < 30 && db_.isConnected(); ++look) {
    QString problem;
    const std::optional<QStringList> others = checkOtherDesks(db_, problem);
    if (others && !others->isEmpty())
      return QStringLiteral("\nК базе данных подключается: %1. Закройте эту программу, пока база данных обновляется.")
          .arg(others->join(QStringLiteral(", ")));
    QThread::msleep(100);
  }
  return {};
}

SchemaResult UpgradeRun::stopped(const QString& why, bool nameCallers) {
  // What the live database holds is told as it reads, not as this desk expects it.
  int version = -1;
  const QString state = closeDown(version);
  const QString reason = nameCallers ? why + callersNow() : why;
  result_.outcome = SchemaOutcome::Failed;
  result_.message = QStringLiteral(
                        "Обновление базы данных %1 остановлено: %2\n\n%3 %4\nУстраните причину и запустите "
                        "программу снова: обновление начнётся сначала.")
                        .arg(name_, reason, state, upgradeBackupAdvice(result_.backupFile));
  writeLog(options_, QStringLiteral("Обновление базы данных остановлено: %1").arg(QString(reason).simplified()));
  return result_;
}

SchemaResult UpgradeRun::cancelledAt(const QString& why) {
  int version = -1;
  const QString state = closeDown(version);
  writeLog(options_, QStringLiteral("Обновление базы данных отменено: %1").arg(QString(why).simplified()));
  return ended(SchemaOutcome::Declined,
               QStringLiteral("Обновление базы данных %1 отменено на этом рабочем месте. %2 Обновление будет "
                              "предложено снова при следующем запуске программы.")
                   .arg(name_, state));
}

SchemaResult UpgradeRun::stepFailed(const QString& where, const QString& serverText, const QString& statement) {
  return stopped(QStringLiteral("%1 не выполнен.\nОтвет сервера: %2%3")
                     .arg(where, serverText,
                          statement.isEmpty() ? QString() : QStringLiteral("\nОператор: ") + statement.left(500)));
}

SchemaResult UpgradeRun::ended(SchemaOutcome outcome, const QString& message) {
  result_.outcome = outcome;
  result_.message = message;
  writeLog(options_, message);
  return result_;
}

Stage UpgradeRun::closeForCopy() {
  rollbackQuietly(db_);
  // From here to the swap nobody attaches at all; a desk that slipped into the one place the backup had left
  // makes this fail, and what it may have written stays in the live database.
  try {
    hold_->take(shell::FirebirdServices::Shutdown::Full);
  } catch (const shell::DbError& error) {
    return stopped(QStringLiteral("к базе данных подключилось другое рабочее место во время резервной копии: %1")
                       .arg(error.text()),
                   true);
  }
  // Nobody can attach now; whoever came in between the backup and Full wrote where the backup cannot see.
  if (const QString came = hold_->cameInSinceBackup(); !came.isEmpty()) return stopped(came, true);
  drill(QStringLiteral("upgrade-held"));
  return std::nullopt;
}

Stage UpgradeRun::copy() {
  const QString copyText = QStringLiteral("Копия базы данных для обновления...");
  listener_.progress(copyText, 0, total_);
  try {
    // The restore tells each table it reads: the window stays painted and says how far it is.
    QElapsedTimer shown;
    shown.start();
    QStringList restoreErrors;
    dropCopy();
    // Where the server's files cannot be seen, the copy is listed first: a stop during its restore leaves it to
    // whoever comes next.
    if (!visible_) noteUpgradeCopy(live_, copyParams_.databaseName, true);
    const auto told = [&](const QString& line) {
      if (line.contains(QLatin1String("ERROR"), Qt::CaseInsensitive)) restoreErrors << line.trimmed();
      if (line.contains(QLatin1String("restoring data"))) drill(QStringLiteral("upgrade-copy-restoring"));
      if (listener_.cancelRequested()) throw UpgradeCancelled();
      if (shown.elapsed() < 200) return;
      shown.restart();
      listener_.progress(copyText + u'\n' + line.trimmed(), 0, total_);
    };
    // A copy a stopped desk had begun may still be restored by the server: it is waited for, two minutes at most.
    for (int look = 0;; ++look) {
      try {
        restoreErrors.clear();
        if (visible_) {
          shell::FirebirdServices::restore(copyParams_, result_.backupFile, true, told);
        } else {
          // A server this desk cannot see the files of cannot read the desk's backup: gbak sends it over, so that
          // the server holds nothing but databases, which can be dropped by connecting to them.
          shell::runGbak(shell::gbakProgram(options_.gbak), live_,
                         {QStringLiteral("-c"), QStringLiteral("-rep"), QStringLiteral("-v"), result_.backupFile,
                          shell::serverDatabaseName(copyParams_)},
                         told);
        }
        break;
      } catch (const UpgradeCancelled&) {
        throw;
      } catch (const std::exception& error) {
        if (look == 120 || !reasonOf(error).contains(QLatin1String("in use"))) throw;
        listener_.progress(QStringLiteral("Копия базы данных для обновления ждёт: сервер ещё занят копией, начатой "
                                          "при прошлом запуске..."),
                           0, total_);
        QThread::msleep(1000);
      }
    }
    if (!restoreErrors.isEmpty()) throw std::runtime_error(restoreErrors.join(u'\n').toStdString());
  } catch (const std::exception& error) {
    if (dynamic_cast<const UpgradeCancelled*>(&error)) return cancelledAt(reasonOf(error));
    // A copy that filled the server's disk is told as that, whatever words gbak found for it.
    const QString full =
        visible_ ? fullDiskText(QFileInfo(copyParams_.databaseName).absolutePath(), reasonOf(error),
                                QStringLiteral("для копии базы данных"), QFileInfo(live_.databaseName).size())
                 : QString();
    return stopped(
        QStringLiteral("копия базы данных для обновления не сделана: %1").arg(full.isEmpty() ? reasonOf(error) : full));
  }
  drill(QStringLiteral("upgrade-copy-restored"));
  try {
    copy_.open(copyParams_);
  } catch (const shell::DbError& error) {
    return stopped(QStringLiteral("копия базы данных для обновления не открылась: %1").arg(error.text()));
  }
  return std::nullopt;
}

Stage UpgradeRun::runSteps() {
  reached_ = result_.found;
  if (!versioned_) {
    try {
      execStatement(copy_, kVersionTableStatement);
      copy_.commit();
    } catch (const shell::DbError& error) {
      rollbackQuietly(copy_);
      copy_.close();
      return stepFailed(QStringLiteral("создание таблицы версии TDB_VERSION"), error.serverMessage(),
                        error.statement());
    }
    drill(QStringLiteral("upgrade-version-table"));
  }
  int done = 0;
  for (const SchemaStep& step : due_) {
    const QString title = QStringLiteral("Шаг %1 из %2: %3").arg(done + 1).arg(total_).arg(step.title);
    listener_.progress(title, done, total_);
    if (listener_.cancelRequested()) {
      copy_.close();
      return cancelledAt(QString::fromUtf8(UpgradeCancelled().what()));
    }
    try {
      rollbackQuietly(copy_);
      runStepScript(copy_, readScript(step.script),
                    [&](const QString& statement) { listener_.progress(title + u'\n' + statement, done, total_); });
      drill(QStringLiteral("upgrade-%1-run").arg(step.version));
      copy_.exec(QStringLiteral("UPDATE OR INSERT INTO TDB_VERSION (FID, FVERSION) VALUES (1, ?) MATCHING (FID)"),
                 {step.version});
      drill(QStringLiteral("upgrade-%1-written").arg(step.version));
      copy_.commit();
    } catch (const shell::DbError& error) {
      rollbackQuietly(copy_);
      copy_.close();
      return stepFailed(stepLabel(step), error.serverMessage().isEmpty() ? error.text() : error.serverMessage(),
                        error.statement());
    } catch (const std::exception& error) {
      rollbackQuietly(copy_);
      copy_.close();
      return stepFailed(stepLabel(step), QString::fromUtf8(error.what()), QString());
    }
    drill(QStringLiteral("upgrade-%1-committed").arg(step.version));
    reached_ = step.version;
    ++done;
    writeLog(options_,
             QStringLiteral("Обновление базы данных: %1 выполнен, версия %2").arg(stepLabel(step)).arg(step.version));
  }
  return std::nullopt;
}

Stage UpgradeRun::check() {
  // The copy is checked before it may become the live database: the version it says, then the engine's own
  // validation of every page, record and index.
  const QString checkText = QStringLiteral("Проверка обновлённой базы данных...");
  listener_.progress(checkText, total_, total_);
  try {
    const int version = readSchemaVersion(copy_);
    copy_.rollback();
    if (const qint64 differed = mendKeptBalances(copy_); differed > 0)
      writeLog(options_, QStringLiteral("Обновление базы данных: остатки в %1 строках не совпадали с журналом "
                                        "движения товаров и пересчитаны")
                             .arg(differed));
    copy_.close();
    if (version != newest_)
      throw std::runtime_error(QStringLiteral("она имеет версию %1 вместо %2").arg(version).arg(newest_).toStdString());
    QStringList faults;
    QElapsedTimer shown;
    shown.start();
    shell::FirebirdServices::validate(copyParams_, [&](const QString& line) {
      if (line.contains(QLatin1String("error"), Qt::CaseInsensitive)) faults << line.trimmed();
      if (listener_.cancelRequested()) throw UpgradeCancelled();
      if (shown.elapsed() < 200) return;
      shown.restart();
      listener_.progress(checkText + u'\n' + line.trimmed(), total_, total_);
    });
    if (!faults.isEmpty()) throw std::runtime_error(faults.join(u'\n').toStdString());
  } catch (const std::exception& error) {
    rollbackQuietly(copy_);
    copy_.close();
    if (dynamic_cast<const UpgradeCancelled*>(&error)) return cancelledAt(reasonOf(error));
    return stopped(QStringLiteral("обновлённая база данных не прошла проверку: %1").arg(reasonOf(error)));
  }
  drill(QStringLiteral("upgrade-copy-checked"));
  return std::nullopt;
}

Stage UpgradeRun::swap() {
  LiveHold& hold = *hold_;
  // The swap needs the database to itself, as the steps did: a desk that came meanwhile would go on with the
  // file that is about to be replaced. On a server the hold keeps everybody out already.
  while (!hold.server()) {
    const std::optional<QStringList> others = checkOtherDesks(db_, result_.message);
    if (!others) return stopped(result_.message);
    if (others->isEmpty()) break;
    const bool waited = waitReleased(db_, listener_, othersText(*others, true));
    if (const QString reconnect = reopen(db_, live_); !reconnect.isEmpty()) return stopped(reconnect);
    if (!waited) {
      int version = -1;
      closeDown(version);
      return ended(SchemaOutcome::Declined, notReleasedText());
    }
  }
  db_.close();
  if (hold.server()) {
    // The hold must still stand: a database somebody could attach to meanwhile may hold what they wrote.
    try {
      shell::Db probe;
      probe.open(live_);
      probe.close();
      return stopped(QStringLiteral("база данных перестала быть закрытой для других рабочих мест до замены"));
    } catch (const shell::DbError&) {
    }
  }
  QString swapError;
  if (visible_) {
    // The copy's pages reach the disk before its name changes: a power cut after the rename finds it whole.
    swapError = syncFile(copyParams_.databaseName);
    // One rename: the live name holds the old file or the upgraded one, never a mix.
    if (swapError.isEmpty() && std::rename(QFile::encodeName(copyParams_.databaseName).constData(),
                                           QFile::encodeName(live_.databaseName).constData()) != 0)
      swapError = QStringLiteral("файл %1 не заменён").arg(QDir::toNativeSeparators(live_.databaseName));
    if (swapError.isEmpty()) {
      hold.replaced();
      syncFile(QFileInfo(live_.databaseName).absolutePath());
    }
  } else {
    // A server's file this desk cannot see and so cannot rename: the live database is restored over itself from
    // a backup of the checked copy, the engine having no other way. A mark on the server names the copy meanwhile,
    // so that a restore a stop cuts short is finished from the copy at the next start.
    const QString swapText = QStringLiteral("Замена рабочей базы данных обновлённой...");
    QElapsedTimer shown;
    shown.start();
    try {
      shell::replaceInPlace(live_, copyParams_, reached_, shell::gbakProgram(options_.gbak),
                            result_.backupFile + QStringLiteral(".upgraded"), [&](const QString& line) {
                              if (line.isEmpty() && shown.elapsed() < 200) return;
                              shown.restart();
                              listener_.progress(swapText + u'\n' + line, total_, total_);
                            });
      hold.replaced();
    } catch (const shell::SwapCutShort& error) {
      // The live database may be cut short: it is not brought on line as it is, and the copy stays.
      hold.replaced();
      hold.end();
      const shell::SwapRecovery again = shell::finishInterruptedSwap(live_, options_.gbak, options_.backupFolder);
      if (!again.finished)
        return ended(SchemaOutcome::Failed,
                     QStringLiteral("Обновление базы данных %1: замена рабочей базы данных обновлённой копией "
                                    "прервана: %2\n\nРабочая база данных может быть неполной. Обновлённая копия "
                                    "осталась на сервере: при следующем запуске программа закончит замену из неё. %3")
                         .arg(name_, QString::fromUtf8(error.what()), upgradeBackupAdvice(result_.backupFile)));
      writeLog(options_, again.message);
    } catch (const std::exception& error) {
      swapError = reasonOf(error);
    }
  }
  reconnect_ = swapError.isEmpty() ? reopenUpgraded(db_, live_, reached_) : reopen(db_, live_);
  if (swapError.isEmpty()) return std::nullopt;
  result_.message = swapError;
  if (!reconnect_.isEmpty()) result_.message += u'\n' + reconnect_;
  return stopped(QStringLiteral("обновлённая база данных не заменила рабочую: %1").arg(result_.message));
}

SchemaResult UpgradeRun::release() {
  drill(QStringLiteral("upgrade-swapped"));
  // The mark goes only now, with the live database read: a stop before leaves the replace to the next start.
  if (!visible_ && reconnect_.isEmpty()) shell::endSwap(live_, copyParams_);
  if (visible_ || reconnect_.isEmpty()) dropCopy();
  // What the desk goes on with is what the live name holds now, read from it.
  result_.reached = reconnect_.isEmpty() ? liveVersion(db_) : reached_;
  if (reconnect_.isEmpty() && result_.reached != reached_) {
    rollbackQuietly(db_);
    db_.close();
    return ended(SchemaOutcome::Failed,
                 QStringLiteral("Обновлённая база данных %1 заменила рабочую, но подключение к ней читает версию %2 "
                                "вместо %3. Работа на этом рабочем месте остановлена: запустите программу снова.")
                     .arg(name_)
                     .arg(result_.reached)
                     .arg(reached_));
  }
  if (!reconnect_.isEmpty())
    return ended(
        SchemaOutcome::Failed,
        QStringLiteral("База данных %1 обновлена до версии %2, но %3").arg(name_).arg(reached_).arg(reconnect_));
  dropLeftoverCopies(live_);
  listener_.progress(QStringLiteral("База данных обновлена до версии %1").arg(result_.reached), total_, total_);
  result_.outcome = SchemaOutcome::Upgraded;
  writeLog(options_, QStringLiteral("База данных %1 обновлена до версии %2").arg(name_).arg(result_.reached));
  return result_;
}

}  // namespace

SchemaResult bringSchemaUp(shell::Db& db, const SchemaUpgradeOptions& options, SchemaUpgradeListener& listener) {
  // A run that waited while another desk changed the database starts over from its version, its own hold let go
  // first (the run ends before the next begins).
  for (;;) {
    UpgradeRun run(db, options, listener);
    std::optional<SchemaResult> end;
    for (Stage (UpgradeRun::*stage)() :
         {&UpgradeRun::readVersion, &UpgradeRun::ask, &UpgradeRun::holdDatabase, &UpgradeRun::backUp,
          &UpgradeRun::closeForCopy, &UpgradeRun::copy, &UpgradeRun::runSteps, &UpgradeRun::check, &UpgradeRun::swap})
      if ((end = (run.*stage)())) break;
    if (run.startsOver()) continue;
    return end ? *end : run.release();
  }
}

}  // namespace admin
