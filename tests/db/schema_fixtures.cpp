/*
 * Makes databases from schema files, fills them with a small shop's rows, and turns schema and
 * contents into text so that two databases can be compared. A database comes either from running a
 * schema file with isql or from copying one built beforehand; fillShop() then writes through the
 * caller's connection and commits. describeSchema() turns the system tables into sorted lines for
 * schemaDifference() to compare, while tableColumns() supplies the column lists that tableRows()
 * dumps. Types of columns and parameters go through typeName(), which relies on the select order
 * of kTypeColumns.
 */
#include "schema_fixtures.h"

#include "admin/table_reconciliation.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QTime>
#include <algorithm>

namespace dbtest {

namespace {

// Comments go first and blanks second: simplified() joins the lines, and a comment that runs to
// the end of its line would then swallow the code after it.
QString normalizedSource(const QString& source) { return admin::sqlWithoutComments(source).simplified(); }

// "NAME TYPE [DEFAULT x] [NOT NULL]" of a column or parameter row read with kTypeColumns at `first`.
QString columnLine(const QSqlQuery& q, int first, int defaultAt, int nullAt) {
  // The name is read from column 0 whatever `first` is, so a query meant for this function must
  // select it there.
  QString line = q.value(0).toString().trimmed() + u' ' + typeName(q, first);
  // The stored source includes the keyword, so "default  0" becomes "DEFAULT 0" and needs no
  // prefix. A null source reads as an empty string and adds nothing.
  const QString defaultSource = q.value(defaultAt).toString().simplified().toUpper();
  if (!defaultSource.isEmpty()) line += u' ' + defaultSource;
  // The queries may add the column's own null flag to that of its domain, so the value can be 2;
  // hence the test for more than zero.
  if (q.value(nullAt).toInt() > 0) line += QStringLiteral(" NOT NULL");
  return line;
}

}  // namespace

QString typeName(const QSqlQuery& q, int first) {
  // The five values are read by position, from `first` to `first` + 4. Reordering kTypeColumns
  // means reordering these reads as well.
  const int type = q.value(first).toInt();
  const int subType = q.value(first + 1).toInt();
  const int scale = q.value(first + 2).toInt();
  const int length = q.value(first + 3).toInt();
  // System names come padded with blanks. A type without a character set gives null here, which is
  // not used because only textType() looks at it.
  const QString charset = q.value(first + 4).toString().trimmed();
  const auto textType = [&](const char* name) {
    QString t = QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(length);
    if (charset != QLatin1String("UTF8")) t += QStringLiteral(" CHARACTER SET ") + charset;
    return t;
  };
  // NUMERIC and DECIMAL are stored in the integer types and differ by scale or sub type, so this
  // test must come before the switch: type 8 with scale -2 gives "NUMERIC(type 8, scale -2)", not
  // "INTEGER".
  if ((type == 7 || type == 8 || type == 16) && (scale != 0 || subType != 0))
    return QStringLiteral("NUMERIC(type %1, scale %2)").arg(type).arg(scale);
  switch (type) {
    case 7:
      return QStringLiteral("SMALLINT");
    case 8:
      return QStringLiteral("INTEGER");
    case 16:
      return QStringLiteral("BIGINT");
    case 10:
      return QStringLiteral("FLOAT");
    case 27:
      return QStringLiteral("DOUBLE PRECISION");
    case 12:
      return QStringLiteral("DATE");
    case 13:
      return QStringLiteral("TIME");
    case 35:
      return QStringLiteral("TIMESTAMP");
    case 14:
      return textType("CHAR");
    case 37:
      return textType("VARCHAR");
    // The sub type stays in the text, otherwise a text blob (1) and a binary one (0) would compare
    // as equal.
    case 261:
      return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    // An unlisted type still yields its number, so a change between two such types shows in a
    // comparison.
    default:
      return QStringLiteral("TYPE %1").arg(type);
  }
}

QString schemaFile(const QString& name) { return QStringLiteral(DERADO7RE_SCHEMA_FIXTURES "/") + name; }

QString schemaDatabase(const QString& name) {
  // completeBaseName() drops just the last suffix: "unversioned-1.sql" leads to the folder
  // "unversioned-1". The file name is the same for all schemas, so the folder alone tells them
  // apart.
  return QStringLiteral(DERADO7RE_SCHEMA_DATABASES "/%1/derado7re.fdb").arg(QFileInfo(name).completeBaseName());
}

bool copySchemaDatabase(const QString& name, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QFile::copy() does not overwrite, so an existing file at `path` gives false. The copy takes
  // over the source's permissions, which may be read-only, so write access is set afterwards.
  return QFile::copy(schemaDatabase(name), path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QString createDatabase(const QString& schemaFile, const QString& folder, QString* error) {
  QDir().mkpath(folder);
  QProcess isql;
  // A relative `schemaFile` would be looked up from this folder too, so callers should pass an
  // absolute path such as schemaFile() builds from an absolute macro.
  isql.setWorkingDirectory(folder);
  isql.setProcessChannelMode(QProcess::MergedChannels);
  // With -bail isql stops at the first failing statement and reports it by its exit code; without
  // it the script would run on and could leave a half-made database behind.
  isql.start(QStringLiteral(DERADO7RE_ISQL),
             {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), schemaFile});
  const bool finished = isql.waitForFinished(120000);
  const QString path = QDir(folder).filePath(QStringLiteral("derado7re.fdb"));
  // The three tests cover different failures: a timeout of two minutes or a process that did not
  // start, a script error, and a script that ran through without making the expected file. The
  // exit code means something only once the process has finished.
  if (!finished || isql.exitCode() != 0 || !QFile::exists(path)) {
    if (error) *error = QString::fromUtf8(isql.readAll());
    return {};
  }
  return path;
}

void fillShop(shell::Db& db) {
  // The rows carry fixed keys from 1000 up instead of generator values, so rows can refer to one
  // another by constants. A second call on the same database would insert the same keys again.
  db.exec(
      QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK, FSKIDKA_POKUP) values (?, ?, ?, 1, 0)"),
      {1000, QStringLiteral("1000"), QStringLiteral("Поставщик")});
  db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (?, ?, ?, ?)"),
          {1000, QStringLiteral("1000"), QStringLiteral("Второй склад"), QStringLiteral("")});
  db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FPARENT) values (?, ?, ?, 0, 0)"),
          {1000, QStringLiteral("1000"), QStringLiteral("Напитки")});
  struct Goods {
    int key;
    const char* name;
    double price;
    double cost;
    const char* barcode;
  };
  for (const Goods& g :
       {Goods{1000, "Квас", 70, 40, "4600000010000"}, Goods{1001, "Морс клюквенный", 95.5, 61.25, "4600000010017"}}) {
    db.exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FKOLUP, FCENAR, FCENAZ, FSHKOD, "
                           "FUD, FDEL, FSHKOD2, FSKLAD) values (?, ?, 1000, ?, ?, 1, ?, ?, ?, 0, 0, ?, 0)"),
            {g.key, QString::number(g.key), QString::fromUtf8(g.name), QStringLiteral("шт."), g.price, g.cost,
             QString::fromLatin1(g.barcode), QStringLiteral("арт-") + QString::number(g.key)});
  }
  // The extra barcode is tied to its goods by the text in FKOD, the same "1001" that the loop
  // above wrote from the key, not by the number.
  db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1000, '1001', '2900000010017')"));

  // The ledger: months apart, two warehouses, a row dated back, balances by the rule.
  struct Move {
    int key;
    int goods;
    int warehouse;
    const char* date;
    int direction;  // 1 in, 2 out
    double quantity;
    int kind;
  };
  // Balances follow the order of this list, not the dates: 1006 is dated in September but counts
  // after the December row 1005. Rows 1003 and 1004 together move ten of goods 1000 from warehouse
  // 0 to warehouse 1000.
  const Move moves[] = {
      {1000, 1000, 0, "2025-09-05", 1, 40, 1}, {1001, 1001, 0, "2025-09-05", 1, 24, 1},
      {1002, 1000, 0, "2025-10-11", 2, 3, 2},  {1003, 1000, 1000, "2025-10-12", 1, 10, 7},
      {1004, 1000, 0, "2025-10-12", 2, 10, 7}, {1005, 1001, 0, "2025-12-02", 2, 2.5, 2},
      {1006, 1000, 0, "2025-09-30", 2, 1, 2},  {1007, 1001, 1000, "2025-12-03", 1, 6, 1},
  };
  // A pair seen for the first time starts at 0. Goods 1000 in warehouse 0 run 40, 37, 27, 26 and
  // end at 10 in warehouse 1000; goods 1001 run 24, 21.5 and end at 6 in warehouse 1000.
  std::map<std::pair<int, int>, double> balances;
  for (const Move& m : moves) {
    double& balance = balances[{m.goods, m.warehouse}];
    balance += m.direction == 1 ? m.quantity : -m.quantity;
    // Both goods use cost 40 and price 70 here, whatever the catalogue row says. Row 1002 with
    // quantity 3 thus gets the sums 120 and 210 that the sale below repeats.
    db.exec(QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, "
                           "FSUMZS, FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FITOGO, FCODEDOC) "
                           "values (?, ?, ?, ?, ?, ?, 0, 40, 70, ?, ?, 1, ?, '1', ?, ?, ?)"),
            {m.key, QString::number(m.key), QDate::fromString(QString::fromLatin1(m.date), Qt::ISODate), QTime(12, 0),
             m.goods, m.quantity, m.quantity * 40, m.quantity * 70, m.warehouse, m.direction, balance, m.kind});
  }

  // The sale repeats ledger row 1002: three of goods 1000 on 2025-10-11 for 210, at a cost of 120.
  // Its header, line, journal row and cash rows share the number 1000, so a change to one has to
  // be carried through the others.
  db.exec(
      QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPORDER, "
                     "FOSN, FAVTOR, FPFIRM, FUD) values (1000, '1000', 120, 210, ?, ?, '0', 0, 1000, ?, ?, '1', 0)"),
      {QDate(2025, 10, 11), QTime(12, 0), QStringLiteral("Продажа"), QStringLiteral("продавец")});
  db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FSHKOD, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FCENAR, "
                         "FCENAZ, FSUMZS, FSUMRS, FUP, FNS, FMARKA) "
                         "values (1000, '1000', '4600000010000', 1000, '1000', ?, 3, ?, 70, 40, 120, 210, 0, 1, ?)"),
          {QStringLiteral("Квас"), QStringLiteral("шт."), QStringLiteral("is not set")});
  db.exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, "
                         "FREG4, FPFIRM, FUD, FDOCKASS, FSKLAD) values (1000, '1000', 120, 210, ?, ?, 1, 0, 0, 0, '1', "
                         "0, 1000, 0)"),
          {QDate(2025, 10, 11), QTime(12, 0)});
  db.exec(QStringLiteral("insert into TKASSAP (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FPOST, "
                         "FSCLAD, FAVTOR, FFIO, FUD, FZ) values (1000, 1000, '1000', 210, 210, ?, ?, ?, ?, 0, ?, ' ', "
                         "0, 0)"),
          {QDate(2025, 10, 11), QTime(12, 0), QStringLiteral("Моя фирма"), QStringLiteral("Розничный покупатель"),
           QStringLiteral("Кассир")});
  // TKASSA takes the firm and the buyer as the codes '1' and '0', where TKASSAP above takes their
  // names.
  db.exec(QStringLiteral("insert into TKASSA (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FSCLAD, "
                         "FAVTOR, FUD, FPOST, FFIO, FOBOROT) values (1000, 1000, '1000', 210, 210, ?, ?, '1', 0, ?, "
                         "0, '0', ' ', ?)"),
          {QDate(2025, 10, 11), QTime(12, 0), QStringLiteral("Кассир"), QStringLiteral("Приход")});
  db.commit();
}

