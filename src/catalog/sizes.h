// Goods sizes: the size list file, the size barcodes and the stock of an item by size.
#pragma once

#include <QString>
#include <QStringList>

namespace shell {
class Db;
}

namespace catalog {

// The size list "size_range.txt": one size per line, digits only; an empty
// line stands for the item's plain internal barcode.
QString sizeRangePath(const QString& programFolder);

struct SizeRange {
  bool exists = false;  // a missing file leaves the caller's list as it was
  QStringList sizes;    // trimmed, in file order
  QString error;        // names the file and the line; sizes is empty then
};
SizeRange readSizeRange(const QString& path);

struct SizeBarcode {
  QString barcode;  // 13 digits
  QString error;    // why no barcode can be made
};
// The internal EAN-13 barcode of `code` with the size written over its last
// digits before the check digit; with an empty size the plain internal
// barcode. A size that would overwrite digits of the code is refused: the
// barcode could then belong to another item.
SizeBarcode sizeBarcode(const QString& code, const QString& size);

// The size stock window's choice of an item by key (shorter than 7
// characters) or by size barcode.
struct GoodsChoice {
  QString name;
  QString key;
  QString error;  // a key that is not a number, a control character in the text
};
GoodsChoice chooseGoods(shell::Db& db, const QString& text);

struct SizeCount {
  QStringList lines;  // one per size barcode of the item
  int total = 0;      // sum of the size stocks
  QString balance;    // the item's latest stock balance in any warehouse, "0" when none
  QString error;      // a key or warehouse that is not a number
};
// The stock of each size barcode of goods `key` on warehouse `warehouse`
// (the setting sklad).
SizeCount countSizes(shell::Db& db, const QString& key, const QString& warehouse);

// Every goods item not deleted whose size stocks do not add up to its latest
// balance, as "код-<FID>| по размерам -<sum>| всего-<balance>". On a
// warehouse that is not a number `error` is set and the list is empty.
struct IncorrectStocks {
  QStringList lines;
  QString error;
};
IncorrectStocks incorrectStocks(shell::Db& db, const QString& warehouse);

}  // namespace catalog
