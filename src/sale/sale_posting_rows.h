// The posting's row writers: the stock ledger rows of a saved sale (V_OSTATOK) and its cash order (V_KASSA).
#pragma once

#include "fiscal/cash_book.h"
#include "sale/sale_context.h"
#include "sale/sale_document.h"
#include "stock/ledger_rows.h"

#include <QDate>
#include <QString>
#include <QTime>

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

// V_OSTATOK: one TOSTATOK row per saved line, in the lines' stored order:
// out (2) for a sale, in (1) for a return, FCENAR the goods' catalogue
// price, through the ledger's one writer. Throws stock::LedgerRowFailed.
void V_OSTATOK(shell::Db& db, const SavedSale& sale, bool isReturn);

// The kept balances V_OSTATOK would lock, locked in the same order and
// nothing written: a desk that holds one is waited for. Throws
// stock::LedgerRowFailed.
void lockSaleGoods(shell::Db& db, const SavedSale& sale);

// V_KASSA: the cash receipt order of a sale (the outflow order of a
// return, booked negative) and its cash book row, through the cash book
// writer, with the links FPORDER and FDOCKASS and, for a card, FBEZNAL on
// the order row. Throws shell::DbError (an update conflict when another
// workstation wrote cash meanwhile). `deferBalance`: the book row waits for
// its balance; see fiscal::CashDocument.
fiscal::WrittenCash V_KASSA(const SaleContext& context, const SaleDocument& document, const SavedSale& sale,
                            bool deferBalance = false);

}  // namespace sale
