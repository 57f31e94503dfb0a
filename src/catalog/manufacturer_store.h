// ManufacturerStore: the manufacturers (TPROIZV), one per INN, and their list files.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace catalog {

// One row of TPROIZV; CHAR columns come back padded.
struct ManufacturerRow {
  int fid = 0;
  QString fdescr;
  QString finn;
  QString fokpo;
  QString fkpp;
  int fud = 0;
};

struct ManufacturerInput {
  QString name;
  QString inn;
  QString okpo;
  QString kpp;
};

// BadText: a field holds a control character or is wider than its column
// (manufacturerTextProblem says which).
enum class ManufacturerAdd { Added, EmptyName, InnNotUnique, BadText };
enum class ManufacturerChange { Changed, InnNotUnique, BadText };

// The refusal of a typed or pasted control character in one of the four
// fields (trimmed as stored), or of a field wider than its column (the name
// 160 characters, the codes 20), naming the field; empty when all fit.
QString manufacturerTextProblem(const ManufacturerInput& input);

struct ManufacturerImportResult {
  QString error;  // empty when the lines were taken; nothing is stored otherwise
  int added = 0;
  int skipped = 0;  // INN already known
};

// TPROIZV. The INN is the manufacturer's identity: it must be filled and is
// compared exactly (blanks trimmed) with every row, deleted ones included.
// Database failures throw DbError.
class ManufacturerStore {
 public:
  explicit ManufacturerStore(shell::Db& db) : db_(db) {}

  // Live rows (FUD=0) or the deleted ones; `orderColumn` is one of FDESCR,
  // FINN, FOKPO, FKPP, anything else leaves the server's order.
  std::vector<ManufacturerRow> list(bool deleted, const QString& orderColumn = {});

  // Whether a row other than `exceptFid` (0: any row) holds the trimmed INN.
  bool innTaken(const QString& inn, int exceptFid = 0);
  // Adds a live row, values trimmed; commits retaining. An empty text is
  // stored as the empty text (blanks), never as NULL, on every path.
  ManufacturerAdd add(const ManufacturerInput& input);
  // Changes the four texts of a row after the INN check of adding (filled,
  // held by no other row); commits retaining. Nothing is written when refused.
  ManufacturerChange change(int fid, const ManufacturerInput& input);
  void setDeleted(int fid, bool deleted);  // commits retaining

  // "INN;KPP;Name;" of every live row, in the server's order.
  QStringList exportLines();
  // The lines of a list, typed or read from `source` (named in messages).
  // A bad line names the source and line and stores nothing; the rows go in
  // one transaction; a known INN is skipped, OKPO is stored as " ".
  ManufacturerImportResult importLines(const QStringList& lines, const QString& source);

  // The list file in UTF-8; empty on success, else a message naming the file.
  static QString writeListFile(const QString& path, const QStringList& lines);
  static QString readListFile(const QString& path, QStringList& lines);

 private:
  void insert(const ManufacturerInput& input);

  shell::Db& db_;
};

}  // namespace catalog
