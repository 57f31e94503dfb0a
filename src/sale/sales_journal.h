// The sales journal's data: which documents a listing shows, its totals, deleting an unposted sale, the print-queue
// marks, and the rows as a window over a keyed cursor.
#pragma once

#include "fiscal/devices.h"

#include "shell/currency.h"
#include "shell/keyed_cursor.h"
#include "shell/row_window.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace shell {
class Db;
struct Settings;
}  // namespace shell

namespace sale {

class BasisOrderPages;
using shell::Currency;

// A listing as the operator asked for it: the window's filter controls.
struct SalesJournalRequest {
  QString from;                     // DateEdit1, "DD.MM.YYYY"
  QString to;                       // DateEdit2
  bool byFirmAndWarehouse = false;  // CheckBox1
  QString firmCode;                 // FOBJECT of the firm shown in DBEdit4
  std::optional<int> warehouseKey;  // FID of the warehouse shown in DBEdit2
  bool bySeller = false;            // CheckBox3
  QString seller;                   // ComboBox1
  bool unpostedOnly = false;        // cb_n; not consulted with the seller filter
  QString sortField;                // a grid field: ascending by it; empty: newest first
};

// What a request lists: the period's documents, every unposted one, or one
// seller's documents.
enum class SalesJournalListing { Period, Unposted, Seller };
SalesJournalListing listingOf(const SalesJournalRequest& request);

// A listing that cannot run (a date that is no date, an unknown column).
// The text is for the operator.
class SalesJournalError : public std::runtime_error {
 public:
  explicit SalesJournalError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// The grid's columns in order, as field names, and their titles.
const QStringList& salesJournalFields();
const QStringList& salesJournalTitles();
// The grid column of "Сумма (зак)", hidden below rights level 4.
inline constexpr int kPurchaseSumColumn = 3;

// The rows of a listing (journal rows joined to their headers, key
// TJRASCHOD.FID) and its order. `cursor` holds the conditions as a read that
// sorts the period's rows uses them (the period by its index);
// `keyRangeConditions` the same conditions for reads by ranges of the key,
// where the period's index would only add a pass over the whole period.
// Throws SalesJournalError.
struct SalesJournalSource {
  shell::CursorSource cursor;
  QStringList keyRangeConditions;
  bool descending = true;  // newest first; false: ascending by cursor.order
};
SalesJournalSource salesJournalSource(const SalesJournalRequest& request);
// The dates a listing keeps to: its period, or none for every date. Throws
// SalesJournalError.
std::optional<std::pair<QDate, QDate>> listingPeriod(const SalesJournalRequest& request);
// Whether a sorted listing walks its order's index: not where its rows are few
// against the journal (the unposted ones; a period whose keys span a small
// share of the journal's), which a sort of its rows serves better. Throws
// SalesJournalError or shell::DbError.
bool salesJournalWalks(shell::Db& db, const SalesJournalRequest& request);
// What the listing's cursor reads, in its order: a sorted listing walks its
// column's index reading whole rows, or sorts the keys of the period's rows
// where they are few against the journal (probes of the date's index tell);
// the newest-first listing reads keys. Throws SalesJournalError or
// shell::DbError.
shell::CursorSource salesJournalCursor(shell::Db& db, const SalesJournalRequest& request,
                                       const SalesJournalSource& source);

// The totals area. A listing of the period sets all of them; a seller's
// listing only the two sums; the unposted listing empties the two sums and
// leaves the rest as they were.
struct SalesJournalTotals {
  std::optional<Currency> sales;    // DBEdit1; none shows an empty field
  std::optional<Currency> returns;  // DBEdit3
  Currency cardSales;               // E_beznal
  Currency cashSales;               // E_nal
  Currency cardReturns;             // E_beznal1
  Currency cashReturns;             // E_nal1
  QString discounts;                // E_skidki as shown; empty when no line is dated in the period
};
// The totals after a listing of `request`, starting from those shown
// before. Throws SalesJournalError or shell::DbError.
SalesJournalTotals readSalesJournalTotals(shell::Db& db, const SalesJournalRequest& request,
                                          const SalesJournalTotals& shown);

// An amount of the totals area: at most two decimals, the system's separator; empty for none.
QString journalAmountText(const std::optional<Currency>& amount);

// The posting state the grid draws in colour in the column of FREG1.
enum class PostingMark { None, Sale, Return, Deleted };
PostingMark postingMark(int freg1, int freg2);

// The opener's gates: "Удалить непроведенную" for rights levels 2 to 10, the
// two receipt-queue items with the register and the print service both on,
// the purchase sums from level 4.
struct SalesJournalGates {
  bool deleteEnabled = false;
  bool receiptQueueVisible = false;
  bool purchaseSumShown = false;
};
SalesJournalGates salesJournalGates(int rights, const shell::Settings& settings);

// The seller list: the part before the first "-" of each log-in entry, in
// order; an entry without one gives an empty name.
QStringList sellerNames(const QStringList& loginEntries);

// The posting state (FREG1) of journal row `journalKey` as committed now,
// read in a transaction of its own: this desk's transaction, and the listing
// read in it, may have begun before another desk posted or deleted the sale.
// None when the row is gone. Throws shell::DbError.
std::optional<int> committedPostingState(shell::Db& db, qint64 journalKey);

// The operator's words for a sale whose journal row another desk changed
// from unposted to `state` (1 posted; 2 deleted, or replaced by its posting
// or its saving from the journal) while this desk still listed it unposted.
QString changedElsewhereText(const QString& number, std::optional<int> state);

// Deletes an unposted sale: its journal row marked deleted (FUD 1, FREG1 2)
// and its header FUD 1, both or neither, committed retaining. False, with
// nothing written, when the journal row is not (or no longer) unposted, or
// keeps a receipt: a sale on paper is posted, never deleted.
// Throws shell::DbError.
bool deleteUnpostedSale(shell::Db& db, qint64 journalKey, const QString& number);

// Why an unposted sale may not be deleted: its receipt is on the register's
// paper (its row keeps one) or may be (this desk's pending-receipt note
// names it; `devices` none: not read). Empty when it may go. Throws
// shell::DbError.
QString onPaperRefusal(shell::Db& db, qint64 journalKey, const fiscal::Devices* devices);

// "Печать чека ККМ": queues the sale for the print service (FREG3 1) and
// commits retaining. Throws shell::DbError.
void queueReceipt(shell::Db& db, qint64 journalKey);

// "Отмена заданий для ККМ": every journal row dated in the period leaves the
// print queue (FREG3 0), whatever its state; committed retaining. Returns the
// rows changed. Throws SalesJournalError for a date that is no date, or
// shell::DbError.
int clearPrintQueue(shell::Db& db, const QString& from, const QString& to);

// One listing of the journal: a few pages of rows, read on at either end as
// the grid scrolls and dropped far from it, never the whole period. The
// newest-first listing is read by ranges of the journal's key from the top
// down (the key's only index is ascending); a sorted one through a keyed
// cursor on its column, or by the header's basis through BasisOrderPages.
class SalesJournalModel : public shell::RowWindowModel<shell::CursorRow> {
  Q_OBJECT

