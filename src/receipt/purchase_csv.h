// The purchase CSV: its reading and writing, the export of a receipt's lines, the barcode rewrite and the import into a
// receipt.
#pragma once

#include "receipt/receipt_document.h"
#include "shell/db.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace receipt {

// The twelve fields of a purchase line, by their place in the line.
enum PurchaseField : int {
  PfName = 0,
  PfBarcode = 1,
  PfSeries = 2,
  PfPurchasePrice = 3,
  PfRetailPrice = 4,
  PfQuantity = 5,
  PfPackSize = 6,
  PfMaker = 7,
  PfCountry = 8,
  PfDate = 9,
  PfMakerPrice = 10,
  PfArticle = 11,
  PurchaseFieldCount = 12
};

const QStringList& purchaseCsvTitles();

// Rows of twelve cells each: short lines are padded, so every fill starts
// from the twelve columns again.
using PurchaseRows = std::vector<QStringList>;

struct PurchaseCsvRead {
  PurchaseRows rows;  // the lines read before an error stay
  QString error;      // 33/6 and the file and line; empty when whole
};

// Readcsv1: UTF-8 lines of up to twelve fields split at ";", "^" read as
// ";". A line of more fields, not UTF-8, or with a control character other
// than the tab in its name stops the reading. `mess6` is the message that an
// error begins with.
PurchaseCsvRead readPurchaseCsv(const QByteArray& bytes, const QString& fileName, const QString& mess6);
// The same for a file on disk, read line by line; a file over
// catalog::importFileLimits(), or of more lines than one purchase receipt
// holds (`maxLines`), is refused before a line is read: every line stays in
// the window and the receipt, so their number bounds the memory.
inline constexpr qint64 kPurchaseFileMaxLines = 50'000;
PurchaseCsvRead readPurchaseFile(const QString& path, const QString& mess6, qint64 maxLines = kPurchaseFileMaxLines);

// Savecsv1: each row's twelve cells trimmed, a ";" inside a cell written
// "^", a run of line breaks or other control characters but the tab one
// blank, joined by ";", one line per row.
QByteArray writePurchaseCsv(const PurchaseRows& rows);

// "Выгрузить из закупки" for a receipt being edited: its lines with their
// goods' fields (looked up by the line's goods key). Throws shell::DbError.
PurchaseRows exportReceiptLines(shell::Db& db, const ReceiptDocument& document);
// The same for a posted receipt, from its saved lines. Throws shell::DbError.
PurchaseRows exportSavedLines(shell::Db& db, const QString& number, QChar separator);

// "Переписать штрих -коды": every goods item named exactly as a row's name
// gets the row's barcode; all rows in one unit. The count of rows applied.
// Throws shell::DbError (nothing written).
int rewriteBarcodes(shell::Db& db, const PurchaseRows& rows);

// How the import finds a row's goods.
enum class GoodsMatch { Article, Name };

struct PurchaseImportOptions {
  bool farm = false;  // goods told apart also by their series
  GoodsMatch match = GoodsMatch::Article;
  QChar delimiter = u'.';    // mydelimitter
  std::optional<int> group;  // for goods the import creates
  QString mess1;             // 33/1, after the line's number
  // Told the goods pass's progress (rows done of all) every thousand rows;
  // false stops the import with nothing written.
  std::function<bool(qint64 done, qint64 total)> progress;
};

struct PurchaseImport {
  bool ok = false;
  QString message;          // why nothing was imported; empty when ok
  bool needsGroup = false;  // some goods are missing and no group was given
  bool cancelled = false;   // stopped through `progress`
  int goodsCreated = 0;
  int linesWritten = 0;
};

// "Загрузить в закупку": every row checked first (a price, quantity, pack
// size or maker's price that does not read, is negative or too large stops
// it naming the line, nothing written); then the goods pass creates the
// missing goods and sets the makers' prices in one unit, and the line pass
// replaces the receipt's lines from the goods found. The receipt is left
// as it was on any failure. `rows` gets its price cells normalised to the
// delimiter. Throws nothing.
PurchaseImport importPurchase(shell::Db& db, PurchaseRows& rows, const PurchaseImportOptions& options,
                              ReceiptDocument& document);

// "DD_MM_YY_N_zak.csv": today's purchase file of the exchange folder for store N.
QString todaysPurchaseFileName(const QDate& today, int store);

}  // namespace receipt
