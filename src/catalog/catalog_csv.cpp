#include "catalog/catalog_csv.h"

#include "shell/db.h"
#include "shell/ini_file.h"
#include "shell/logs.h"
#include "shell/shell_services.h"
#include "shell/whole_file.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace catalog {

namespace {

const QString kGoodsColumns = QStringLiteral(
    "select FID, FDESCR, FSROK, FIZM, FCENAZ, FCENAR, FSHKOD, FSHKOD2, FIZGOT, FWEBDESCR, FKOLUP, FSTRANA, "
    "FSKIDKA, FMINOST, FCOMMENT, FDATAV from TNOMENKL");

// Fields 2..16 of the group line, which doubles as the column heading.
const QString kGroupHeading = QStringLiteral(
    ";Доп.св-во;Ед.изм. ;Цена з.;Цена р.;Штрихкод;Артикул/Сертиф.;Код тов.;Производитель;Описание;Кол.в уп.;"
    "Страна;Скидка;Мин.ост.;Коммент.;Дата;");

// A line break inside a value would split the record and the importer would
// reject the file, so every run of CR and LF becomes one blank.
QString flattened(const QString& value) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  QString text = value;
  if (text.contains(u'\r') || text.contains(u'\n')) text.replace(breaks, QStringLiteral(" "));
  return text;
}

QString textField(const QVariant& value) {
  QString text = flattened(value.toString()).trimmed();
  text.replace(u';', u'_');
  return text.isEmpty() ? QStringLiteral("n") : text;
}

QString codeField(const QVariant& value) {
  QString text = flattened(value.toString()).trimmed();
  text.remove(u';');
  return text.isEmpty() ? QStringLiteral("n") : text;
}

// The other store reads back the value the goods table holds, not the
// program's four-place amount: up to 15 significant digits, no exponent, no
// trailing zeros.
QString numberText(const QVariant& value, const QString& separator) {
  const double number = value.toDouble();
  if (number == 0.0 || !std::isfinite(number)) return QStringLiteral("0");
  QString text = QString::number(number, 'g', 15);
  if (text.contains(u'e')) {
    // Rounded to 15 digits first, then written out in full.
    const double rounded = text.toDouble();
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    text = QString::number(rounded, 'f', std::max(0, 14 - exponent));
    if (text.contains(u'.')) {
      while (text.endsWith(u'0')) text.chop(1);
      if (text.endsWith(u'.')) text.chop(1);
    }
  }
  text.replace(u'.', separator);
  return text;
}

QString numberField(const QVariant& value, const QString& separator, const QString& ifNull) {
  return value.isNull() ? ifNull : numberText(value, separator);
}

QString priceField(const QVariant& value, const QString& separator) {
  return value.isNull() ? QString() : numberText(value, separator);
}

QString groupLine(const CatalogCsvGroup& group) {
  // A ';' in the name would add a field and the importer would refuse the
  // line, so it becomes '_' as in goods names.
  QString name = flattened(group.name).trimmed();
  name.replace(u';', u'_');
  const QString parent = group.parent.isNull() ? QStringLiteral("0") : QString::number(group.parent.toLongLong());
  return name + kGroupHeading + parent + u'_' + QString::number(group.id) + u';';
}

QString goodsLine(const QSqlQuery& row, const QString& sep) {
  const QStringList fields{
      textField(row.value(1)),                               // FDESCR
      textField(row.value(2)),                               // FSROK
      codeField(row.value(3)),                               // FIZM
      priceField(row.value(4), sep),                         // FCENAZ
      priceField(row.value(5), sep),                         // FCENAR
      codeField(row.value(6)),                               // FSHKOD
      textField(row.value(7)),                               // FSHKOD2
      QString::number(row.value(0).toLongLong()),            // FID
      textField(row.value(8)),                               // FIZGOT
      textField(row.value(9)),                               // FWEBDESCR
      numberField(row.value(10), sep, QStringLiteral("1")),  // FKOLUP
      textField(row.value(11)),                              // FSTRANA
      numberField(row.value(12), sep, QStringLiteral("0")),  // FSKIDKA
      numberField(row.value(13), sep, QStringLiteral("0")),  // FMINOST
      textField(row.value(14)),                              // FCOMMENT
      textField(row.value(15)),                              // FDATAV
      QStringLiteral("t"),
  };
  return fields.join(u';') + u';';
}

// The target is written whole, line by line as the rows come: it is replaced
// only when every line went out, so a failure never leaves a half catalogue
// for the importer.
class CsvWriter {
 public:
  explicit CsvWriter(const QString& path) : file_(path) {}

  bool open() { return file_.open(); }
  bool writeLine(const QString& line) {
    const QByteArray bytes = encodeWindows1251(line) + "\r\n";
    return file_.write(bytes) == bytes.size();
  }
  bool commit() { return file_.commit(); }
  void discard() { file_.cancel(); }
  QString error() const { return file_.error(); }

 private:
  shell::WholeFile file_;
};

QString separatorOf(const CatalogCsvOptions& options) {
  return options.decimalSeparator.isEmpty() ? QLocale::system().decimalPoint() : options.decimalSeparator;
}

