// The hold an upgrade keeps on a server's database (the engine's shutdown) and what another desk is told meanwhile.
#pragma once

#include "shell/db.h"
#include "shell/firebird_services.h"

#include <QString>

namespace shell {

// This computer's name as the copies of an upgrade carry it: letters,
// digits, '-' and '_' only.
QString thisDeskName();
// The desk's name as a file name may carry it.
QString deskNameForFile(const QString& desk);

// "<database>.upgrading-<desk>": the copy an upgrade on `desk` restores,
// upgrades and checks beside the live file. Each desk's copy has a name of
// its own, so no desk removes another's.
QString upgradeCopyPath(const QString& databasePath, const QString& desk);
// "<copy>.hold": the small database the upgrading desk keeps open on the
// server while the live one is shut down (shell::HeldMarker).
QString upgradeMarkerPath(const QString& databasePath, const QString& desk);

// "<database>.upgrade-lock": made by the desk that upgrades and held open from
// before the hold is taken until its connection reads the upgraded database.
// The server makes a database only where none is, so only one desk at a time
// upgrades; the others wait and read the version again.
QString upgradeLockPath(const QString& databasePath);
// Makes and holds the lock for the database `live` names. False when another
// desk's upgrade holds it; a lock nobody holds (its desk stopped dead, or the
// server stopped while making it) is removed first, whatever state it is in.
// Throws DbError when the server cannot be asked.
bool claimUpgradeLock(HeldMarker& lock, const ConnectionParams& live);

// Holds the small database `marker` of the server beside `live` (made when
// missing). One that a stop left unreadable and nobody has open is removed
// (the server's drop, else the file where this desk sees it) or made anew
// over. Throws DbError when it can be neither held nor made.
void holdOverLeftover(HeldMarker& held, const ConnectionParams& marker, const ConnectionParams& live);

// Removes an upgrade's lock beside `live` that nobody holds (one an ended upgrade or replace left); quiet.
void dropFreeUpgradeLock(const ConnectionParams& live);

// Whether an upgrade's lock beside `live` is held now (its desk upgrades): a
// desk does not attach meanwhile, not even to look, since whoever comes into
// the one place a backup's shutdown leaves counts as a write.
bool upgradeLockHeld(const ConnectionParams& live);

// Whether the server has `params.databaseName` open (somebody attached to it).
// Throws DbError when the service manager cannot be asked.
bool openOnServer(const ConnectionParams& params);

// The desk whose upgrade the server is working for now on `databasePath`
// (its mark or its copy is open on the server); empty when none is, or the
// server cannot tell. Throws DbError when the service manager cannot be asked.
QString upgradingDesk(const ConnectionParams& params);

// "<database>.upgrade-shut": made by the upgrading desk just before it shuts
// the live database down, removed once the database is on line again or
// replaced. It says which shutdown it was made for: the live file's creation
// moment and its header's next transaction before the shutdown was asked for
// and once it was in force. A shutdown it names whose upgrade nobody holds
// is a dead upgrade's; any other (a technician's, taken later) is left alone.
QString upgradeShutRecordPath(const QString& databasePath);
// Writes the record for the shutdown `level` of `live`: `header` as read
// before the shutdown was asked for (`inForce` false) or once it is in force
// (true). `record` is the connection to it, opened (and the record made)
// when closed, and kept by the caller for the hold, so that nobody removes
// the record meanwhile. Throws DbError when it cannot be written.
void recordUpgradeShutdown(Db& record, const ConnectionParams& live, FirebirdServices::Shutdown level,
                           const FirebirdServices::Header& header, bool inForce);
// Quiet when there is none, or somebody has it open.
void dropUpgradeShutdownRecord(const ConnectionParams& live);
// The record and the lock an ended upgrade left beside a database found on
// line, removed unless an upgrade holds them now; quiet.
void dropStaleUpgradeMarks(const ConnectionParams& live);

// Whose a shutdown of a server's database is: what a desk that finds it does.
enum class ShutdownOwner {
  LiveUpgrade,   // an upgrade holds it now (its lock, mark or copy is open): waited out
  DeadUpgrade,   // an upgrade whose desk stopped dead before it let go: brought on line
  SwapCutShort,  // a replace in place that a stop cut short: finished from its copy at the next start
  Maintenance,   // no upgrade's: a technician's, left alone
  None,          // no shutdown in force: the database is on line, connected to
};
struct ShutdownState {
  ShutdownOwner owner = ShutdownOwner::Maintenance;
  QString desk;  // the upgrading desk, where its mark or copy names it
};
// The one reading of a shutdown found at connect, made while this desk is
// not attached to the database: the server is asked whether one is in force
// at all. Throws DbError when the server cannot be asked.
ShutdownState readShutdown(const ConnectionParams& params);
// A dead upgrade's shutdown brought on line, its lock and record removed;
// true when the database is on line now.
bool releaseDeadUpgrade(const ConnectionParams& params);
// What a desk is told of a shutdown that is no upgrade's.
QString maintenanceText();

// A connection refused because the database is shut down (`serverMessage`
// as the server said it). While an upgrade holds the database: the text for
// the desk, naming the desk that upgrades. Where nothing holds it any more
// (an upgrade stopped dead before it could bring the database back on line)
// the database is brought on line and `released` is set: the caller
// connects again, as it does when the database is found on line by now.
// Empty when the refusal is not a shutdown.
// `owner`, when given, says whose the shutdown was read to be.
QString explainShutdown(const ConnectionParams& params, const QString& serverMessage, bool& released,
                        ShutdownOwner* owner = nullptr);

}  // namespace shell
