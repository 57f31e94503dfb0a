/*
 * Each look-up rejects a code too long for its column, searches by FSHKOD, and reports no match as
 * an empty result or 0. Where only one value is needed, the search is handed to firstOfFew as two
 * statements: up to two rows unordered, and one row ordered by FID. goodsRowByMainBarcode spells
 * out the same pair itself because it needs the whole row. Nothing is kept between calls.
 */
#include "sale/code_lookups.h"

#include "catalog/goods_list_query.h"

namespace sale {

std::optional<int> findClientCard(shell::Db& db, const QString& code) {
  if (!storableCode(code.trimmed())) return std::nullopt;
  const QVariant fid =
      db.firstOfFew(QStringLiteral("select first 2 FID from TVIP where FSHKOD = ?"),
                    QStringLiteral("select first 1 FID from TVIP where FSHKOD = ? order by FID"), {code.trimmed()});
  if (!fid.isValid()) return std::nullopt;
  return fid.toInt();
}

std::optional<PackingLabel> findPackingLabel(shell::Db& db, const QString& code) {
  // The code is measured and bound as given, without the trimming the client card look-up does, so
  // surrounding spaces count.
  if (!storableCode(code)) return std::nullopt;
  const QVariant label =
      db.firstOfFew(QStringLiteral("select first 2 FID from TFASOVKA where FSHKOD = ?"),
                    QStringLiteral("select first 1 FID from TFASOVKA where FSHKOD = ? order by FID"), {code});
  if (!label.isValid()) return std::nullopt;
  shell::PreparedQuery row =
      db.execPrepared(QStringLiteral("select FTOVAR, FKOLVO from TFASOVKA where FID = ?"), {label});
  // The label is read by a second statement, so a row that has gone in between counts as not
  // found.
  if (!row.next()) return std::nullopt;
  // FKOLVO is divided by 1000, so a stored 1500 becomes 1.5.
  return PackingLabel{row.value(0).toInt(),
                      shell::Currency::fromVariant(row.value(1)).divided(shell::Currency::fromInt(1000))};
}

std::optional<ExtraBarcode> findExtraBarcode(shell::Db& db, const QString& code) {
  if (!storableCode(code)) return std::nullopt;
  const QVariant extra =
      db.firstOfFew(QStringLiteral("select first 2 FKOD from TSHKOD where FSHKOD = ?"),
                    QStringLiteral("select first 1 FKOD from TSHKOD where FSHKOD = ? order by FID"), {code});
  if (!extra.isValid()) return std::nullopt;
  const QString text = extra.toString().trimmed();
  return ExtraBarcode{text, catalog::parseGoodsKey(text)};
}

int goodsByMainBarcode(shell::Db& db, const QString& code, bool excludeBlocked) {
  const QString trimmed = code.trimmed();
  if (!storableCode(trimmed)) return 0;
  if (excludeBlocked)
    return db
        .firstOfFew(
            QStringLiteral("select first 2 FID from TNOMENKL where FSHKOD = ? and FUD <> 1 and FDEL <> 1"),
            QStringLiteral("select first 1 FID from TNOMENKL where FSHKOD = ? and FUD <> 1 and FDEL <> 1 order by FID"),
            {trimmed})
        .toInt();
  // No match leaves an invalid QVariant, which toInt turns into the 0 that callers test for.
  return db
      .firstOfFew(QStringLiteral("select first 2 FID from TNOMENKL where FSHKOD = ? and FUD <> 1"),
                  QStringLiteral("select first 1 FID from TNOMENKL where FSHKOD = ? and FUD <> 1 order by FID"),
                  {trimmed})
      .toInt();
}

std::optional<catalog::GoodsRecord> goodsRowByMainBarcode(shell::Db& db, const QString& code) {
  const QString trimmed = code.trimmed();
  if (!storableCode(trimmed)) return std::nullopt;
  {
    // Two rows are enough to tell a unique barcode from a shared one, so the usual case needs no
    // sorting. The block ends this query before the ordered one starts.
    shell::PreparedQuery few =
        db.execPrepared(QStringLiteral("select first 2 * from TNOMENKL where FSHKOD = ? and FUD <> 1"), {trimmed});
    if (!few.next()) return std::nullopt;
    // The record is taken before the second next(), which moves the query off this row.
    catalog::GoodsRecord first = catalog::goodsRecordFromQuery(few);
    if (!few.next()) return first;
  }
  // Goods sharing the barcode: the oldest, as the key look-up takes it.
  shell::PreparedQuery ordered = db.execPrepared(
      QStringLiteral("select first 1 * from TNOMENKL where FSHKOD = ? and FUD <> 1 order by FID"), {trimmed});
  if (!ordered.next()) return std::nullopt;
  return catalog::goodsRecordFromQuery(ordered);
}

}  // namespace sale
