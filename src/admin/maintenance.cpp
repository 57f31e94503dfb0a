/*
 * Carries out the settings window's heavy database work: recalculation, deletions, ledger clean-up
 * and script runs. The deletions and the clean-up share one path: check the input, make a backup,
 * then run the change and roll it back if it throws. The recalculation goes the other way round,
 * repairing first and then backing up and restoring that backup over the live database. A script
 * run uses a separate connection and makes no backup, but writes a log as it goes. Each of these
 * reports through a MaintenanceOutcome instead of letting the expected errors out.
 */
#include "admin/maintenance.h"

#include "admin/backup.h"
#include "admin/desk_names.h"
#include "catalog/catalog_reload.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"
#include "shell/sql_script.h"
#include "shell/whole_file.h"
#include "stock/balance_repair.h"
#include "stock/kept_totals_check.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cerrno>
#include <optional>

namespace admin {

namespace {

using Result = MaintenanceOutcome::Result;

// The remaining fields stay empty; callers fill in the backup file or an error text afterwards
// where they have one.
MaintenanceOutcome outcome(Result result, const QString& message = {}) {
  MaintenanceOutcome o;
  o.result = result;
  o.message = message;
  return o;
}

// The whole trimmed text must be an integer: " 12 " passes, while "12a" and an empty text do not.
bool isWarehouseKey(const QString& text) {
  bool ok = false;
  text.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

// The second pattern is tried only when the two-digit one fails, so single-digit days and months
// are accepted too. A text that fits neither gives an invalid date, which the caller has to test.
QDate typedDate(const QString& text) {
  const QString trimmed = text.trimmed();
  QDate date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
  if (!date.isValid()) date = QDate::fromString(trimmed, QStringLiteral("d.M.yyyy"));
  return date;
}

MaintenanceOutcome fullRecalculation(shell::Db& db, const QString& fromText, const BackupSettings& settings,
                                     BackupListener& listener, const QDateTime& now) {
  // The repair runs from this date to today, so a later date would give an empty or reversed range
  // and is refused along with text that is no date.
  const QDate from = typedDate(fromText);
  if (!from.isValid() || from > now.date())
    return outcome(Result::Refused, QStringLiteral("«%1» — не дата начала пересчета: введите её как ДД.ММ.ГГГГ, не "
                                                   "позже сегодняшней. Ничего не выполнено.")
                                        .arg(fromText.trimmed()));
  // Asked before the repair starts, so that a bad archive folder is found before the long work and
  // before anything is changed.
  const QString problem = archiveFolderProblem(settings.archFolder);
  if (!problem.isEmpty()) return outcome(Result::NoBackup, problem + QStringLiteral(" Ничего не выполнено."));
  // Every kept total is written anew and the database replaced after: on a
  // server, not while other desks work on it (their sales would wait for
  // the rebuild, and the replacement would be refused at the end anyway).
  if (!shell::ConnectionParams::isEmbeddedHost(db.params().hostName)) {
    // No value means that the list of desks could not be read, and the run stops as Failed; an
    // empty list means that no other desk was found, and the run goes on.
    QString attachmentsProblem;
    const std::optional<QStringList> others = checkOtherDesks(db, attachmentsProblem);
    if (!others) return outcome(Result::Failed, attachmentsProblem + QStringLiteral(" Ничего не выполнено."));
    if (!others->isEmpty())
      return outcome(Result::Refused,
                     QStringLiteral("Полный перерасчет остатков переписывает все итоги и заменяет базу данных: он не "
                                    "выполняется, пока к ней подключены другие рабочие места (%1):\n%2\n"
                                    "Закройте программу на них и повторите. Ничего не выполнено.")
                         .arg(others->size())
                         .arg(others->join(u'\n')));
  }

  // Starts as Done and stays so even when the repair throws: that reason goes into `repairError`,
  // and the backup and restore still follow. Callers must look at `repairError` as well as at
  // ok().
  MaintenanceOutcome result = outcome(Result::Done);
  try {
    // The chains in short units, then every kept total made anew from the
    // rows, whatever deleted or spoilt them.
    stock::repairBalances(db, from, now.date());
    stock::rebuildEveryKeptTotal(db);
  } catch (const std::exception& error) {
    rollbackQuietly(db);
    result.repairError = reasonOf(error);
  }

  const QString folder = settings.archFolder.trimmed();
  const QString file = QDir(folder).filePath(freeBackupName(folder, now, QStringLiteral("yyMMdd_HHmm")));
  // Must come before the first listener call: the listener may wait for the operator, and an open
  // transaction would be held all that time.
  endTransactionBeforeAsking(db);
  listener.stage(BackupListener::Stage::CopyingDatabase);
  try {
    makeBackup(db, file, settings.noGarbageCollection);
  } catch (const std::exception& error) {
    return outcome(Result::NoBackup, QStringLiteral("Резервная копия в папку %1 не сделана: %2\nБаза данных не "
                                                    "заменена.")
                                         .arg(QDir::toNativeSeparators(folder), reasonOf(error)));
  }
  // Set as soon as the file exists, so that a failed restore below still tells the operator which
  // backup was kept.
  result.backupFile = file;
  shell::drillPoint("backup-written");
  listener.readyToRestore();
  // The restore source is the backup just written, so the live database is replaced by a copy of
  // its own repaired state.
  const SwapOutcome swap = restoreOverLive(db, file, {}, nullptr);
  if (!swap.ok) {
    result.result = Result::Failed;
    result.message =
        swap.message + QStringLiteral("\nРезервная копия сохранена: %1").arg(QDir::toNativeSeparators(file));
    return result;
  }
  // Indices that stay off do not make the run fail: the result remains Done and the message lists
  // them, one to a line.
  const QStringList failed = reactivateIndices(db);
  if (!failed.isEmpty()) result.message = QStringLiteral("Не включены индексы:\n%1").arg(failed.join(u'\n'));
  return result;
}

// Makes the backup and touches no data. The caller may begin its change only when the outcome is
// ok(), which changeAfterBackup tests.
MaintenanceOutcome backupBeforeChange(shell::Db& db, const BackupSettings& settings, const QDateTime& now) {
  const QString problem = archiveFolderProblem(settings.archFolder);
  if (!problem.isEmpty()) return outcome(Result::NoBackup, problem + QStringLiteral(" Ничего не удалено."));
  const QString folder = settings.archFolder.trimmed();
  const QString file = QDir(folder).filePath(freeBackupName(folder, now, QStringLiteral("yyMMdd_HHmm")));
  try {
    makeBackup(db, file, settings.noGarbageCollection);
  } catch (const std::exception& error) {
    return outcome(Result::NoBackup, QStringLiteral("Резервная копия в папку %1 не сделана: %2\nНичего не удалено.")
                                         .arg(QDir::toNativeSeparators(folder), reasonOf(error)));
  }
  MaintenanceOutcome saved = outcome(Result::Done);
  // The path travels in the outcome through the change that follows, so the operator can be told
  // where the earlier state is kept.
  saved.backupFile = file;
  return saved;
}

namespace {

// The change after a backup: nothing is done when the backup is not made, and
// a change that fails is rolled back with its reason in the outcome.
template <class Change>
MaintenanceOutcome changeAfterBackup(shell::Db& db, const BackupSettings& settings, const QDateTime& now,
                                     Change&& change) {
  // This outcome is also the final one. When the change fails, only the result and message are
  // overwritten, and `backupFile` still names the backup made before it.
  MaintenanceOutcome result = backupBeforeChange(db, settings, now);
  if (!result.ok()) return result;
  try {
    change();
  } catch (const std::exception& error) {
    // Rolled back before the outcome is returned, so the connection is not left holding half of a
    // deletion.
    rollbackQuietly(db);
    result.result = Result::Failed;
    result.message = reasonOf(error);
  }
  return result;
}

}  // namespace

MaintenanceOutcome deleteAllOperationsSaved(shell::Db& db, const BackupSettings& settings, const QDateTime& now) {
  // The change is a lambda so that it runs after the backup; an exception from the deletion comes
  // back as Failed with its reason.
  return changeAfterBackup(db, settings, now, [&db] { catalog::deleteAllOperations(db); });
}

MaintenanceOutcome deleteGoodsGroup(shell::Db& db, const QString& groupText, const BackupSettings& settings,
                                    const QDateTime& now) {
  bool number = false;
  const int group = groupText.trimmed().toInt(&number);
  // Checked before the backup, so a mistyped group neither creates a file nor deletes anything.
  // Both ends count: 0 and 500 are accepted, -1 and 501 are refused.
  if (!number || group < 0 || group > 500)
    return outcome(Result::Refused,
                   QStringLiteral("Номер группы «%1» должен быть целым числом от 0 до 500. Ничего не удалено.")
                       .arg(groupText.trimmed()));
  return changeAfterBackup(db, settings, now, [&db, group] {
    shell::PostingUnit unit(db);
    // Dependent rows are found through the goods cards, so the cards in TNOMENKL have to go last.
    // Were they deleted first, this subselect would find no goods and the rows of the four tables
    // would stay behind.
    const QString ofGroup = QStringLiteral(" where FTOVAR in (select FID from TNOMENKL where FGROUP = ?)");
    for (const char* table : {"TOSTATOK", "TDDPRICHOD", "TDDRASCHOD", "TINVS"})
      db.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)) + ofGroup, {group});
    db.exec(QStringLiteral("delete from TNOMENKL where FGROUP = ?"), {group});
    shell::drillPoint("deletion-before-commit");
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  });
}

