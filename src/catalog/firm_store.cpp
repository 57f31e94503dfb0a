/*
 * Reads and writes the TFIRM rows and converts each between its typed record and the texts of the
 * edit window. One table of text columns drives the length checks, the conversion both ways, the
 * failure text and the bound values, so its order must match the placeholders of the insert and
 * update statements. Typed texts go through parseFirmTexts into a FirmRecord and from there to
 * insertFirm or updateFirm. The functions that change a row commit retaining themselves. Deletion
 * is a change of FPRIZNAK to 3, so the row and its key remain.
 */
#include "catalog/firm_store.h"

#include <QLocale>
#include <QSqlQuery>
#include <cmath>

namespace catalog {

using shell::Db;

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString trimmedText(const QSqlQuery& query, int column) { return query.value(column).toString().trimmed(); }

// NULL is tested first because toInt() would turn it into 0, and 0 is a real kind, the own firm.
std::optional<int> optionalInt(const QVariant& value) {
  if (value.isNull()) return std::nullopt;
  return value.toInt();
}

// An absent value becomes a null variant that still carries its type, so the statement binds NULL
// and not 0.
QVariant nullable(const std::optional<int>& value) {
  return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}

QVariant nullable(const std::optional<double>& value) {
  return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

QVariant nullable(const QDate& date) { return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate)); }

// The driver hands DOUBLE columns back as binary doubles.
double roundedPercent(double value) { return std::round(value * 10000.0) / 10000.0; }

