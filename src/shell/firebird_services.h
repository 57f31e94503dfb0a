// Backup and restore through Firebird's service manager, run inside this process.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace shell {

// Backup and restore through the engine's service manager, run inside this
// process. With the embedded engine no other process (gbak) can open the file
// while the program holds it, so the program does the work itself.
class FirebirdServices {
 public:
  using Progress = std::function<void(const QString& line)>;

  // A backup of the database named by `params` (host, user and password as
  // for the connection) into `backupFile`; `collectGarbage` false skips the
  // sweep of old record versions (a faster backup). Throws DbError.
  static void backup(const ConnectionParams& params, const QString& backupFile, const Progress& progress = {},
                     bool collectGarbage = true);
  // Restores `backupFile` into `params.databaseName`; `replace` overwrites an
  // existing file (it must not be open). Throws DbError.
  static void restore(const ConnectionParams& params, const QString& backupFile, bool replace,
                      const Progress& progress = {});
  // The engine's online validation of the database's pages, records and
  // indices, read only; the lines it reports go to `progress`, a found fault
  // among them (a line that says "error"). Throws DbError.
  static void validate(const ConnectionParams& params, const Progress& progress);

  // A database shutdown by the engine: with Single only one attachment of
  // SYSDBA or the owner is let in, with Full none over the server at all.
  // Refused (DbError) while any attachment is open, so that nobody is cut
  // off in the middle of a posting. A database already shut down goes to the
  // level asked; but Full asked while the one attachment Single lets in is
  // there is taken without effect: shutdownMode() tells.
  enum class Shutdown { Single, Full };
  static void shutDown(const ConnectionParams& params, Shutdown level);
  // The shutdown the database's header says (the engine's statistics of the
  // header page, which it reads whatever the shutdown); nullopt when on line.
  static std::optional<Shutdown> shutdownMode(const ConnectionParams& params);
  // The header's figures that tell whether anybody worked in a database:
  // its next transaction's number (-1 when the header does not say) and its
  // shutdown. Read whatever the shutdown, nobody attached.
  struct Header {
    std::optional<Shutdown> shutdown;
    qint64 nextTransaction = -1;
    QString created;  // the file's creation moment as the header says it: a restored file has its own
  };
  static Header header(const ConnectionParams& params);
  // Brings a shut-down database back on line for everyone. Throws DbError.
  static void bringOnline(const ConnectionParams& params);
  // The database files the server has open now (its own paths); empty for
  // the embedded engine. Throws DbError.
  static QStringList databasesInUse(const ConnectionParams& params);
};

// A small database of its own on the server, kept attached for as long as
// the object lives and dropped (its file removed on the server) by drop().
// An upgrade holds one beside the live database while the live one is shut
// down: the server lists it as in use exactly while the upgrading desk is
// alive, and its name says which desk that is.
class HeldMarker {
 public:
  HeldMarker() = default;
  ~HeldMarker();
  HeldMarker(const HeldMarker&) = delete;
  HeldMarker& operator=(const HeldMarker&) = delete;
  // Attaches to `params.databaseName`, made when missing. Throws DbError.
  void hold(const ConnectionParams& params, bool make = true);
  // Makes `params.databaseName` and attaches to it; throws DbError when it is
  // there already (the server makes a database for one desk only) or cannot be made.
  // `overwrite` makes it over a file of that name that is no database (one a
  // stop left half-made); the server refuses it while the file is open.
  void make(const ConnectionParams& params, bool overwrite = false);
  // Removes it from the server; quiet when that fails (a leftover of a few pages).
  void drop();
  bool held() const { return handle_ != 0; }
  // Removes a database of the server by connecting to it (a file this desk
  // cannot see); quiet when there is none or it is in use.
  static void dropIfThere(const ConnectionParams& params);

 private:
  unsigned int handle_ = 0;
};

}  // namespace shell
