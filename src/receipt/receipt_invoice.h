// The receipt invoice's data: what the print window's queries open for a posted receipt, and its title by kind.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace receipt {

struct InvoiceStatement {
  QString sql;
  QVariantList values;
};

// The print window's receipt queries: the header, the stored lines in
// line order, the counterparty (the header's FFIRM) and our firm (FPFIRM).
struct InvoiceStatements {
  InvoiceStatement header;        // SQL_d
  InvoiceStatement lines;         // SQL_ds
  InvoiceStatement counterparty;  // SQL_firm1
  InvoiceStatement ownFirm;       // SQL_firm2
};

// The statements of the stored receipt numbered `number`; nullopt when no
// header has that number. Throws DbError.
std::optional<InvoiceStatements> invoiceStatements(shell::Db& db, const QString& number);

}  // namespace receipt
