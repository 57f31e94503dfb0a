// The maintenance tools of the settings window: the full recalculation, the deletions, the ledger clean-up, a script
// run.
#pragma once

#include "admin/backup.h"
#include "shell/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace admin {

struct MaintenanceOutcome {
  enum class Result {
    Done,          // finished; `message` may add a note
    Refused,       // bad input: nothing ran; `message` says why
    NoBackup,      // the backup taken first failed: nothing changed; `message` says why
    Failed,        // the work failed and was rolled back: `message` is the reason
    NoWarehouses,  // the clean-up's warehouse settings are empty or not numbers: nothing ran
  };
  Result result = Result::Failed;
  QString message;
  QString backupFile;
  QString repairError;  // the recalculation: the repair failed (rolled back), the backup still ran
  QString logError;     // the script run: its log lost lines (the file and the reason); the run went on
  bool ok() const { return result == Result::Done; }
};

// A start date typed as "DD.MM.YYYY" (or "D.M.YYYY"); invalid for any other text.
QDate typedDate(const QString& text);

// The full recalculation: the balance repair from `fromText` to today (its
// chains in short units) and every kept total made anew from the rows
// (stock::rebuildEveryKeptTotal, one unit), then a backup ("yymmdd_hhmm")
// and the restore over the live database as the backup command does. No
// transaction is open while the listener tells the operator anything. A
// text that is not a date runs nothing; on a server, neither does a run
// while other desks are attached (Refused, naming them).
MaintenanceOutcome fullRecalculation(shell::Db& db, const QString& fromText, const BackupSettings& settings,
                                     BackupListener& listener, const QDateTime& now = QDateTime::currentDateTime());

// A backup into the archive folder before a deletion ("yymmdd_hhmm").
MaintenanceOutcome backupBeforeChange(shell::Db& db, const BackupSettings& settings, const QDateTime& now);

// "Удаление всех операций" after a backup.
MaintenanceOutcome deleteAllOperationsSaved(shell::Db& db, const BackupSettings& settings,
                                            const QDateTime& now = QDateTime::currentDateTime());

// "Удаление товаров группы №": the ledger rows, receipt, sale and stocktaking
// lines of the group's goods, then the goods, in one unit after a backup.
// The group is a whole number from 0 to 500.
MaintenanceOutcome deleteGoodsGroup(shell::Db& db, const QString& groupText, const BackupSettings& settings,
                                    const QDateTime& now = QDateTime::currentDateTime());

struct WarehouseSettings {
  bool dubl_sklad = false;
  QString sklad, sklad2, firm, firm2;
};

// "Очистка остатков": the ledger keeps only the set warehouses' rows, each row
// takes its goods card's warehouse, and each warehouse's rows its firm code;
// one unit after a backup; every kept total (stock::rebuildEveryKeptTotal) is
// made anew within it.
MaintenanceOutcome cleanLedger(shell::Db& db, const WarehouseSettings& warehouses, const BackupSettings& settings,
                               const QDateTime& now = QDateTime::currentDateTime());

// Runs the script file on a connection of its own, in one transaction (its
// COMMIT lines commit); each statement and its result or error goes to
// `logPath`. The first error rolls back what is not committed and names the
// script's line. A log that cannot be made refuses the run; one that stops
// taking lines (a full disk) is told in `logError` and the run goes on.
MaintenanceOutcome runScriptFile(const shell::ConnectionParams& params, const QString& scriptPath,
                                 const QString& logPath);

}  // namespace admin