MaintenanceOutcome cleanLedger(shell::Db& db, const WarehouseSettings& warehouses, const BackupSettings& settings,
                               const QDateTime& now) {
  // The second warehouse is checked only when `dubl_sklad` is on; otherwise it may be empty. The
  // check comes before the backup and guarantees that the toInt() calls below get real numbers.
  if (!isWarehouseKey(warehouses.sklad) || (warehouses.dubl_sklad && !isWarehouseKey(warehouses.sklad2)))
    return outcome(Result::NoWarehouses);
  const QString sklad = warehouses.sklad.trimmed();
  const QString sklad2 = warehouses.sklad2.trimmed();
  return changeAfterBackup(db, settings, now, [&] {
    shell::PostingUnit unit(db);
    // Rows are sorted out by the warehouse they hold now, before the next statement overwrites it.
    // A row with a null FSCLAD is not deleted, since in SQL a comparison with null is not true.
    if (warehouses.dubl_sklad)
      db.exec(QStringLiteral("delete from TOSTATOK where FSCLAD <> ? and FSCLAD <> ?"),
              {sklad.toInt(), sklad2.toInt()});
    else
      db.exec(QStringLiteral("delete from TOSTATOK where FSCLAD <> ?"), {sklad.toInt()});
    // Each remaining row takes its warehouse from its goods card; for a row without a card the
    // subselect gives null. The firm codes below depend on this new value, so the order must be
    // kept.
    db.exec(
        QStringLiteral("update TOSTATOK a set a.FSCLAD = (select b.FSKLAD from TNOMENKL b where b.FID = a.FTOVAR)"));
    struct Change {
      QVariant fid;
      QString firm;
    };
    // The needed updates are collected first and run after the reading is over, so the table is
    // not changed under the open query.
    std::vector<Change> changes;
    QSqlQuery rows = db.exec(QStringLiteral("select FID, FSCLAD, FPFIRM from TOSTATOK"));
    while (shell::Db::next(rows)) {
      // A null warehouse becomes an empty text. It cannot match `sklad`, which passed the number
      // check and so is not empty.
      const QString warehouse = rows.value(1).isNull() ? QString() : rows.value(1).toString();
      const QString firm = rows.value(2).toString().trimmed();
      // Both tests read the firm code as it was read: with one warehouse for
      // both settings the second one wins where the first one changed it.
      if (warehouse == sklad && firm != warehouses.firm) changes.push_back({rows.value(0), warehouses.firm});
      if (warehouse == sklad2 && firm != warehouses.firm2) changes.push_back({rows.value(0), warehouses.firm2});
    }
    // Lets go of the finished select before the updates start on the same table.
    rows = QSqlQuery();
    // Applied in the order collected, which matters for a row listed twice. With warehouse 3 in
    // both settings, firms A and B and a row holding C, the row is queued for A and then for B,
    // and ends with B.
    for (const Change& change : changes)
      db.execPrepared(QStringLiteral("update TOSTATOK set FPFIRM = ? where FID = ?"), {change.firm, change.fid});
    // Rows moved between warehouses: every kept total follows the ledger as it now is.
    stock::rebuildEveryKeptTotal(db);
    shell::drillPoint("deletion-before-commit");
    // The rebuilt totals are committed together with the ledger rows, so an error in either undoes
    // both.
    unit.commit();
  });
}

