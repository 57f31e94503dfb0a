// The supplier request list's data: the requests of a period, the lines of one, its deletion, its text file and the
// upload of its web page.
#pragma once

#include "shell/currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace shell {
class Db;
class MessageTable;
}  // namespace shell

namespace wholesale {

// One row of the list: a request, once per distinct date and supplier of its lines.
struct RequestListRow {
  qint64 number = 0;  // FNUMDOC
  int deleted = 0;    // FUD
  QString supplier;   // FPOST, trimmed
  QDate date;
  QString supplierName;  // FSHORTNAME of the supplier, trimmed
};

// The live requests written between the two dates, both included, newest
// number first. Throws DbError.
std::vector<RequestListRow> listRequests(shell::Db& db, const QDate& from, const QDate& to);

struct RequestLine {
  int goods = 0;
  QString name;
  QString unit;
  shell::Currency quantity;
  shell::Currency price;
  shell::Currency sum;
};

// A title click on the list: the rows ascending by the column (0 the date,
// 1 the number, 2 the supplier's name), rows alike keeping their order.
void sortRequests(std::vector<RequestListRow>& rows, int column);

// The lines of request `number` in the order they were written. Throws DbError.
std::vector<RequestLine> requestLines(shell::Db& db, qint64 number);
// A title click on the lines: ascending by the column (0 the goods key,
// 1 the name, 2 the unit, 3 the quantity, 4 the price, 5 the sum), rows
// alike keeping their order.
void sortRequestLines(std::vector<RequestLine>& lines, int column);
// The sum of the lines' FSUMZ.
shell::Currency requestLinesTotal(const std::vector<RequestLine>& lines);

// Removes every line of the request in one unit; the number of lines
// removed. Throws DbError, nothing removed.
int deleteRequest(shell::Db& db, qint64 number);

// A firm as the windows and the text file name it.
struct FirmLine {
  QString code;  // FOBJECT, trimmed
  QString shortName;
  QString fullName;
  QString address;
};
// TFIRM's names and address by FOBJECT, trimmed; empty for no such firm.
FirmLine firmLine(shell::Db& db, const QString& code);

struct RequestText {
  qint64 number = 0;
  QDate date;
  FirmLine customer;
  FirmLine supplier;
  QString total;  // as the window shows it
  QString decimalPoint = QStringLiteral(",");
};

// The suppliers to choose from: every firm but the buyers, by short name.
std::vector<FirmLine> requestSuppliers(shell::Db& db);
// The warehouse's name; empty for no such warehouse.
QString warehouseName(shell::Db& db, int warehouse);

// The proposed file name: "Заявка_N  " + number.
QString requestFileName(const shell::MessageTable& messages, qint64 number);

// The ";"-separated file for a spreadsheet: UTF-8 without a byte-order mark,
// lines ended by CR LF.
QByteArray requestTextFile(const shell::MessageTable& messages, const RequestText& header,
                           const std::vector<RequestLine>& lines);

// The upload of a saved page: the uploader sends a file of the exchange
// folder by its bare name, so a page saved elsewhere is copied there first
// (replacing one of the same name). False, with the reason, when the copy
// fails; `send` is not called then.
bool uploadSavedPage(const QString& savedPath, const QString& exchangeFolder,
                     const std::function<void(const QString& fileName)>& send, QString* error = nullptr);

}  // namespace wholesale
