/*
 * Writes rows of TFASOVKA for weight, container and piece labels and deletes them again. The
 * writers take barcode checks and refusals from LabelBarcode and finish them before they open a
 * PostingUnit, so a refused label draws no key and inserts no row. Callers tell the cases apart by
 * LabelOutcome::ok(); on a refusal fid stays 0.
 */
#include "stock/packing_labels.h"

#include "shell/db.h"
#include "shell/posting_unit.h"
#include "stock/label_barcode.h"

namespace stock {

namespace {

// Shared by both writers, which must bind their seven values in exactly this column order.
const QString kInsertLabel = QStringLiteral(
    "insert into TFASOVKA (FID, FTOVAR, FKOLVO, FSHKOD, FCENAR, FSUMR, FDESCR) values (?, ?, ?, ?, ?, ?, ?)");

constexpr int kNameWidth = 200;  // TFASOVKA.FDESCR

}  // namespace

// Trimming comes before the replacement, so a leading "_" turns into a blank that stays: "_Сыр_50"
// gives " Сыр 50".
QString labelName(const QString& goodsName) {
  QString name = goodsName.trimmed();
  name.replace(u'_', u' ');
  return name.left(kNameWidth);
}

// The lookup is by FID alone, and an unknown key gives nullopt.
std::optional<PackingGoods> readPackingGoods(shell::Db& db, int fid) {
  shell::PreparedQuery q = db.execPrepared(
      QStringLiteral("select FID, FKOD, FDESCR, FIZM, FSHKOD, FCENAR from TNOMENKL where FID = ?"), {fid});
  if (!q.next()) return std::nullopt;
  PackingGoods g;
  g.fid = q.value(0).toInt();
  g.code = q.value(1).toString().trimmed();
  g.name = q.value(2).toString().trimmed();
  g.unit = q.value(3).toString().trimmed();
  g.barcode = q.value(4).toString().trimmed();
  g.price = shell::Currency::fromVariant(q.value(5));
  return g;
}

LabelOutcome writeWeightLabel(shell::Db& db, const PackingGoods& goods, const WeightLabelRequest& request) {
  LabelOutcome out;
  // A container barcode is built from prefix and weight alone, so goods.code plays no part in it.
  const LabelBarcode::Result made = request.container
                                        ? LabelBarcode::container(request.prefix, request.gramsText)
                                        : LabelBarcode::weight(request.prefix, goods.code, request.gramsText);
  if (!made.ok()) {
    out.refusal = made.refusal;
    return out;
  }
  // The dereference relies on the barcode step above having refused a text that grams() cannot
  // read.
  const int grams = *LabelBarcode::grams(request.gramsText);
  const std::optional<shell::Currency> sum = LabelBarcode::sum(goods.price, request.gramsText, request.decimals);
  if (!sum) {
    out.refusal = QStringLiteral("Сумма наклейки вне допустимых пределов.");
    return out;
  }
  shell::PostingUnit unit(db);
  out.fid = db.idCounter(QStringLiteral("GEN_TFASOVKA_ID"));
  out.barcode = made.barcode;
  out.sum = *sum;
  // A container label is stored with goods 0, price zero and a fixed text, so its row names no
  // goods item.
  db.execPrepared(kInsertLabel, {out.fid, request.container ? 0 : goods.fid, grams, out.barcode,
                                 (request.container ? shell::Currency() : goods.price).toVariant(), sum->toVariant(),
                                 request.container ? QStringLiteral("massa g") : labelName(goods.name)});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return out;
}

LabelOutcome writePieceLabel(shell::Db& db, const PackingGoods& goods) {
  LabelOutcome out;
  out.refusal = LabelBarcode::pieceRefusal(goods.barcode);
  if (!out.ok()) return out;
  shell::PostingUnit unit(db);
  out.fid = db.idCounter(QStringLiteral("GEN_TFASOVKA_ID"));
  out.barcode = goods.barcode;
  out.sum = goods.price;
  // The quantity is one piece, so price and sum are the same amount.
  db.execPrepared(kInsertLabel, {out.fid, goods.fid, 1, out.barcode, goods.price.toVariant(), goods.price.toVariant(),
                                 labelName(goods.name)});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return out;
}

void deletePackedLabel(shell::Db& db, qint64 fid) {
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("delete from TFASOVKA where FID = ?"), {fid});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

void deleteAllPackedLabels(shell::Db& db) {
  shell::PostingUnit unit(db);
  // Without a condition this empties the whole table, not just the labels of one goods item.
  db.exec(QStringLiteral("delete from TFASOVKA"));
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

}  // namespace stock