TableColumns tableColumns(shell::Db& db) {
  TableColumns columns;
  QSqlQuery q =
      db.exec(QStringLiteral("select trim(r.rdb$relation_name), trim(f.rdb$field_name) from rdb$relations r "
                             "join rdb$relation_fields f on f.rdb$relation_name = r.rdb$relation_name "
                             "where coalesce(r.rdb$system_flag, 0) = 0 order by 1, f.rdb$field_position"));
  while (shell::Db::next(q)) columns[q.value(0).toString()] << q.value(1).toString();
  return columns;
}

TableRows tableRows(shell::Db& db, const TableColumns& columns) {
  TableRows rows;
  for (const auto& [table, names] : columns) {
    // The order makes the text repeatable. Without FID in the list the rows are sorted by all
    // listed columns, so rows that tie are identical and their order cannot show.
    const QString order = names.contains(QStringLiteral("FID")) ? QStringLiteral("FID") : names.join(u',');
    rows[text(table)] =
        testsupport::queryRows(db, QStringLiteral("select %1 from %2 order by %3").arg(names.join(u','), table, order));
  }
  return rows;
}

std::vector<std::string> describeSchema(shell::Db& db) {
  std::vector<std::string> lines;
  // The fragment uses the aliases f and cs, so each query that takes it must join rdb$fields and
  // rdb$character_sets under those names.
  const QString typeColumns = QLatin1String(kTypeColumns);

  QSqlQuery tables =
      db.exec(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                             "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
  while (shell::Db::next(tables)) {
    const QString table = tables.value(0).toString();
    // Name at 0, type values at 1 to 5, default at 6, null flags at 7. The left join keeps columns
    // that have no character set, and a column's own default wins over its domain's.
    QSqlQuery q =
        db.exec(QStringLiteral("select trim(rf.rdb$field_name), %1, "
                               "cast(coalesce(rf.rdb$default_source, f.rdb$default_source) as varchar(2000)), "
                               "coalesce(rf.rdb$null_flag, 0) + coalesce(f.rdb$null_flag, 0) "
                               "from rdb$relation_fields rf "
                               "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                               "left join rdb$character_sets cs on cs.rdb$character_set_id = "
                               "f.rdb$character_set_id "
                               "where rf.rdb$relation_name = ? order by rf.rdb$field_position")
                    .arg(typeColumns),
                {table});
    QStringList columns;
    while (shell::Db::next(q)) columns << columnLine(q, 1, 6, 7);
    lines.push_back(text(QStringLiteral("TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", ")))));
  }

  // The left join brings in indexes that serve no constraint as well; their constraint name reads
  // as empty and selects the INDEX form below.
  QSqlQuery indexes = db.exec(QStringLiteral(
      "select trim(i.rdb$index_name), trim(i.rdb$relation_name), coalesce(i.rdb$unique_flag, 0), "
      "coalesce(i.rdb$index_type, 0), coalesce(i.rdb$index_inactive, 0), "
      "cast(i.rdb$expression_source as varchar(4000)), trim(c.rdb$constraint_name), trim(c.rdb$constraint_type) "
      "from rdb$indices i left join rdb$relation_constraints c on c.rdb$index_name = i.rdb$index_name "
      "where coalesce(i.rdb$system_flag, 0) = 0"));
  while (shell::Db::next(indexes)) {
    const QString index = indexes.value(0).toString();
    QSqlQuery segments = db.exec(QStringLiteral("select trim(rdb$field_name) from rdb$index_segments "
                                                "where rdb$index_name = ? order by rdb$field_position"),
                                 {index});
    QStringList columns;
    while (shell::Db::next(segments)) columns << segments.value(0).toString();
    const QString expression = indexes.value(5).toString();
    // A computed index is described by its expression instead of its segments. All blanks are
    // removed, so "upper( FKOD )" and "upper(FKOD)" agree.
    QString shape = expression.isEmpty() ? u'(' + columns.join(u',') + u')'
                                         : QStringLiteral("COMPUTED ") + normalizedSource(expression).remove(u' ');
    if (indexes.value(2).toInt() == 1) shape += QStringLiteral(" UNIQUE");
    if (indexes.value(3).toInt() == 1) shape += QStringLiteral(" DESCENDING");
    if (indexes.value(4).toInt() == 1) shape += QStringLiteral(" INACTIVE");
    const QString constraint = indexes.value(6).toString();
    QString line;
    if (constraint.isEmpty()) {
      line = QStringLiteral("INDEX %1 ON %2 %3").arg(index, indexes.value(1).toString(), shape);
    } else if (constraint.startsWith(QStringLiteral("INTEG_"))) {
      // An unnamed key: the engine numbers its names in the order of creation.
      line = QStringLiteral("%1 ON %2 %3").arg(indexes.value(7).toString(), indexes.value(1).toString(), shape);
    } else {
      // A constraint with a name of its own keeps that name and its index's name in the line, so
      // renaming either shows as a difference.
      line = QStringLiteral("%1 %2 ON %3 %4 INDEX %5")
                 .arg(indexes.value(7).toString(), constraint, indexes.value(1).toString(), shape, index);
    }
    lines.push_back(text(line));
  }

  QSqlQuery triggers = db.exec(
      QStringLiteral("select trim(rdb$trigger_name), trim(rdb$relation_name), rdb$trigger_type, rdb$trigger_sequence, "
                     "coalesce(rdb$trigger_inactive, 0), rdb$trigger_source from rdb$triggers where "
                     "coalesce(rdb$system_flag, 0) = 0"));
  // The source is substituted last: a later arg() would otherwise take a "%1" inside the trigger's
  // text for a place marker.
  while (shell::Db::next(triggers))
    lines.push_back(text(QStringLiteral("TRIGGER %1 FOR %2 TYPE %3 POSITION %4%5: %6")
                             .arg(triggers.value(0).toString(), triggers.value(1).toString())
                             .arg(triggers.value(2).toInt())
                             .arg(triggers.value(3).toInt())
                             .arg(triggers.value(4).toInt() == 1 ? QStringLiteral(" INACTIVE") : QString())
                             .arg(normalizedSource(triggers.value(5).toString()))));

  QSqlQuery procedures =
      db.exec(QStringLiteral("select trim(rdb$procedure_name), rdb$procedure_source from "
                             "rdb$procedures where coalesce(rdb$system_flag, 0) = 0"));
  while (shell::Db::next(procedures)) {
    const QString procedure = procedures.value(0).toString();
    // The parameter kind sits at 6, so the empty default and the zero null flag that columnLine()
    // expects come at 7 and 8. Defaults and nullability of parameters are therefore not part of
    // the description.
    QSqlQuery q = db.exec(QStringLiteral("select trim(p.rdb$parameter_name), %1, rdb$parameter_type, '', 0 "
                                         "from rdb$procedure_parameters p "
                                         "join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
                                         "left join rdb$character_sets cs on cs.rdb$character_set_id = "
                                         "f.rdb$character_set_id "
                                         "where p.rdb$procedure_name = ? order by p.rdb$parameter_type, "
                                         "p.rdb$parameter_number")
                              .arg(typeColumns),
                          {procedure});
    QStringList inputs, outputs;
    while (shell::Db::next(q)) (q.value(6).toInt() == 0 ? inputs : outputs) << columnLine(q, 1, 7, 8);
    lines.push_back(text(QStringLiteral("PROCEDURE %1 (%2) RETURNS (%3): %4")
                             .arg(procedure, inputs.join(QStringLiteral(", ")), outputs.join(QStringLiteral(", ")),
                                  normalizedSource(procedures.value(1).toString()))));
  }

  // Only names are taken; a generator's current value is data and does not count as a schema
  // difference.
  QSqlQuery generators = db.exec(
      QStringLiteral("select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0"));
  while (shell::Db::next(generators))
    lines.push_back(text(QStringLiteral("GENERATOR ") + generators.value(0).toString()));

  // Several of the queries above have no order of their own, so equal schemas give equal vectors
  // only after this sort.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string schemaDifference(const std::vector<std::string>& have, const std::vector<std::string>& want) {
  std::string out;
  // Lines are looked up, not aligned, so order and repeats do not count. One changed column shows
  // as two lines, the whole table with "+" and again with "-".
  for (const std::string& line : have)
    if (std::find(want.begin(), want.end(), line) == want.end()) out += "+ " + line + "\n";
  for (const std::string& line : want)
    if (std::find(have.begin(), have.end(), line) == have.end()) out += "- " + line + "\n";
  return out;
}

std::string keptBalances(shell::Db& db) {
  // Both tables must exist, so this suits a database only after its schema has them.
  return testsupport::queryRows(db, QStringLiteral("select * from TOSTATOK_LAST order by FSCLAD, FTOVAR")) + " / " +
         testsupport::queryRows(db, QStringLiteral("select * from TOSTATOK_CLOSE order by FSCLAD, FYEAR, FTOVAR"));
}

bool AgreeingListener::waitForOthers(const QString& text) {
  waits << text;
  // A callback decides alone and the limit below does not apply, so it has to return false at some
  // point or the caller may go on waiting.
  if (onWait) return onWait();
  // Nobody closes anything in a test that gives no answer: it stops waiting.
  QThread::msleep(50);
  // The current call is already counted, so the hundredth one returns false, after about five
  // seconds of sleeping in all.
  return waits.size() < 100;
}

}  // namespace dbtest
