// The sale invoice for the office programs: its values, the word processor's document and the Word page.
#pragma once

#include "reports/office_document.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace reports {
struct DataSource;
}
namespace shell {
class Db;
class MessageTable;
}  // namespace shell

namespace stock {

struct InvoiceParty {
  QString name;  // the short name as the sale window shows it
  QString address;
  QString inn;
};

struct InvoiceValues {
  InvoiceParty supplier;
  InvoiceParty recipient;
  QString title = QStringLiteral("СЧЕТ");
  QString numberLine;             // " № 12 от 01.02.2024"
  std::vector<QStringList> rows;  // six texts: N, name, unit, quantity, price, sum
  QString closing;                // "Итого: … руб. /…/" CR LF "Менеджер  "
};

// The firm of that short name, read into values of its own; a name that
// matches no firm gives an empty address and tax number.
InvoiceParty invoiceParty(shell::Db& db, const QString& shortName);
QString invoiceNumberLine(const QString& number, const QString& date);
// The closing text, the words made from the amount's value (a point or a
// comma in the total alike), starting in lower case.
QString invoiceClosing(const QString& totalText, const shell::MessageTable& messages);
// The closing text with the amount in words already made.
QString invoiceClosingText(const QString& totalText, const QString& words);
// The rows of a stored sale from its printed lines (FNS, FDESCR, FIZM,
// FKOL, FCENAR, FSUMRS), numbers in plain form.
std::vector<QStringList> storedInvoiceRows(const reports::DataSource& lines, QChar decimalSeparator);

// The word processor's document: blocks, title, the table of rows with its
// heading row, the closing text.
reports::OfficeDocument writerInvoice(const InvoiceValues& values);
// The same invoice as a web page Word opens: its table with the heading and
// the numbering rows, fixed column widths and single borders.
QString wordInvoiceHtml(const InvoiceValues& values);

}  // namespace stock
