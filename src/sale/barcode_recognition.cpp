#include "sale/barcode_recognition.h"

#include "catalog/goods_list_query.h"
#include "sale/code_lookups.h"
#include "shell/db.h"
#include "stock/container_movement.h"

namespace sale {

namespace {

// An in-store code is an EAN-13: a longer code with the same prefix (a GS1
// code beginning "01", a scan run together) names no goods and no weight.
constexpr qsizetype kInStoreCodeLength = 13;

std::optional<int> digitsValue(const QString& text, qsizetype length) {
  if (text.size() != length) return std::nullopt;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return std::nullopt;
  return text.toInt();
}

}  // namespace

CodeKind codeKindByPrefix(const QString& code) {
  if (code.startsWith(QStringLiteral("999"))) return CodeKind::Card;
  if (code.startsWith(QStringLiteral("99")) || code.startsWith(QStringLiteral("98")) ||
      code.startsWith(QStringLiteral("01")))
    return CodeKind::Label;
  return CodeKind::Ordinary;
}

// The weight is read from its digits: a decimal text would lose the
// thousandths 001-009 to the ",00" cut of the amount conversion.
InStoreCode readInStoreCode(const QString& code) {
  InStoreCode result;
  result.goods = digitsValue(code.mid(2, 5), 5);
  if (code.startsWith(QStringLiteral("99"))) {
    result.quantity = Currency::fromInt(1);
    return result;
  }
  const std::optional<int> kilograms = digitsValue(code.mid(7, 2), 2);
  const std::optional<int> thousandths = digitsValue(code.mid(9, 3), 3);
  if (kilograms && thousandths)
    result.quantity = Currency::fromUnits(*kilograms * Currency::kScale + *thousandths * 10);
  return result;
}

ScanResult BarcodeRecognition::enterCode(const QString& buffer) {
  DeskState& state = adder_.state;
  state.lastCode = QStringLiteral(" ");
  state.scannedCode = buffer.trimmed();
  if (buffer.startsWith(QStringLiteral("99"))) {
    if (const auto card = findCard(buffer)) {
      applyCard(*card);
      return {CodeKind::Card, {}, true, false};
    }
  }
  if (buffer.mid(2, 3) == QStringLiteral("999")) return {CodeKind::Container, {}, false, bookContainer(buffer)};
  return recognise(buffer, true);
}

ScanResult BarcodeRecognition::SHKOD_V(const QString& code) { return recognise(code, false); }

ScanResult BarcodeRecognition::recognise(const QString& code, bool cardLookedUp) {
  adder_.state.lastCode = code;
  // A blank code would find any goods stored with an empty barcode.
  if (code.trimmed().isEmpty()) return {CodeKind::Ordinary, {AddOutcome::Unchanged, 0}, false, false};
  // A card key may begin "99" like a piece code: the cards are asked first.
  if (code.startsWith(QStringLiteral("99"))) {
    const std::optional<int> card = cardLookedUp ? std::nullopt : findCard(code);
    if (card) {
      applyCard(*card);
      return {CodeKind::Card, {}, true, false};
    }
    // An unknown card changes nothing and says nothing.
    if (codeKindByPrefix(code) == CodeKind::Card) return {CodeKind::Card, {}, false, false};
  }
  if (codeKindByPrefix(code) == CodeKind::Label) return {CodeKind::Label, labelCode(code), false, false};
  return {CodeKind::Ordinary, ordinaryCode(code), false, false};
}

std::optional<int> BarcodeRecognition::findCard(const QString& code) {
  return findClientCard(adder_.context.db(), code);
}

// The card's percent, capped by each goods item's own limit, from the
// catalogue price. The discount it gives is only noted here: the posting
// adds it to the card's FSKIDKAM once, so a sale left unposted, a card
// scanned twice or replaced by another counts nothing or once.
void BarcodeRecognition::applyCard(int cardFid) {
  shell::Db& db = adder_.context.db();
  SaleDocument& document = adder_.document;
  DeskState& state = adder_.state;
  const Currency percent =
      Currency::fromVariant(db.scalarPrepared(QStringLiteral("select FSKIDKA from TVIP where FID = ?"), {cardFid}));
  state.Edit5 = document.amountText(percent);
  state.CheckBoxSkidka = true;
  const Currency total = adder_.discountByPercent(percent).exact;
  state.card = AppliedCard{cardFid, percent, total};
  adder_.totals();
}

AddResult BarcodeRecognition::labelCode(const QString& code) {
  const std::optional<PackingLabel> label = findPackingLabel(adder_.context.db(), code);
  const int labelGoods = label ? label->goods : 0;
  const Currency labelQuantity = label ? label->quantity : Currency();
  // A label without goods (a container's) reads as an in-store code.
  if (labelGoods != 0) return adder_.vibor2(labelQuantity, QString::number(labelGoods));
  if (code.trimmed().size() > kInStoreCodeLength) {
    adder_.notFoundQuestion(adder_.context.mess(3, 40), std::nullopt);
    return {AddOutcome::NotFound, 0};
  }
  const InStoreCode inStore = readInStoreCode(code);
  if (!inStore.quantity) adder_.warn();
  if (!inStore.goods) {
    adder_.notFoundQuestion(adder_.context.mess(3, 40), std::nullopt);
    return {AddOutcome::NotFound, 0};
  }
  return adder_.vibor2(inStore.quantity.value_or(Currency()), QString::number(*inStore.goods));
}

AddResult BarcodeRecognition::ordinaryCode(const QString& code) {
  shell::Db& db = adder_.context.db();
  const SaleContext& context = adder_.context;
  const std::optional<ExtraBarcode> extra = findExtraBarcode(db, code);
  QString extraText;
  std::optional<int> extraGoods;
  if (extra) {
    adder_.state.lastCode = code;
    extraText = extra->code;
    extraGoods = extra->goods;
  }

  if (context.settings().farm) {
    // Goods sharing a barcode: the seller picks among those in stock. A
    // code that names goods through an extra barcode lists that goods item.
    if (extra && !extraGoods) return {AddOutcome::NotFound, 0};
    if (!extra && !storableCode(code.trimmed())) return {AddOutcome::NotFound, 0};
    const std::vector<StockCandidate> rows = stockCandidates(code.trimmed(), extraGoods);
    if (rows.empty() || !adder_.hooks.choose) return {AddOutcome::NotFound, 0};
    const std::optional<size_t> pick = adder_.hooks.choose(rows);
    if (!pick || *pick >= rows.size()) return {AddOutcome::Unchanged, 0};
    const StockCandidate& chosen = rows[*pick];
    const auto goods = adder_.goodsRow(chosen.goods);
    if (goods && adder_.saleTimeBlocked(goods->FSKLAD)) return {AddOutcome::Refused, 0};
    const AddResult added = adder_.vibor2(Currency::fromInt(1), QString::number(chosen.goods));
    return added;
  }

  int goodsKey = extra ? extraGoods.value_or(0) : 0;
  if (!extra) {
    if (const std::optional<catalog::GoodsRecord> row = goodsRowByMainBarcode(db, code)) {
      adder_.keepEntryRow(*row);
      goodsKey = row->FID;
    }
  }
  if (goodsKey != 0) return addFoundGoods(goodsKey);
  adder_.notFoundQuestion(context.mess(3, 61) + extraText, std::nullopt);
  return {AddOutcome::NotFound, 0};
}

// The sale-time control and the marking look at the goods row whichever
// barcode found it, the extra ones included. An extra barcode outlives the
// deletion of its goods: deleted goods are not found, as by their own barcode.
AddResult BarcodeRecognition::addFoundGoods(int goodsKey) {
  const std::optional<catalog::GoodsRecord> goods = adder_.goodsRow(goodsKey);
  if (!goods || goods->FUD == 1) {
    adder_.notFoundQuestion(adder_.context.mess(3, 61) + QString::number(goodsKey),
                            goods ? std::optional<int>(goodsKey) : std::nullopt);
    return {AddOutcome::NotFound, 0};
  }
  if (adder_.saleTimeBlocked(goods->FSKLAD)) return {AddOutcome::Refused, 0};
  const qsizetype marker = goods->FSROK.indexOf(catalog::kMarkingMarker);
  if (marker < 0) return adder_.vibor2(Currency::fromInt(1), QString::number(goodsKey));
  const AddResult added =
      adder_.vibor_marka(Currency::fromInt(1), QString::number(goodsKey), goods->FSROK.mid(marker).trimmed());
  if (added.outcome == AddOutcome::Added) adder_.totals();
  return added;
}

std::vector<StockCandidate> stockCandidates(shell::Db& db, const QString& barcode, std::optional<int> extraGoods) {
  static const QString columns = QStringLiteral(
      "select a.FITOGO, a.FTOVAR, b.FDESCR, a.FSCLAD, b.FCENAR, b.FSROK, b.FKOD, b.FSHKOD "
      "from TNOMENKL b join TOSTATOK_LAST a on a.FTOVAR = b.FID ");
  shell::PreparedQuery q =
      extraGoods
          ? db.execPrepared(columns + QStringLiteral("where b.FID = ? and b.FUD <> 1 and a.FITOGO > 0"), {*extraGoods})
          : db.execPrepared(columns + QStringLiteral("where b.FSHKOD = ? and b.FUD <> 1 and a.FITOGO > 0"), {barcode});
  std::vector<StockCandidate> rows;
  while (q.next()) {
    StockCandidate row;
    row.stock = Currency::fromVariant(q.value(0));
    row.goods = q.value(1).toInt();
    row.name = q.value(2).toString().trimmed();
    row.warehouse = q.value(3).toInt();
    row.price = Currency::fromVariant(q.value(4));
    row.extra = q.value(5).toString().trimmed();
    row.code = q.value(6).toString().trimmed();
    row.barcode = q.value(7).toString().trimmed();
    rows.push_back(row);
  }
  return rows;
}

std::vector<StockCandidate> BarcodeRecognition::stockCandidates(const QString& barcode, std::optional<int> extraGoods) {
  return sale::stockCandidates(adder_.context.db(), barcode, extraGoods);
}

bool BarcodeRecognition::bookContainer(const QString& buffer) {
  QString number = buffer.mid(7, 5);
  while (number.size() > 1 && number.startsWith(u'0')) number.remove(0, 1);
  bool ok = false;
  const int container = number.toInt(&ok);
  if (!adder_.context.settings().tara || !ok) return false;
  // Committed at once by the writer: the container is in the customer's
  // hands whatever becomes of the sale, and a closed program must not lose it.
  stock::writeContainerMovement(adder_.context.db(), container, 1, stock::ContainerMovementKind::HandedOut);
  return true;
}

}  // namespace sale