 public:
  static constexpr int kPage = 100;
  static constexpr int kCap = 10 * kPage;  // rows held at most
  // data() of the FREG1 column in this role: the PostingMark as an int.
  static constexpr int kPostingMarkRole = Qt::UserRole + 1;

  explicit SalesJournalModel(shell::Db& db, QObject* parent = nullptr);
  ~SalesJournalModel() override;

  // Opens the listing at its first row. Throws SalesJournalError or
  // shell::DbError; the model is closed then.
  void open(const SalesJournalRequest& request);
  void close();
  bool isOpen() const { return cursor_.has_value(); }
  const SalesJournalRequest& request() const { return request_; }

  // Reopens the held rows at the listing's first or last page (its first or
  // last row the grid's first or last). Both throw shell::DbError.
  void toFirst();
  void toLast();
  // Reopens the held rows around the row of journal key `key`; its row, or
  // -1 when the listing lacks it (the rows stay). Throws shell::DbError.
  int jumpTo(qint64 key);
  // Type-ahead: the first row of the listing, in its order, whose cell in
  // `field` begins with `text` as the grid shows it (case-sensitive). The
  // rows are reopened around it; its row, or nullopt. Throws shell::DbError.
  std::optional<int> locate(const QString& field, const QString& text);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The grid's column titles (its own, from the language file) live here.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

  QString fieldAt(int column) const { return salesJournalFields().value(column); }
  // A grid field or SHORTNAME, as read.
  QVariant value(int row, const QString& field) const;
  qint64 key(int row) const;  // TJRASCHOD.FID
  int rowOfKey(qint64 key) const;

 protected:
  // Rows after `from` in the listing's order (below it in the grid), and
  // before it (above it), the nearest first.
  std::vector<shell::CursorRow> readBelow(const shell::CursorRow& from) override;
  std::vector<shell::CursorRow> readAbove(const shell::CursorRow& from) override;

 private:
  // The newest-first listing, read by ranges of the key.
  // The shown columns of rows a keys-only read gave.
  std::vector<shell::CursorRow> withRows(std::vector<shell::CursorRow>&& keys);
  std::vector<shell::CursorRow> keysDown(std::optional<qint64> below, int rows);
  std::vector<shell::CursorRow> keysUp(qint64 above, int rows);
  std::vector<shell::CursorRow> readKeys(const QStringList& conditions, const QString& range,
                                         const QVariantList& rangeValues, bool descending, int rows);
  std::vector<shell::CursorRow> firstPage();

  shell::Db& db_;
  SalesJournalRequest request_;
  SalesJournalSource source_;
  std::optional<shell::KeyedCursor> cursor_;  // open while the listing is
  std::unique_ptr<BasisOrderPages> basis_;    // the pages by "Основание", where walked
  qint64 lowestKey_ = 0;
  qint64 highestKey_ = 0;                          // no journal key lies above it when the listing opened
  std::optional<std::pair<QDate, QDate>> period_;  // the listing's period, where it has one
  QStringList titles_;
};

}  // namespace sale

// The totals travel from the reader's thread to the window.
Q_DECLARE_METATYPE(sale::SalesJournalTotals)
