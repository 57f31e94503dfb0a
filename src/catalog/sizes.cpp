/*
 * Reads the list of sizes from a file, builds size barcodes, finds an item by key or barcode, and
 * compares stock by size with the item's balance. Bad input comes back as a text in the result's
 * error field. Size stocks come from shell::count_shkods for one barcode at a time, the balance
 * from the newest tostatok row. countSizes puts both side by side for one item, and
 * incorrectStocks looks for the items where they differ. The statements here are all selects.
 */
#include "catalog/sizes.h"

#include "catalog/ean13.h"
#include "shell/db.h"
#include "shell/shared_routines.h"
#include "shell/text_input.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cmath>

namespace catalog {

namespace {

// A size list is a few dozen short lines; anything far larger is not one.
constexpr qint64 kMaxSizeRangeBytes = 64 * 1024;
constexpr int kMaxSizeDigits = 11;

// True for an empty text too, which lets an empty size through; sizeBarcode tests the code for
// emptiness separately. The comparison with '0' and '9' also keeps out the digits of other
// scripts, which QChar::isDigit would accept.
bool allDigits(QStringView text) {
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, and 3.0 as 3.
QString numberText(double value) { return QString::number(value, 'g', 15); }

// The highest fid counts as the latest row, whatever its warehouse. No row and a NULL balance both
// give 0.
double latestBalance(shell::Db& db, int goods) {
  const QVariant value = db.scalarPrepared(
      QStringLiteral("select first 1 fitogo from tostatok where ftovar=? order by fid desc"), {goods});
  return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// Blanks around the number are allowed. An empty text, other characters or a number beyond the int
// range give false and set the value to 0.
bool toInt(const QString& text, int* value) {
  bool ok = false;
  *value = text.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

// No separator is added, so programFolder has to end with one.
QString sizeRangePath(const QString& programFolder) { return programFolder + QStringLiteral("size_range.txt"); }

SizeRange readSizeRange(const QString& path) {
  SizeRange result;
  const QString shown = QDir::toNativeSeparators(path);
  QFile file(path);
  // A missing file is no error: exists stays false and the error text empty, which is how the
  // caller tells it from an empty list.
  if (!file.exists()) return result;
  result.exists = true;
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = QStringLiteral("Файл %1 не читается: %2").arg(shown, file.errorString());
    return result;
  }
  // Tested before reading, so an oversized file is not loaded into memory.
  if (file.size() > kMaxSizeRangeBytes) {
    result.error = QStringLiteral("Файл %1 слишком велик для списка размеров.").arg(shown);
    return result;
  }
  QByteArray bytes = file.readAll();
  // A UTF-8 byte order mark would otherwise make the first line fail the digit check.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  // Splitting at LF alone is enough for CR LF files, as trimming each line removes the CR.
  QList<QByteArray> lines = bytes.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the end of the last line, not an entry
  // Collected apart from the result and handed over after the last line, so an error halfway
  // leaves result.sizes empty.
  QStringList sizes;
  for (int i = 0; i < lines.size(); ++i) {
    // Sizes are ASCII digits, so the line is read as Latin-1: nothing else can pass.
    const QString line = QString::fromLatin1(lines.at(i)).trimmed();
    // An empty line passes both tests and is kept as an empty size.
    if (!allDigits(line) || line.size() > kMaxSizeDigits) {
      result.error =
          QStringLiteral("Файл %1, строка %2: \"%3\" не является размером (допустимы только цифры, не более %4).")
              .arg(shown)
              .arg(i + 1)
              .arg(QString::fromUtf8(lines.at(i)).trimmed().left(40))
              .arg(kMaxSizeDigits);
      return result;
    }
    sizes << line;
  }
  result.sizes = sizes;
  return result;
}

SizeBarcode sizeBarcode(const QString& code, const QString& size) {
  SizeBarcode result;
  const QString t = code.trimmed();
  const QString z = size.trimmed();
  if (t.isEmpty() || !allDigits(t)) {
    result.error = QStringLiteral("Код товара \"%1\" не годится для штрихкода: допустимы только цифры.").arg(t);
    return result;
  }
  if (!allDigits(z)) {
    result.error = QStringLiteral("Размер \"%1\" не годится для штрихкода: допустимы только цифры.").arg(z);
    return result;
  }
  // The goods item's own internal barcode with the size in its last places.
  if (1 + t.size() + z.size() > 12) {
    // The size may fill only places the code leaves free, with one more place counted in front of
    // the code. A code of 5 digits leaves 6: a size of 6 digits passes, one of 7 is refused.
    result.error = QStringLiteral("Размер \"%1\" слишком длинный для товара с кодом %2.").arg(z, t);
    return result;
  }
  // For size "42" the first 10 digits of the body stay and 42 takes places 11 and 12; the check
  // digit is then computed over the result. An empty size keeps the whole body.
  const QString b = internalBarcodeBody(t).left(12 - z.size()) + z;
  result.barcode = b + *CalcCheckSum(b);
  return result;
}

GoodsChoice chooseGoods(shell::Db& db, const QString& text) {
  GoodsChoice result;
  const QString trimmed = text.trimmed();
  result.error = shell::singleLineProblem(QStringLiteral("Выбрать по коду/штрихкоду (с размером)"), trimmed);
  if (!result.error.isEmpty()) return result;
  auto nameOf = [&db](int key) {
    return db.scalarPrepared(QStringLiteral("select fdescr from tnomenkl where fid=?"), {key}).toString().trimmed();
  };
  // Up to six characters, blanks included, are read as a key; anything longer is looked up as a
  // barcode.
  if (text.size() < 7) {
    int key = 0;
    if (!toInt(trimmed, &key)) {
      result.error = QStringLiteral("Код товара \"%1\" не является числом.").arg(shell::quotedInput(trimmed));
      return result;
    }
    // A key without a goods row is no error: the name stays empty and the key is still returned.
    result.name = nameOf(key);
    result.key = trimmed;
    return result;
  }
  // Any row of the barcode, as the server returns it first; no order to sort.
  const QVariant goods = db.scalarPrepared(
      QStringLiteral("select first 1 fkod from tshkod where fshkod=cast(? as varchar(1000))"), {trimmed});
  // An unknown barcode returns name, key and error all empty, so the caller has to test the key.
  if (!goods.isValid()) return result;
  result.key = goods.toString().trimmed();
  int key = 0;
  if (toInt(result.key, &key)) result.name = nameOf(key);
  return result;
}

SizeCount countSizes(shell::Db& db, const QString& key, const QString& warehouse) {
  SizeCount result;
  const QString keyText = key.trimmed();
  // With no item chosen the result stays empty, without an error and without a query.
  if (keyText.isEmpty()) return result;
  int k = 0;
  int w = 0;
  if (!toInt(keyText, &k)) {
    result.error = QStringLiteral("Код товара \"%1\" не является числом.").arg(keyText);
    return result;
  }
  if (!toInt(warehouse, &w)) {
    result.error = QStringLiteral("Склад \"%1\" в настройках не является числом.").arg(warehouse.trimmed());
    return result;
  }
  // The key is bound as decimal text made from the parsed number, so "007" looks for "7".
  QSqlQuery rows = db.exec(QStringLiteral("select fshkod from tshkod where fkod=? order by fid"), {QString::number(k)});
  QStringList barcodes;
  while (shell::Db::next(rows)) barcodes << rows.value(0).toString().trimmed();
  for (const QString& barcode : barcodes) {
    const int n = shell::count_shkods(db, k, w, barcode);
    // Shows the two places before the check digit, where sizeBarcode puts a two-digit size: a
    // barcode ending in 42 and its check digit is listed as size 42.
    result.lines << QStringLiteral(" размер  %1 кол-во  %2  (%3)").arg(barcode.mid(10, 2)).arg(n).arg(barcode);
    result.total += n;
  }
  result.balance = numberText(latestBalance(db, k));
  return result;
}

IncorrectStocks incorrectStocks(shell::Db& db, const QString& warehouse) {
  IncorrectStocks result;
  int w = 0;
  if (!toInt(warehouse, &w)) {
    result.error = QStringLiteral("Склад \"%1\" в настройках не является числом.").arg(warehouse.trimmed());
    return result;
  }
  // An item whose deletion mark was never set is not deleted.
  QSqlQuery goodsRows = db.exec(QStringLiteral("select fid from tnomenkl where coalesce(fud, 0)<>1 order by fid"));
  QList<int> goods;
  while (shell::Db::next(goodsRows)) goods << goodsRows.value(0).toInt();
  for (const int fid : goods) {
    shell::PreparedQuery barcodes =
        db.execPrepared(QStringLiteral("select fkod, fshkod from tshkod where fkod=?"), {QString::number(fid)});
    // The item's barcodes are all read before the counting starts.
    QList<QPair<int, QString>> sizeRows;
    while (barcodes.next())
      sizeRows.append({barcodes.value(0).toString().trimmed().toInt(), barcodes.value(1).toString().trimmed()});
    int s = 0;
    for (const auto& [kod, barcode] : sizeRows) s += shell::count_shkods(db, kod, w, barcode);
    const double f = latestBalance(db, fid);
    // Compares in whole ten-thousandths, so tiny rounding differences do not count: a balance of
    // 12.00004 equals a sum of 12, one of 12.5 does not. The sum is widened before multiplying
    // because an int would overflow from 214749 on. An item with neither barcodes nor balance
    // compares 0 with 0 and is not listed.
    if (std::llround(f * 10000) != static_cast<long long>(s) * 10000)
      result.lines << QStringLiteral("код-%1| по размерам -%2| всего-%3").arg(fid).arg(s).arg(numberText(f));
  }
  return result;
}

}  // namespace catalog
