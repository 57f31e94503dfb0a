// Uploads of the goods to label scales: the network file, the scale manager's table, the memory card, the
// department file; each returns what it wrote.
#pragma once

#include "shell/currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace shell {
class Db;
}

namespace stock {

// A goods item as the scales get it (a row of TNOMENKL).
struct ScaleGoods {
  int fid = 0;
  QString name;  // FDESCR, trimmed
  QString unit;  // FIZM, trimmed
  shell::Currency price;
  int group = 0;
  QString shelfLife;  // FDATAV, trimmed: days
};

// Which goods go: never deleted or blocked ones, in ascending FID.
enum class ScaleGoodsSet {
  WeighedOrMarked,  // unit "кг", or "кг" in the extra properties (the network file, the memory card)
  WeighedOrLitres,  // unit "кг" or "л" (the scale manager's weighed upload, the network scale)
  Weighed,          // unit "кг" (the department file)
};
std::vector<ScaleGoods> readScaleGoods(shell::Db& db, ScaleGoodsSet set);
std::vector<ScaleGoods> readScaleGoods(shell::Db& db, const QList<qint64>& fids);

// What an upload wrote: the file and its bytes (or the rows), and the texts to show.
struct UploadResult {
  QString file;
  QByteArray bytes;
  int goods = 0;
  QStringList warnings;  // shown before the result
  QString message;       // the closing message; empty: none
};

// A failure that stops an upload with its message; nothing is left half-written.
class ScaleUploadError : public std::runtime_error {
 public:
  explicit ScaleUploadError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// The first bytes of `text` in UTF-8, at most `maxBytes`, never half a character.
QByteArray utf8Prefix(const QString& text, int maxBytes);

// ---- the network file (Products.csv and the scale program) --------------------
UploadResult writeNetworkProducts(const std::vector<ScaleGoods>& goods, const QString& path, QChar decimalSeparator);
// The scale program beside the program: "WRITE 1 <file>", not waited for.
// Empty when it started, else the message naming the program.
QString startScalesProgram(const QString& program, const QString& productsFile);
QString scalesProgramPath(const QString& programFolder);

// ---- the memory card ------------------------------------------------------------
QString StrToHex(const QByteArray& bytes);
QByteArray HexToStr(const QString& hex);
QString IntToHexLE(qint64 value);
QString IntToHexLEW(qint64 value, int width);
QString HexCheckSum(const QString& hex);
// One record of products.dat as upper-case hexadecimal text. Throws
// ScaleUploadError for a price with a fraction of a kopeck.
QString MakePluHex(const ScaleGoods& goods);
// Fills a template byte by byte: each `mark` takes the next byte of `fill`
// while bytes remain; the marks after that stay.
QByteArray fillTemplate(const QByteArray& templ, char mark, const QByteArray& fill);
// products.dat in `cardFolder` (empty: no card inserted, nothing written),
// Text.dat and lite.dat from their templates, then the copy list onto the
// card. Throws ScaleUploadError with the message to show.
UploadResult writeMemoryCard(const std::vector<ScaleGoods>& goods, const QString& cardFolder,
                             const QString& programFolder, const QString& firmShortName, const QDate& today);

// ---- the department-98 file -------------------------------------------------------
UploadResult writeDepartmentFile(const std::vector<ScaleGoods>& goods, const QString& path);

// ---- the scale manager's table Products (ODBC) ---------------------------------
enum class ScaleManagerUpload {
  Listed,   // the goods listed; cleared first when asked
  Weighed,  // every weighed goods item, always cleared first
  OneItem,  // the selected goods item; with clearing its old row is replaced
};
// The unit word of the Type column.
QString scaleManagerUnitWord(const QString& unit, ScaleManagerUpload upload);
// Writes the rows in one ODBC transaction of the data source `dsn`: all or
// none. Throws ScaleUploadError with the message (the transaction rolled back).
UploadResult uploadToScaleManager(const QString& dsn, const std::vector<ScaleGoods>& goods, ScaleManagerUpload upload,
                                  bool clearFirst, const QString& weightPrefix, QChar decimalSeparator);

}  // namespace stock
