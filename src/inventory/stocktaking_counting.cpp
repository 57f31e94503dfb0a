/*
 * Turns typed or scanned codes into counted stocktaking lines and fills a document from the stock
 * balances. The input buffer sorts an entry into goods key or barcode, goodsByKey or
 * goodsByBarcode resolves it to a goods number with 0 for not found, and countGoods marks, raises
 * or adds the line. fillFromBalances replaces all lines at once and records the ledger mark used
 * later to explain movements. Changes to quantities end in Itogo, which keeps the document's
 * totals in step with its lines.
 */
#include "inventory/stocktaking_counting.h"

#include "inventory/stocktaking_books.h"
#include "receipt/receipt_codes.h"
#include "stock/stock_on_date.h"

namespace stock {

StocktakingInputBuffer::Entry StocktakingInputBuffer::feed(QChar character) {
  Entry entry;
  if (character != u'\r' && character != u'\n') {
    text_ += character;
    return entry;
  }
  const QString typed = text_;
  text_.clear();
  // Length decides unless a "!" is present: "1234" is a goods key, "12345" a barcode. A "!" forces
  // the barcode route for short codes too and drops what stands before it, so "ab!77" gives "77".
  const qsizetype bang = typed.indexOf(u'!');
  // The Enter counts as one of the five.
  if (bang >= 0 || typed.size() + 1 > 5) {
    entry.route = Route::Barcode;
    entry.code = (bang >= 0 ? typed.mid(bang + 1) : typed).trimmed();
  } else {
    entry.route = Route::GoodsKey;
    entry.code = typed.trimmed();
  }
  // A bare Enter, blanks or a lone "!" leave no code, so nothing is looked up.
  if (entry.code.isEmpty()) entry.route = Route::None;
  return entry;
}

std::vector<qint64> newLineKeys(shell::Db& db, int count) {
  std::vector<qint64> keys;
  if (count <= 0) return keys;
  // The generator advances by the whole count and returns the last key of the block. For a count
  // of 3 and an answer of 110 the keys are 108, 109 and 110.
  const qint64 last =
      db.scalar(QStringLiteral("select gen_id(GEN_TINVS_ID, cast(? as integer)) from RDB$DATABASE"), {count})
          .toLongLong();
  keys.reserve(static_cast<std::size_t>(count));
  for (qint64 key = last - count + 1; key <= last; ++key) keys.push_back(key);
  return keys;
}

int goodsByKey(shell::Db& db, const QString& code) {
  bool ok = false;
  const int key = code.trimmed().toInt(&ok);
  // Text that is no number, or a number too large for an int, fails the conversion and gives 0
  // without a query.
  if (!ok || key <= 0) return 0;
  return db.scalarPrepared(QStringLiteral("select FID from TNOMENKL where FID = ? and FUD = 0"), {key}).toInt();
}

int goodsByBarcode(shell::Db& db, const QString& code, const std::optional<std::vector<int>>& groups) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return 0;
  // No group list lets all goods pass; a list that is present but empty lets none pass.
  const auto inGroups = [&](int goods) {
    if (!groups) return true;
    const int group = db.scalarPrepared(QStringLiteral("select FGROUP from TNOMENKL where FID = ?"), {goods}).toInt();
    return std::find(groups->begin(), groups->end(), group) != groups->end();
  };
  const QVariant extra =
      db.firstOfFew(QStringLiteral("select first 2 FKOD from TSHKOD where FSHKOD = ?"),
                    QStringLiteral("select first 1 FKOD from TSHKOD where FSHKOD = ? order by FID"), {trimmed});
  // A match among the extra barcodes settles the answer. If none of its goods is in the groups the
  // result is 0, and the goods' own barcodes are not tried.
  if (extra.isValid()) {
    for (const QString& goods : receipt::extraBarcodeGoods(db, extra.toString().trimmed()))
      if (inGroups(goods.toInt())) return goods.toInt();
    return 0;
  }
  QSqlQuery own =
      db.exec(QStringLiteral("select FID from TNOMENKL where FSHKOD = ? and FUD = 0 order by FID"), {trimmed});
  // Several goods can carry the same barcode; the lowest FID that passes the groups wins.
  while (shell::Db::next(own))
    if (inGroups(own.value(0).toInt())) return own.value(0).toInt();
  return 0;
}

