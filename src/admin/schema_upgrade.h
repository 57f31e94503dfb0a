// The schema version of a database and its upgrade at connect: a backup first, then each numbered step in its own
// transaction.
#pragma once

#include "shell/db.h"
#include "shell/logs.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace admin {

// The schema this program works with: the last step of db/upgrade, the one
// db/create.sql makes whole and writes into TDB_VERSION.
inline constexpr int kSchemaVersion = 29;

// A numbered step: its file of db/upgrade (a resource of the program).
struct SchemaStep {
  int version = 0;  // what the database is once the step is done
  QString title;    // what it does, for the operator
  QString script;   // the file's path, ":/db/upgrade/..."
};
const std::vector<SchemaStep>& schemaSteps();

// The version a database says it has: its TDB_VERSION row; 0 with no such
// table, or with the table and no row yet (an upgrade that made the table
// and stopped). Throws shell::DbError.
int readSchemaVersion(shell::Db& db);

// What an upgrade tells and asks. The program's window answers through
// dialogs; a desk without a screen and the tests answer themselves.
class SchemaUpgradeListener {
 public:
  virtual ~SchemaUpgradeListener() = default;
  // The database is older: what was found and what will be done. False
  // leaves it as it is (nothing written).
  virtual bool confirm(const QString& text) = 0;
  // Other attachments keep the upgrade waiting: `text` says which. Returns
  // after a pause of its own to be asked again; false gives up (nothing written).
  virtual bool waitForOthers(const QString& text) = 0;
  // `done` of `total` steps finished; `text` is what runs now.
  virtual void progress(const QString& text, int done, int total) = 0;
  // Asked now and then while a long step runs (the backup, the copy, a step,
  // the check): true stops the upgrade there, before the swap, and the live
  // database stays as it was.
  virtual bool cancelRequested() { return false; }
};

struct SchemaUpgradeOptions {
  QString backupFolder;              // where the backup goes, made when missing
  const shell::Logs* log = nullptr;  // the event log: every step and failure
  QString gbak;                      // the backup tool for a server; empty: looked up on the PATH
  // The steps to run; empty: the program's own. The drills put a failing one in.
  std::vector<SchemaStep> steps;
  // This desk's name, which its copy carries and other desks are told while
  // it upgrades; empty: the computer's name.
  QString desk;
};

enum class SchemaOutcome {
  Current,   // nothing to do
  Upgraded,  // brought up to kSchemaVersion
  Newer,     // made by a newer program: refused, nothing written
  NotOurs,   // not a database of this program: refused, nothing written
  Declined,  // the operator did not let it upgrade, stopped waiting or cancelled it: the live database as it was
  Failed,    // a backup, the copy, a step or its check failed: the live database is as it was
};

struct SchemaResult {
  SchemaOutcome outcome = SchemaOutcome::Failed;
  int found = 0;    // the version at connect
  int reached = 0;  // the version now
  QString message;  // for the operator; empty when nothing is to be said
  QString backupFile;
  bool usable() const { return outcome == SchemaOutcome::Current || outcome == SchemaOutcome::Upgraded; }
};

// At connect, before anything else reads or writes: an older database is
// brought up to kSchemaVersion. The operator is told what will be done; on
// a server the upgrade waits until no other attachment is left; a backup is
// taken (the engine's service manager in this process for an embedded file,
// gbak for a server). On a server the database is shut down by the engine
// from the backup to the swap (single-user while gbak reads it, then closed to
// every attachment), so that nothing another desk could write is lost; other
// desks are refused meanwhile and told which desk upgrades. After every wait
// the version is read again: a database another desk brought up meanwhile
// needs nothing more. The backup is restored (by the engine's service manager,
// on a server by the server) into upgradeCopyPath() beside the live file, each
// missing step runs there in a transaction of its own, the copy is checked
// (its version, the engine's validation) and only then takes the live file's
// place in one rename, while no other desk is attached. Until that rename the
// live file is as it was: a failure or a stop at any moment leaves it so, and
// the next start begins again from it. A newer database or one that is not
// this program's is refused with nothing written. Never throws; the result
// says what happened.
SchemaResult bringSchemaUp(shell::Db& db, const SchemaUpgradeOptions& options, SchemaUpgradeListener& listener);

// The copy an upgrade restores, upgrades and checks beside the live file. A
// stop leaves it behind: removeRestoreLeftover() removes it at the next start.
QString upgradeCopyPath(const QString& databasePath, const QString& desk = {});

// The newest copy taken before an upgrade of `databasePath` in `folder`
// ("<name>-v<version>-<moment>.fbk"); empty when there is none.
QString latestUpgradeBackup(const QString& folder, const QString& databasePath);

// What the operator is told when the database cannot be used: where the copy
// taken before an upgrade lies and how to put it back. Empty without a copy.
QString upgradeBackupAdvice(const QString& backupFile);

}  // namespace admin
