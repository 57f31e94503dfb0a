// The one-off service sale through the cash desk (behind Tf_NTusl): cash rows and a one-line receipt, its reprint and
// the variants file.
#pragma once

#include "fiscal/fiscal_context.h"
#include "sale/sale_context.h"
#include "shell/currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace services {

// The window's fields.
struct OneOffInput {
  QString service;       // Edit1
  QString priceText;     // Edit2
  QString quantityText;  // Edit3, a whole number
  QString buyerName;     // e_pokup
  QString person;        // Edit4
  bool card = false;     // "безнал"

  bool operator==(const OneOffInput&) const = default;
};

enum class OneOffStatus { Posted, PostedNoReceipt, NotStarted, Failed };

struct OneOffResult {
  OneOffStatus status = OneOffStatus::NotStarted;
  QString number;  // the cash receipt order's key, printed on the receipt
  shell::Currency amount;
  QString message;
};

// BitBtn1Click: refuses a quantity that is no whole number above 0, a price
// that is no number or an amount under a kopeck (0 included) before anything
// is written; then in one posting unit the cash receipt order and its book
// row (FDOCSCLAD 0, FSCLAD 0) and the receipt; commits retaining and logs " USL = ". A
// database or driver error takes it all back and is shown; a register that
// refuses the receipt leaves the rows posted with the receipt cancelled.
OneOffResult postOneOffService(const sale::SaleContext& context, fiscal::FiscalContext& fiscal,
                               const OneOffInput& input);

// BitBtn2Click: the receipt again with the number of the last posting, and
// the log line " C= "; nothing is written to the database.
OneOffResult reprintOneOffReceipt(const sale::SaleContext& context, fiscal::FiscalContext& fiscal,
                                  const OneOffInput& input, const QString& lastNumber);

// "DD.MM.YYYY hh:mm:ss --- USL = 1234,Стрижка,150,2" (" C= " for a reprint);
// a quantity of 0 or below is written 0.
QString oneOffLogLine(const QDateTime& moment, bool reprint, const QString& number, const QString& service,
                      const QString& priceText, int quantity);

// The variants of "varusl.txt" in the folder: UTF-8, or the Windows Cyrillic
// code page when the bytes are no UTF-8; `error` names a missing or
// unreadable file with its full path.
struct ServiceVariants {
  QStringList lines;
  QString error;
};
ServiceVariants readServiceVariants(const QString& programFolder);

// The main buyer's short name (TFIRM with FOBJECT = pokup), empty for none.
QString mainBuyerName(shell::Db& db, const QString& pokup);

}  // namespace services
