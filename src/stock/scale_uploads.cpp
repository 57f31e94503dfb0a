/*
 * Turns goods from TNOMENKL into what label scales take in: a semicolon text file, binary records
 * for a memory card, a titled department file, or rows in an ODBC table. Either readScaleGoods
 * gives the list, which the caller passes to one of the upload functions. File contents are built
 * completely in memory before they are saved. Failures that stop an upload leave as
 * ScaleUploadError, while lesser ones are collected in UploadResult::warnings. A memory card
 * record is assembled as hexadecimal text first and turned into bytes at the end.
 */
#include "stock/scale_uploads.h"

#include "shell/db.h"
#include "shell/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace stock {

namespace {

// The trailing blank lets callers append their where clause directly.
const QString kGoodsColumns = QStringLiteral("select FID, FDESCR, FIZM, FCENAR, FGROUP, FDATAV from TNOMENKL ");

// Expects q to stand on a row of a kGoodsColumns select and reads it by position, so the column
// order there and the indexes here must change together.
ScaleGoods goodsOf(const QSqlQuery& q) {
  ScaleGoods g;
  g.fid = q.value(0).toInt();
  g.name = q.value(1).toString().trimmed();
  g.unit = q.value(2).toString().trimmed();
  g.price = shell::Currency::fromVariant(q.value(3));
  g.group = q.value(4).toInt();
  g.shelfLife = q.value(5).toString().trimmed();
  return g;
}

// Expects the point as decimal sign: "12.50" becomes "12,50" when the separator is a comma.
QString withSeparator(const QString& number, QChar separator) {
  QString text = number;
  text.replace(u'.', separator);
  return text;
}

// Whole-or-nothing files: the old file stays whole when writing fails.
void saveWhole(const QString& path, const QByteArray& bytes, const QString& failure) {
  // An empty text from writeWholeFile means success; otherwise the exception carries the caller's
  // heading with the detail on the next line.
  if (const QString error = shell::writeWholeFile(path, bytes); !error.isEmpty())
    throw ScaleUploadError(failure + u'\n' + error);
}

// The file of that name in `folder`, whatever its case; `name` itself when there is none.
QString findNoCase(const QString& folder, const QString& name) {
  // On a case-sensitive file system "TEXT1.DAT" and "Text1.dat" are different files, so the folder
  // is searched. If several entries match, the first in the listing wins.
  const QStringList entries = QDir(folder).entryList(QDir::Files);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(entry);
  // A path is returned even when the file is absent, so it can serve as the target for a new file.
  return QDir(folder).filePath(name);
}

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw ScaleUploadError(QStringLiteral("Не найден файл шаблона ") + QDir::toNativeSeparators(path));
  return file.readAll();
}

}  // namespace

std::vector<ScaleGoods> readScaleGoods(shell::Db& db, ScaleGoodsSet set) {
  QString where;
  QVariantList values;
  // The parentheses keep the alternatives together, because further "and" conditions are appended
  // and would otherwise bind to the last alternative only. The values must follow the order of the
  // question marks.
  switch (set) {
    case ScaleGoodsSet::WeighedOrMarked:
      where = QStringLiteral("where (FIZM = ? or FSROK containing ?)");
      values = {QStringLiteral("кг"), QStringLiteral("кг")};
      break;
    case ScaleGoodsSet::WeighedOrLitres:
      where = QStringLiteral("where (FIZM = ? or FIZM = ?)");
      values = {QStringLiteral("кг"), QStringLiteral("л")};
      break;
    case ScaleGoodsSet::Weighed:
      where = QStringLiteral("where FIZM = ?");
      values = {QStringLiteral("кг")};
      break;
  }
  // Rows with a null FUD or FDEL fall out as well, since a comparison with null is not true in
  // SQL.
  QSqlQuery q = db.exec(kGoodsColumns + where + QStringLiteral(" and FUD <> 1 and FDEL <> 1 order by FID"), values);
  std::vector<ScaleGoods> goods;
  while (shell::Db::next(q)) goods.push_back(goodsOf(q));
  return goods;
}

