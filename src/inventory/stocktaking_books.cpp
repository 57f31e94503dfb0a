/*
 * Compares the book quantities stored in a stocktaking's lines with what the ledger says now, and
 * brings the lines up to date. booksNow reads the quantities once into a hash, which
 * movedSinceFill and setBooks then take as input, so both can work from the same reading.
 * movedSinceFill must run before setBooks, since setBooks overwrites the old books it compares
 * against. ledgerMark supplies the key that separates ledger rows present at the fill from later
 * ones.
 */
#include "inventory/stocktaking_books.h"

#include "stock/ledger_rows.h"
#include "stock/stock_on_date.h"

#include <QSet>
#include <QSqlQuery>

namespace stock {

namespace {

// Up to this many goods their books are looked up one by one; more, and the
// warehouse's kept balances are read in one statement.
constexpr qsizetype kLookUps = 200;

// The most goods a question names; the rest are counted.
constexpr std::size_t kNamed = 20;

// The direction picks between two names for one document kind: a sale going out is "продажа",
// coming in "возврат покупателя". Repricing and unknown kinds fall through to the neutral
// "движение".
QString movementName(int document, int direction) {
  const bool in = direction == static_cast<int>(Direction::In);
  switch (static_cast<LedgerDocument>(document)) {
    case LedgerDocument::Receipt:
      return in ? QStringLiteral("приход") : QStringLiteral("списание или возврат поставщику");
    case LedgerDocument::Sale:
      return in ? QStringLiteral("возврат покупателя") : QStringLiteral("продажа");
    case LedgerDocument::Stocktaking:
      return QStringLiteral("ревизия");
    case LedgerDocument::Posting:
      return in ? QStringLiteral("оприходование") : QStringLiteral("отгрузка");
    case LedgerDocument::TransferOut:
      return QStringLiteral("перемещение");
    case LedgerDocument::Repricing:
      break;
  }
  return QStringLiteral("движение");
}

}  // namespace

// Picks one of three reads: the balance on a past date, single look-ups for a short list, or the
// whole warehouse filtered here. Lines with goods 0 are left out, and repeated goods are asked for
// once.
QHash<int, Currency> booksNow(shell::Db& db, const StocktakingDocument& document, bool* current) {
  QSet<int> wanted;
  for (const StocktakingLine& line : document.lines)
    if (line.goods != 0) wanted.insert(line.goods);
  QHash<int, Currency> books;
  const int warehouse = document.header.warehouse;
  // The database server's date decides what is past, so a workstation with a wrong clock gets the
  // same answer. An invalid document date counts as current.
  const QDate today = db.scalar(QStringLiteral("select current_date from RDB$DATABASE")).toDate();
  const bool past = document.header.date.isValid() && document.header.date < today;
  if (current) *current = !past;
  if (past) {
    const StockStatement stock = stockOnDate(db, warehouse, document.header.date);
    QSqlQuery query = db.exec(QStringLiteral("select o.FTOVAR, o.FITOGO from (%1) o").arg(stock.sql), stock.values);
    while (shell::Db::next(query))
      if (const int goods = query.value(0).toInt(); wanted.contains(goods))
        books.insert(goods, Currency::fromVariant(query.value(1)));
  } else if (wanted.size() <= kLookUps) {
    for (const int goods : wanted) books.insert(goods, currentStock(db, warehouse, goods).value_or(Currency()));
  } else {
    QSqlQuery query = db.exec(QStringLiteral("select FTOVAR, FITOGO from TOSTATOK_LAST where FSCLAD = ?"), {warehouse});
    while (shell::Db::next(query))
      if (const int goods = query.value(0).toInt(); wanted.contains(goods))
        books.insert(goods, Currency::fromVariant(query.value(1)));
  }
  // Fills the gaps with zero, so the result has an entry for each wanted goods. setBooks needs
  // this: it skips goods that are absent from the hash.
  for (const int goods : wanted)
    if (!books.contains(goods)) books.insert(goods, Currency());
  return books;
}

std::vector<MovedGoods> movedSinceFill(shell::Db& db, const StocktakingDocument& document,
                                       const QHash<int, Currency>& books) {
  std::vector<MovedGoods> moved;
  QSet<int> named;
  for (const StocktakingLine& line : document.lines) {
    // Goods are remembered only once a difference is found. If a first line agrees with the ledger
    // and a second line of the same goods does not, the second is still reported.
    if (line.goods == 0 || named.contains(line.goods)) continue;
    const Currency now = books.value(line.goods);
    if (now == line.book) continue;
    named.insert(line.goods);
    MovedGoods goods;
    goods.goods = line.goods;
    goods.name = withoutConfirmedMark(line.name);
    goods.atFill = line.book;
    goods.now = now;
    goods.counted = line.counted;
    // Movements are looked up for the first kNamed goods only, as the question names no more than
    // that. Without a ledger mark nothing tells old rows from new ones, so the list stays empty.
    if (document.ledgerMark > 0 && moved.size() < kNamed) {
      shell::PreparedQuery query = db.execPrepared(
          QStringLiteral("select FCODEDOC, FKODOB, sum(FKOL) from TOSTATOK where FTOVAR = ? and FSCLAD = ? and FID > "
                         "? group by FCODEDOC, FKODOB"),
          {line.goods, document.header.warehouse, document.ledgerMark});
      while (query.next()) {
        const int kind = query.value(0).toInt();
        const int direction = query.value(1).toInt();
        const Currency quantity = Currency::fromVariant(query.value(2));
        // Rows are summed per document kind and direction, so two sales of 2 and 3 read "продажа
        // -5". Repricing and zero sums explain no change of quantity.
        if (kind == static_cast<int>(LedgerDocument::Repricing) || quantity.isZero()) continue;
        const bool in = direction == static_cast<int>(Direction::In);
        goods.movements << QStringLiteral("%1 %2%3").arg(
            movementName(kind, direction), in ? QStringLiteral("+") : QStringLiteral("-"), quantity.toString());
      }
    }
    moved.push_back(goods);
  }
  return moved;
}

QString movedGoodsQuestion(const std::vector<MovedGoods>& moved) {
  QString text = QStringLiteral("После получения остатков другие рабочие места изменили остатки товаров ревизии:\n");
  for (std::size_t i = 0; i < moved.size() && i < kNamed; ++i) {
    const MovedGoods& goods = moved[i];
    // The three texts go into one arg call, which replaces all places in a single pass; a "%2"
    // inside a goods name is therefore not taken for a placeholder.
    text +=
        QStringLiteral("%1: остаток был %2, сейчас %3").arg(goods.name, goods.atFill.toString(), goods.now.toString());
    if (!goods.movements.isEmpty()) text += QStringLiteral(" (%1)").arg(goods.movements.join(QStringLiteral(", ")));
    text += QStringLiteral(", факт %1\n").arg(goods.counted.toString());
  }
  // With 23 moved goods, 20 are named and this line adds the other 3.
  if (moved.size() > kNamed) text += QStringLiteral("и ещё товаров: %1\n").arg(moved.size() - kNamed);
  text += QStringLiteral(
      "Расхождение будет посчитано от остатка на момент проведения: после проведения остаток каждого товара будет "
      "равен факту. Если факт считали до этих движений, исправьте его. Провести?");
  return text;
}

std::vector<std::size_t> setBooks(StocktakingDocument& document, const QHash<int, Currency>& books) {
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    StocktakingLine& line = document.lines[i];
    if (line.goods == 0) continue;
    const auto found = books.constFind(line.goods);
    if (found == books.constEnd() || *found == line.book) continue;
    line.book = *found;
    changed.push_back(i);
  }
  // Run after all books are set, so differences and totals follow them: a count of 8 against a
  // book going from 10 to 7 changes its difference from -2 to 1.
  document.Itogo();
  return changed;
}

qint64 ledgerMark(shell::Db& db) {
  // A step of 0 reads the generator without advancing it, so taking the mark uses up no key.
  return db.scalarPrepared(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, 0) from RDB$DATABASE")).toLongLong();
}

}  // namespace stock
