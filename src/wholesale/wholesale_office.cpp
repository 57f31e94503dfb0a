/*
 * Builds the office invoice or waybill in two steps. officeValues gathers plain strings from the
 * document on the page, the caller's texts and two database lookups. officeDocument then maps
 * those strings onto the stock invoice layout without needing the database.
 */
#include "wholesale/wholesale_office.h"

#include "reports/amount_words.h"
#include "shell/db.h"
#include "stock/ost_invoice.h"

namespace wholesale {

OfficeValues officeValues(shell::Db& db, const shell::MessageTable& messages, const WholesaleDocument& document,
                          const QString& supplierName, const QString& title, const QString& total) {
  OfficeValues values;
  values.supplierName = supplierName;
  // The short name is both the printed name and the lookup key. With no matching firm the address
  // and tax number stay empty and the document is still built.
  shell::PreparedQuery firm =
      db.execPrepared(QStringLiteral("select FADDRESS, FINN from TFIRM where FSHORTNAME = ?"), {supplierName});
  if (firm.next()) {
    values.supplierAddress = firm.value(0).toString().trimmed();
    values.supplierInn = firm.value(1).toString().trimmed();
  }
  values.recipientName = document.clientName.trimmed();
  // Without a client id no lookup runs, and the recipient shows only a name.
  if (document.clientId) {
    shell::PreparedQuery client =
        db.execPrepared(QStringLiteral("select FADDRESS, FINN from TCLIOPT where FID = ?"), {*document.clientId});
    if (client.next()) {
      values.recipientAddress = client.value(0).toString().trimmed();
      values.recipientInn = client.value(1).toString().trimmed();
    }
  }
  values.title = title;
  if (document.isReturn()) values.title += QStringLiteral(" (") + document.kindText() + u')';
  values.numberLine = QStringLiteral(" № ") + document.e_numdoc + QStringLiteral(" от ") + document.e_date;
  // Row 0 is not a goods line, so a row count of 1 gives no lines at all.
  for (int row = 1; row < document.rowCount(); ++row)
    values.lines.push_back({document.cell(row, ColNumber), document.cell(row, ColName), document.cell(row, ColUnit),
                            document.cell(row, ColQuantity), document.cell(row, ColPrice), document.cell(row, ColSum)});
  values.total = total;
  // In words from the exact amount: the field shows the system's separator,
  // which the "rubles-kopecks" reading would take for no amount.
  QString amount = total.trimmed();
  // "1234,50" becomes "1234.50" here. If the text still does not parse, words stays empty while
  // total keeps what was shown.
  amount.replace(u',', u'.');
  const std::optional<shell::Currency> sum = shell::Currency::parse(amount);
  values.words = sum ? reports::amountTexts(*sum, messages).sumProp.trimmed() : QString();
  return values;
}

reports::OfficeDocument officeDocument(const OfficeValues& values) {
  stock::InvoiceValues invoice;
  invoice.supplier = {values.supplierName, values.supplierAddress, values.supplierInn};
  invoice.recipient = {values.recipientName, values.recipientAddress, values.recipientInn};
  invoice.title = values.title;
  invoice.numberLine = values.numberLine;
  // The cells keep the order in which officeValues stored them, from number to sum.
  for (const std::array<QString, 6>& line : values.lines) invoice.rows.push_back(QStringList(line.begin(), line.end()));
  invoice.closing = stock::invoiceClosingText(values.total, values.words);
  return stock::writerInvoice(invoice);
}

}  // namespace wholesale
