// BarcodeStore: the extra barcodes (TSHKOD), their duplicates, and their list and data-set files.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace catalog {

// One row of TSHKOD; CHAR columns come back padded.
struct BarcodeRow {
  int fid = 0;
  QString fkod;
  QString fshkod;
};

// Which rows the list shows. Values are bound, the order comes from a fixed list.
struct BarcodeListQuery {
  enum class Filter { All, ByBarcode, ByCode };
  enum class Order { None, ByCode, ByBarcode };
  Filter filter = Filter::All;
  QString value;
  Order order = Order::None;
};

// Where a code is already in use. Both places are looked at.
struct BarcodeDuplicates {
  bool inExtra = false;
  QString extraOwner;  // trimmed FKOD of the TSHKOD row
  bool inMain = false;
  QString mainOwner;  // FID of the goods item carrying it as its main barcode
  bool any() const { return inExtra || inMain; }
};

// A data set written to a file of our own: column names, then rows of
// integers, doubles, texts, dates and NULLs.
struct DatasetFile {
  QStringList columns;
  std::vector<QVariantList> rows;
};
// Empty on success, else a Russian message naming the file.
QString writeDatasetFile(const QString& path, const DatasetFile& data);
QString readDatasetFile(const QString& path, DatasetFile& data);

struct BarcodeImportResult {
  QString error;  // empty when the file was taken; nothing is stored otherwise
  int added = 0;
  int skipped = 0;  // codes already in use
};

// Blanks and control characters off both ends.
QString trimmedCode(const QString& text);
// The blanks a CHAR column pads with, off the right end only: what a list
// shows, leading blanks kept as stored.
QString withoutPadding(const QString& text);

// The refusal of a control character inside the goods code or the code to
// bind (both trimmed as stored), naming the field; empty when both are fine.
QString barcodeTextProblem(const QString& kod, const QString& shkod);

// TSHKOD and its rules. Database failures throw DbError unless said otherwise.
class BarcodeStore {
 public:
  explicit BarcodeStore(shell::Db& db) : db_(db) {}

  std::vector<BarcodeRow> list(const BarcodeListQuery& query);

  // The two duplicate checks, on the trimmed code compared exactly. A code
  // that is the main barcode of the same goods item counts as a duplicate.
  BarcodeDuplicates duplicatesOf(const QString& shkod);

  // addshkod: both checks, then the row with a key from GEN_TSHKOD, commit
  // retaining. Returns the duplicates found (nothing stored then). An empty
  // code or goods code, or one with a control character, stores nothing.
  BarcodeDuplicates add(const QString& kod, const QString& shkod);

  void remove(int fid);  // commits retaining

  // The check of the listed rows: one line per code also bound elsewhere.
  // `extraText` and `mainText` are goodform/4 and goodform/14.
  QStringList conflicts(const std::vector<BarcodeRow>& rows, const QString& extraText, const QString& mainText);

  // The list file: one line per goods code, "code;barcode;...;" (every row,
  // ordered by code). Empty on success, else a message naming the file.
  QString exportList(const QString& path);
  // Reads the whole file first; a bad line names file and line and stores
  // nothing. Codes already in use are skipped; all rows in one transaction.
  BarcodeImportResult importList(const QString& path);

  // The data set file of the listed rows (FID, FKOD, FSHKOD).
  QString exportDataset(const QString& path, const std::vector<BarcodeRow>& rows);
  // Each row is checked as addshkod checks it; new keys; one transaction.
  BarcodeImportResult importDataset(const QString& path);

 private:
  int insert(const QString& kod, const QString& shkod);
  BarcodeImportResult storeAll(const std::vector<std::pair<QString, QString>>& pairs);

  shell::Db& db_;
};

}  // namespace catalog
