#include "catalog/catalog_reload.h"

#include "catalog/barcode_store.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/posting_unit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

namespace catalog {

namespace {

// How one catalogue table is reloaded.
struct TableRules {
  QString table;
  QString generator;
  const QStringList* columns;
  QSet<QString> numeric;  // number columns: a text value is read with a comma or a point
  QString what;           // "товар" or "группа", for the messages
};

const QSet<QString> kGoodsNumeric = {"FID",     "FGROUP",  "FKOLUP", "FCENAR", "FCENAZ", "FUD",    "FSKLAD",
                                     "FSKIDKA", "FMINOST", "FEMK",   "FDEL",   "FOST",   "FCENAO", "FIDIM"};
const QSet<QString> kGroupNumeric = {"FID", "FUD", "FSKLAD"};

QString shortName(const QString& path) { return QFileInfo(path).fileName(); }

// The text a value is compared by: integers in decimal, numbers with up to
// 15 significant digits, texts without the blanks at both ends.
QString comparisonText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
      return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
      return trimmedCode(value.toString());
  }
}

// A snapshot value made ready to bind; false when a number column holds a
// text that is no number.
bool normalised(const QVariant& raw, bool numeric, QVariant& out) {
  out = raw;
  if (!numeric || raw.isNull() || raw.typeId() != QMetaType::QString) return true;
  QString text = trimmedCode(raw.toString());
  if (text.isEmpty()) {
    out = QVariant();
    return true;
  }
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double number = text.toDouble(&ok);
  out = number;
  return ok;
}

struct Snapshot {
  std::vector<QVariantList> rows;  // values in the order of the rules' columns
};

QString loadSnapshot(const QString& path, const TableRules& rules, Snapshot& snapshot) {
  DatasetFile file;
  if (QString error = readDatasetFile(path, file); !error.isEmpty()) return error;
  const QStringList& wanted = *rules.columns;
  std::vector<qsizetype> positions;
  for (const QString& column : wanted) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < file.columns.size(); ++i)
      if (file.columns[i].trimmed().compare(column, Qt::CaseInsensitive) == 0) at = i;
    if (at < 0) return QStringLiteral("В файле %1 нет столбца %2").arg(shortName(path), column);
    positions.push_back(at);
  }
  QSet<qint64> keys;
  for (qsizetype r = 0; r < static_cast<qsizetype>(file.rows.size()); ++r) {
    const QVariantList& source = file.rows[r];
    QVariantList row;
    for (qsizetype c = 0; c < wanted.size(); ++c) {
      QVariant value;
      const QVariant raw = positions[c] < source.size() ? source[positions[c]] : QVariant();
      if (!normalised(raw, rules.numeric.contains(wanted[c]), value))
        return QStringLiteral("Файл %1, строка %2: в столбце %3 не число")
            .arg(shortName(path))
            .arg(r + 1)
            .arg(wanted[c]);
      row << value;
    }
    bool ok = false;
    const qint64 key = row[0].toLongLong(&ok);
    if (row[0].isNull() || !ok || key <= 0)
      return QStringLiteral("Файл %1, строка %2: нет ключа FID").arg(shortName(path)).arg(r + 1);
    if (keys.contains(key))
      return QStringLiteral("Файл %1, строка %2: ключ FID %3 повторяется").arg(shortName(path)).arg(r + 1).arg(key);
    keys.insert(key);
    snapshot.rows.push_back(row);
  }
  return {};
}

// Generators ignore the transaction, so this runs only once every row is in;
// it never lowers the generator below a key already handed out.
void raiseGenerator(shell::Db& db, const QString& generator, qint64 key) {
  const qint64 current = db.generatorValue(generator);
  if (key > current)
    db.scalar(QStringLiteral("select gen_id(%1, cast(? as bigint)) from RDB$DATABASE").arg(generator), {key - current});
}

void setGenerator(shell::Db& db, const QString& generator, qint64 value) {
  const qint64 current = db.generatorValue(generator);
  if (value != current)
    db.scalar(QStringLiteral("select gen_id(%1, cast(? as bigint)) from RDB$DATABASE").arg(generator),
              {value - current});
}

QString matchCode(const QVariantList& row, qsizetype kodAt) {
  return row[kodAt].isNull() ? QString() : trimmedCode(row[kodAt].toString());
}

// A snapshot row that matches no local code comes in under its own key; when
// another local row holds that key already, the two stores numbered their
// catalogues apart and nothing may be taken over until that is put right.
// The conflicts named for the operator, or an empty text.
QString keysTakenByOthers(const Snapshot& snapshot, const std::vector<QVariantList>& table,
                          const QHash<QString, size_t>& byCode, qsizetype kodAt, const QString& what) {
  QHash<qint64, size_t> byKey;
  for (size_t at = 0; at < table.size(); ++at) byKey.insert(table[at][0].toLongLong(), at);
  constexpr int kNamed = 5;
  QStringList named;
  int conflicts = 0;
  for (const QVariantList& row : snapshot.rows) {
    const QString code = matchCode(row, kodAt);
    if (!code.isEmpty() && byCode.contains(code)) continue;
    const qint64 key = row[0].toLongLong();
    const auto holder = byKey.constFind(key);
    if (holder == byKey.cend()) continue;
    if (++conflicts <= kNamed)
      named << QStringLiteral("FID %1: в файле %2 с кодом \"%3\", в базе %2 с кодом \"%4\"")
                   .arg(key)
                   .arg(what, code, trimmedCode(table[*holder][kodAt].toString()));
  }
  if (conflicts > kNamed) named << QStringLiteral("и ещё %1").arg(conflicts - kNamed);
  return named.join(QStringLiteral("; "));
}