namespace {

// The script run's log, written as the run goes so that a stop leaves what
// was done. A write that fails is remembered once; the run goes on.
class ScriptLog {
 public:
  explicit ScriptLog(const QString& path) : path_(path) {
    // An existing log is emptied here, so the file describes one run only. The error number is
    // kept at once, before another call can change errno.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) code_ = errno;
  }
  // finish() may already have been called: it sets the descriptor to -1, so the file is not closed
  // a second time.
  ~ScriptLog() { finish(); }
  ScriptLog(const ScriptLog&) = delete;
  ScriptLog& operator=(const ScriptLog&) = delete;

  bool opened() const { return fd_ >= 0; }
  ScriptLog& operator<<(const QString& text) {
    // After the first failure nothing more is written, so the log is a beginning of the full text
    // and has no gaps in the middle.
    if (fd_ < 0 || code_ != 0) return *this;
    const QByteArray bytes = text.toUtf8();
    const char* from = bytes.constData();
    qsizetype left = bytes.size();
    // One write may take only part of the text. If 60 of 100 bytes go down, the next round starts
    // at byte 60 with 40 left.
    while (left > 0) {
      const ssize_t done = ::write(fd_, from, static_cast<size_t>(left));
      // A signal interrupted the call before anything was written; the same bytes are tried again
      // and no error is kept.
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) {
        // A write that returns 0 sets no errno, so it is recorded as a full disk; without this the
        // loop would not end.
        code_ = done < 0 ? errno : ENOSPC;
        break;
      }
      from += done;
      left -= done;
    }
    return *this;
  }
  // Closes the file; empty when every line went down, else what was lost and why.
  QString finish() {
    if (fd_ >= 0) {
      // Closing can report a write error that came late. It is kept only when there is none yet,
      // so the first cause is the one told.
      if (::close(fd_) != 0 && code_ == 0) code_ = errno;
      fd_ = -1;
    }
    if (code_ == 0) return {};
    return QStringLiteral("Журнал %1 записан не полностью: %2.")
        .arg(QDir::toNativeSeparators(path_), shell::fileErrorReason(code_, path_));
  }
  // Meaningful only after opened() gave false, when the code holds the reason of the failed open.
  QString openError() const {
    return QStringLiteral("Файл %1 не записан: %2")
        .arg(QDir::toNativeSeparators(path_), shell::fileErrorReason(code_, path_));
  }