// "2,5" and "2.5" both read: the separator the operator types varies with the workplace.
std::optional<double> readNumber(const QString& text) {
  QString normalized = text.trimmed();
  normalized.replace(u',', u'.');
  bool ok = false;
  // The C locale expects a point, hence the replacement above: "2,5" becomes "2.5". With both
  // separators, "1,234.5" becomes "1.234.5" and is refused. Infinity and not-a-number are refused
  // as well.
  const double value = QLocale::c().toDouble(normalized, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Binds the 13 text columns in table order, then date, kind and discount: 16 values. insertFirm
// puts key and code in front of them for its 18 placeholders; updateFirm adds the key behind them
// for its 17. A new column has to enter this order and both statements together.
QVariantList changeValues(const FirmRecord& r) {
  QVariantList values;
  for (const FirmTextColumn& column : firmTextColumns()) values << r.*column.field;
  return values << nullable(r.ipSvDate) << nullable(r.kind) << nullable(r.discount);
}

}  // namespace

// The position of a text is its FPRIZNAK value, so the order must follow FirmKind.
QStringList firmKindItems() {
  return {QStringLiteral("НашаФирма"), QStringLiteral("Поставщик"), QStringLiteral("Покупатель"),
          QStringLiteral("Удален")};
}

// Built once, on first use. Each row ties a column to its member in FirmTexts and in FirmRecord,
// so the loops over this table need no code per column. Moving a row changes the order of the
// bound values and must be matched in the SQL of insertFirm and updateFirm.
const std::vector<FirmTextColumn>& firmTextColumns() {
  static const std::vector<FirmTextColumn> columns{
      {QStringLiteral("FSHORTNAME"), 80, QStringLiteral("Наименование"), &FirmTexts::shortName, &FirmRecord::shortName},
      {QStringLiteral("FFULLNAME"), 250, QStringLiteral("Полное наименование"), &FirmTexts::fullName,
       &FirmRecord::fullName},
      {QStringLiteral("FADDRESS"), 250, QStringLiteral("Адрес"), &FirmTexts::address, &FirmRecord::address},
      {QStringLiteral("FINN"), 30, QStringLiteral("ИНН"), &FirmTexts::inn, &FirmRecord::inn},
      {QStringLiteral("FKPP"), 30, QStringLiteral("КПП"), &FirmTexts::kpp, &FirmRecord::kpp},
      {QStringLiteral("FBIK"), 15, QStringLiteral("БИК"), &FirmTexts::bik, &FirmRecord::bik},
      {QStringLiteral("FBANK"), 250, QStringLiteral("Банк"), &FirmTexts::bank, &FirmRecord::bank},
      {QStringLiteral("FCORDEP"), 50, QStringLiteral("Корр.счет"), &FirmTexts::corDep, &FirmRecord::corDep},
      {QStringLiteral("FRASDEP"), 50, QStringLiteral("Расч.счет"), &FirmTexts::rasDep, &FirmRecord::rasDep},
      {QStringLiteral("FIPOGRN"), 30, QStringLiteral("ИП ОГРН"), &FirmTexts::ipOgrn, &FirmRecord::ipOgrn},
      {QStringLiteral("FIPSVSER"), 30, QStringLiteral("Свидетельство серия"), &FirmTexts::ipSvSer,
       &FirmRecord::ipSvSer},
      {QStringLiteral("FIPSVNUM"), 30, QStringLiteral("Свидетельство номер"), &FirmTexts::ipSvNum,
       &FirmRecord::ipSvNum},
      {QStringLiteral("FIPSVGIVE"), 250, QStringLiteral("Кем выдано"), &FirmTexts::ipSvGive, &FirmRecord::ipSvGive},
  };
  return columns;
}

QString formatDiscount(double percent) {
  // Two fixed decimals first, then the zeros go: 12.5 gives "12.50" and ends as "12.5". For 10 the
  // text "10.00" loses its zeros only as far as the point, which goes last, so "10" keeps its own
  // zero.
  QString text = QString::number(std::round(percent * 100.0) / 100.0, 'f', 2);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  // A tiny negative such as -0.001 rounds to negative zero, which would otherwise show a minus
  // sign.
  return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

FirmTexts firmTexts(const FirmRecord& r, bool forEditing) {
  QString discount;
  // A stored 2.125 is edited as "2.125" but listed as "2.13". Fifteen significant digits keep the
  // stored decimals without the noise of the binary form.
  if (r.discount) discount = forEditing ? QString::number(*r.discount, 'g', 15) : formatDiscount(*r.discount);
  FirmTexts t;
  for (const FirmTextColumn& column : firmTextColumns()) t.*column.text = r.*column.field;
  t.ipSvDate = r.ipSvDate.isValid() ? r.ipSvDate.toString(kDateFormat) : QString();
  t.kind = r.kind ? QString::number(*r.kind) : QString();
  t.discount = discount;
  return t;
}

// The record returned has no key and no code: fid is 0 and fobject is empty. Set fid before
// passing it to updateFirm; insertFirm can supply both itself. The first failing check ends the
// work, so *error holds one reason.
std::optional<FirmRecord> parseFirmTexts(const FirmTexts& t, QString* error) {
  const auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return std::nullopt;
  };
  // Lengths are measured after trimming, as the text will be stored, and a text of exactly the
  // column's width passes. All columns are checked before the date, kind and discount are read.
  for (const FirmTextColumn& column : firmTextColumns()) {
    if ((t.*column.text).trimmed().size() > column.width)
      return fail(QStringLiteral("%1: не больше %2 знаков").arg(column.caption).arg(column.width));
  }
  FirmRecord r;
  for (const FirmTextColumn& column : firmTextColumns()) r.*column.field = (t.*column.text).trimmed();

  const QString date = t.ipSvDate.trimmed();
  if (!date.isEmpty()) {
    const QVariant parsed = shell::sqlDate(date);
    if (parsed.isNull()) return fail(QStringLiteral("Дата выдачи \"%1\": нужна дата вида ДД.ММ.ГГГГ").arg(date));
    r.ipSvDate = parsed.toDate();
  }

  const QString kind = t.kind.trimmed();
  if (!kind.isEmpty()) {
    bool ok = false;
    const int value = kind.toInt(&ok);
    // An empty kind never gets here and stays NULL. "4", "-1" and "x" are all refused.
    if (!ok || value < OwnFirm || value > DeletedFirm)
      return fail(QStringLiteral("Признак контрагента \"%1\": 0, 1, 2 или 3").arg(kind));
    r.kind = value;
  }

  const QString discount = t.discount.trimmed();
  if (discount.isEmpty()) {
    r.discount = 0.0;
  } else {
    r.discount = readNumber(discount);
    if (!r.discount) return fail(QStringLiteral("% скидки \"%1\": нужно число").arg(discount));
  }
  return r;
}

// Builds a text to show, not a statement to run. An empty discount is written as 0, the value
// parseFirmTexts gives it.
QString firmChangeFailureText(const FirmTexts& t, qint64 fid) {
  QString text = QStringLiteral("Error-update TFIRM set\n");
  // The two-argument arg() replaces both marks in one pass, so a "%1" inside a typed text stays as
  // typed.
  for (const FirmTextColumn& column : firmTextColumns())
    text += QStringLiteral(" %1 ='%2',\n").arg(column.column, (t.*column.text).trimmed());
  text += QStringLiteral(" FIPSVDATE ='%1',\n").arg(t.ipSvDate.trimmed());
  const QString discount = t.discount.trimmed();
  text += QStringLiteral(" Fskidka_pokup ='%1',\n").arg(discount.isEmpty() ? QStringLiteral("0") : discount);
  text += QStringLiteral(" FPRIZNAK ='%1' where  FID =%2").arg(t.kind.trimmed()).arg(fid);
  return text;
}

// Names are kept in upper case because FirmListQuery::sql() looks up the sort field after
// toUpper().
const QStringList& firmColumns() {
  static const QStringList columns{
      QStringLiteral("FID"),       QStringLiteral("FOBJECT"),  QStringLiteral("FSHORTNAME"),
      QStringLiteral("FFULLNAME"), QStringLiteral("FADDRESS"), QStringLiteral("FINN"),
      QStringLiteral("FKPP"),      QStringLiteral("FBIK"),     QStringLiteral("FBANK"),
      QStringLiteral("FCORDEP"),   QStringLiteral("FRASDEP"),  QStringLiteral("FIPOGRN"),
      QStringLiteral("FIPSVSER"),  QStringLiteral("FIPSVNUM"), QStringLiteral("FIPSVGIVE"),
      QStringLiteral("FIPSVDATE"), QStringLiteral("FPRIZNAK"), QStringLiteral("FSKIDKA_POKUP")};
  return columns;
}

QString FirmListQuery::sql() const {
  QString where;
  // In SQL, NULL <> 3 is not true, so the opening list needs its second condition to keep rows
  // without a kind.
  switch (filter) {
    // A row left without a kind is no deleted row: it stays in sight so that
    // it can be given one.
    case FirmListFilter::AllButDeleted:
      where = QStringLiteral(" where FPRIZNAK <> 3 or FPRIZNAK is null");
      break;
    case FirmListFilter::Deleted:
      where = QStringLiteral(" where FPRIZNAK = 3");
      break;
    case FirmListFilter::Suppliers:
      where = QStringLiteral(" where FPRIZNAK = 1");
      break;
    case FirmListFilter::Buyers:
      where = QStringLiteral(" where FPRIZNAK = 2");
      break;
    case FirmListFilter::OwnFirms:
      where = QStringLiteral(" where FPRIZNAK = 0");
      break;
    case FirmListFilter::All:
      break;
  }
  // A column name cannot be bound as a parameter, so only a name found in firmColumns() enters the
  // statement. "finn" sorts by FINN, while an unknown name falls back to FSHORTNAME.
  const QString field =
      firmColumns().contains(sortField.toUpper()) ? sortField.toUpper() : QStringLiteral("FSHORTNAME");
  // The key last: rows of equal names keep one order between reloads.
  const QString tieBreak = field == QStringLiteral("FID") ? QString() : QStringLiteral(", FID asc");
  return QStringLiteral("select FID, FOBJECT, FSHORTNAME, FPRIZNAK from TFIRM") + where + QStringLiteral(" order by ") +
         field + QStringLiteral(" asc") + tieBreak;
}

// Columns are read by position, in the order of the select list in FirmListQuery::sql().
std::vector<FirmListRow> readFirmList(Db& db, const FirmListQuery& listQuery) {
  std::vector<FirmListRow> rows;
  QSqlQuery query = db.exec(listQuery.sql());
  while (shell::Db::next(query))
    rows.push_back(
        {query.value(0).toLongLong(), trimmedText(query, 1), trimmedText(query, 2), optionalInt(query.value(3))});
  return rows;
}

// The indexes below follow the select list, so a column added in the middle shifts every index
// after it. A NULL text arrives as an empty string, while a NULL kind or discount stays nullopt.
std::optional<FirmRecord> readFirm(Db& db, qint64 fid) {
  QSqlQuery query =
      db.exec(QStringLiteral("select FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FINN, FKPP, FBIK, "
                             "FBANK, FCORDEP, FRASDEP, FIPOGRN, FIPSVSER, FIPSVNUM, FIPSVGIVE, FIPSVDATE, "
                             "FPRIZNAK, FSKIDKA_POKUP from TFIRM where FID = ?"),
              {fid});
  if (!shell::Db::next(query)) return std::nullopt;
  FirmRecord r;
  r.fid = query.value(0).toLongLong();
  r.fobject = trimmedText(query, 1);
  r.shortName = trimmedText(query, 2);
  r.fullName = trimmedText(query, 3);
  r.address = trimmedText(query, 4);
  r.inn = trimmedText(query, 5);
  r.kpp = trimmedText(query, 6);
  r.bik = trimmedText(query, 7);
  r.bank = trimmedText(query, 8);
  r.corDep = trimmedText(query, 9);
  r.rasDep = trimmedText(query, 10);
  r.ipOgrn = trimmedText(query, 11);
  r.ipSvSer = trimmedText(query, 12);
  r.ipSvNum = trimmedText(query, 13);
  r.ipSvGive = trimmedText(query, 14);
  // NULL gives an invalid QDate, which nullable() writes back as NULL.
  r.ipSvDate = query.value(15).toDate();
  r.kind = optionalInt(query.value(16));
  // Four decimals are kept, so 7.300000190734863 becomes 7.3.
  if (!query.value(17).isNull()) r.discount = roundedPercent(query.value(17).toDouble());
  return r;
}

qint64 nextFirmKey(Db& db) { return db.idCounter(QStringLiteral("GEN_TFIRM_ID")); }

// Takes the record by value because it fills in the missing key and code on its own copy; the
// caller learns the key from the return value.
qint64 insertFirm(Db& db, FirmRecord record) {
  if (record.fid <= 0) record.fid = nextFirmKey(db);
  // Must follow the key: with fid 0 and a blank code, a drawn key of 57 is stored as FID 57 and
  // FOBJECT "57".
  if (record.fobject.trimmed().isEmpty()) record.fobject = QString::number(record.fid);
  QVariantList values{record.fid, record.fobject.trimmed()};
  values += changeValues(record);
  db.exec(
      QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FINN, FKPP, FBIK, FBANK, "
                     "FCORDEP, FRASDEP, FIPOGRN, FIPSVSER, FIPSVNUM, FIPSVGIVE, FIPSVDATE, FPRIZNAK, FSKIDKA_POKUP) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      values);
  db.commitRetaining();
  return record.fid;
}

bool updateFirm(Db& db, const FirmRecord& record) {
  QVariantList values = changeValues(record);
  // The key goes last, for the placeholder in the where clause. The record's fobject is not bound,
  // so a code changed there has no effect.
  values << record.fid;
  QSqlQuery query =
      db.exec(QStringLiteral("update TFIRM set FSHORTNAME = ?, FFULLNAME = ?, FADDRESS = ?, FINN = ?, FKPP = ?, "
                             "FBIK = ?, FBANK = ?, FCORDEP = ?, FRASDEP = ?, FIPOGRN = ?, FIPSVSER = ?, FIPSVNUM = ?, "
                             "FIPSVGIVE = ?, FIPSVDATE = ?, FPRIZNAK = ?, FSKIDKA_POKUP = ? where FID = ?"),
              values);
  // A key that matches no row is not an error: the result is false and the commit still runs.
  const bool changed = query.numRowsAffected() > 0;
  db.commitRetaining();
  return changed;
}

// The former kind is overwritten and kept nowhere, which is why restoreFirm can only assign a
// fixed one. A row already deleted matches again and gives true.
bool markFirmDeleted(Db& db, qint64 fid) {
  QSqlQuery query = db.exec(QStringLiteral("update TFIRM set FPRIZNAK = 3 where FID = ?"), {fid});
  const bool changed = query.numRowsAffected() > 0;
  db.commitRetaining();
  return changed;
}

bool restoreFirm(Db& db, qint64 fid) {
  // The condition on FPRIZNAK protects live rows: a buyer stays 2 and the result is false. A
  // deleted own firm comes back as 1, not 0.
  QSqlQuery query = db.exec(QStringLiteral("update TFIRM set FPRIZNAK = 1 where FID = ? and FPRIZNAK = 3"), {fid});
  const bool changed = query.numRowsAffected() > 0;
  db.commitRetaining();
  return changed;
}

}  // namespace catalog
