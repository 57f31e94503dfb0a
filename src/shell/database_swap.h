// The replace of a server's live database by a checked copy where this desk cannot see the server's files, and the
// end of such a replace at the next start when a stop of the server or the desk cut it short.
#pragma once

#include "shell/db.h"
#include "shell/server_link_watch.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace shell {

using GbakLine = std::function<void(const QString& line)>;

// gbak given in the settings, or the one on the PATH; throws std::runtime_error when there is none.
QString gbakProgram(const QString& configured = {});

// "host:path": a database of the server as gbak names it.
QString serverDatabaseName(const ConnectionParams& params);

// What a gbak that lost its server (and was stopped for it) is reported as.
inline constexpr const char* kGbakCutOff =
    "gbak потерял связь с сервером базы данных (сервер остановлен или недоступен) и остановлен";

// Runs gbak as a client of the server (the user and password in its environment, its input closed), so that
// every file it reads or writes lies on this desk and the server makes only databases. Each line gbak writes
// goes to `line`, which may throw to stop it (gbak is then killed). Throws std::runtime_error with what gbak
// said when it fails, and when it loses the server (kGbakCutOff).
void runGbak(const QString& gbak, const ConnectionParams& params, const QStringList& arguments,
             const GbakLine& line = {});

// "<database>.swapping": the small database that stands on the server beside the live one while the live one
// is being replaced in place, naming the checked copy and its version.
QString swapMarkPath(const QString& databasePath);

// The in-place replace failed after it had begun: the live database may be cut short, and the mark and the
// copy stay on the server for the next start to finish the replace.
struct SwapCutShort : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Replaces the live database by the checked copy: the copy backed up into `localBackup` on this desk, the mark
// written on the server, then the live database restored from that backup over itself. A failure before the
// restore begins (std::runtime_error) leaves the live database as it was and no mark; a failure of the restore
// itself throws SwapCutShort. The mark and the copy stay: endSwap() drops them once the live database has been
// read and checked.
void replaceInPlace(const ConnectionParams& live, const ConnectionParams& copy, int version, const QString& gbak,
                    const QString& localBackup, const GbakLine& line = {});

// The replace is over and checked: the mark and the copy are dropped from the server.
void endSwap(const ConnectionParams& live, const ConnectionParams& copy);

// The mark of a replace in place is on the server: the live database may be cut short, and is not to be brought
// on line as it is.
bool swapMarked(const ConnectionParams& live);

struct SwapRecovery {
  bool found = false;     // a replace cut short was found
  bool finished = false;  // and finished: the live database is whole, at `version`
  int version = 0;
  QString message;  // for the operator and the log
};

// At start, before the live database of a server is opened: a replace that a stop cut short (its mark is on the
// server and no desk is upgrading now) is done again from the checked copy still on the server, the live database
// read, and the copy and the mark dropped. Nothing found: `found` false.
SwapRecovery finishInterruptedSwap(const ConnectionParams& live, const QString& gbak, const QString& tempFolder);

}  // namespace shell