// Keeps the order of fids instead of sorting, and runs one query per key. Keys that are unknown or
// marked in FUD or FDEL are skipped silently, so the result may be shorter than the list; a key
// listed twice comes back twice.
std::vector<ScaleGoods> readScaleGoods(shell::Db& db, const QList<qint64>& fids) {
  std::vector<ScaleGoods> goods;
  for (qint64 fid : fids) {
    shell::PreparedQuery q =
        db.execPrepared(kGoodsColumns + QStringLiteral("where FID = ? and FUD <> 1 and FDEL <> 1"), {fid});
    if (q.next()) goods.push_back(goodsOf(q.query()));
  }
  return goods;
}

// "Сыр" takes 6 bytes, so a limit of 5 yields "Сы" with 4. Copying ends at the first character
// that does not fit; a narrower one after it is not tried.
QByteArray utf8Prefix(const QString& text, int maxBytes) {
  QByteArray out;
  for (int i = 0; i < text.size();) {
    // A surrogate pair must be converted as one piece, because half of it has no valid UTF-8 form.
    const int width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray piece = text.mid(i, width).toUtf8();
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    i += width;
  }
  return out;
}

// ---- A ----------------------------------------------------------------------------

UploadResult writeNetworkProducts(const std::vector<ScaleGoods>& goods, const QString& path, QChar decimalSeparator) {
  UploadResult result;
  result.file = path;
  // Seventeen titles, matched by position with the seventeen entries of fields below; a new column
  // means changing both.
  QByteArray out =
      "PLU;TYPE;LABEL_NUMBER;BARCODE_NUMBER;BARCODE_PREFIX;PRICE;TARE;CODE;BEST_BEFORE;SHELF_LIFE;"
      "CERTIFICATE;GROUP;CENTERING;NAME;CONTENT;INFO_TYPE;INFO\r\n";
  for (const ScaleGoods& g : goods) {
    // The search is for "шт" anywhere in the unit, so "шт." counts too. Piece goods get type 1 and
    // prefix 99, the others 0 and 98.
    const bool piece = g.unit.contains(QStringLiteral("шт"));
    QString name = g.name;
    if (name.contains(u';')) {
      result.warnings << QStringLiteral("Символ ; в наименовании не допустим!!");
      // A ";" would shift every field after it on the scale.
      name.replace(u';', u' ');
    }
    const QString id = QString::number(g.fid);
    // The name is limited to 120 bytes, not characters: a Russian letter takes two bytes in UTF-8,
    // so 60 of them fit. The trim afterwards removes a blank left at the cut.
    const QStringList fields = {id,
                                piece ? QStringLiteral("1") : QStringLiteral("0"),
                                QStringLiteral("1"),
                                QStringLiteral("1"),
                                piece ? QStringLiteral("99") : QStringLiteral("98"),
                                withSeparator(g.price.toString(), decimalSeparator),
                                QStringLiteral("0"),
                                id,
                                QStringLiteral("0"),
                                QStringLiteral("0"),
                                QStringLiteral(" "),
                                QString::number(g.group),
                                QStringLiteral(" "),
                                QString::fromUtf8(utf8Prefix(name, 120)).trimmed(),
                                QStringLiteral(" "),
                                QStringLiteral("0"),
                                QStringLiteral(" ")};
    out += fields.join(u';').toUtf8() + "\r\n";
    ++result.goods;
  }
  saveWhole(path, out, QStringLiteral("Не удалось записать файл"));
  result.bytes = out;
  return result;
}

QString scalesProgramPath(const QString& programFolder) {
#ifdef Q_OS_WIN
  return QDir(programFolder).filePath(QStringLiteral("ScalesCommunications.exe"));
#else
  return QDir(programFolder).filePath(QStringLiteral("ScalesCommunications"));
#endif
}

