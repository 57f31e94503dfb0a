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
// missing unit made "шт.", price cells (3 and 4) kept to their digits, ","
// and ".". `error` names the file and line that could not be read; then
// `rows` is empty and nothing may be imported from the file.
struct CatalogFileRead {
  std::vector<QStringList> rows;
  QString error;
};

// Fields are the texts each followed by ";" (text after a line's last ";" is
// ignored). A line with more than 17 fields is an error.
CatalogFileRead readCatalogCsv(const QByteArray& bytes, CsvEncoding encoding, const QString& fileName);

// What the import did. Rows only ever go in whole: on an error nothing of
// the file is left in the unit.
struct CatalogImport {
  bool ok = false;
  QString message;  // why it stopped, naming the line; empty when ok
  int groupsAdded = 0;
  int goodsAdded = 0;
  qint64 highestGroup = 0;  // the highest group id and goods code of the
  qint64 highestCode = 0;   // file, rows already there included
};

// Adds the groups ("{parent}_{id}" in column 16) and goods ("t") whose keys
// are not in the database yet, the goods under the nearest group line above
// them and `warehouse`. Runs inside the caller's open transaction and
// commits nothing: the caller commits it (with raiseGenerators) or rolls it
// back. `progress` (may be empty) is told the rows done.
CatalogImport importCatalogRows(shell::Db& db, const std::vector<QStringList>& rows, int warehouse,
                                const std::function<void(int done, int total)>& progress = {});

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
