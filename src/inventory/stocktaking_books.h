// The book a stocktaking's counts are set against when it is posted, and the goods that moved since its fill.
#pragma once

#include "inventory/stocktaking_document.h"
#include "shell/db.h"

#include <QHash>
#include <QString>
#include <vector>

namespace stock {

// The book quantity of each goods item of the document's lines as the
// ledger has it now: for a stocktaking dated today (or later) the current
// balance, for one dated before today the balance at the end of its day
// (the movements after that day stay on top of the count). Goods without a
// ledger row in the warehouse have 0. `current` tells which of the two.
// Throws shell::DbError.
QHash<int, Currency> booksNow(shell::Db& db, const StocktakingDocument& document, bool* current = nullptr);

// The lines' goods whose book moved since the document's balances were read.
struct MovedGoods {
  int goods = 0;
  QString name;
  Currency atFill;        // the line's book
  Currency now;           // the ledger's
  Currency counted;       // the line's count
  QStringList movements;  // "продажа −2", from the ledger rows written since the fill
};
std::vector<MovedGoods> movedSinceFill(shell::Db& db, const StocktakingDocument& document,
                                       const QHash<int, Currency>& books);

// What the operator reads before such a posting: the goods, their books
// then and now and what moved them, and what the posting will do.
QString movedGoodsQuestion(const std::vector<MovedGoods>& moved);
inline const QString kMovedCaption = QStringLiteral("Остатки изменились");

// Sets every line's book to `books` and recomputes the document (Itogo).
// The indexes of the lines whose book changed.
std::vector<std::size_t> setBooks(StocktakingDocument& document, const QHash<int, Currency>& books);

// The ledger's last key now: rows written after it are movements after this moment.
qint64 ledgerMark(shell::Db& db);

}  // namespace stock
