// The goods catalogue CSV import: another store's catalogue file read into rows, then its new groups and goods added.
#pragma once

#include "shell/db.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace shell {
class PostingUnit;
}

namespace catalog {

inline constexpr int kImportColumns = 17;

enum class CsvEncoding { Utf8, Ansi };

// The file as the preview grid shows it: one row of 17 cells per line, a
// missing unit made "шт.". `error` names the file and line that could not be
// read; then `rows` is empty and nothing may be imported from the file.
struct CatalogFileRead {
  std::vector<QStringList> rows;
  QString error;
  qint64 lines = 0;  // lines of the whole file, also those not kept in `rows`
};

// One line as its 17 cells. Fields are the texts each followed by ";" (text
// after a line's last ";" is ignored). An empty list and the reason in `why`
// for a line that is refused: text not in the chosen encoding, more than 17
// fields, a control character in the name, or on a goods line a price that is
// not a plain non-negative decimal number (blank means 0).
QStringList parseCatalogLine(const QByteArray& line, CsvEncoding encoding, QString* why);

CatalogFileRead readCatalogCsv(const QByteArray& bytes, CsvEncoding encoding, const QString& fileName);
// The same for a file on disk, read as a stream: every line checked, only the
// first `keptRows` rows kept for the preview. A file over importFileLimits()
// is refused before it is read.
CatalogFileRead readCatalogFile(const QString& path, CsvEncoding encoding, int keptRows);

// What the import did. Rows only ever go in whole: on an error nothing of
// the file is left in the unit.
struct CatalogImport {
  bool ok = false;
  QString message;  // why it stopped, naming the line; empty when ok
  int groupsAdded = 0;
  int goodsAdded = 0;
  qint64 highestGroup = 0;  // the highest group id and goods code of the
  qint64 highestCode = 0;   // file, rows already there included
  bool cancelled = false;   // the operator stopped it; nothing may be committed
};

// Adds the groups ("{parent}_{id}" in column 16) and goods ("t") whose keys
// are not in the database yet, the goods under the nearest group line above
// them and `warehouse`. Runs inside the caller's open transaction and
// commits nothing: the caller commits it (with raiseGenerators) or rolls it
// back. `progress` (may be empty) is told the rows done.
CatalogImport importCatalogRows(shell::Db& db, const std::vector<QStringList>& rows, int warehouse,
                                const std::function<void(int done, int total)>& progress = {});

// The same straight from the file, line by line, so that memory does not grow
// with the file: every line is checked again as readCatalogFile checks it.
// `progress` (may be empty) is told the lines done of the file's lines every
// thousand lines; when it answers false the import stops, cancelled, and the
// caller rolls its unit back.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;
CatalogImport importCatalogFile(shell::Db& db, const QString& path, CsvEncoding encoding, int warehouse,
                                const ImportProgress& progress = {});

// Each generator raised to the file's highest value when below it. Generators
// are outside any transaction: call it before the commit, so that a failed
// commit leaves only a gap in the keys, never rows a generator may hand out again.
void raiseGenerators(shell::Db& db, const CatalogImport& import);

// The import made permanent: the generators raised, then `unit` (holding the
// import's rows) committed. Throws shell::DbError.
void commitCatalogImport(shell::Db& db, shell::PostingUnit& unit, const CatalogImport& import);

// "DD_MM_YY_N_nom.csv": today's catalogue file of the exchange folder for store N.
QString todaysCatalogFileName(const QDate& today, int store);

}  // namespace catalog