QString startScalesProgram(const QString& program, const QString& productsFile) {
  // The check comes first, so a missing program is reported without an attempt to start it. A
  // detached process outlives this one, and its exit code is not seen here.
  if (QFileInfo(program).isExecutable() &&
      QProcess::startDetached(program, {QStringLiteral("WRITE"), QStringLiteral("1"), productsFile}))
    return {};
  return QStringLiteral("Не удалось запустить программу весов ") + QDir::toNativeSeparators(program);
}

// ---- C ----------------------------------------------------------------------------

QString StrToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray HexToStr(const QString& hex) { return QByteArray::fromHex(hex.toLatin1()); }

// Uses as few whole bytes as the value needs: 300 is 12C, padded to 012C and swapped in pairs to
// 2C01; zero gives 00. The length varies with the value, so MakePluHex uses it only for values
// below 256, which give one byte.
QString IntToHexLE(qint64 value) {
  QString hex = QString::number(value, 16).toUpper();
  if (hex.size() % 2) hex.prepend(u'0');
  QString out;
  for (int i = hex.size() - 2; i >= 0; i -= 2) out += hex.mid(i, 2);
  return out;
}

// Gives exactly width digits, low byte first: 300 with width 8 becomes 0000012C and then 2C010000.
// A value too large loses its high digits without notice. The width must be even, as the pairwise
// loop would drop the first digit of an odd one.
QString IntToHexLEW(qint64 value, int width) {
  QString hex = QString::number(value, 16).toUpper();
  hex = hex.size() >= width ? hex.right(width) : hex.rightJustified(width, u'0');
  QString out;
  for (int i = hex.size() - 2; i >= 0; i -= 2) out += hex.mid(i, 2);
  return out;
}

// Adds up the bytes, not the digits, and keeps the remainder by 256: 0102FF gives 1 + 2 + 255 =
// 258, so the result is 02.
QString HexCheckSum(const QString& hex) {
  int sum = 0;
  // Plain char may be signed; without the cast a byte FF would count as -1 instead of 255.
  for (char byte : HexToStr(hex)) sum += static_cast<unsigned char>(byte);
  return IntToHexLEW(sum % 256, 2);
}

// The record is key, length byte, body and checksum. The order of the appends to tail is the byte
// layout, so moving one or changing a width shifts the fields behind it.
QString MakePluHex(const ScaleGoods& g) {
  const shell::Currency kopecks = g.price * shell::Currency::fromInt(100);
  // A remainder means the price is not a whole number of kopecks: 12.50 gives 1250 and passes,
  // 12.345 gives 1234.5 and stops the upload.
  if (kopecks.units() % shell::Currency::kScale != 0) throw ScaleUploadError(QStringLiteral("Error copy products.dat"));
  const bool piece = g.unit.contains(QStringLiteral("шт"));
  const QByteArray name = utf8Prefix(g.name, 32);
  bool whole = false;
  // An empty or non-numeric shelf life is no error: whole stays false, and the record gets zero
  // minutes and a line of seventeen dashes.
  const int days = g.shelfLife.toInt(&whole);
  const QByteArray text =
      whole ? utf8Prefix(QStringLiteral("Срок хранения ") + g.shelfLife + QStringLiteral(" суток"), 32)
            : QByteArray(17, '-');
  // Built from the back: the length byte counts what follows it.
  QString tail;
  tail += IntToHexLE(piece ? 1 : 0);
  tail += QStringLiteral("0000");
  tail += QStringLiteral("01");
  tail += QStringLiteral("01");
  tail += IntToHexLEW(piece ? 99 : 98, 2);
  // A price of 12.50 is 1250 kopecks, hexadecimal 4E2, written as E2040000.
  tail += IntToHexLEW(kopecks.units() / shell::Currency::kScale, 8);
  tail += QStringLiteral("00000000");
  tail += IntToHexLEW(g.fid, 8);
  tail += QStringLiteral("0000");
  // Days become minutes: 5 days are 7200, hexadecimal 1C20, written as 201C00000000. The cast
  // keeps a large day count from overflowing int in the multiplication.
  tail += IntToHexLEW(whole ? static_cast<qint64>(days) * 1440 : 0, 12);
  tail += QStringLiteral("0000000020202020");
  tail += IntToHexLEW(g.group, 8);
  tail += QStringLiteral("00");
  // This must be the byte length of the cut name, not the length of g.name; at most 32, it fits
  // one byte.
  tail += IntToHexLE(name.size());
  tail += StrToHex(name);
  tail += QStringLiteral("0C00");
  tail += IntToHexLE(text.size());
  tail += StrToHex(text);
  tail += QStringLiteral("0D00000D00000D");
  // Two digits make a byte, hence the half. The fixed parts of tail take 50 bytes, name and text
  // at most 32 each, so the length is at most 114 and fits one byte. Raising those limits must
  // keep the total below 256.
  const QString record = IntToHexLEW(g.fid, 8) + IntToHexLE(tail.size() / 2) + tail;
  // The checksum covers the key and the length byte as well as the body.
  return (record + HexCheckSum(record)).toUpper();
}

