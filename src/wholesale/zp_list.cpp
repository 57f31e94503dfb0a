/*
 * Reads, sorts, deletes and exports supplier requests. A request has no header row of its own
 * here: it is the set of TZP rows sharing one FNUMDOC, so the list is condensed from lines and a
 * deletion removes them all. The sorting functions work on rows already loaded and do not query
 * again. For exchange, requestTextFile builds the bytes of the text form, and uploadSavedPage puts
 * a saved file into the exchange folder before handing its name to the sender.
 */
#include "wholesale/zp_list.h"

#include "shell/db.h"
#include "shell/message_table.h"
#include "shell/posting_unit.h"
#include "shell/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

namespace wholesale {

namespace {

constexpr int kRequestPage = 27;

// Swaps the dot for the separator the caller wants; with "," the value 1.5 is written with a
// decimal comma.
QString amountText(shell::Currency value, const QString& point) {
  QString text = value.toString();
  if (point != QStringLiteral(".")) text.replace(u'.', point);
  return text;
}

}  // namespace

std::vector<RequestListRow> listRequests(shell::Db& db, const QDate& from, const QDate& to) {
  // TZP has a row per goods line, and distinct folds them into one entry as long as number, mark,
  // supplier and date agree. Both ends of the date range are included. The numbers in "order by"
  // are positions in the select list: request number descending, then date, then supplier code.
  QSqlQuery query =
      db.exec(QStringLiteral("select distinct a.FNUMDOC, a.FUD, a.FPOST, a.FDATE, "
                             "(select first 1 b.FSHORTNAME from TFIRM b where b.FOBJECT = a.FPOST) as FSHORTNAME "
                             "from TZP a where a.FUD <> 1 and a.FDATE between ? and ? order by 1 desc, 4, 3"),
              {from, to});
  std::vector<RequestListRow> rows;
  while (shell::Db::next(query))
    rows.push_back({query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toString().trimmed(),
                    query.value(3).toDate(), query.value(4).toString().trimmed()});
  return rows;
}

std::vector<RequestLine> requestLines(shell::Db& db, qint64 number) {
  // The values are read by position below, so the select list and the fields of RequestLine must
  // change together. FID order is also the order the printed form uses.
  QSqlQuery query = db.exec(
      QStringLiteral("select FTOVAR, FDESCR, FIZM, FKOL, FCENAZ, FSUMZ from TZP where FNUMDOC = ? order by FID"),
      {number});
  std::vector<RequestLine> lines;
  while (shell::Db::next(query))
    lines.push_back({query.value(0).toInt(), query.value(1).toString().trimmed(), query.value(2).toString().trimmed(),
                     shell::Currency::fromVariant(query.value(3)), shell::Currency::fromVariant(query.value(4)),
                     shell::Currency::fromVariant(query.value(5))});
  return lines;
}

shell::Currency requestLinesTotal(const std::vector<RequestLine>& lines) {
  shell::Currency total;
  // Adds the stored line sums; quantity times price is not worked out again, so any rounding in
  // the stored sums is kept.
  for (const RequestLine& line : lines) total += line.sum;
  return total;
}

// The rows are physically removed, not marked through FUD. The result is the number of lines
// deleted, 0 when no row has this number.
int deleteRequest(shell::Db& db, qint64 number) {
  shell::PostingUnit unit(db);
  QSqlQuery deleted = db.exec(QStringLiteral("delete from TZP where FNUMDOC = ?"), {number});
  const int count = deleted.numRowsAffected();
  unit.commit();
  return count;
}

namespace {

// Relies on the column order code, short name, full name, address, which both queries below must
// keep.
FirmLine firmOf(const QSqlQuery& query) {
  return {query.value(0).toString().trimmed(), query.value(1).toString().trimmed(), query.value(2).toString().trimmed(),
          query.value(3).toString().trimmed()};
}

}  // namespace

FirmLine firmLine(shell::Db& db, const QString& code) {
  QSqlQuery query =
      db.exec(QStringLiteral("select first 1 FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS from TFIRM where FOBJECT = ?"),
              {code.trimmed()});
  // An unknown code gives a default FirmLine, not an error.
  if (!shell::Db::next(query)) return {};
  return firmOf(query);
}

std::vector<FirmLine> requestSuppliers(shell::Db& db) {
  // The comparison also leaves out firms whose FPRIZNAK is null, since SQL does not count null <>
  // 2 as true.
  QSqlQuery query = db.exec(QStringLiteral(
      "select FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS from TFIRM where FPRIZNAK <> 2 order by FSHORTNAME"));
  std::vector<FirmLine> firms;
  while (shell::Db::next(query)) firms.push_back(firmOf(query));
  return firms;
}

void sortRequests(std::vector<RequestListRow>& rows, int column) {
  const auto by = [&rows](auto key) {
    // The stable sort keeps rows with equal keys in their previous order: sorting by number and
    // then by supplier leaves the numbers ascending within each supplier.
    std::stable_sort(rows.begin(), rows.end(),
                     [&key](const RequestListRow& a, const RequestListRow& b) { return key(a) < key(b); });
  };
  switch (column) {
    case 0:
      return by([](const RequestListRow& row) { return row.date; });
    case 1:
      return by([](const RequestListRow& row) { return row.number; });
    case 2:
      return by([](const RequestListRow& row) { return row.supplierName; });
    // A column without a sort key leaves the rows as they are.
    default:
      return;
  }
}

// Keys are compared in their own types, so goods 9 comes before 10 and amounts sort by value.
// Names and units follow QString's order by character code, which puts capitals before small
// letters.
void sortRequestLines(std::vector<RequestLine>& lines, int column) {
  const auto by = [&lines](auto key) {
    std::stable_sort(lines.begin(), lines.end(),
                     [&key](const RequestLine& a, const RequestLine& b) { return key(a) < key(b); });
  };
  switch (column) {
    case 0:
      return by([](const RequestLine& line) { return line.goods; });
    case 1:
      return by([](const RequestLine& line) { return line.name; });
    case 2:
      return by([](const RequestLine& line) { return line.unit; });
    case 3:
      return by([](const RequestLine& line) { return line.quantity; });
    case 4:
      return by([](const RequestLine& line) { return line.price; });
    case 5:
      return by([](const RequestLine& line) { return line.sum; });
    default:
      return;
  }
}

QString warehouseName(shell::Db& db, int warehouse) {
  return db.scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {warehouse}).toString().trimmed();
}

