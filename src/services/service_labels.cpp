/*
 * Finds services for the label choice list, decodes scanner input, keeps the print list and feeds
 * it to a report template. The look-ups return display strings, while the print list is filled
 * from service keys and then repeated, sorted or trimmed in memory. Printing turns that list into
 * a data source whose name and field order the template relies on, so those must change together.
 */
#include "services/service_labels.h"

#include "reports/report.h"
#include "shell/program_folder.h"

#include <algorithm>

namespace services {

namespace {

QStringList items(QSqlQuery& q) {
  QStringList result;
  while (shell::Db::next(q)) result << pricetags::selectionItem(q.value(0).toString(), q.value(1).toString().trimmed());
  return result;
}

// The order must match the values source() puts in a row, thirteen in both places; FKOD repeats
// the key.
const QStringList& labelFields() {
  static const QStringList fields = {"FID",   "FKOD",   "FDESCR", "FSHKOD", "FCENA",  "FDATE",  "FCOMMENT",
                                     "FDOPF", "FDATAV", "FSROK",  "FIZM",   "FIZGOT", "FSTRANA"};
  return fields;
}

}  // namespace

QStringList labelGroupItems(shell::Db& db, int group) {
  QSqlQuery q =
      db.exec(QStringLiteral("select fid, fdescr from tusluga where fud = 0 and fgroup = ? order by fid"), {group});
  return items(q);
}

QStringList labelCodeItems(shell::Db& db, const QString& code) {
  bool number = false;
  const int key = code.trimmed().toInt(&number);
  // Text that is not a whole number, such as "12a", gives an empty list without a query.
  if (!number) return {};
  QSqlQuery q = db.exec(QStringLiteral("select fid, fdescr from tusluga where fid = ?"), {key});
  return items(q);
}

QStringList labelBarcodeItems(shell::Db& db, const QString& barcode) {
  if (barcode.trimmed().isEmpty()) return {};
  QSqlQuery q =
      db.exec(QStringLiteral("select fid, fdescr from tusluga where fshkod = ? order by fid"), {barcode.trimmed()});
  return items(q);
}

// Returns a code only at a line end, otherwise an empty string. "!12" and Enter give "12", while
// "12345" without the mark is too short and is dropped. When CR and LF both arrive, the second
// finds an empty buffer and yields nothing.
QString LabelScan::feed(QChar character) {
  if (character == QChar(0x1b)) {
    text_.clear();
    return {};
  }
  if (character != u'\r' && character != u'\n') {
    text_ += character;
    return {};
  }
  const QString code = text_;
  text_.clear();
  if (code.startsWith(u'!')) return code.mid(1);
  return code.size() >= 6 ? code : QString();
}

// One query per key keeps the order asked for and lets a key given twice add two rows. A key
// without a service is skipped with no warning.
QStringList ServiceLabelList::add(shell::Db& db, const QList<int>& keys, QChar decimalPoint) {
  QStringList warnings;
  for (const int key : keys) {
    QSqlQuery q = db.exec(QStringLiteral("select fid, fdescr, fshkod, fcena, fdate from tusluga where fid = ?"), {key});
    if (!shell::Db::next(q)) continue;
    LabelRow row;
    row.key = q.value(0).toInt();
    row.name = q.value(1).toString().trimmed().replace(u'_', u' ');
    row.barcode = q.value(2).toString().trimmed();
    row.price = shell::Currency::fromVariant(q.value(3));
    row.date = q.value(4).toDate();
    row.parts = pricetags::splitPrice(row.price.toDouble(), decimalPoint);
    if (row.price == shell::Currency()) warnings << QStringLiteral("!!! Price = 0 ?!!! - ") + row.name;
    rows_ << row;
  }
  return warnings;
}

int ServiceLabelList::repeat(int row, int count, QChar decimalPoint) {
  if (row < 0 || row >= rows_.size() || count < 1) return -1;
  // Copied by value, since appending to rows_ may move its storage. The price is split again with
  // the separator given now. Repeating row 0 three times in a list of two makes five rows and
  // returns 4.
  LabelRow copy = rows_.at(row);
  copy.parts = pricetags::splitPrice(copy.price.toDouble(), decimalPoint);
  for (int i = 0; i < count; ++i) rows_ << copy;
  return size() - 1;
}

void ServiceLabelList::remove(int row) {
  if (row >= 0 && row < rows_.size()) rows_.removeAt(row);
}

void ServiceLabelList::sortByColumn(int column) {
  // A stable sort keeps equal rows in their present order; any other column number leaves the list
  // untouched.
  if (column == 0)
    std::stable_sort(rows_.begin(), rows_.end(), [](const LabelRow& a, const LabelRow& b) { return a.key < b.key; });
  else if (column == 1)
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const LabelRow& a, const LabelRow& b) { return a.name.compare(b.name) < 0; });
}

reports::DataSource ServiceLabelList::source() const {
  reports::DataSource data;
  data.name = QStringLiteral("SQLQuery4");
  data.fields = labelFields();
  // Values go by position under labelFields(). The split price is written twice because the
  // templates read it from either pair of fields.
  for (const LabelRow& r : rows_)
    data.rows << QVector<QVariant>{r.key,     r.key,          r.name,          r.barcode,      r.price.toDouble(),
                                   r.date,    r.parts.rubles, r.parts.kopecks, r.parts.rubles, r.parts.kopecks,
                                   QString(), QString(),      QString()};
  return data;
}

bool prepareServiceLabels(reports::Report& report, const QString& storedPath, const ServiceLabelList& list,
                          const pricetags::FirmDetails& firm, reports::PreparedReport* prepared, QString* message) {
  *message = QStringLiteral("Не задан в Сервис/Система шаблон для печати");
  // The message already holds the missing template text here; a later failure replaces it with the
  // report's own, and success empties it.
  if (storedPath.trimmed().isEmpty()) return false;
  reports::ReportError error;
  if (!report.loadFromFile(shell::resolveProgramPath(storedPath.trimmed()), &error)) {
    *message = error.text();
    return false;
  }
  report.clearDataSources();
  report.setDataSource(list.source());
  // Must be the name source() gives its data, or the report has no rows to run over.
  report.setMasterSource(QStringLiteral("SQLQuery4"));
  pricetags::setFirmVariables(report, firm);
  if (!report.prepare(prepared, &error)) {
    *message = error.text();
    return false;
  }
  message->clear();
  return true;
}

}  // namespace services
