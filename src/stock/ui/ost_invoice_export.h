// Export of the sale invoice to the office programs: the Writer document (.odt) and the Word page (.htm), opened.
#pragma once

#include "reports/report.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <vector>

namespace shell {
class Db;
class MessageTable;
}  // namespace shell

namespace stock {

// What the sale window holds of the invoice.
struct SaleInvoiceSource {
  QString firm;    // e_firm1
  QString buyer;   // e_pokup
  QString number;  // e_numdoc
  QString date;    // e_date
  QString total;   // e_sum_r
  bool saved = false;
  std::vector<QStringList> gridRows;  // a new sale: the grid's six columns
  reports::DataSource storedLines;    // a stored sale: the print window's lines
  QChar decimalSeparator = u',';
};

enum class InvoiceFormat { Writer, Word };

// Builds the invoice, writes it into a new file of the temporary folder and
// opens it (`open`, by default the desktop's application). Gives what the
// operator is to be told, each text in a box of its own: nothing when the
// document opened; the reason when it was not written; when it was written
// but nothing opened it, where it was saved and then, apart, why it did not
// open. `path` gets the file written.
QStringList exportSaleInvoice(shell::Db& db, const shell::MessageTable& messages, const SaleInvoiceSource& source,
                              InvoiceFormat format, QString* path = nullptr,
                              const std::function<bool(const QUrl&)>& open = {});

}  // namespace stock