ReloadResult reload(shell::Db& db, const QString& path, const TableRules& rules) {
  ReloadResult result;
  Snapshot snapshot;
  if (QString error = loadSnapshot(path, rules, snapshot); !error.isEmpty()) {
    result.error = error;
    return result;
  }
  const QStringList& columns = *rules.columns;
  try {
    shell::PostingUnit unit(db);
    // The table as it was before the reload; rows appended now are not matched.
    std::vector<QVariantList> table;
    {
      QSqlQuery query = db.exec(QStringLiteral("select %1 from %2 order by FID").arg(columns.join(", "), rules.table));
      while (shell::Db::next(query)) {
        QVariantList row;
        for (qsizetype c = 0; c < columns.size(); ++c) row << query.value(static_cast<int>(c));
        table.push_back(row);
      }
    }
    const qsizetype kodAt = columns.indexOf(QStringLiteral("FKOD"));
    // The whole trimmed code must match (a prefix would take "10" for "100");
    // the first row in key order holds a code that is there twice.
    QHash<QString, size_t> byCode;
    for (size_t at = 0; at < table.size(); ++at) {
      const QString code = trimmedCode(table[at][kodAt].toString());
      if (!byCode.contains(code)) byCode.insert(code, at);
    }
    if (const QString taken = keysTakenByOthers(snapshot, table, byCode, kodAt, rules.what); !taken.isEmpty()) {
      result.error = QStringLiteral(
                         "Файл %1 не загружен, ничего не изменено: ключи из файла уже заняты в базе "
                         "другими записями. %2")
                         .arg(shortName(path), taken);
      return result;
    }
    QStringList markers;
    for (qsizetype c = 0; c < columns.size(); ++c) markers << QStringLiteral("?");
    const QString insertSql =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(rules.table, columns.join(", "), markers.join(", "));
    qint64 highest = 0;
    for (const QVariantList& row : snapshot.rows) {
      const QString code = matchCode(row, kodAt);
      const auto match = code.isEmpty() ? byCode.cend() : byCode.constFind(code);
      if (match == byCode.cend()) {
        db.exec(insertSql, row);
        highest = std::max(highest, row[0].toLongLong());
        ++result.inserted;
        continue;
      }
      // The matched row keeps its own key; the columns that differ follow the
      // snapshot, in one statement.
      const QVariantList& found = table[*match];
      QStringList changed;
      QVariantList values;
      for (qsizetype c = 1; c < columns.size(); ++c) {
        if (comparisonText(found[c]) == comparisonText(row[c])) continue;
        changed << columns[c] + QStringLiteral(" = ?");
        values << row[c];
      }
      if (changed.isEmpty()) continue;
      values << found[0];
      db.exec(QStringLiteral("update %1 set %2 where FID = ?").arg(rules.table, changed.join(QStringLiteral(", "))),
              values);
      ++result.updated;
    }
    if (result.inserted > 0) raiseGenerator(db, rules.generator, highest);
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  } catch (const shell::DbError& e) {
    result = {};
    result.error = QStringLiteral("Файл %1 не загружен: %2").arg(shortName(path), e.text());
  }
  return result;
}

// Every column of the table under its own name, with the types the database
// gives; the file is replaced only when it is written whole.
QString writeTable(shell::Db& db, const QString& sql, const QString& path) {
  DatasetFile data;
  QSqlQuery query = db.exec(sql);
  const QSqlRecord record = query.record();
  for (int i = 0; i < record.count(); ++i) data.columns << record.fieldName(i).trimmed().toUpper();
  while (shell::Db::next(query)) {
    QVariantList row;
    for (int i = 0; i < record.count(); ++i) row << query.value(i);
    data.rows.push_back(row);
  }
  return writeDatasetFile(path, data);
}

}  // namespace

const QStringList& goodsSnapshotColumns() {
  static const QStringList columns = {"FID",     "FKOD",   "FGROUP",    "FDESCR",  "FIZM",   "FKOLUP",   "FDATAV",
                                      "FSTRANA", "FSHKOD", "FIZGOT",    "FSROK",   "FCENAR", "FCENAZ",   "FUD",
                                      "FSHKOD2", "FSKLAD", "FSKIDKA",   "FMINOST", "FEMK",   "FCOMMENT", "FDEL",
                                      "FOST",    "FCENAO", "FWEBDESCR", "FIDIM"};
  return columns;
}

