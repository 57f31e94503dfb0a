#include "catalog/catalog_import.h"

#include "shell/code_pages.h"
#include "shell/currency.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"

#include <QDate>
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
  bool beyondAscii = false;
  for (char c : line)
    if (static_cast<unsigned char>(c) >= 0x80) beyondAscii = true;
  if (!beyondAscii) return false;
  const QString text = QString::fromUtf8(line);
  return !text.contains(QChar::ReplacementCharacter);
}

QString keptDigits(const QString& text) {
  QString kept;
  for (QChar c : text)
    if (c.isDigit() || c == u',' || c == u'.') kept += c;
  return kept;
}

}  // namespace

CatalogFileRead readCatalogCsv(const QByteArray& bytes, CsvEncoding encoding, const QString& fileName) {
  CatalogFileRead read;
  const auto refuse = [&](int line, const QString& why) {
    read.rows.clear();
    read.error = QStringLiteral("Файл %1, строка %2: %3").arg(fileName).arg(line).arg(why);
    return read;
  };
  if (bytes.trimmed().isEmpty()) {
    read.error = QStringLiteral("Файл %1 пуст.").arg(fileName);
    return read;
  }
  QList<QByteArray> lines = bytes.split('\n');
  // The last line break ends the file, not an empty line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  int number = 0;
  for (QByteArray line : lines) {
    ++number;
    if (line.endsWith('\r')) line.chop(1);
    QString text;
    if (encoding == CsvEncoding::Utf8) {
      text = QString::fromUtf8(line);
      if (text.contains(QChar::ReplacementCharacter))
        return refuse(number, QStringLiteral("текст не в UTF-8: выберите кодировку «ANSI»"));
    } else {
      if (looksLikeUtf8(line)) return refuse(number, QStringLiteral("текст в UTF-8: выберите кодировку «utf8»"));
      text = shell::decodeWindows1251(line);
    }
    QStringList fields = text.split(u';');
    fields.removeLast();  // the text after the last ";" is no field
    if (fields.size() > kImportColumns)
      return refuse(number, QStringLiteral("%1 полей, а их не больше %2").arg(fields.size()).arg(kImportColumns));
    while (fields.size() < kImportColumns) fields << QString();
    if (fields[2].trimmed().isEmpty()) fields[2] = QStringLiteral("шт.");
    fields[3] = keptDigits(fields[3]);
    fields[4] = keptDigits(fields[4]);
    read.rows.push_back(fields);
  }
  return read;
}

