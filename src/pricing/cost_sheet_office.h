// The assembly's office documents "Калькуляция" and "Счет-заказ" from a product's stored cost sheet.
#pragma once

#include "reports/office_document.h"
#include "shell/currency.h"
#include "shell/db.h"
#include "shell/message_table.h"

#include <QString>

namespace stock {

enum class CostSheetForm { CostSheet, OrderInvoice };

struct CostSheetOfficeInput {
  QString firmShortName;   // ed_firm
  int product = 0;         // the product's key
  QString productName;     // FDESCR
  shell::Currency price;   // FCENAR, written by the cost sheet
  QString documentNumber;  // ed_num, for the order-invoice
  QString documentDate;    // ed_date
};

// The document's steps: the firm header, the material and work tables of
// the product's current cost lines, their total and the retail price in
// figures and in words. `total` gets the lines' total. Throws shell::DbError.
reports::OfficeDocument costSheetDocument(shell::Db& db, const shell::MessageTable& messages, CostSheetForm form,
                                          const CostSheetOfficeInput& input, shell::Currency* total = nullptr);

}  // namespace stock
