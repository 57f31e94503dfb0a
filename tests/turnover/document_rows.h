// Posted documents written straight into a test database: receipts, sales and service sales with their lines.
#pragma once

#include "shell/db.h"

#include <QDate>
#include <QString>
#include <vector>

namespace turnovertest {

struct LineRow {
  int goods = 0;
  double quantity = 1;
  double cost = 0;      // FCENAZ; FSUMZS = quantity × cost
  double price = 0;     // FCENAR; FSUMRS = quantity × price (a sale line's sum is after the discount)
  double discount = 0;  // FSKIDKAD of a sale line
  QString code;         // FKOD; the goods key as text when empty
};

struct DocumentRow {
  QDate date;
  int warehouse = 1;
  int kind = 0;                                 // FREG2
  int posted = 1;                               // FREG1
  int deleted = 0;                              // FUD
  QString firm = QStringLiteral("F1");          // FPFIRM
  QString counterparty = QStringLiteral("P1");  // the header's FFIRM
  std::vector<LineRow> lines;
};

// A receipt: TDPRICHOD, TJPRICHOD with the lines' sums, TDDPRICHOD. Returns FNUMDOC.
QString addReceipt(shell::Db& db, const DocumentRow& document);
// A sale: TDRASCHOD, TJRASCHOD, TDDRASCHOD. Returns FNUMDOC.
QString addSale(shell::Db& db, const DocumentRow& document);

}  // namespace turnovertest
