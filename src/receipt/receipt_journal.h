// The receipts journal's data: the rows a listing shows, its totals, status marks and deleting an unposted document.
#pragma once

#include "shell/currency.h"
#include "shell/keyed_cursor.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace shell {
class Db;
}

namespace receipt {

using shell::Currency;

// A listing as the operator asked for it: the window's filter controls.
struct ReceiptJournalRequest {
  QString from;                     // DateEdit1, "dd.mm.yyyy"; empty: no period
  QString to;                       // DateEdit2
  bool byFirmAndWarehouse = true;   // CheckBox1
  QString firmCode;                 // the chosen own firm
  std::optional<int> warehouseKey;  // the chosen warehouse
  bool bySupplier = false;          // CheckBox2
  QString supplierCode;             // the chosen or current supplier
  bool supplierList = false;        // "По поставщику" rather than "Показать"
  QString sortField;                // a grid field: ascending by it; empty: newest first
};

// A date that is no date. The text is for the operator.
class ReceiptJournalError : public std::runtime_error {
 public:
  explicit ReceiptJournalError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// The grid's columns in order, their titles, and the fields each row keeps.
const QStringList& receiptJournalFields();
const QStringList& receiptJournalTitles();
const QStringList& receiptJournalRowFields();
inline constexpr int kReceiptPurchaseSumColumn = 3;  // hidden below rights level 4
inline constexpr int kReceiptStatusColumn = 6;

// Whether the request has a period: both dates given. A text that is no
// date throws ReceiptJournalError.
bool hasPeriod(const ReceiptJournalRequest& request);

// The rows of a listing in its order. Without a period "Показать" lists
// every document not deleted, whatever the filters; with one, the firm and
// warehouse or the supplier narrow it. "По поставщику" lists the supplier's
// documents, deleted ones too, in the period when a start date is given, in
// the chosen warehouse with CheckBox1. Throws ReceiptJournalError.
shell::CursorSource receiptJournalSource(const ReceiptJournalRequest& request);

// "сумма з." and "сумма р.": the posted purchases of the listing (with the
// supplier filter every document of the supplier in the period). None for
// no row (an empty field). "По поставщику" leaves the totals as they were.
struct ReceiptJournalTotals {
  std::optional<Currency> purchase;
  std::optional<Currency> retail;
};
// Throws ReceiptJournalError or shell::DbError.
ReceiptJournalTotals readReceiptJournalTotals(shell::Db& db, const ReceiptJournalRequest& request);
// At most two decimals; empty for none.
QString receiptTotalText(const std::optional<Currency>& amount);

// The status cell of FREG1: a posted row's kind, or a deleted row.
enum class ReceiptMark { None, Purchase, WriteOff, Assembly, Return, Transfer, Posting, TransferOut, Deleted };
ReceiptMark receiptMark(int freg1, int freg2);
QString receiptMarkText(ReceiptMark mark);  // empty for None: the grid shows the number

// The supplier (FFIRM of the header of `number`) with its short name; empty
// when the header or the firm is missing. Throws shell::DbError.
struct ReceiptSupplier {
  QString code;
  QString name;
};
ReceiptSupplier supplierOfDocument(shell::Db& db, const QString& number);
// A firm's short name by its code; empty when none. Throws shell::DbError.
QString firmName(shell::Db& db, const QString& code);
// A warehouse's name by its key; empty when none. Throws shell::DbError.
QString warehouseName(shell::Db& db, int key);

// "Удалить не проведенную" as one unit: the journal row marked deleted (FUD
// 1, FREG1 2) only while it is unposted, for a transfer the other journal
// row of its number as well, and the header FUD 1; committed retaining.
// False, with nothing written, for a posted, deleted or missing row. Throws
// shell::DbError, with nothing written.
bool deleteUnpostedReceipt(shell::Db& db, qint64 journalKey);

}  // namespace receipt