// Bytes are replaced in place, so the result keeps the template's size and the position of all
// else: "a==b=" with the mark "=" and the fill "XY" gives "aXYb=".
QByteArray fillTemplate(const QByteArray& templ, char mark, const QByteArray& fill) {
  QByteArray out = templ;
  int next = 0;
  for (char& byte : out)
    if (byte == mark && next < fill.size()) byte = fill[next++];
  return out;
}

UploadResult writeMemoryCard(const std::vector<ScaleGoods>& goods, const QString& cardFolder,
                             const QString& programFolder, const QString& firmShortName, const QDate& today) {
  UploadResult result;
  const QByteArray name = utf8Prefix(firmShortName.trimmed(), 29);
  // The word takes 18 bytes, the blank 1 and the date 10, which is exactly the limit of 29; a
  // longer wording would cut the date.
  const QByteArray packed = utf8Prefix(QStringLiteral("Упаковано ") + today.toString(QStringLiteral("dd.MM.yyyy")), 29);
  // A missing card is only a warning here: Text.dat and lite.dat are still made in the program
  // folder below.
  if (cardFolder.isEmpty()) {
    result.warnings << QStringLiteral("Insert card-memory, please!");
  } else {
    QByteArray out;
    // A price that MakePluHex rejects throws here, before products.dat is saved, so an earlier
    // file on the card stays as it was.
    for (const ScaleGoods& g : goods) out += HexToStr(MakePluHex(g));
    result.file = QDir(cardFolder).filePath(QStringLiteral("products.dat"));
    saveWhole(result.file, out, QStringLiteral("Error copy products.dat"));
    result.bytes = out;
    result.goods = static_cast<int>(goods.size());
    result.warnings << QStringLiteral("Записано в файл- ") + QStringLiteral(" ") +
                           QDir::toNativeSeparators(result.file);
  }
  // The templates are only read and the results go to other names, so the marks are there again
  // for the next upload. Both results must be written before the copy loop, which takes them to
  // the card.
  const QString textFile = QDir(programFolder).filePath(QStringLiteral("Text.dat"));
  saveWhole(textFile, fillTemplate(readWhole(findNoCase(programFolder, QStringLiteral("Text1.dat"))), '=', name),
            QStringLiteral("Error copy dat-files!"));
  const QString liteFile = QDir(programFolder).filePath(QStringLiteral("lite.dat"));
  saveWhole(liteFile,
            fillTemplate(fillTemplate(readWhole(findNoCase(programFolder, QStringLiteral("lite1.dat"))), '=', name),
                         '-', packed),
            QStringLiteral("Error copy dat-files!"));
  // Without logo.dat the copying is left out and the message says what to fetch; products.dat may
  // already be on the card by then.
  if (!QFileInfo::exists(findNoCase(programFolder, QStringLiteral("logo.dat")))) {
    result.message = QStringLiteral(
        "Необходимо выгрузить в DataManager Pro  на флешку dat- файлы  и скопировать их в папку Derado7re_srv и  "
        "Derado7re_client");
    return result;
  }
  if (cardFolder.isEmpty()) return result;
  for (const char* file : {"Text.dat", "keyboard.dat", "barcode.dat", "format.dat", "logo.dat", "Lite.dat"}) {
    // "Lite.dat" in the list thus finds the lite.dat written above, and a file already on the card
    // is replaced under its own spelling.
    const QString source = findNoCase(programFolder, QString::fromLatin1(file));
    const QString target = findNoCase(cardFolder, QString::fromLatin1(file));
    // A file that cannot be read is skipped, and one that cannot be written
    // is named: either way the card keeps the one it has.
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) continue;
    if (const QString error = shell::writeWholeFile(target, from.readAll()); !error.isEmpty()) result.warnings << error;
  }
  return result;
}