QString requestFileName(const shell::MessageTable& messages, qint64 number) {
  return messages.mess(kRequestPage, 2) + QString::number(number);
}

// Builds the file as a title, customer, supplier, column captions, numbered lines and the total.
// The fixed words come from the message table, while the total arrives as finished text and is not
// passed through amountText.
QByteArray requestTextFile(const shell::MessageTable& messages, const RequestText& header,
                           const std::vector<RequestLine>& lines) {
  const auto m = [&messages](int number) { return messages.mess(kRequestPage, number); };
  QStringList text;
  text << requestFileName(messages, header.number) + m(3) + header.date.toString(QStringLiteral("dd.MM.yyyy"));
  text << m(4) + header.customer.fullName + m(5) + header.customer.address;
  text << m(6) + header.supplier.fullName + m(5) + header.supplier.address;
  // "N" and five captions make six columns, matching the six fields joined for each line; price
  // stands before quantity there, unlike in RequestLine.
  text << QStringLiteral("N;") + QStringList{m(7), m(8), m(9), m(10), m(11)}.join(u';');
  int row = 0;
  for (const RequestLine& line : lines)
    text << QStringList{QString::number(++row),
                        line.name,
                        line.unit,
                        amountText(line.price, header.decimalPoint),
                        amountText(line.quantity, header.decimalPoint),
                        amountText(line.sum, header.decimalPoint)}
                .join(u';');
  text << m(12) + header.total;
  QByteArray bytes;
  // Each line, the last included, ends in CR LF, and the text is UTF-8 without a byte order mark.
  for (const QString& line : text) bytes += line.toUtf8() + "\r\n";
  return bytes;
}

bool uploadSavedPage(const QString& savedPath, const QString& exchangeFolder,
                     const std::function<void(const QString& fileName)>& send, QString* error) {
  const QFileInfo saved(savedPath);
  const QString target = QDir(exchangeFolder).filePath(saved.fileName());
  // A file already saved in the exchange folder is its own target, so the copy is skipped and only
  // the sending remains.
  if (QFileInfo(target).absoluteFilePath() != saved.absoluteFilePath()) {
    QDir().mkpath(exchangeFolder);
    // The copy in the exchange folder is replaced only by a whole one.
    const QString failed = QStringLiteral("Не удалось скопировать %1 в папку обмена %2").arg(savedPath, exchangeFolder);
    QFile source(savedPath);
    if (!source.open(QIODevice::ReadOnly)) {
      if (error) *error = failed + QStringLiteral(": ") + source.errorString();
      return false;
    }
    // An empty result means the file was written; otherwise it holds the reason, which is added
    // under the general message.
    if (const QString written = shell::writeWholeFile(target, source.readAll()); !written.isEmpty()) {
      if (error) *error = failed + u'\n' + written;
      return false;
    }
  }
  // Reached only when the file is in the exchange folder, because the sender gets the bare name
  // without a path. An empty `send` is allowed and leaves just the copy.
  if (send) send(saved.fileName());
  return true;
}

}  // namespace wholesale
