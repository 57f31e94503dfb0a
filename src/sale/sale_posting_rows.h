// The posting's row writers: the stock ledger rows of a saved sale (V_OSTATOK) and its cash order (V_KASSA).
#pragma once

#include "fiscal/cash_book.h"
#include "sale/sale_context.h"
#include "sale/sale_document.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <stdexcept>

namespace sale {

// The saved header the writers read: what the save wrote, not the window.
struct SavedSale {
  qint64 key = 0;   // TDRASCHOD.FID
  QString number;   // FNUMDOC, trimmed
  Currency retail;  // FSUMR
  QDate date;
  QTime time;
  int warehouse = 0;  // FSCLAD
  QString firmCode;   // FPFIRM, trimmed
  QString buyerCode;  // FFIRM, trimmed
};

// The header of the saved document by its key. Throws shell::DbError, or
// DbError for a key with no header.
SavedSale readSavedSale(shell::Db& db, qint64 key);

// A ledger row that could not be written, with the goods of its line.
class LedgerRowFailed : public std::runtime_error {
 public:
  LedgerRowFailed(const QString& goods, const shell::DbError& error)
      : std::runtime_error(error.what()), goods_(goods), error_(error) {}
  const QString& goods() const { return goods_; }
  const shell::DbError& error() const { return error_; }

 private:
  QString goods_;
  shell::DbError error_;
};

// V_OSTATOK: one TOSTATOK row per saved line, in the lines' stored order:
// out (2) for a sale, in (1) for a return, FCENAR the goods' catalogue
// price. The keys are taken from the generator in one step. The ledger's
// trigger fills FITOGO and the kept balances. Throws LedgerRowFailed.
void V_OSTATOK(shell::Db& db, const SavedSale& sale, bool isReturn);

// V_KASSA: the cash receipt order of a sale (the outflow order of a
// return, booked negative) and its cash book row, through the cash book
// writer, with the links FPORDER and FDOCKASS and, for a card, FBEZNAL on
// the order row. Throws shell::DbError (an update conflict when another
// workstation wrote cash meanwhile).
fiscal::WrittenCash V_KASSA(const SaleContext& context, const SaleDocument& document, const SavedSale& sale);

}  // namespace sale