// ---- E ----------------------------------------------------------------------------

UploadResult writeDepartmentFile(const std::vector<ScaleGoods>& goods, const QString& path) {
  // The row loop below must yield one value for each of these 27 titles, in the same order.
  static const char* const kTitles[] = {"номер отдела",
                                        "номер товара",
                                        "тип товара",
                                        "первая строка названия товара",
                                        "вторая строка названия товара",
                                        "строка, которая печатается под логотипом",
                                        "групповой код",
                                        "код товара",
                                        "фиксированная цена товара в копейках",
                                        "цена товара в копейках",
                                        "вес тары в граммах",
                                        "дата упаковки в днях",
                                        "время упаковки в часах",
                                        "срок годности в днях",
                                        "срок годности в часах",
                                        "номер состава продукта прикрепленного к товару",
                                        "текст состава продукта",
                                        "номер этикетки для печати",
                                        "номер штрихкода для печати",
                                        "дата создания продукта в днях",
                                        "номер текста рекламного сообщения",
                                        "номер логотипа для печати на этикетке",
                                        "номер единицы измерения количественного товара",
                                        "кол-во для штучных и счетных товаров",
                                        "номер страны-производителя",
                                        "номер второго штрихового кода для печати на этикетке",
                                        "фиксированный вес продукта"};
  UploadResult result;
  result.file = path;
  QString out;
  for (const char* title : kTitles) out += QString::fromUtf8(title) + u';';
  out += QStringLiteral("\r\n");
  for (const ScaleGoods& g : goods) {
    QStringList v = {QStringLiteral("98"), QString::number(g.fid),
                     QStringLiteral("1"),  g.name,
                     QStringLiteral("_"),  QStringLiteral("_"),
                     QStringLiteral("0"),  QString::number(g.fid),
                     QStringLiteral("0"),  (g.price * shell::Currency::fromInt(100)).toString()};
    // Ten values are set above; these zeros fill columns 11 to 16, the empty text is column 17,
    // and ten more zeros complete the row at 27.
    for (int i = 0; i < 6; ++i) v << QStringLiteral("0");
    v << QString();
    for (int i = 0; i < 10; ++i) v << QStringLiteral("0");
    for (const QString& value : v) out += value + u';';
    out += QStringLiteral("\r\n");
    ++result.goods;
  }
  result.bytes = out.toUtf8();
  saveWhole(path, result.bytes, QStringLiteral("Не удалось записать файл"));
  result.message = QStringLiteral("Записано в  ") + QDir::toNativeSeparators(path);
  return result;
}

// ---- B ----------------------------------------------------------------------------

