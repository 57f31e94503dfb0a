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
// desk's upgrade holds it; a lock nobody holds (its desk stopped dead) is
// removed first. Throws DbError when the server cannot be asked.
bool claimUpgradeLock(HeldMarker& lock, const ConnectionParams& live);

// Whether the server has `params.databaseName` open (somebody attached to it).
// Throws DbError when the service manager cannot be asked.
bool openOnServer(const ConnectionParams& params);

// The desk whose upgrade the server is working for now on `databasePath`
// (its mark or its copy is open on the server); empty when none is, or the
// server cannot tell. Throws DbError when the service manager cannot be asked.
QString upgradingDesk(const ConnectionParams& params);

// A connection refused because the database is shut down (`serverMessage`
// as the server said it). While an upgrade holds the database: the text for
// the desk, naming the desk that upgrades. Where nothing holds it any more
// (an upgrade stopped dead before it could bring the database back on line)
// the database is brought on line and `released` is set: the caller
// connects again. Empty when the refusal is not a shutdown.
QString explainShutdown(const ConnectionParams& params, const QString& serverMessage, bool& released);

}  // namespace shell
