/*
 * The code copies firms from another program's database file into TFIRM. It works in two phases:
 * the source is opened, checked and read into memory, then closed, and only after that are the new
 * rows inserted in one posting unit. Names of the table and its columns are looked up in the
 * system tables, since their spelling may differ from file to file. The order of kTakenFields, of
 * the Taken numbers and of the insert's columns must agree, as values travel by position. Failures
 * come back as text in the result, not as exceptions.
 */
#include "catalog/firm_import.h"

#include "shell/connection_setup.h"
#include "shell/ini_file.h"
#include "shell/posting_unit.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <optional>
#include <vector>

namespace catalog {

using shell::Db;
using shell::DbError;

namespace {

// Mixed case matters: a quoted identifier is matched exactly, so the spelling found in the file is
// used in the select, and this one only for searching and messages.
const QString kSourceTable = QStringLiteral("tFirm");

// What the import takes of a source row, in this order.
const QStringList kTakenFields{QStringLiteral("fObject"),  QStringLiteral("fShortName"), QStringLiteral("fFullName"),
                               QStringLiteral("fAddress"), QStringLiteral("fINN"),       QStringLiteral("fKPP"),
                               QStringLiteral("fBIK"),     QStringLiteral("fBank"),      QStringLiteral("fCorDep"),
                               QStringLiteral("fRasDep"),  QStringLiteral("fIpOGRN"),    QStringLiteral("fIpSvSer"),
                               QStringLiteral("fIpSvNum"), QStringLiteral("fIpSvGive"),  QStringLiteral("fIpSvDate")};
// The numbers are the column positions in the select built from kTakenFields. A field added to one
// list but not at the same place in the other would shift each later value into the wrong column.
enum Taken {
  Object,
  ShortName,
  FullName,
  Address,
  Inn,
  Kpp,
  Bik,
  Bank,
  CorDep,
  RasDep,
  IpOgrn,
  IpSvSer,
  IpSvNum,
  IpSvGive,
  IpSvDate
};

// Field types of RDB$FIELDS.
constexpr int kCharType = 14;
constexpr int kVarcharType = 37;
// Character sets NONE and OCTETS: the server cannot convert their bytes, so
// they are read raw and decoded here.
constexpr int kNoneCharset = 0;
constexpr int kOctetsCharset = 1;

// One column as the system tables describe it. Type and character set decide in selectExpression()
// whether the column is read as it is or as raw bytes.
struct SourceField {
  QString name;  // as the file spells it
  int type = 0;
  int charset = kNoneCharset;
};

// Quoting keeps the case of the name, which the server would otherwise turn into capitals. A quote
// inside the name is doubled: a"b becomes "a""b".
QString quotedIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// The older product wrote its files in the Windows Cyrillic code page; a
// file written as UTF-8 reads as such.
QString decodeRaw(const QByteArray& bytes) {
  // Each call gets one complete value, so no state may carry over to the next. Plain ASCII reads
  // the same in both encodings; a Cyrillic text in Windows-1251 is rarely valid UTF-8, which is
  // what makes the test useful.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? shell::decodeWindows1251(bytes) : text;
}

// A byte array comes from the blob cast of selectExpression() and still has to be decoded; other
// values arrive as text or numbers. Trimming also removes the padding of CHAR columns, on which
// the comparison of codes relies.
QString textOf(const QVariant& value) {
  if (value.isNull()) return {};
  if (value.typeId() == QMetaType::QByteArray) return decodeRaw(value.toByteArray()).trimmed();
  return value.toString().trimmed();
}

// An empty date stays empty; the older product's zero date (30.12.1899)
// means "no date" too.
QVariant dateOf(const QVariant& value) {
  // The column may hold a date, a timestamp or a text; a text goes through textOf() first, so raw
  // bytes are decoded too.
  QDate date;
  if (value.typeId() == QMetaType::QDate)
    date = value.toDate();
  else if (value.typeId() == QMetaType::QDateTime)
    date = value.toDateTime().date();
  else if (!value.isNull())
    date = shell::sqlDate(textOf(value)).toDate();
  // The empty value is a null that still has the date type, so the insert stores NULL and not some
  // default day.
  if (!date.isValid() || date == QDate(1899, 12, 30)) return QVariant(QMetaType(QMetaType::QDate));
  return date;
}

// The name of the source table as the file spells it; the exact spelling
// first.
std::optional<QString> findSourceTable(Db& source) {
  // System tables keep names in blank-padded CHAR columns, hence the trim. Comparing in capitals
  // finds TFIRM as well as tFirm, and system relations are left out.
  QSqlQuery query =
      source.exec(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                 "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and upper(trim(RDB$RELATION_NAME)) = ?"),
                  {kSourceTable.toUpper()});
  std::optional<QString> found;
  while (shell::Db::next(query)) {
    const QString name = query.value(0).toString();
    if (name == kSourceTable) return name;
    // Quoted names can differ in case alone, so the search goes on after another spelling in case
    // the exact one follows; the first other spelling is the fallback.
    if (!found) found = name;
  }
  return found;
}

std::vector<SourceField> readSourceFields(Db& source, const QString& table) {
  // A column's type is stored with its domain, so RDB$RELATION_FIELDS has to be joined to
  // RDB$FIELDS. The table name is compared exactly and must be the spelling findSourceTable()
  // returned. A column without a character set counts as 0, which has no effect unless its type is
  // a text one.
  QSqlQuery query = source.exec(
      QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, coalesce(f.RDB$CHARACTER_SET_ID, 0) "
                     "from RDB$RELATION_FIELDS rf "
                     "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = ?"),
      {table});
  std::vector<SourceField> fields;
  while (shell::Db::next(query))
    fields.push_back({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
  return fields;
}

// The pointer leads into the caller's vector and holds only while that vector lives unchanged;
// nullptr means there is no such column.
const SourceField* fieldNamed(const std::vector<SourceField>& fields, const QString& declared) {
  for (const SourceField& field : fields)
    if (field.name.compare(declared, Qt::CaseInsensitive) == 0) return &field;
  return nullptr;
}

QString selectExpression(const SourceField& field) {
  // A text column without a usable character set becomes cast("fINN" as blob sub_type 0), which
  // hands its bytes over unconverted for decodeRaw(). A column with a real character set is left
  // to the server and the driver.
  const QString column = quotedIdentifier(field.name);
  const bool text = field.type == kCharType || field.type == kVarcharType;
  // The driver decodes every text column, even an octets one, as UTF-8; a
  // binary blob reaches us as the bytes themselves.
  if (text && (field.charset == kNoneCharset || field.charset == kOctetsCharset))
    return QStringLiteral("cast(%1 as blob sub_type 0)").arg(column);
  return column;
}

struct SourceRow {
  QString code;
  QVariantList values;  // FSHORTNAME .. FIPSVDATE in the insert's order
};

// An empty vector alone does not mean failure, since the table may have no rows; the caller has to
// look at *error. Database failures leave as DbError instead.
std::vector<SourceRow> readSource(Db& source, const QString& fileName, QString* error) {
  const std::optional<QString> table = findSourceTable(source);
  if (!table) {
    *error = QStringLiteral("В файле %1 нет таблицы \"%2\"").arg(fileName, kSourceTable);
    return {};
  }
  const std::vector<SourceField> fields = readSourceFields(source, *table);
  // The whole declared list is checked, not just the columns taken, so that a table which merely
  // shares the name is refused. The missing names are collected first and reported together.
  QStringList missing;
  for (const QString& declared : sourceFirmFields())
    if (!fieldNamed(fields, declared)) missing << declared;
  if (!missing.isEmpty()) {
    *error = QStringLiteral("В таблице \"%1\" файла %2 нет полей: %3").arg(*table, fileName, missing.join(u", "));
    return {};
  }

  QStringList columns;
  // The dereference relies on the check above: each name in kTakenFields is also in
  // sourceFirmFields(), so fieldNamed() cannot return nullptr here.
  for (const QString& taken : kTakenFields) columns << selectExpression(*fieldNamed(fields, taken));
  QSqlQuery query = source.exec(QStringLiteral("select ") + columns.join(u", ") + QStringLiteral(" from ") +
                                quotedIdentifier(*table));
  std::vector<SourceRow> rows;
  while (shell::Db::next(query)) {
    SourceRow row;
    row.code = textOf(query.value(Object));
    // The loop stops before IpSvDate, the last column, because that one is stored as a date and
    // goes through dateOf(). The code stays out of values, since it is compared before the insert.
    for (int i = ShortName; i < IpSvDate; ++i) row.values << textOf(query.value(i));
    row.values << dateOf(query.value(IpSvDate));
    rows.push_back(std::move(row));
  }
  return rows;
}

QSet<QString> storedCodes(Db& db) {
  QSet<QString> codes;
  // The codes are trimmed as textOf() trims those of the source; without that a stored code with
  // padding would not be recognised and the firm would be added twice.
  QSqlQuery query = db.exec(QStringLiteral("select FOBJECT from TFIRM"));
  while (shell::Db::next(query)) codes.insert(query.value(0).toString().trimmed());
  return codes;
}

}  // namespace

// The list is built once, at the first call, and shared afterwards. Its order is the order in
// which missing fields are named in the message.
const QStringList& sourceFirmFields() {
  static const QStringList fields{
      QStringLiteral("fObject"),        QStringLiteral("fSelf"),       QStringLiteral("fShortName"),
      QStringLiteral("fFullName"),      QStringLiteral("fAddress"),    QStringLiteral("fNoNDS"),
      QStringLiteral("fINN"),           QStringLiteral("fKPP"),        QStringLiteral("fBIK"),
      QStringLiteral("fBank"),          QStringLiteral("fCorDep"),     QStringLiteral("fRasDep"),
      QStringLiteral("fOfkOrg"),        QStringLiteral("fOfkDep"),     QStringLiteral("fOfkINN"),
      QStringLiteral("fOfkCode"),       QStringLiteral("fOfkOSB"),     QStringLiteral("fOfkNBudg"),
      QStringLiteral("fCustom1"),       QStringLiteral("fCustom2"),    QStringLiteral("fChief"),
      QStringLiteral("fAccountant"),    QStringLiteral("fCashier"),    QStringLiteral("fOKPO"),
      QStringLiteral("fNoSeal"),        QStringLiteral("fNo2ndSign"),  QStringLiteral("fOfkGlavaGRS"),
      QStringLiteral("fOfkNameUBPGRS"), QStringLiteral("fOfkNameFO"),  QStringLiteral("fOfkCodeOrg"),
      QStringLiteral("fOfkBudgLevel"),  QStringLiteral("fOfkCodeUBP"), QStringLiteral("fOfkNameUBP"),
      QStringLiteral("fIpOGRN"),        QStringLiteral("fIpSvSer"),    QStringLiteral("fIpSvNum"),
      QStringLiteral("fIpSvGive"),      QStringLiteral("fIpSvDate"),   QStringLiteral("fIpPspSer"),
      QStringLiteral("fIpPspNum"),      QStringLiteral("fIpPspGive"),  QStringLiteral("fIpPspDate"),
      QStringLiteral("fOKDP"),          QStringLiteral("fExtraName"),  QStringLiteral("fPersonalDep")};
  return fields;
}

FirmImportResult importFirms(Db& db, const QString& sourcePath, int kind) {
  FirmImportResult result;
  const QString fileName = QFileInfo(sourcePath).fileName();
  // Checking the path first gives a plain message and avoids a connection attempt to a file that
  // is not there.
  if (!QFileInfo(sourcePath).isFile()) {
    result.error = QStringLiteral("Файл %1 не найден").arg(sourcePath);
    return result;
  }

  // The value goes unchanged into FPRIZNAK of each inserted row, so it is checked before either
  // database is used.
  if (kind < 0 || kind > 3) {
    result.error = QStringLiteral("Признак контрагента %1: 0, 1, 2 или 3").arg(kind);
    return result;
  }

  // The rows are declared outside the block because they outlive the source connection: the
  // inserts below work from memory alone.
  std::vector<SourceRow> rows;
  try {
    // The sibling product's file is opened by this program's own engine; the
    // connection lives only as long as the reading.
    Db source;
    shell::ConnectionParams params;
    params.databaseName = sourcePath;
    params.hostName = QStringLiteral("localhost");
    params.password = shell::kDefaultDbPassword;
    source.open(params);
    rows = readSource(source, fileName, &result.error);
    source.close();
  } catch (const DbError& error) {
    result.error = QStringLiteral("Файл %1 не прочитан как база данных ВК1\n").arg(sourcePath) + error.text();
    return result;
  }
  // readSource() reports a missing table or column through the text and not by an exception, so it
  // needs this test of its own; TFIRM has not been touched yet.
  if (!result.error.isEmpty()) return result;

  // Declared before the try block so that the handler can name the firm. It is still empty when
  // reading the codes or preparing the insert fails, and the message then carries the database's
  // text alone.
  QString current;
  try {
    // The one commit stands after the last row, so an exception from any row skips it for all of
    // them.
    shell::PostingUnit unit(db);
    QSet<QString> codes = storedCodes(db);
    // The statement is prepared once and run for each row. The key comes from the generator, so 16
    // parameters remain: the code, 14 values and the kind.
    QSqlQuery insert =
        db.prepare(QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FINN, FKPP, "
                                  "FBIK, FBANK, FCORDEP, FRASDEP, FIPOGRN, FIPSVSER, FIPSVNUM, FIPSVGIVE, FIPSVDATE, "
                                  "FPRIZNAK) values (GEN_ID(GEN_TFIRM_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?)"));
    for (const SourceRow& row : rows) {
      // Codes are compared whole: "1" is not "12". A row without a code
      // could never be named by a document.
      if (row.code.isEmpty() || codes.contains(row.code)) {
        // Rows without a code and rows already known are counted alike; neither is an error.
        ++result.skipped;
        continue;
      }
      current = row.code;
      int position = 0;
      // Position 0 takes the code, 1 to 14 the values in the order of SourceRow, and position what
      // is left, 15, takes the kind. Each parameter is bound again on each pass.
      insert.bindValue(position++, row.code);
      for (const QVariant& value : row.values) insert.bindValue(position++, value);
      insert.bindValue(position, kind);
      // QSqlQuery::exec() returns false and does not throw, so the failure is turned into a
      // DbError to reach the same handler as the others.
      if (!insert.exec())
        throw DbError(QStringLiteral("Ошибка выполнения запроса"), insert.lastQuery(),
                      insert.lastError().databaseText().trimmed());
      // The new code joins the set at once, so a code that occurs twice in the source is added
      // from its first row and skipped at the second.
      codes.insert(row.code);
      ++result.added;
    }
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  } catch (const DbError& error) {
    // The counters may already have risen for rows that were never committed, so they go back to 0
    // along with the work.
    result.added = 0;
    result.skipped = 0;
    result.error = (current.isEmpty() ? QString() : QStringLiteral("Контрагент с кодом %1 не записан\n").arg(current)) +
                   error.text();
    return result;
  }
  // This is also reached when all rows were skipped or the source had none: ok with added at 0
  // means there was nothing new.
  result.ok = true;
  return result;
}

}  // namespace catalog
