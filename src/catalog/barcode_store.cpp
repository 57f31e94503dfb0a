/*
 * Stores extra barcodes in TSHKOD, checks them against the goods table, and moves them in and out
 * of text and binary files. Both imports read and check the whole file into pairs of goods code
 * and barcode before storeAll touches the database, so a bad file costs no rollback. storeAll and
 * the single addition share duplicatesOf and insert; they differ in who commits, one unit for an
 * import and one commit per added code. Codes are trimmed before they are compared or inserted,
 * because padded columns would otherwise make equal codes look different.
 */
#include "catalog/barcode_store.h"

#include "catalog/goods_record.h"

#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "shell/text_input.h"
#include "shell/whole_file.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>

namespace catalog {

namespace {

// The longest goods code and barcode an import accepts, measured after trimming.
constexpr int kCodeWidth = goods_width::FKOD;
constexpr int kBarcodeWidth = 180;

// The data set file: magic, format version, columns, rows of tagged values.
constexpr quint32 kDatasetMagic = 0x52534453;  // "RSDS"
constexpr quint32 kDatasetVersion = 1;
// Bounds the loop over column names, so a damaged count cannot keep the reader busy.
constexpr quint32 kMaxColumns = 1024;
// These numbers are stored in files, so existing ones must keep their meaning. A new tag has to be
// added to the writer and the reader together.
enum Tag : quint8 { TagNull = 0, TagInteger = 1, TagDouble = 2, TagText = 3, TagDate = 4, TagDateTime = 5 };

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

QString damaged(const QString& path, const QString& why) {
  return QStringLiteral("Файл %1 повреждён: %2").arg(fileName(path), why);
}

// Columns are found by name because the list selects with an asterisk. Values stay padded here;
// callers trim where they need to.
BarcodeRow rowOf(const QSqlQuery& query) {
  return {query.value(QStringLiteral("FID")).toInt(), query.value(QStringLiteral("FKOD")).toString(),
          query.value(QStringLiteral("FSHKOD")).toString()};
}

}  // namespace

// Strips everything up to and including the blank, so tabs and line breaks go too, while inner
// blanks stay: "\t12 3 \r" gives "12 3". Text of blanks alone gives an empty string, since the
// second loop stops at begin.
QString trimmedCode(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin).unicode() <= u' ') ++begin;
  while (end > begin && text.at(end - 1).unicode() <= u' ') --end;
  return text.mid(begin, end - begin);
}

QString withoutPadding(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  return text.left(end);
}

// ---------------------------------------------------------------------------

QString writeDatasetFile(const QString& path, const DatasetFile& data) {
  shell::WholeFile file(path);
  if (!file.open()) return file.error();
  QDataStream out(&file);
  // Pinned to the same version as in the reader, so a newer Qt does not change how strings and
  // numbers are laid out.
  out.setVersion(QDataStream::Qt_6_0);
  out << kDatasetMagic << kDatasetVersion << static_cast<quint32>(data.columns.size());
  for (const QString& column : data.columns) out << column;
  out << static_cast<quint64>(data.rows.size());
  for (const QVariantList& row : data.rows) {
    for (qsizetype i = 0; i < data.columns.size(); ++i) {
      // The file stores no row length, so each row must hold exactly one value per column. A short
      // row is filled up with NULLs and surplus values are dropped.
      const QVariant value = i < row.size() ? row[i] : QVariant();
      if (value.isNull()) {
        out << quint8(TagNull);
        continue;
      }
      switch (value.typeId()) {
        // Integers of every width listed are widened to 64 bits, so an int comes back from the
        // reader as a qint64.
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
          out << quint8(TagInteger) << value.toLongLong();
          break;
        case QMetaType::Double:
        case QMetaType::Float:
          out << quint8(TagDouble) << value.toDouble();
          break;
        case QMetaType::QDate:
          out << quint8(TagDate) << value.toDate().toJulianDay();
          break;
        case QMetaType::QDateTime:
          // Only the instant is kept, not the time zone; the reader returns it as local time.
          out << quint8(TagDateTime) << value.toDateTime().toMSecsSinceEpoch();
          break;
        default:
          // Any other type loses its identity and comes back as text: a bool true is read as
          // "true".
          out << quint8(TagText) << value.toString();
      }
    }
  }
  // The stream writes only through the file: a refused write is the file's error.
  if (!file.commit()) return file.error();
  return {};
}

