/*
 * Turns the text of the entry line into goods keys, a group or a refusal. lookupCode decides by
 * fixed steps: the length limit, then the article, then a short code, then a barcode. Its refusals
 * go through one lambda that tells the operator and sets the route. A barcode is searched among
 * extra and main barcodes in one query, and an extra match takes precedence. When several goods
 * remain, choiceRows can turn their keys into rows with stock.
 */
#include "receipt/receipt_codes.h"

#include "shell/db.h"
#include "stock/ledger_rows.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace receipt {

namespace {

constexpr int kShortCode = 6;  // shorter codes are goods keys or groups

// The keys in their order. Equality look-ups run prepared once and without
// an ORDER BY, which could walk the key's index instead of the looked-up one.
QStringList goodsKeys(shell::PreparedQuery query) {
  std::vector<qlonglong> found;
  while (query.next()) found.push_back(query.value(0).toLongLong());
  // Sorted as numbers before they become text: as strings "10" would come before "9".
  std::sort(found.begin(), found.end());
  QStringList keys;
  for (const qlonglong key : found) keys << QString::number(key);
  return keys;
}

// The text must be a number as a whole and fit an int: "12a", an empty text or a 13-digit barcode
// gives nullopt.
std::optional<int> wholeNumber(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

// "!M4601" is collected as "4601"; a small "m" is kept, since the comparison is case-sensitive.
bool collectsCodeCharacter(QChar character) { return character != u'!' && character != u'M'; }

QStringList extraBarcodeGoods(shell::Db& db, const QString& fkod) {
  const QString code = fkod.trimmed();
  if (code.isEmpty()) return {};
  // With "152" the live goods of FID 152 win; only when there are none is "152" looked up as FKOD.
  // A number too big for an int goes straight to the FKOD look-up.
  if (const std::optional<int> key = wholeNumber(code)) {
    QStringList byKey = goodsKeys(
        db.execPrepared(QStringLiteral("select FID from TNOMENKL where FID = ? and (FUD = 0 or FUD is null)"), {*key}));
    if (!byKey.isEmpty()) return byKey;
  }
  return goodsKeys(
      db.execPrepared(QStringLiteral("select FID from TNOMENKL where FKOD = ? and (FUD = 0 or FUD is null)"), {code}));
}

CodeLookup lookupCode(const ReceiptContext& context, const QString& code, bool article) {
  CodeLookup lookup;
  const QString trimmed = code.trimmed();
  const auto refuse = [&](const QString& text) {
    context.tell(text);
    lookup.route = CodeRoute::Refused;
    return lookup;
  };
  // The trimmed length counts: 64 characters pass, 65 are refused before the database is asked.
  if (trimmed.size() > kLongestCode) return refuse(context.mess(45));
  shell::Db& db = context.db();

  if (article) {
    if (trimmed.isEmpty()) return refuse(context.mess(45));
    lookup.goods = goodsKeys(db.execPrepared(
        QStringLiteral("select FID from TNOMENKL where FSHKOD2 = ? and (FUD = 0 or FUD is null)"), {trimmed}));
    if (lookup.goods.isEmpty()) return refuse(context.mess(45));
    // The keys are sorted, so of several goods with one article the lowest key is taken; an
    // article never leads to the chooser.
    lookup.goods = lookup.goods.mid(0, 1);
    lookup.route = CodeRoute::Goods;
    return lookup;
  }

  // The untrimmed length is tested, so spaces count: "123" is a goods key, but "123" followed by
  // three spaces goes to the barcode search.
  if (code.size() < kShortCode) {
    if (trimmed.isEmpty()) {
      lookup.route = CodeRoute::Empty;
      return lookup;
    }
    if (trimmed.startsWith(u'/')) {
      // "/12" gives group 12; a lone "/" or "/a" is no number and is refused.
      const std::optional<int> group = wholeNumber(trimmed.mid(1));
      if (!group) return refuse(context.mess(45));
      lookup.route = CodeRoute::Group;
      lookup.group = *group;
      return lookup;
    }
    // Only the form is checked here, not whether such goods exist; the typed text itself is passed
    // on as the key.
    if (!wholeNumber(trimmed)) return refuse(context.mess(45));
    lookup.route = CodeRoute::Goods;
    lookup.goods = {trimmed};
    return lookup;
  }

  // SHTRICH_V: an extra barcode names its goods; else the main barcode. Both
  // looked up in one statement: a scan through a server waits for one
  // answer less.
  QStringList extraCodes;
  std::vector<qlonglong> mainKeys;
  {
    // The goods columns of an extra barcode's row are empty: its join finds
    // no key equal to null, through the key's index.
    shell::PreparedQuery found = db.execPrepared(
        QStringLiteral("select 1 as CODE_KIND, S.FKOD as EXTRA_KOD, N.* from TSHKOD S left join TNOMENKL N on "
                       "N.FID = cast(null as integer) where S.FSHKOD = ? union all "
                       "select 2, cast(null as varchar(20)), N.* from TNOMENKL N where N.FSHKOD = ? and "
                       "(N.FUD = 0 or N.FUD is null)"),
        {trimmed, trimmed});
    while (found.next()) {
      if (found.value(0).toInt() == 1) {
        extraCodes << found.value(1).toString().trimmed();
      } else {
        catalog::GoodsRecord goods = catalog::goodsRecordFromQuery(found);
        mainKeys.push_back(goods.FID);
        lookup.row = std::move(goods);
      }
    }
  }
  // The loop overwrites the row with each main match, so it is kept only when it is the sole match
  // and no extra barcode overrides it. Clearing it before the refusals below means none of them
  // carries a row.
  if (!extraCodes.isEmpty() || mainKeys.size() != 1) lookup.row.reset();
  // Two rows of the extra barcode are refused even if both name the same goods.
  if (extraCodes.size() > 1) return refuse(context.mess(49));
  if (extraCodes.size() == 1) {
    // Main barcode matches are ignored here, because the extra barcode alone names the goods.
    lookup.goods = extraBarcodeGoods(db, extraCodes.front());
  } else {
    std::sort(mainKeys.begin(), mainKeys.end());
    for (const qlonglong key : mainKeys) lookup.goods << QString::number(key);
  }
  // For an extra barcode the message ends with the FKOD that led to no live goods.
  if (lookup.goods.isEmpty()) return refuse(context.mess(37) + (extraCodes.isEmpty() ? QString() : extraCodes.front()));
  lookup.route = lookup.goods.size() == 1 ? CodeRoute::Goods : CodeRoute::Choose;
  return lookup;
}

// Rows follow the order of `keys`. A key that is no number or has no goods row is left out, so the
// result can be shorter than `keys`.
std::vector<sale::StockCandidate> choiceRows(shell::Db& db, const QStringList& keys, int warehouse) {
  std::vector<sale::StockCandidate> rows;
  for (const QString& key : keys) {
    const std::optional<int> fid = wholeNumber(key);
    if (!fid) continue;
    QSqlQuery query =
        db.exec(QStringLiteral("select FID, FDESCR, FCENAR, FSROK, FKOD, FSHKOD from TNOMENKL where FID = ?"), {*fid});
    if (!shell::Db::next(query)) continue;
    sale::StockCandidate row;
    row.goods = query.value(0).toInt();
    row.warehouse = warehouse;
    row.name = query.value(1).toString().trimmed();
    row.price = shell::Currency::fromVariant(query.value(2));
    row.extra = query.value(3).toString().trimmed();
    row.code = query.value(4).toString().trimmed();
    row.barcode = query.value(5).toString().trimmed();
    // A missing stock figure is shown as zero, so the goods still appear in the chooser.
    row.stock = stock::currentStock(db, warehouse, row.goods).value_or(shell::Currency());
    rows.push_back(row);
  }
  return rows;
}

}  // namespace receipt
