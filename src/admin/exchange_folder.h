// The exchange folder dispatcher YaChangeDB: the first received file found (database, backup, catalogue, purchase)
// taken up, one event-log line per call.
#pragma once

#include "admin/backup.h"
#include "shell/logs.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace admin {

enum class ExchangeFileKind { None, Database, Backup, Catalogue, Purchase };

struct ExchangeFile {
  ExchangeFileKind kind = ExchangeFileKind::None;
  QString path;  // the file as it is named in the folder
};

// The first of "DERADO7RE.FDB", "derado7re.bak", "{date}_{N}_nom.csv" and
// "{date}_{N}_zak.csv" (date "DD_MM_YY" of `today`, N the store) found
// directly in `folder`, names compared without regard to letter case.
ExchangeFile findExchangeFile(const QString& folder, const QDate& today, int store);

// The received database put in place of the live one: copied beside it,
// checked (it opens, holds the program's tables, is not of a newer program),
// the live file kept under a dated name, then the copy renamed over it in
// one step. The received file leaves the exchange folder only then. An
// older database is upgraded after the swap; when that or the reconnect
// fails, the old file is put back. The connection is open again on every
// path. Never throws.
//
// The copy carries the database's note naming the file (name, size,
// modification time) and when it was applied, written before the rename, so
// the swap and its record are one step: the same file found again (a stop
// came before its removal) is refused, saying when it was applied, and moved
// aside as "<name>.applied_<stamp>". A file that is no database of the
// program, or is of a newer one, is moved aside as "<name>.refused_<stamp>".
// The received backup is treated alike by YaChangeDB: a file that is not a
// whole backup, is cut short or damaged (it does not restore), or is of a
// newer program, is moved aside as refused; it is tried before the live
// database is saved, so a refused file costs no backup.
SwapOutcome replaceWithReceived(shell::Db& db, const QString& received, const QDateTime& now,
                                const SchemaUpgradeOptions& upgradeOptions, SchemaUpgradeListener* upgrade);

struct ExchangeFolderContext {
  shell::Db& db;
  QString folder{};  // yafolder
  int store = 0;     // id_mag
  BackupSettings backup{};
  SchemaUpgradeOptions upgradeOptions{};
  SchemaUpgradeListener* upgrade = nullptr;
  const shell::Logs* log = nullptr;
  QDateTime now = QDateTime::currentDateTime();
};

// What the dispatcher leaves to the windows.
struct ExchangeFolderHooks {
  std::function<void(const QString& file)> openCatalogue;
  std::function<void(const QString& file)> openPurchase;
  std::function<void(const QString& text)> tell;  // a failed swap or restore
  std::function<void()> replaced;                 // the live database is now another one
};

// YaChangeDB: one branch per call, in the order above. Returns the kind handled.
ExchangeFileKind YaChangeDB(ExchangeFolderContext& context, const ExchangeFolderHooks& hooks);

}  // namespace admin