CatalogImport importCatalogRows(shell::Db& db, const std::vector<QStringList>& rows, int warehouse,
                                const std::function<void(int, int)>& progress) {
  CatalogImport result;
  const auto stop = [&](int line, const QString& why) {
    result.ok = false;
    result.message = QStringLiteral("%1%2\n%3").arg(line).arg(kLineError, why);
    return result;
  };
  QSet<qint64> groups, goods;
  for (QSqlQuery q = db.exec(QStringLiteral("select fid from tpgroup")); q.next();)
    groups.insert(q.value(0).toLongLong());
  for (QSqlQuery q = db.exec(QStringLiteral("select fid from tnomenkl")); q.next();)
    goods.insert(q.value(0).toLongLong());

  const QString groupSql = QStringLiteral(
      "insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM, F1C, FPARENT) values (?, ?, ?, 0, ?, ?, '_', ?)");
  const QString goodsSql = QStringLiteral(
      "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSROK, FIZM, FCENAZ, FCENAR, FKOLUP, FSHKOD, FSHKOD2, FIZGOT, "
      "FSTRANA, FSKIDKA, FMINOST, FCOMMENT, FDATAV, FSKLAD, FUD) "
      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ' ', ?, 0)");
  qint64 currentGroup = -1;
  const int total = static_cast<int>(rows.size());
  for (int row = 0; row < total; ++row) {
    const int line = row + 1;
    if (progress && row % 1000 == 0) progress(row, total);
    const QStringList& cells = rows[static_cast<std::size_t>(row)];
    const auto cell = [&cells](int column) { return cells.value(column).trimmed(); };
    if (cell(0).isEmpty()) continue;
    const auto tooLong = [&](int column, int width) { return cell(column).size() > width; };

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
      result.highestGroup = std::max(result.highestGroup, id);
      if (!groups.contains(id)) {
        // The export puts the title "Ед.изм." in a group line's unit: cut to the column.
        db.execPrepared(groupSql, {id, QString::number(id), cell(0), warehouse, cell(2).left(5), parent});
        groups.insert(id);
        ++result.groupsAdded;
      }
      currentGroup = id;
      continue;
    }

    bool codeOk = false;
    const qint64 code = cell(7).toLongLong(&codeOk);
    if (codeOk && code == 0) {
      result.message = QStringLiteral("Укажите код товаров  ") + QStringLiteral("(строка %1)").arg(line);
      return result;
    }
    if (!codeOk || code < 0 || code > std::numeric_limits<int>::max())
      return stop(line, QStringLiteral(" Код товара «%1» — не целое число от 1 до %2.")
                            .arg(cell(7))
                            .arg(std::numeric_limits<int>::max()));
    if (currentGroup < 0) return stop(line, QStringLiteral(" Товар до первой строки группы: группа не известна."));
    result.highestCode = std::max(result.highestCode, code);
    if (goods.contains(code)) continue;

    struct Width {
      int column, width;
      const char* what;
    };
    for (const Width& w : {Width{0, 420, "наименование"}, Width{1, 180, "доп. свойство"}, Width{2, 5, "ед. изм."},
                           Width{5, 180, "штрих-код"}, Width{6, 180, "артикул"}, Width{8, 66, "производитель"},
                           Width{11, 50, "страна"}, Width{14, 520, "комментарий"}})
      if (tooLong(w.column, w.width))
        return stop(line, QStringLiteral(" Поле «%1» длиннее %2 знаков.").arg(QString::fromUtf8(w.what)).arg(w.width));
    QVariantList numbers;
    for (const auto& [column, fallback] :
         {std::pair{3, 0}, std::pair{4, 0}, std::pair{10, 1}, std::pair{12, 0}, std::pair{13, 0}}) {
      if (cell(column).isEmpty()) {
        numbers << double(fallback);
        continue;
      }
      const std::optional<shell::Currency> value = shell::Currency::parse(cell(column));
      if (!value || !value->withinLimit()) return stop(line, QStringLiteral(" «%1» — не число.").arg(cell(column)));
      numbers << value->toVariant();
    }
    const auto text = [&](int column, const QString& fallback) {
      return cell(column).isEmpty() ? fallback : cell(column);
    };
    const QString dash = QStringLiteral("_");
    db.execPrepared(goodsSql,
                    {code, QString::number(code), currentGroup, cell(0), text(1, QStringLiteral(" ")),
                     text(2, QStringLiteral("шт.")), numbers[0], numbers[1], numbers[2], text(5, dash), text(6, dash),
                     text(8, dash), text(11, dash), numbers[3], numbers[4], text(14, dash), warehouse});
    goods.insert(code);
    ++result.goodsAdded;
  }
  if (progress) progress(total, total);
  result.ok = true;
  return result;
}

void raiseGenerators(shell::Db& db, const CatalogImport& import) {
  const std::pair<const char*, qint64> generators[] = {{"GEN_TNOMENKL_ID", import.highestCode},
                                                       {"GEN_TPGROUP_ID", import.highestGroup}};
  for (const auto& [name, highest] : generators) {
    const qint64 current =
        db.scalar(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(QLatin1String(name))).toLongLong();
    // A step of gen_id, not a SET GENERATOR: no statement of the schema inside
    // the unit, and a generator moved by another desk meanwhile only ends higher.
    if (current < highest)
      db.scalar(QStringLiteral("select gen_id(%1, cast(? as bigint)) from rdb$database").arg(QLatin1String(name)),
                {highest - current});
  }
}

void commitCatalogImport(shell::Db& db, shell::PostingUnit& unit, const CatalogImport& import) {
  raiseGenerators(db, import);
  shell::drillPoint("import-before-commit");
  unit.commit();
}

QString todaysCatalogFileName(const QDate& today, int store) {
  return today.toString(u"dd_MM_yy") + u'_' + QString::number(store) + QStringLiteral("_nom.csv");
}

}  // namespace catalog