// Runs `body` against the writer; the file is kept, logged and announced
// only when the body and the commit both succeed.
template <typename Body>
CatalogCsvResult runExport(shell::ShellServices& services, const QString& path, const QString& logText, Body body) {
  CatalogCsvResult result;
  CsvWriter writer(path);
  try {
    if (!writer.open() || !body(writer, result) || !writer.commit()) {
      result.message = writer.error();
      result.groups = result.goods = 0;
      return result;
    }
  } catch (const shell::DbError& error) {
    writer.discard();
    result.message = error.text();
    result.groups = result.goods = 0;
    return result;
  }
  result.written = true;
  services.logs.WriteLog(shell::logTimeStamp(), logText + path);
  result.message = services.messages.mess(2, 1) + path;
  return result;
}

}  // namespace

QString catalogCsvRefusal(CatalogCsvScope scope, bool groupFilterOn) {
  if (scope == CatalogCsvScope::AllGroups && groupFilterOn) return QStringLiteral("Отключите фильтр по группе");
  if (scope == CatalogCsvScope::OneGroup && !groupFilterOn) return QStringLiteral("Отфильтруйте товары группы");
  return {};
}

QString catalogCsvSuffix() { return QStringLiteral("csv"); }

QString catalogCsvFilter() { return QStringLiteral("CSV-(Excel) файлы (*.csv);;Все файлы (*)"); }

QString proposedGroupCsvName(const QDate& today) {
  return QStringLiteral("group_") + today.toString(QStringLiteral("dd_MM_yyyy"));
}

CatalogCsvResult exportCatalogCsv(shell::ShellServices& services, const QString& path,
                                  const CatalogCsvOptions& options) {
  const QString sep = separatorOf(options);
  shell::Db& db = services.db();
  CatalogCsvResult result = runExport(
      services, path, QStringLiteral("Выполнена полная выгрузка  номенклатуры товаров в файл "),
      [&](CsvWriter& writer, CatalogCsvResult& counts) {
        // Read whole before the goods queries run: one query at a time.
        QList<CatalogCsvGroup> groups;
        QSqlQuery groupRows =
            db.exec(QStringLiteral("select FID, FPARENT, FDESCR from TPGROUP where FUD <> 1 order by FDESCR, FID"));
        while (shell::Db::next(groupRows))
          groups.append({groupRows.value(0).toLongLong(), groupRows.value(1), groupRows.value(2).toString()});

        for (const CatalogCsvGroup& group : groups) {
          if (!writer.writeLine(groupLine(group))) return false;
          ++counts.groups;
          // A NULL FUD is not a deletion mark: such goods are live.
          QSqlQuery goods = db.exec(kGoodsColumns + QStringLiteral(" where FGROUP = ? and coalesce(FUD, 0) <> 1 "
                                                                   "order by FDESCR, FID"),
                                    {group.id});
          while (shell::Db::next(goods)) {
            if (!writer.writeLine(goodsLine(goods, sep))) return false;
            ++counts.goods;
          }
        }
        return true;
      });
  result.reloadGoodsList = result.written;
  return result;
}

CatalogCsvResult exportGroupCsv(shell::ShellServices& services, const QString& path, const CatalogCsvGroup& group,
                                const QList<qint64>& goodsIds, const CatalogCsvOptions& options) {
  const QString sep = separatorOf(options);
  shell::Db& db = services.db();
  return runExport(services, path, QStringLiteral("Выполнена  выгрузка группы номенклатуры товаров в файл "),
                   [&](CsvWriter& writer, CatalogCsvResult& counts) {
                     if (!writer.writeLine(groupLine(group))) return false;
                     counts.groups = 1;
                     for (const qint64 id : goodsIds) {
                       // A row deleted since the grid was loaded is simply gone.
                       QSqlQuery goods = db.exec(kGoodsColumns + QStringLiteral(" where FID = ?"), {id});
                       if (!shell::Db::next(goods)) continue;
                       if (!writer.writeLine(goodsLine(goods, sep))) return false;
                       ++counts.goods;
                     }
                     return true;
                   });
}

QByteArray encodeWindows1251(const QString& text) {
  // The inverse of the project's decoder, so the two never disagree.
  static const QHash<char16_t, char> high = [] {
    QByteArray bytes;
    for (int b = 0x80; b <= 0xFF; ++b) bytes.append(static_cast<char>(b));
    const QString decoded = shell::decodeWindows1251(bytes);
    QHash<char16_t, char> table;
    for (int i = 0; i < decoded.size(); ++i) table.insert(decoded[i].unicode(), bytes[i]);
    return table;
  }();

  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      out.append(static_cast<char>(c));
      continue;
    }
    // "А" to "я" lie in one run at 0xC0 in the code page: most of a Russian text.
    if (c >= u'\u0410' && c <= u'\u044F') {
      out.append(static_cast<char>(0xC0 + (c - u'\u0410')));
      continue;
    }
    const auto found = high.constFind(c);
    if (found != high.constEnd()) {
      out.append(found.value());
      continue;
    }
    // Left out: a '?' would reach the other store's catalogue as if typed.
    // Both halves of a character outside the basic plane go.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  }
  return out;
}

}  // namespace catalog
