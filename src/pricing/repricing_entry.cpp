/*
 * Finds the goods behind a typed or scanned code and appends them to the repricing list. The
 * code's length and a leading "!" decide between a key lookup and a barcode lookup, and a barcode
 * missing from the catalogue is tried in TSHKOD, which leads back to a catalogue key. Each
 * catalogue lookup is bound to the warehouse, so goods of another one are not found. The firm and
 * warehouse names are read separately.
 */
#include "pricing/repricing_entry.h"

namespace stock {

namespace {

// Reads columns by position and takes the first row only, so each select passed here must list
// key, name, retail and purchase in that order.
std::optional<EntryGoods> goodsOf(shell::PreparedQuery& query) {
  if (!query.next()) return std::nullopt;
  EntryGoods goods;
  goods.id = query.value(0).toInt();
  goods.name = query.value(1).toString().trimmed();
  goods.retail = shell::Currency::fromVariant(query.value(2));
  goods.purchase = shell::Currency::fromVariant(query.value(3));
  return goods;
}

}  // namespace

std::optional<EntryGoods> findEntryGoods(shell::Db& db, const QString& code, int warehouse) {
  if (code.isEmpty()) return std::nullopt;
  // "12345" is taken as a key, while "123456" and "!123" are barcodes. The "!" is thus the way to
  // enter a barcode of five characters or fewer.
  if (!code.contains(u'!') && code.size() <= 5) {
    bool whole = false;
    const int key = code.toInt(&whole);
    // A short code that is no number ends the search here; it is not tried as a barcode.
    if (!whole) return std::nullopt;
    shell::PreparedQuery query = db.execPrepared(
        QStringLiteral("select FID, FDESCR, FCENAR, FCENAZ from TNOMENKL where FUD <> 1 and FID = ? and FSKLAD = ?"),
        {key, warehouse});
    std::optional<EntryGoods> goods = goodsOf(query);
    if (goods && goods->name.isEmpty()) return std::nullopt;
    return goods;
  }
  const QString barcode = code.startsWith(u'!') ? code.mid(1) : code;
  if (barcode.isEmpty()) return std::nullopt;
  {
    shell::PreparedQuery query = db.execPrepared(
        QStringLiteral("select FID, FDESCR, FCENAR, FCENAZ from TNOMENKL where FSHKOD = ? and FSKLAD = ?"),
        {barcode, warehouse});
    if (std::optional<EntryGoods> goods = goodsOf(query)) return goods;
  }
  QString extraKey;
  {
    // TSHKOD is searched without the warehouse. The select on the key it gives applies that
    // condition.
    shell::PreparedQuery extra = db.execPrepared(QStringLiteral("select FKOD from TSHKOD where FSHKOD = ?"), {barcode});
    if (!extra.next()) return std::nullopt;
    extraKey = extra.value(0).toString().trimmed();
  }
  bool whole = false;
  const int key = extraKey.toInt(&whole);
  if (!whole) return std::nullopt;
  shell::PreparedQuery query =
      db.execPrepared(QStringLiteral("select FID, FDESCR, FCENAR, FCENAZ from TNOMENKL where FID = ? and FSKLAD = ?"),
                      {key, warehouse});
  return goodsOf(query);
}

bool enterCode(shell::Db& db, RepricingDocument& document, const QString& fieldText, int warehouse) {
  const std::optional<EntryGoods> goods = findEntryGoods(db, codeOfField(fieldText), warehouse);
  if (!goods) return false;
  // The line gets the goods key as its code, not the scanned text, so a barcode never reaches the
  // list. The maker price is left at its default.
  document.appendLine(QString::number(goods->id), goods->name, goods->retail.toString(), goods->purchase.toString());
  return true;
}

}  // namespace stock

namespace stock {

// The two lookups are independent: a missing firm doesn't stop the warehouse from being read.
RepricingPlace readRepricingPlace(shell::Db& db, const QString& firmCode, int warehouse) {
  RepricingPlace place;
  place.firmCode = firmCode.trimmed();
  place.warehouse = warehouse;
  QSqlQuery firm = db.exec(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT = ?"), {place.firmCode});
  if (shell::Db::next(firm)) place.firmName = firm.value(0).toString().trimmed();
  QSqlQuery store = db.exec(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {warehouse});
  if (shell::Db::next(store)) place.warehouseName = store.value(0).toString().trimmed();
  return place;
}

}  // namespace stock