// The target is emptied first and filled as reading goes on. After an error it may hold some of
// the rows, so use it only when the returned text is empty.
QString readDatasetFile(const QString& path, DatasetFile& data) {
  data = {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("Не удалось открыть файл %1").arg(fileName(path));
  QDataStream in(&file);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0;
  quint32 version = 0;
  quint32 columns = 0;
  in >> magic >> version >> columns;
  if (in.status() != QDataStream::Ok || magic != kDatasetMagic)
    return damaged(path, QStringLiteral("это не файл набора данных"));
  if (version != kDatasetVersion) return damaged(path, QStringLiteral("неизвестная версия формата %1").arg(version));
  // Zero must be refused here because the row check below divides by this number.
  if (columns == 0 || columns > kMaxColumns) return damaged(path, QStringLiteral("неверное число столбцов"));
  for (quint32 i = 0; i < columns; ++i) {
    QString name;
    in >> name;
    data.columns << name;
  }
  // The division also avoids the overflow that multiplying rows by columns could cause. With 3
  // columns, a file of 300 bytes may claim at most 100 rows.
  quint64 rows = 0;
  in >> rows;
  if (in.status() != QDataStream::Ok) return damaged(path, QStringLiteral("заголовок обрезан"));
  // Each value takes at least its tag byte: a count beyond the file's size is a lie.
  if (rows > static_cast<quint64>(file.size()) / columns) return damaged(path, QStringLiteral("неверное число строк"));
  for (quint64 r = 0; r < rows; ++r) {
    QVariantList row;
    for (quint32 c = 0; c < columns; ++c) {
      // A read past the end leaves 0, which is TagNull. A cut file therefore gets through the
      // switch and is caught by the status check after it.
      quint8 tag = 0;
      in >> tag;
      switch (tag) {
        case TagNull:
          row << QVariant();
          break;
        case TagInteger: {
          qint64 v = 0;
          in >> v;
          row << QVariant(v);
          break;
        }
        case TagDouble: {
          double v = 0;
          in >> v;
          row << QVariant(v);
          break;
        }
        case TagText: {
          QString v;
          in >> v;
          row << QVariant(v);
          break;
        }
        case TagDate: {
          qint64 v = 0;
          in >> v;
          row << QVariant(QDate::fromJulianDay(v));
          break;
        }
        case TagDateTime: {
          qint64 v = 0;
          in >> v;
          row << QVariant(QDateTime::fromMSecsSinceEpoch(v));
          break;
        }
        default:
          // The length of an unknown value is not known, so the reader cannot skip it and has to
          // stop.
          return damaged(path, QStringLiteral("строка %1: неизвестный тип значения").arg(r + 1));
      }
      if (in.status() != QDataStream::Ok) return damaged(path, QStringLiteral("строка %1 обрезана").arg(r + 1));
    }
    data.rows.push_back(std::move(row));
  }
  // Leftover bytes mean that the counts in the header and the content disagree, so the file is
  // refused even though every row was read.
  if (!in.atEnd()) return damaged(path, QStringLiteral("лишние данные после последней строки"));
  return {};
}

// ---------------------------------------------------------------------------

std::vector<BarcodeRow> BarcodeStore::list(const BarcodeListQuery& query) {
  // The enums choose fixed pieces of SQL. The value is bound just as the caller passed it, without
  // trimming.
  QString sql = QStringLiteral("select * from TSHKOD");
  QVariantList values;
  switch (query.filter) {
    case BarcodeListQuery::Filter::ByBarcode:
      sql += QStringLiteral(" where fshkod=?");
      values << query.value;
      break;
    case BarcodeListQuery::Filter::ByCode:
      sql += QStringLiteral(" where fkod=?");
      values << query.value;
      break;
    case BarcodeListQuery::Filter::All:
      break;
  }
  switch (query.order) {
    case BarcodeListQuery::Order::ByCode:
      // Keeps rows of one goods code together, which exportList depends on; FID makes their order
      // repeatable.
      sql += QStringLiteral(" order by FKOD asc, FID asc");
      break;
    case BarcodeListQuery::Order::ByBarcode:
      sql += QStringLiteral(" order by FSHKOD asc");
      break;
    case BarcodeListQuery::Order::None:
      break;
  }
  QSqlQuery result = db_.exec(sql, values);
  std::vector<BarcodeRow> rows;
  while (shell::Db::next(result)) rows.push_back(rowOf(result));
  return rows;
}

// One row per table is enough to answer the question. If several rows carry the code, the owner
// named is whichever the server returns first.
BarcodeDuplicates BarcodeStore::duplicatesOf(const QString& shkod) {
  const QString code = trimmedCode(shkod);
  BarcodeDuplicates found;
  // Run per row of an import: kept prepared.
  shell::PreparedQuery extra =
      db_.execPrepared(QStringLiteral("select first 1 FKOD from TSHKOD where fshkod=?"), {code});
  if (extra.next()) {
    found.inExtra = true;
    found.extraOwner = trimmedCode(extra.value(0).toString());
  }
  shell::PreparedQuery main =
      db_.execPrepared(QStringLiteral("select first 1 FID from TNOMENKL where fshkod=?"), {code});
  if (main.next()) {
    found.inMain = true;
    found.mainOwner = main.value(0).toString();
  }
  return found;
}

// Neither checks for duplicates nor commits; both are left to the caller. The key is drawn before
// the insert, and a rollback does not give it back, so gaps in FID are normal.
int BarcodeStore::insert(const QString& kod, const QString& shkod) {
  const auto key = static_cast<int>(db_.idCounter(QStringLiteral("\"GEN_TSHKOD\"")));
  db_.execPrepared(QStringLiteral("insert into TSHKOD(fid,fkod,fshkod) values (?,?,?)"),
                   {key, trimmedCode(kod), trimmedCode(shkod)});
  return key;
}

// The goods code is checked first, so when both texts are bad only that field is named.
QString barcodeTextProblem(const QString& kod, const QString& shkod) {
  const QString problem = shell::singleLineProblem(QStringLiteral("Код товара"), trimmedCode(kod));
  if (!problem.isEmpty()) return problem;
  return shell::singleLineProblem(QStringLiteral("Штрихкод (SN)"), trimmedCode(shkod));
}

// The result of any() is false after a successful insert and also after a refusal for empty or
// unfit text. A caller that must tell these apart has to check the texts beforehand.
BarcodeDuplicates BarcodeStore::add(const QString& kod, const QString& shkod) {
  if (trimmedCode(kod).isEmpty() || trimmedCode(shkod).isEmpty()) return {};
  if (!barcodeTextProblem(kod, shkod).isEmpty()) return {};
  BarcodeDuplicates found = duplicatesOf(shkod);
  if (found.any()) return found;
  insert(kod, shkod);
  db_.commitRetaining();
  return found;
}

// A FID that is not in the table deletes nothing and is not reported.
void BarcodeStore::remove(int fid) {
  db_.exec(QStringLiteral("delete from TSHKOD where FID=?"), {fid});
  db_.commitRetaining();
}

// Gives at most two lines per row, one for each table. If goods 10 has barcode 555 and goods 20
// has it too, the line reads "10-555-", then the given text, a blank and "20".
QStringList BarcodeStore::conflicts(const std::vector<BarcodeRow>& rows, const QString& extraText,
                                    const QString& mainText) {
  QStringList lines;
  for (const BarcodeRow& row : rows) {
    const QString b = trimmedCode(row.fshkod);
    const QString k = trimmedCode(row.fkod);
    // Any other owner counts, not only the first row the server returns.
    shell::PreparedQuery extra =
        db_.execPrepared(QStringLiteral("select FKOD from TSHKOD where fshkod=? and FID<>?"), {b, row.fid});
    while (extra.next()) {
      const QString owner = trimmedCode(extra.value(0).toString());
      // The same goods code holding the barcode twice is no conflict here, whereas duplicatesOf
      // counts it as a duplicate.
      if (owner != k) {
        lines << k + u'-' + b + u'-' + extraText + u' ' + owner;
        break;
      }
    }
    shell::PreparedQuery main = db_.execPrepared(QStringLiteral("select FKOD from TNOMENKL where fshkod=?"), {b});
    while (main.next()) {
      const QString owner = trimmedCode(main.value(0).toString());
      if (owner != k) {
        lines << k + u'-' + b + u'-' + mainText + u' ' + owner;
        break;
      }
    }
  }
  return lines;
}

QString BarcodeStore::exportList(const QString& path) {
  const std::vector<BarcodeRow> rows = list({BarcodeListQuery::Filter::All, {}, BarcodeListQuery::Order::ByCode});
  shell::WholeFile file(path);
  if (!file.open()) return file.error();
  QTextStream out(&file);
  QString line;
  bool started = false;
  QString previous;
  for (const BarcodeRow& row : rows) {
    const QString code = trimmedCode(row.fkod);
    // The flag tells "no row yet" from an empty goods code, since previous starts out empty. A
    // line is written when the code changes: A with 1, A with 2 and B with 3 give "A;1;2;" and
    // "B;3;".
    if (!started || code != previous) {
      if (started) out << line << ";\n";
      line = code + u';' + trimmedCode(row.fshkod);
      previous = code;
      started = true;
    } else {
      line += u';' + trimmedCode(row.fshkod);
    }
  }
  // No change of code follows the last group, so it is written here. An empty table yields a lone
  // ";", which importList skips.
  out << line << ";\n";
  // The text stream has its own buffer; without the flush the commit could come before the last
  // text reaches the file.
  out.flush();
  if (!file.commit()) return file.error();
  return {};
}

// Expects pairs already trimmed, not empty and within the widths, as both importers deliver them.
// On return, added and skipped together equal the number of pairs.
BarcodeImportResult BarcodeStore::storeAll(const std::vector<std::pair<QString, QString>>& pairs) {
  BarcodeImportResult result;
  // All rows or none: a failure takes back what this import wrote.
  shell::PostingUnit unit(db_);
  for (const auto& [kod, shkod] : pairs) {
    // Rows written earlier in this import are seen by the check, so a code
    // repeated in the file is stored once.
    if (duplicatesOf(shkod).any()) {
      ++result.skipped;
      continue;
    }
    insert(kod, shkod);
    ++result.added;
  }
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return result;
}

BarcodeImportResult BarcodeStore::importList(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return {QStringLiteral("Не удалось открыть файл %1").arg(fileName(path))};
  QTextStream in(&file);
  std::vector<std::pair<QString, QString>> pairs;
  int number = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // Counted before blank lines are skipped, so a message gives the line's real place in the
    // file.
    ++number;
    if (trimmedCode(line).isEmpty() || trimmedCode(line) == u";") continue;
    const auto bad = [&](const QString& why) {
      return BarcodeImportResult{QStringLiteral("Файл %1, строка %2: %3").arg(fileName(path)).arg(number).arg(why)};
    };
    QStringList fields = line.split(u';');
    // A code followed by just the separator splits into two fields and passes, adding no pairs.
    if (fields.size() < 2) return bad(QStringLiteral("нет разделителя \";\""));
    // Text after the last ";" is a barcode too: a line without the final
    // separator must not lose its last code.
    const QString kod = trimmedCode(fields.takeFirst());
    if (kod.isEmpty()) return bad(QStringLiteral("пустой код товара"));
    if (kod.size() > kCodeWidth) return bad(QStringLiteral("код товара длиннее %1 знаков").arg(kCodeWidth));
    for (const QString& field : fields) {
      const QString shkod = trimmedCode(field);
      // The closing separator leaves an empty last field, so empty fields are passed over:
      // "10;555;777;" gives the pairs 10 with 555 and 10 with 777.
      if (shkod.isEmpty()) continue;
      if (shkod.size() > kBarcodeWidth) return bad(QStringLiteral("штрих-код длиннее %1 знаков").arg(kBarcodeWidth));
      pairs.emplace_back(kod, shkod);
    }
  }
  return storeAll(pairs);
}