std::optional<int> AddTov(shell::Db& db, StocktakingDocument& document, int goods, int current) {
  shell::PreparedQuery newest = db.execPrepared(
      QStringLiteral("select k.FITOGO, k.FCENAR, k.FSUMRS, k.FCENAZ, k.FSUMZS, n.FDESCR from TOSTATOK_LAST k "
                     "join TNOMENKL n on n.FID = k.FTOVAR where k.FSCLAD = ? and k.FTOVAR = ?"),
      {document.header.warehouse, goods});
  if (!newest.next()) return std::nullopt;
  StocktakingLine line;
  // The key is drawn only after the ledger row was found, so goods without one use up no key.
  line.id = newLineKeys(db, 1).front();
  line.goods = goods;
  line.name = kAddedMark + newest.value(5).toString().trimmed();
  line.book = Currency::fromVariant(newest.value(0));
  line.counted = Currency::fromInt(1);
  line.retailPrice = Currency::fromVariant(newest.value(1));
  line.retailSum = Currency::fromVariant(newest.value(2));
  line.purchasePrice = Currency::fromVariant(newest.value(3));
  line.purchaseSum = Currency::fromVariant(newest.value(4));
  const bool atLine = current >= 0 && current < static_cast<int>(document.lines.size());
  // The new number follows the current line, or the last line when current is out of range, and is
  // 1 in an empty document. With the current line numbered 4 the new one gets 5, yet it is still
  // appended at the end and no other line is renumbered.
  line.ns = (atLine ? document.lines[static_cast<std::size_t>(current)].ns
                    : (document.lines.empty() ? 0 : document.lines.back().ns)) +
            1;
  document.lines.push_back(line);
  // Recomputes the retail sum as count times price in place of the ledger's sum read above; the
  // purchase sum stays as read.
  document.Itogo();
  return static_cast<int>(document.lines.size()) - 1;
}

CountOutcome countGoods(shell::Db& db, StocktakingDocument& document, int goods, bool summing, int current) {
  CountOutcome outcome;
  // Must come before findGoods: lines filled for goods missing from the catalogue carry goods 0,
  // and a failed look-up would match the first of them.
  if (goods == 0) return outcome;
  const int index = document.findGoods(goods);
  if (index < 0) {
    const std::optional<int> added = AddTov(db, document, goods, current);
    outcome.result = added ? CountResult::Added : CountResult::NoLedger;
    outcome.line = added.value_or(-1);
    return outcome;
  }
  StocktakingLine& line = document.lines[static_cast<std::size_t>(index)];
  // The line is marked in both modes. Without summing the count stays untouched, so no totals need
  // recomputing.
  line.name = withConfirmedMark(line.name);
  outcome.line = index;
  if (summing) {
    line.counted += Currency::fromInt(1);
    document.Itogo();
    outcome.result = CountResult::Summed;
  } else {
    outcome.result = CountResult::Marked;
  }
  return outcome;
}

