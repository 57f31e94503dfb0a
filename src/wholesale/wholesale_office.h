// The wholesale document on the page as an office text document: an invoice ("Счет") or a waybill ("Накладная").
#pragma once

#include "reports/office_document.h"
#include "wholesale/wholesale_document.h"

#include <QString>
#include <array>
#include <vector>

namespace shell {
class Db;
class MessageTable;
}  // namespace shell

namespace wholesale {

// What the document shows, read at the click.
struct OfficeValues {
  QString supplierName;  // e_firm1, as shown
  QString supplierAddress;
  QString supplierInn;
  QString recipientName;  // DBEdit19, trimmed
  QString recipientAddress;
  QString recipientInn;
  QString title;       // ComboBox1, " (возврат)" after it for a return
  QString numberLine;  // " № " + number + " от " + date
  // Grid columns 0, 2, 3, 5, 6, 7 of each line, as the cells show them.
  std::vector<std::array<QString, 6>> lines;
  QString total;  // e_sum_opt, as shown
  QString words;  // the total in words, trimmed
};

// The values of the document on the page: the supplier's address and tax
// number from the firm of that short name, the recipient's from the
// client's card (empty where none is found). Throws shell::DbError.
OfficeValues officeValues(shell::Db& db, const shell::MessageTable& messages, const WholesaleDocument& document,
                          const QString& supplierName, const QString& title, const QString& total);

// The document: supplier block, centred title with the number line, the
// recipient block, a table of the lines with its title row (columns at 750,
// 4750, 5550, 6350, 7850 of 10000; number and unit to sum centred), and the
// total with the amount in words and "Менеджер": the sale invoice's layout
// (stock::writerInvoice) with these values.
reports::OfficeDocument officeDocument(const OfficeValues& values);

}  // namespace wholesale
