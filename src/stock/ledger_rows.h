// The one writer of stock-ledger rows (TOSTATOK), its document and direction codes, and the current balance.
#pragma once

#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <stdexcept>
#include <vector>

namespace stock {

using shell::Currency;

// FCODEDOC: the kind of document a row comes from.
enum class LedgerDocument : int {
  Receipt = 1,      // purchase in; write-off, assembly components and return out
  Sale = 2,         // the cash desk
  Stocktaking = 3,  // carries the counted balance
  Posting = 5,      // posting, transfer arrival, assembly posting, wholesale
  TransferOut = 7,  // a transfer leaving its source warehouse
  Repricing = 13,   // quantity 0, the new prices
};

// FKODOB: the direction of the movement.
enum class Direction : int { None = 0, In = 1, Out = 2 };

// One movement as a document posts it. Quantities are positive: the
// direction says which way they go. FITOGO is the database's (the insert
// trigger keeps the running balance and the kept rows).
struct LedgerRow {
  QString number;  // FNUMDOC: the source header's key as text
  QDate date;
  QTime time;
  int goods = 0;  // FTOVAR
  Currency quantity;
  int packages = 0;  // FUP
  Currency purchasePrice;
  Currency retailPrice;
  Currency purchaseSum;
  Currency retailSum;
  int line = 1;  // FNS
  int warehouse = 0;
  QString firmCode;  // FPFIRM
  Direction direction = Direction::None;
  LedgerDocument document = LedgerDocument::Receipt;
  // FCENAO, FSUMOS: the wholesale price and sum; only a wholesale posting gives them.
  std::optional<Currency> wholesalePrice;
  std::optional<Currency> wholesaleSum;
};

// A row the database refused, with its place in the rows given and its goods.
class LedgerRowFailed : public std::runtime_error {
 public:
  LedgerRowFailed(std::size_t index, const QString& goods, const shell::DbError& error)
      : std::runtime_error(error.what()), index_(index), goods_(goods), error_(error) {}
  std::size_t index() const { return index_; }
  const QString& goods() const { return goods_; }
  const shell::DbError& error() const { return error_; }

 private:
  std::size_t index_;
  QString goods_;
  shell::DbError error_;
};

// Inserts the rows, the keys taken from GEN_TOSTATOK_ID in one step and
// given in the rows' order, with a statement prepared once. The inserts run
// by warehouse and goods (the kept balances' lock order, the same for every
// posting, so that two desks never wait for each other in a circle). Nothing else inserts ledger
// rows. Commits nothing: the caller's posting unit decides. Throws
// LedgerRowFailed, or shell::DbError when no key could be taken.
void writeLedgerRows(shell::Db& db, const std::vector<LedgerRow>& rows);

// As writeLedgerRows, but under the keys firstKey, firstKey + 1, ... in the
// rows' order (inserted in the lock order too), the generator untouched: opening balances placed below the
// rows that follow them. The caller knows the keys are free.
void writeLedgerRowsAt(shell::Db& db, const std::vector<LedgerRow>& rows, qint64 firstKey);

// Only the locks writeLedgerRows takes first, in the same order: the rows'
// kept balances and their goods' stock rows over the warehouses, waited for
// where another desk holds them (a transaction that reads committed rows;
// in any other nothing is locked). Throws LedgerRowFailed.
void lockLedgerPairs(shell::Db& db, const std::vector<LedgerRow>& rows);

// The current stock of `goods` in `warehouse`: FITOGO of the pair's kept
// newest ledger row (TOSTATOK_LAST); none when the pair has no row.
std::optional<Currency> currentStock(shell::Db& db, int warehouse, int goods);

}  // namespace stock
