/*
 * Gathers the values of a sale into one invoice, writes it as a new document and opens it. The two
 * parties come from the database, the rest from the given source; the format then decides which
 * branch makes the file. Each return value is the list of messages to show, whether the work
 * stopped early or reached the end.
 */
#include "stock/ui/ost_invoice_export.h"

#include "reports/group_report.h"
#include "reports/ui/office_writer.h"
#include "shell/db_error.h"
#include "stock/ost_exports.h"
#include "stock/ost_invoice.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryFile>

namespace stock {

QStringList exportSaleInvoice(shell::Db& db, const shell::MessageTable& messages, const SaleInvoiceSource& source,
                              InvoiceFormat format, QString* path, const std::function<bool(const QUrl&)>& open) {
  InvoiceValues values;
  try {
    values.supplier = invoiceParty(db, source.firm);
    values.recipient = invoiceParty(db, source.buyer);
  } catch (const shell::DbError& error) {
    return {error.text()};
  }
  values.numberLine = invoiceNumberLine(source.number, source.date);
  // A stored sale has its rows built with the given separator; a new one takes the grid's texts as
  // they stand, so the separator has no effect on them.
  values.rows = source.saved ? storedInvoiceRows(source.storedLines, source.decimalSeparator) : source.gridRows;
  values.closing = invoiceClosing(source.total, messages);

  QString written;
  if (format == InvoiceFormat::Writer) {
    const QString error = reports::openInWordProcessor(writerInvoice(values), &written, open);
    if (path) *path = written;
    return reports::openedDocumentMessages(written, error);
  }
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("invoice-XXXXXX.htm")));
  // The QTemporaryFile object dies on return, while the program just started may still need the
  // file.
  file.setAutoRemove(false);
  if (!file.open()) return {QStringLiteral("Couldn't create document")};
  // The name is taken after open(), which replaces XXXXXX with unique characters; the content is
  // then written by name.
  written = file.fileName();
  file.close();
  if (const QString error = writeWholeFile(written, wordInvoiceHtml(values).toUtf8()); !error.isEmpty()) {
    // With auto-removal off, a failed write has to delete its own file; `path` is left untouched.
    QFile::remove(written);
    return {error};
  }
  if (path) *path = written;
  const QUrl url = QUrl::fromLocalFile(written);
  const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
  return reports::openedDocumentMessages(written, opened ? QString() : reports::noProgramMessage());
}

}  // namespace stock