const QStringList& groupSnapshotColumns() {
  static const QStringList columns = {"FID", "FKOD", "FDESCR", "FUD", "FSKLAD", "FIZM", "F1C"};
  return columns;
}

QString snapshotFileName(const QString& prefix, const QDate& from, const QDate& to, const QDateTime& now) {
  const QString day = QStringLiteral("yyMMdd");
  return QStringLiteral("%1-%2_%3_%4.bbd")
      .arg(prefix, from.toString(day), to.toString(day), now.toString(QStringLiteral("yyMMdd_hh-mm")));
}

SnapshotFiles writeCatalogSnapshot(shell::Db& db, const QString& folder, const QDate& from, const QDate& to,
                                   const QDateTime& now) {
  SnapshotFiles files;
  const QDir dir(folder);
  files.goodsPath = dir.filePath(snapshotFileName(QStringLiteral("sn"), from, to, now));
  files.groupsPath = dir.filePath(snapshotFileName(QStringLiteral("sg"), from, to, now));
  try {
    files.error = writeTable(db, QStringLiteral("select * from tnomenkl order by fid"), files.goodsPath);
    if (files.error.isEmpty())
      files.error = writeTable(db, QStringLiteral("select * from tpgroup order by fid"), files.groupsPath);
  } catch (const shell::DbError& e) {
    files.error = e.text();
  }
  if (!files.error.isEmpty()) {
    // Half a pair would be taken for a whole one by the other store.
    QFile::remove(files.goodsPath);
    QFile::remove(files.groupsPath);
  }
  return files;
}

namespace {

const QStringList& operationTables() {
  static const QStringList tables = {"tostatok",   "tjprichod", "tjraschod", "tdprichod", "tdraschod", "tddprichod",
                                     "tddraschod", "tinv",      "tinvs",     "tkassap",   "tkassar",   "tkassa"};
  return tables;
}

void deleteOperationRows(shell::Db& db) {
  for (const QString& table : operationTables()) db.exec(QStringLiteral("delete from %1 where FID > 0").arg(table));
}

// Generators stand outside the transaction: they are reset only once the rows
// are gone for good, or the next documents would take keys still in use.
void resetOperationGenerators(shell::Db& db) {
  for (const QString& table : operationTables()) {
    const QString generator = QStringLiteral("GEN_%1_ID").arg(table.toUpper());
    setGenerator(db, generator, generator == QLatin1String("GEN_TDDRASCHOD_ID") ? 100 : 0);
  }
}

}  // namespace

void deleteAllOperations(shell::Db& db) {
  shell::PostingUnit unit(db);
  deleteOperationRows(db);
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  resetOperationGenerators(db);
}

bool documentsReferenceGoods(shell::Db& db) {
  static const QStringList tables = {"TOSTATOK", "TDDPRICHOD", "TDDRASCHOD", "TINVS", "TDDS",
                                     "TZP",      "TCALC",      "TUPAK",      "TPCN",  "TFASOVKA"};
  QStringList probes;
  for (const QString& table : tables)
    probes << QStringLiteral("exists (select 1 from %1 where FTOVAR is not null and FTOVAR <> 0)").arg(table);
  return db.scalar(QStringLiteral("select iif(%1, 1, 0) from RDB$DATABASE").arg(probes.join(QStringLiteral(" or "))))
             .toInt() == 1;
}

CatalogClearing clearCatalog(shell::Db& db, bool withOperations) {
  CatalogClearing result;
  shell::PostingUnit unit(db);
  if (withOperations) deleteOperationRows(db);
  db.exec(QStringLiteral("delete from tNOMENKL"));
  db.exec(QStringLiteral("delete from tpgroup"));
  // Keys handed out again would give new goods the stock and sales of the old.
  result.generatorsReset = !documentsReferenceGoods(db);
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  if (withOperations) resetOperationGenerators(db);
  if (result.generatorsReset) {
    setGenerator(db, QStringLiteral("GEN_TNOMENKL_ID"), 0);
    setGenerator(db, QStringLiteral("GEN_TPGROUP_ID"), 0);
  }
  return result;
}

ReloadResult reloadGoods(shell::Db& db, const QString& path) {
  return reload(db, path,
                {QStringLiteral("tnomenkl"), QStringLiteral("GEN_TNOMENKL_ID"), &goodsSnapshotColumns(), kGoodsNumeric,
                 QStringLiteral("товар")});
}

ReloadResult reloadGroups(shell::Db& db, const QString& path) {
  return reload(db, path,
                {QStringLiteral("tpgroup"), QStringLiteral("GEN_TPGROUP_ID"), &groupSnapshotColumns(), kGroupNumeric,
                 QStringLiteral("группа")});
}

void setWarehouseByGroup(shell::Db& db, int groupFid) {
  db.exec(QStringLiteral("update tnomenkl set FSKLAD = (select FSKLAD from tpgroup where FID = ?) where FGROUP = ?"),
          {groupFid, groupFid});
  db.commit();
}

}  // namespace catalog