QString BarcodeStore::exportDataset(const QString& path, const std::vector<BarcodeRow>& rows) {
  DatasetFile data;
  data.columns = {QStringLiteral("FID"), QStringLiteral("FKOD"), QStringLiteral("FSHKOD")};
  // Values go out as they are in the rows, padding included; importDataset trims them on the way
  // in.
  for (const BarcodeRow& row : rows) data.rows.push_back({row.fid, row.fkod, row.fshkod});
  return writeDatasetFile(path, data);
}

BarcodeImportResult BarcodeStore::importDataset(const QString& path) {
  DatasetFile data;
  if (QString error = readDatasetFile(path, data); !error.isEmpty()) return {error};
  // Columns are looked up by name, so their order is free and extra ones are ignored. FID is among
  // those, as insert draws a new key.
  const qsizetype kodColumn = data.columns.indexOf(QStringLiteral("FKOD"));
  const qsizetype shkodColumn = data.columns.indexOf(QStringLiteral("FSHKOD"));
  if (kodColumn < 0 || shkodColumn < 0) return {damaged(path, QStringLiteral("нет столбцов FKOD и FSHKOD"))};
  std::vector<std::pair<QString, QString>> pairs;
  for (size_t r = 0; r < data.rows.size(); ++r) {
    const QVariantList& row = data.rows[r];
    // The index is in range because readDatasetFile gives every row one value per column. A
    // numeric value is turned into text, and a NULL becomes empty and is refused below.
    const QString kod = trimmedCode(row[kodColumn].toString());
    const QString shkod = trimmedCode(row[shkodColumn].toString());
    const auto bad = [&](const QString& why) {
      return BarcodeImportResult{damaged(path, QStringLiteral("строка %1: %2").arg(r + 1).arg(why))};
    };
    // Stricter than the text list: an empty barcode here refuses the whole file instead of being
    // passed over.
    if (kod.isEmpty() || shkod.isEmpty()) return bad(QStringLiteral("пустой код"));
    if (kod.size() > kCodeWidth || shkod.size() > kBarcodeWidth) return bad(QStringLiteral("код слишком длинный"));
    pairs.emplace_back(kod, shkod);
  }
  return storeAll(pairs);
}

}  // namespace catalog