QString scaleManagerUnitWord(const QString& unit, ScaleManagerUpload upload) {
  const QString u = unit.trimmed();
  if (u == QStringLiteral("кг")) return QStringLiteral("вес.");
  // Litres get the word for weighed goods only in the Weighed upload; otherwise the unit stays as
  // it is.
  if (u == QStringLiteral("л")) return upload == ScaleManagerUpload::Weighed ? QStringLiteral("вес.") : u;
  for (const char* same : {"шт.", "м2", "п.м.", "м3"})
    if (u == QString::fromUtf8(same)) return u;
  return QStringLiteral("-");
}

UploadResult uploadToScaleManager(const QString& dsn, const std::vector<ScaleGoods>& goods, ScaleManagerUpload upload,
                                  bool clearFirst, const QString& weightPrefix, QChar decimalSeparator) {
  UploadResult result;
  // Qt registers connections by name, and adding a name already in use replaces the earlier
  // connection, so each call takes a fresh one.
  const QString connection = QStringLiteral("scale-manager-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QString failure;
  {
    // The enclosing braces end the life of odbc before removeDatabase is called; Qt wants no
    // database or query object of the connection left by then. For the same reason failures are
    // kept as text and thrown only after the removal.
    QSqlDatabase odbc = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connection);
    odbc.setDatabaseName(dsn);
    odbc.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5"));
    if (!odbc.isValid()) {
      failure = QStringLiteral("Нет драйвера ODBC (QODBC): выгрузка в ") + dsn + QStringLiteral(" невозможна.");
    } else if (!odbc.open()) {
      failure = QStringLiteral("Ошибка при подключении к ") + dsn + QStringLiteral(": ") + odbc.lastError().text();
    } else if (!odbc.transaction()) {
      failure = QStringLiteral("Ошибка при подключении к ") + dsn + QStringLiteral(": ") + odbc.lastError().text();
    } else {
      // Returns the error text, empty for success. The query is local, so it is gone before the
      // commit and the close.
      auto run = [&odbc](const QString& sql, const QVariantList& values) {
        QSqlQuery q(odbc);
        if (!q.prepare(sql)) return q.lastError().text();
        for (const QVariant& v : values) q.addBindValue(v);
        return q.exec() ? QString() : q.lastError().text();
      };
      QString error;
      // A OneItem upload does not clear the table; its old row is deleted by key in the loop.
      // Either deletion belongs to the transaction, so a later failure brings the rows back.
      if (clearFirst && upload != ScaleManagerUpload::OneItem)
        error = run(QStringLiteral("delete from Products where PLU > 0"), {});
      for (const ScaleGoods& g : goods) {
        if (!error.isEmpty()) break;
        if (clearFirst && upload == ScaleManagerUpload::OneItem)
          error = run(QStringLiteral("delete from Products where PLU = ?"), {g.fid});
        // After a failed delete the insert must not run, as its result would overwrite the error
        // text.
        if (!error.isEmpty()) break;
        error = run(QStringLiteral("insert into Products (PLU, Prefix, Price, Type, LiteName1, LiteName2) "
                                   "values (?, ?, ?, ?, ?, ?)"),
                    {g.fid, g.unit == QStringLiteral("кг") ? weightPrefix : QStringLiteral("99"),
                     withSeparator(g.price.toString(), decimalSeparator), scaleManagerUnitWord(g.unit, upload), g.name,
                     QStringLiteral("------")});
        if (error.isEmpty()) ++result.goods;
      }
      // The commit is tried only when no step failed, and its own failure takes the same way
      // through rollback and message.
      if (error.isEmpty() && !odbc.commit()) error = odbc.lastError().text();
      if (!error.isEmpty()) {
        odbc.rollback();
        result.goods = 0;
        failure =
            QStringLiteral("Ошибка записи.Возможно товар с таким кодом уже есть в таблице Менеджера данных Lite") +
            QStringLiteral("\n") + error + QStringLiteral("\nНичего не записано.");
      }
    }
    odbc.close();
  }
  QSqlDatabase::removeDatabase(connection);
  if (!failure.isEmpty()) throw ScaleUploadError(failure);
  result.message = QStringLiteral("Ok");
  return result;
}

}  // namespace stock