 private:
  QString path_;
  int fd_ = -1;
  int code_ = 0;
};

MaintenanceOutcome runScript(const shell::ConnectionParams& params, const QString& scriptPath, const QString& script,
                             ScriptLog& log) {
  log << QStringLiteral("Скрипт %1\n").arg(QDir::toNativeSeparators(scriptPath));
  shell::Db db;
  // A connection that fails is written to the log as well, so the log explains a run in which no
  // statement was executed.
  try {
    db.open(params);
  } catch (const shell::DbError& error) {
    log << error.text() + u'\n';
    return outcome(Result::Failed, error.text());
  }
  qsizetype cursor = 0;
  int line = 1;
  for (const QString& statement : shell::SqlScript::split(script)) {
    // The statement's first line, found in the text after the one before it.
    const QString head = statement.section(u'\n', 0, 0).trimmed();
    const qsizetype at = script.indexOf(head, cursor);
    if (at >= 0) {
      line += static_cast<int>(script.mid(cursor, at - cursor).count(u'\n'));
      cursor = at;
    }
    // Logged before it is executed, so that if the program stops during a statement, the log ends
    // with that statement and no "Ok".
    log << QStringLiteral("-- строка %1\n%2\n").arg(line).arg(statement);
    // Spaces and line breaks are collapsed and the case is levelled for the comparison only, so
    // "commit" and "Commit  Work" are both recognised. These go through the connection's own
    // commit methods; any other statement is executed as it was written.
    const QString word = statement.simplified().toUpper();
    try {
      if (word == QStringLiteral("COMMIT") || word == QStringLiteral("COMMIT WORK"))
        db.commit();
      else if (word == QStringLiteral("COMMIT RETAIN") || word == QStringLiteral("COMMIT WORK RETAIN"))
        db.commitRetaining();
      else
        db.exec(statement);
      log << QStringLiteral("Ok\n");
    } catch (const shell::DbError& error) {
      // Undoes the work since the script's last commit; what its earlier COMMIT lines saved stays
      // in the database. The statements after the failed one are not run.
      rollbackQuietly(db);
      const QString message = QStringLiteral("Ошибка в строке %1 скрипта %2: %3\nНевыполненные изменения отменены.")
                                  .arg(line)
                                  .arg(QFileInfo(scriptPath).fileName(), error.text());
      log << message + u'\n';
      return outcome(Result::Failed, message);
    }
  }
  try {
    // Saves what follows the script's last COMMIT, or all of its work when it has none. A failure
    // here counts as a failed run and is rolled back.
    db.commit();
  } catch (const shell::DbError& error) {
    rollbackQuietly(db);
    log << error.text() + u'\n';
    return outcome(Result::Failed, error.text());
  }
  log << QStringLiteral("Выполнено.\n");
  return outcome(Result::Done, QStringLiteral("Ok"));
}

}  // namespace

MaintenanceOutcome runScriptFile(const shell::ConnectionParams& params, const QString& scriptPath,
                                 const QString& logPath) {
  // The script is opened before the log, so a script that cannot be read does not empty the log of
  // an earlier run.
  QFile source(scriptPath);
  if (!source.open(QIODevice::ReadOnly))
    return outcome(
        Result::Refused,
        QStringLiteral("Файл %1 не прочитан: %2").arg(QDir::toNativeSeparators(scriptPath), source.errorString()));
  const QString script = QString::fromUtf8(source.readAll());
  ScriptLog log(logPath);
  if (!log.opened()) return outcome(Result::Refused, log.openError());
  MaintenanceOutcome result = runScript(params, scriptPath, script, log);
  // Closed here and not left to the destructor, because an error on closing has to reach the
  // outcome. It changes neither the result nor the message, so a script that ran remains Done.
  result.logError = log.finish();
  return result;
}

}  // namespace admin
