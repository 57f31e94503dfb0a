/*
 * Turns semicolon-separated lines into rows of 17 cells and inserts the groups and goods whose
 * keys the database lacks. parseCatalogLine decodes and checks a line for the preview readers and
 * for the import alike; RowImporter::add then sends the row to the group or the goods table. Row
 * order matters, because a goods row joins the group set by the last accepted group row. The first
 * refused row ends the run with ok false, and rows inserted before it stay in the caller's
 * transaction until that is rolled back. After a run with ok true, commitCatalogImport makes the
 * rows permanent.
 */
#include "catalog/catalog_import.h"

#include "catalog/import_file.h"
#include "shell/code_pages.h"
#include "shell/currency.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <limits>

namespace catalog {

namespace {

const QString kLineError = QStringLiteral(
    "-Ошибка в строке. Возможно в цене пробел? Не корректно указан код? В Excel все ячейки перед выгрузкой должны "
    "быть в текстовом формате");

// A line a Windows-1251 reader would garble: valid UTF-8 with letters beyond ASCII.
bool looksLikeUtf8(const QByteArray& line) {
  // Pure ASCII has the same bytes in both encodings, so such a line fits either choice.
  // Windows-1251 Cyrillic rarely passes as UTF-8: "Чай" is D7 E0 E9, and D7 needs a following byte
  // in 80..BF, so decoding yields a replacement character and the answer is false.
  bool beyondAscii = false;
  for (char c : line)
    if (static_cast<unsigned char>(c) >= 0x80) beyondAscii = true;
  if (!beyondAscii) return false;
  const QString text = QString::fromUtf8(line);
  return !text.contains(QChar::ReplacementCharacter);
}

// Indexed by column - 3, so the order must stay that of columns 3 and 4.
const QString kPriceTitles[] = {QStringLiteral("цена закупочная"), QStringLiteral("цена розничная")};

// Adds the file's rows one at a time: the import of rows in memory and of a
// file read line by line share it.
class RowImporter {
 public:
  // Both key sets are loaded once, so the check for an existing key costs no query per row.
  RowImporter(shell::Db& db, int warehouse) : db_(db), warehouse_(warehouse) {
    for (QSqlQuery q = db.exec(QStringLiteral("select fid from tpgroup")); q.next();)
      groups_.insert(q.value(0).toLongLong());
    for (QSqlQuery q = db.exec(QStringLiteral("select fid from tnomenkl")); q.next();)
      goods_.insert(q.value(0).toLongLong());
  }

  // False when the row stops the import; result() then says why.
  bool add(const QStringList& cells, qint64 line);
  CatalogImport& result() { return result_; }

 private:
  bool stop(qint64 line, const QString& why) {
    result_.ok = false;
    result_.message = QStringLiteral("%1%2\n%3").arg(line).arg(kLineError, why);
    return false;
  }