void fillFromBalances(shell::Db& db, StocktakingDocument& document, const FillOptions& options) {
  const int order = std::clamp(options.order, 0, 2);
  // Taken before the balances: what moves the goods from here on is named at the posting.
  document.ledgerMark = ledgerMark(db);
  const stock::StockStatement stock = stock::stockOnDate(db, document.header.warehouse, document.header.date);
  QVariantList values = stock.values;
  // The names come from the kept rows (the catalogue's trigger keeps them
  // equal): a variable text reads far faster than the catalogue's padded one.
  // The lines are sorted here, not by the server, whose sort of 420-character
  // texts spills a whole warehouse to disk.
  QString sql = QStringLiteral(
                    "select o.FTOVAR, o.FITOGO, o.FCENAR, o.FSUMRS, o.FCENAZ, o.FSUMZS, n.FID, o.FDESCR, o.FKOD "
                    "from (%1) o ")
                    .arg(stock.sql);
  if (options.groupFilter) {
    QStringList markers;
    for (int group : options.groups) {
      markers << QStringLiteral("?");
      // Group values are appended after the stock statement's own, matching the order of the
      // placeholders in the final text.
      values << group;
    }
    // No ticked group means no lines. Returning here also avoids an empty "in ()", which is not
    // valid SQL.
    if (markers.isEmpty()) {
      document.lines.clear();
      document.Itogo();
      return;
    }
    sql += QStringLiteral("join TNOMENKL n on n.FID = o.FTOVAR and n.FUD = 0 where n.FGROUP in (%1)")
               .arg(markers.join(QStringLiteral(", ")));
  } else {
    // The left join keeps balances whose goods are deleted or gone from the catalogue; n.FID is
    // then null. The inner join of the group filter drops them.
    sql += QStringLiteral("left join TNOMENKL n on n.FID = o.FTOVAR and n.FUD = 0");
  }
  struct Read {
    StocktakingLine line;
    int key = 0;  // FTOVAR as the stock gives it
    QString sortText;
  };
  std::vector<Read> read;
  QSqlQuery query = db.exec(sql, values);
  while (shell::Db::next(query)) {
    Read row;
    StocktakingLine& line = row.line;
    const bool live = !query.value(6).isNull();
    row.key = query.value(0).toInt();
    // Goods 0 keeps such a line out of later book look-ups, while row.key still holds the real
    // number for sorting.
    line.goods = live ? row.key : 0;
    const QString keptName = query.value(7).toString().trimmed();
    line.name = live ? keptName : kMissingGoodsName;
    line.book = Currency::fromVariant(query.value(1));
    // With a balance of 12, filling gives count 12 and difference 0; without it, count 0 and
    // difference -12.
    line.counted = options.withCount ? line.book : Currency();
    line.difference = options.withCount ? Currency() : -line.book;
    line.retailPrice = Currency::fromVariant(query.value(2));
    line.retailSum = Currency::fromVariant(query.value(3));
    line.purchasePrice = Currency::fromVariant(query.value(4));
    line.purchaseSum = Currency::fromVariant(query.value(5));
    // "код" orders by the goods code under the group filter, else by the key.
    if (order == 0) row.sortText = keptName;
    if (order == 1 && options.groupFilter) row.sortText = query.value(8).toString().trimmed();
    read.push_back(std::move(row));
  }
  // Ties always end at the key, which keeps the order stable between fills. When sorting by
  // balance sortText is empty, so equal balances go straight to the key.
  const auto before = [order, &options](const Read& a, const Read& b) {
    if (order == 2 && a.line.book != b.line.book) return a.line.book < b.line.book;
    if (order == 1 && !options.groupFilter) return a.key < b.key;
    if (a.sortText != b.sortText) return a.sortText < b.sortText;
    return a.key < b.key;
  };
  std::sort(read.begin(), read.end(), before);
  // Keys are drawn in one block after the sort, so they rise together with the line numbers.
  const std::vector<qint64> keys = newLineKeys(db, static_cast<int>(read.size()));
  std::vector<StocktakingLine> lines;
  lines.reserve(read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    StocktakingLine& line = read[i].line;
    line.id = keys[i];
    line.ns = static_cast<int>(i) + 1;
    lines.push_back(std::move(line));
  }
  document.lines = std::move(lines);
  document.Itogo();
}

std::vector<int> purchaseGoods(shell::Db& db, const QString& number) {
  std::vector<int> goods;
  // Goods listed on several purchase lines are returned once per line, in FID order.
  QSqlQuery query =
      db.exec(QStringLiteral("select FTOVAR from TDDPRICHOD where FNUMDOC = ? order by FID"), {number.trimmed()});
  while (shell::Db::next(query)) goods.push_back(query.value(0).toInt());
  return goods;
}

std::optional<Currency> parseCount(const QString& text, QString* why) {
  const std::optional<Currency> count = Currency::parse(text);
  QString reason;
  // The order of the tests matters: count may be dereferenced only once parsing has succeeded.
  if (!count)
    reason = QStringLiteral("«%1» не число: введите количество цифрами.").arg(text.trimmed());
  else if (*count < Currency())
    reason = QStringLiteral("Количество не может быть меньше нуля.");
  else if (!count->withinLimit())
    reason = QStringLiteral("Количество слишком велико.");
  if (!reason.isEmpty()) {
    if (why) *why = reason;
    return std::nullopt;
  }
  return count;
}

}  // namespace stock
