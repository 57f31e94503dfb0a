// The hold an upgrade keeps on a server's live database from the backup to the swap, and the connections made
// around it: after a wait, after the swap, while another desk upgrades.
#pragma once

#include "admin/schema_upgrade.h"
#include "shell/database_hold.h"
#include "shell/db.h"
#include "shell/firebird_services.h"

#include <QString>

namespace admin {

// The engine's shutdown of a server's live database, held from the backup to the swap: Single while gbak
// reads it (gbak is the one attachment let in), then Full (none at all). The upgrade lock, claimed before,
// lets one desk at a time take it. Brought on line again when the
// upgrade stops before its swap; after the swap the live name holds the upgraded file, which is on line.
// On the embedded engine it does nothing: no other process can open the file.
class LiveHold {
 public:
  LiveHold(const shell::ConnectionParams& live, const QString& desk);
  ~LiveHold();
  LiveHold(const LiveHold&) = delete;
  LiveHold& operator=(const LiveHold&) = delete;

  bool server() const { return server_; }
  // The upgrade lock (shell::claimUpgradeLock): false while another desk's upgrade holds it. Kept until end().
  bool claim();
  // Single: the shutdown, then the one place it leaves taken by this desk. The engine refuses a shutdown of a
  // database that is shut down already, so of two desks that try at the same moment only one goes on; the other
  // is refused (DbError) and leaves the hold to it. The desk's own mark or the shutdown's record that cannot be
  // made throws MarkNotMade: no other desk is to be waited for then.
  void take(shell::FirebirdServices::Shutdown level);
  struct MarkNotMade : shell::DbError {
    using shell::DbError::DbError;
  };
  // The place is handed to gbak, which reads the database for the backup: the database's next transaction is
  // read first, to tell afterwards whether anybody but gbak worked in it.
  void letBackupIn();
  // Once Full is in force: what to stop with when somebody besides gbak started a transaction in the database
  // since the place was handed over (a short-lived tool or desk that came into the one place between the backup's
  // end and Full): what it wrote is in the live database and not in the backup. Empty when nobody did.
  QString cameInSinceBackup();
  // The live file was replaced by one that is on line.
  void replaced() { held_ = false; }
  // The hold over: the database on line, the mark removed from the server. The reason when the database could
  // not be brought on line again.
  QString end();

 private:
  QString release();

  shell::ConnectionParams live_;
  bool server_ = false;
  bool held_ = false;
  shell::Db place_;
  shell::ConnectionParams markParams_;
  shell::HeldMarker mark_;
  shell::HeldMarker lock_;
  shell::Db record_;        // the upgrade's shutdown record, kept open while it holds (shell::recordUpgradeShutdown)
  qint64 backupFrom_ = -1;  // the next transaction when the place was handed to gbak; -1 unknown
};

// What a desk's own connection found: a database shut down by somebody else, which it came into through the one
// place a Single shutdown leaves. The connection is closed at once then, whatever the version, and the shutdown
// read (shell::readShutdown): a live upgrade is waited out, a dead upgrade's shutdown is brought on line and the
// connection made again (nothing held then), anything else (a technician's maintenance, a replace to finish)
// stops the desk with its text.
struct HeldBy {
  shell::ShutdownOwner owner = shell::ShutdownOwner::Maintenance;
  QString text;  // empty: not held, the connection stands
  bool held() const { return !text.isEmpty(); }
  bool waits() const { return owner == shell::ShutdownOwner::LiveUpgrade; }
};
HeldBy heldByAnother(shell::Db& db);

// The copies and marks earlier upgrades left beside a server's live database (any desk's, `<name>.upgrading-*`)
// that the server does not have open: a desk stopped while its copy was restored leaves one, and no later upgrade
// of another desk would take it. Only where this desk sees the server's files; quiet on any failure.
void dropLeftoverCopies(const shell::ConnectionParams& live);

// Where this desk cannot see the server's files, the copies upgrades make there are named in a small database
// beside the live one (`<name>.upgrade-copies`): `copy` added before it is made, removed once it is dropped, so that
// whoever comes next finds one a stopped desk left. Quiet on any failure: a copy left over is all it can cost.
void noteUpgradeCopy(const shell::ConnectionParams& live, const QString& copy, bool made);

// What a desk waits with while another desk's upgrade holds the live database (named where its mark says it).
QString upgradingText(const shell::ConnectionParams& live);

// The version the live database says now; -1 when it cannot be read.
int liveVersion(shell::Db& db);

// Opens the connection again after a wait. While another desk's upgrade holds the database this desk is
// told so and waits on; the reason when it cannot connect or stops waiting.
QString reopenAfterWait(shell::Db& db, const shell::ConnectionParams& live, SchemaUpgradeListener& listener);

// Opens the connection to the live name after the swap. The server may keep the replaced file open for a moment
// after the rename (nobody can be attached to it: it is shut down), and a connection by name joins it then: the
// connection is made again until it reads the version the swap put in place. The reason when it cannot.
QString reopenUpgraded(shell::Db& db, const shell::ConnectionParams& live, int version);

// The disk that holds `folder` when it is full (or nearly, or has less room than `needed` bytes), named for the
// operator with what did not fit (`what`: "для резервной копии"); empty otherwise.
QString fullDiskText(const QString& folder, const QString& toolText,
                     const QString& what = QStringLiteral("для резервной копии"), qint64 needed = 0);

}  // namespace admin