  shell::Db& db_;
  const int warehouse_;
  CatalogImport result_;
  // The keys in the database and those the file has added: a set of numbers,
  // small beside the rows themselves.
  QSet<qint64> groups_, goods_;
  // -1 means no group line has been accepted yet; real group ids start at 1.
  qint64 currentGroup_ = -1;
};

// The six marks are bound in column order; FUD and F1C are constants and take no value.
const QString kGroupSql = QStringLiteral(
    "insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM, F1C, FPARENT) values (?, ?, ?, 0, ?, ?, '_', ?)");
// Seventeen marks for nineteen columns: FDATAV and FUD are constants. A column added here needs
// its value at the same place in the list that add() binds.
const QString kGoodsSql = QStringLiteral(
    "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSROK, FIZM, FCENAZ, FCENAR, FKOLUP, FSHKOD, FSHKOD2, FIZGOT, "
    "FSTRANA, FSKIDKA, FMINOST, FCOMMENT, FDATAV, FSKLAD, FUD) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ' ', ?, 0)");

// Answers true both for an inserted row and for one passed over, so only the counters in the
// result tell them apart. The checks run before the insert, so a refused row writes nothing
// itself.
bool RowImporter::add(const QStringList& cells, qint64 line) {
  // value() gives an empty string past the end of the list, so a short row reads as blank cells.
  const auto cell = [&cells](int column) { return cells.value(column).trimmed(); };
  if (cell(0).isEmpty()) return true;
  const auto tooLong = [&](int column, int width) { return cell(column).size() > width; };
  // Rows built in memory come here unread: the name is checked once more.
  if (const QString why = nameRefusal(cells.value(0)); !why.isEmpty()) return stop(line, u' ' + why + u'.');

  // Whatever is not exactly "t" counts as a group line and must have the key form: "12_345" is
  // group 345 under parent 12. "345" has no underscore and "_345" no parent number, so both are
  // refused.
  if (cell(16) != QStringLiteral("t")) {
    const QString key = cell(16);
    const qsizetype split = key.indexOf(u'_');
    bool parentOk = false, idOk = false;
    const int parent = split < 0 ? 0 : key.left(split).toInt(&parentOk);
    const qint64 id = split < 0 ? 0 : key.mid(split + 1).toLongLong(&idOk);
    if (!parentOk || !idOk || id <= 0 || id > 999'999)
      return stop(
          line,
          QStringLiteral(" Группа «%1»: ожидается «код родителя_код группы», код группы от 1 до 999999.").arg(key));
    if (tooLong(0, 100)) return stop(line, QStringLiteral(" Наименование группы длиннее 100 знаков."));
    // Taken before the lookup, so a group already in the database still counts towards the
    // generator's new value.
    result_.highestGroup = std::max(result_.highestGroup, id);
    if (!groups_.contains(id)) {
      // The export puts the title "Ед.изм." in a group line's unit: cut to the column.
      db_.execPrepared(kGroupSql, {id, QString::number(id), cell(0), warehouse_, cell(2).left(5), parent});
      groups_.insert(id);
      ++result_.groupsAdded;
    }
    // Set for a known group too: its stored row stays as it is, but new goods below it go into it.
    currentGroup_ = id;
    return true;
  }

  // Zero gets its own message. A blank or non-numeric cell leaves codeOk false and falls to the
  // next check, which also keeps the code within a 32-bit integer.
  bool codeOk = false;
  const qint64 code = cell(7).toLongLong(&codeOk);
  if (codeOk && code == 0) {
    result_.ok = false;
    result_.message = QStringLiteral("Укажите код товаров  ") + QStringLiteral("(строка %1)").arg(line);
    return false;
  }
  if (!codeOk || code < 0 || code > std::numeric_limits<int>::max())
    return stop(line, QStringLiteral(" Код товара «%1» — не целое число от 1 до %2.")
                          .arg(cell(7))
                          .arg(std::numeric_limits<int>::max()));
  if (currentGroup_ < 0) return stop(line, QStringLiteral(" Товар до первой строки группы: группа не известна."));
  result_.highestCode = std::max(result_.highestCode, code);
  // Goods already known are neither updated nor checked further. A code repeated in the file ends
  // here as well, so its first line wins.
  if (goods_.contains(code)) return true;

  struct Width {
    int column, width;
    const char* what;
  };
  // Widths are counted in characters of the trimmed cell. Checking them here names the field and
  // the line in the message.
  for (const Width& w : {Width{0, 420, "наименование"}, Width{1, 180, "доп. свойство"}, Width{2, 5, "ед. изм."},
                         Width{5, 180, "штрих-код"}, Width{6, 180, "артикул"}, Width{8, 66, "производитель"},
                         Width{11, 50, "страна"}, Width{14, 520, "комментарий"}})
    if (tooLong(w.column, w.width))
      return stop(line, QStringLiteral(" Поле «%1» длиннее %2 знаков.").arg(QString::fromUtf8(w.what)).arg(w.width));
  // Filled in the order of the pairs below, which the insert relies on: numbers[0] and [1] are the
  // prices from columns 3 and 4, [2] is column 10, [3] and [4] are columns 12 and 13. A blank cell
  // takes the second number of its pair, so a blank column 10 is stored as 1.
  QVariantList numbers;
  for (const auto& [column, fallback] :
       {std::pair{3, 0}, std::pair{4, 0}, std::pair{10, 1}, std::pair{12, 0}, std::pair{13, 0}}) {
    if (cell(column).isEmpty()) {
      numbers << double(fallback);
      continue;
    }
    // Only the prices must also be plain decimals; the other numbers need just parse and stay
    // within the currency limit.
    if ((column == 3 || column == 4) && !isPlainDecimal(cell(column)))
      return stop(line, QStringLiteral(" Цена «%1» — не число.").arg(cell(column)));
    const std::optional<shell::Currency> value = shell::Currency::parse(cell(column));
    if (!value || !value->withinLimit()) return stop(line, QStringLiteral(" «%1» — не число.").arg(cell(column)));
    numbers << value->toVariant();
  }
  const auto text = [&](int column, const QString& fallback) {
    return cell(column).isEmpty() ? fallback : cell(column);
  };
  const QString dash = QStringLiteral("_");
  db_.execPrepared(kGoodsSql,
                   {code, QString::number(code), currentGroup_, cell(0), text(1, QStringLiteral(" ")),
                    text(2, QStringLiteral("шт.")), numbers[0], numbers[1], numbers[2], text(5, dash), text(6, dash),
                    text(8, dash), text(11, dash), numbers[3], numbers[4], text(14, dash), warehouse_});
  goods_.insert(code);
  ++result_.goodsAdded;
  return true;
}

QString lineRefusal(const QString& fileName, qint64 line, const QString& why) {
  return QStringLiteral("Файл %1, строка %2: %3").arg(fileName).arg(line).arg(why);
}

}  // namespace

// An accepted line has exactly 17 cells, even when it is blank, so callers can take an empty list
// as refusal.
QStringList parseCatalogLine(const QByteArray& line, CsvEncoding encoding, QString* why) {
  const auto refuse = [&](const QString& reason) {
    if (why) *why = reason;
    return QStringList();
  };
  QString text;
  // Each choice is tested against the other encoding, so a wrong one is reported instead of
  // storing garbled names.
  if (encoding == CsvEncoding::Utf8) {
    text = QString::fromUtf8(line);
    if (text.contains(QChar::ReplacementCharacter))
      return refuse(QStringLiteral("текст не в UTF-8: выберите кодировку «ANSI»"));
  } else {
    if (looksLikeUtf8(line)) return refuse(QStringLiteral("текст в UTF-8: выберите кодировку «utf8»"));
    text = shell::decodeWindows1251(line);
  }
  // "a;b;" splits into "a", "b" and "", and dropping the last leaves two fields. split() returns
  // at least one item, so removeLast() has something to remove even on an empty line.
  QStringList fields = text.split(u';');
  fields.removeLast();  // the text after the last ";" is no field
  if (fields.size() > kImportColumns)
    return refuse(QStringLiteral("%1 полей, а их не больше %2").arg(fields.size()).arg(kImportColumns));
  while (fields.size() < kImportColumns) fields << QString();
  if (const QString bad = nameRefusal(fields[0]); !bad.isEmpty()) return refuse(bad);
  // Done for group lines as well, so a group without a unit also gets this one.
  if (fields[2].trimmed().isEmpty()) fields[2] = QStringLiteral("шт.");
  // A group line carries the column titles here; only goods have prices.
  if (fields[16].trimmed() == u"t")
    for (int column : {3, 4})
      if (!fields[column].trimmed().isEmpty() && !isPlainDecimal(fields[column]))
        return refuse(QStringLiteral("%1 «%2» — не неотрицательное десятичное число (цифры и не больше одного "
                                     "разделителя «,» или «.»)")
                          .arg(kPriceTitles[column - 3], fields[column].trimmed()));
  return fields;
}

CatalogFileRead readCatalogCsv(const QByteArray& bytes, CsvEncoding encoding, const QString& fileName) {
  CatalogFileRead read;
  if (bytes.trimmed().isEmpty()) {
    read.error = QStringLiteral("Файл %1 пуст.").arg(fileName);
    return read;
  }
  QList<QByteArray> lines = bytes.split('\n');
  // The last line break ends the file, not an empty line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // Taken by value because the carriage return is cut off below; files with LF or CR LF line ends
  // therefore read alike.
  for (QByteArray line : lines) {
    ++read.lines;
    if (line.endsWith('\r')) line.chop(1);
    QString why;
    QStringList fields = parseCatalogLine(line, encoding, &why);
    if (fields.isEmpty()) {
      // One bad line discards the rows already read, so a partly read file is not offered for
      // import.
      read.rows.clear();
      read.error = lineRefusal(fileName, read.lines, why);
      return read;
    }
    read.rows.push_back(std::move(fields));
  }
  return read;
}

CatalogFileRead readCatalogFile(const QString& path, CsvEncoding encoding, int keptRows) {
  CatalogFileRead read;
  const QString fileName = QFileInfo(path).fileName();
  if (QString refusal = importFileRefusal(path, fileName); !refusal.isEmpty()) {
    read.error = refusal;
    return read;
  }
  const ParsedImportLines parsed = parseImportLines(
      path, fileName,
      [encoding](const QByteArray& line, QString* why) { return parseCatalogLine(line, encoding, why); },
      [&read, keptRows](QStringList&& fields) {
        // Rows past the limit are dropped only after their line has been parsed, so an error far
        // below the preview is still found.
        if (static_cast<int>(read.rows.size()) < keptRows) read.rows.push_back(std::move(fields));
      });
  if (!parsed.error.isEmpty()) {
    read.error = parsed.error;
    return read;
  }
  if (parsed.refusedLine > 0) {
    read.rows.clear();
    read.error = lineRefusal(fileName, parsed.refusedLine, parsed.why);
    return read;
  }
  read.lines = parsed.lines;
  if (parsed.blank) {
    read.rows.clear();
    read.error = QStringLiteral("Файл %1 пуст.").arg(fileName);
  }
  return read;
}

CatalogImport importCatalogRows(shell::Db& db, const std::vector<QStringList>& rows, int warehouse,
                                const std::function<void(int, int)>& progress) {
  RowImporter importer(db, warehouse);
  const int total = static_cast<int>(rows.size());
  for (int row = 0; row < total; ++row) {
    // Told before the row is added: 2500 rows report 0, 1000 and 2000, and the call after the loop
    // reports 2500.
    if (progress && row % 1000 == 0) progress(row, total);
    if (!importer.add(rows[static_cast<std::size_t>(row)], row + 1)) return importer.result();
  }
  if (progress) progress(total, total);
  importer.result().ok = true;
  return importer.result();
}

CatalogImport importCatalogFile(shell::Db& db, const QString& path, CsvEncoding encoding, int warehouse,
                                const ImportProgress& progress) {
  const QString fileName = QFileInfo(path).fileName();
  CatalogImport refused;
  qint64 total = 0;
  // The same call that may refuse the file also fills in total for the progress reports.
  if (refused.message = importFileRefusal(path, fileName, &total); !refused.message.isEmpty()) return refused;
  ImportLineReader reader(path);
  if (!reader.open()) {
    refused.message = QStringLiteral("Файл %1 не открывается: %2").arg(fileName, reader.errorString());
    return refused;
  }
  RowImporter importer(db, warehouse);
  QByteArray line;
  while (reader.next(line)) {
    const qint64 number = reader.lineNumber();
    if (progress && number % 1000 == 1 && !progress(number - 1, total)) {
      CatalogImport& result = importer.result();
      result.ok = false;
      result.cancelled = true;
      result.message = QStringLiteral("Загрузка прервана: из файла %1 в базу ничего не записано.").arg(fileName);
      return result;
    }
    QString why;
    const QStringList fields = parseCatalogLine(line, encoding, &why);
    if (fields.isEmpty()) {
      importer.result().ok = false;
      importer.result().message = lineRefusal(fileName, number, why);
      return importer.result();
    }
    if (!importer.add(fields, number)) return importer.result();
  }
  // The answer is ignored here: every line has been handled, so there is nothing left to stop.
  if (progress) progress(total, total);
  importer.result().ok = true;
  return importer.result();
}

void raiseGenerators(shell::Db& db, const CatalogImport& import) {
  const std::pair<const char*, qint64> generators[] = {{"GEN_TNOMENKL_ID", import.highestCode},
                                                       {"GEN_TPGROUP_ID", import.highestGroup}};
  for (const auto& [name, highest] : generators) {
    // A step of 0 reads the generator without moving it. With 120 now and 150 as the highest key
    // the step is 30; if another desk has moved it to 125 in between, it ends at 155. A highest
    // value of 0, when no such row was met, raises nothing.
    const qint64 current =
        db.scalar(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(QLatin1String(name))).toLongLong();
    // A step of gen_id, not a SET GENERATOR: no statement of the schema inside
    // the unit, and a generator moved by another desk meanwhile only ends higher.
    if (current < highest)
      db.scalar(QStringLiteral("select gen_id(%1, cast(? as bigint)) from rdb$database").arg(QLatin1String(name)),
                {highest - current});
  }
}

// If raising a generator throws, the commit is not reached. At the drill point the generators
// already stand at their new values while the rows are still uncommitted.
void commitCatalogImport(shell::Db& db, shell::PostingUnit& unit, const CatalogImport& import) {
  raiseGenerators(db, import);
  shell::drillPoint("import-before-commit");
  unit.commit();
}

// Day, month and year take two digits each, while the store number is not padded: store 3 ends the
// name with "_3_nom.csv".
QString todaysCatalogFileName(const QDate& today, int store) {
  return today.toString(u"dd_MM_yy") + u'_' + QString::number(store) + QStringLiteral("_nom.csv");
}

}  // namespace catalog
