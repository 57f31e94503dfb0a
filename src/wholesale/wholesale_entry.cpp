/*
 * Turns a scanned code or a chosen goods key into a line of the wholesale document. SHKOD_V sorts
 * a scan by its prefix: a client card reprices the lines already there, while a label or a barcode
 * ends in vibor2 with its quantity known. vibor serves the picker and typed keys and leaves the
 * quantity to a dialog. Both routines refuse a posted document and may raise an existing line
 * instead of adding one. They share the document's current row, and leave in state the flags that
 * the dialog reads.
 */
#include "wholesale/wholesale_entry.h"

#include "catalog/goods_list_query.h"
#include "sale/barcode_recognition.h"
#include "sale/code_lookups.h"
#include "stock/ledger_rows.h"
#include "wholesale/wholesale_totals.h"

#include <QDate>

namespace wholesale {

namespace {

// An in-store code is an EAN-13; a longer one with the same prefix names nothing.
constexpr qsizetype kInStoreCodeLength = 13;

// Stops at one character, so "0042" gives "42" and "000" gives "0" rather than an empty text.
QString withoutLeadingZeros(const QString& id) {
  QString text = id;
  while (text.size() > 1 && text.startsWith(u'0')) text.remove(0, 1);
  return text;
}

// Units are matched by substring and "кг" is tested first, so it wins over "л". The "л" test also
// needs olive, which vibor sets for a new line but not for a raised one.
QuantityColour colourOf(const QString& unit, bool olive) {
  if (unit.contains(QStringLiteral("кг"))) return QuantityColour::Fuchsia;
  if (olive && unit.contains(QStringLiteral("л"))) return QuantityColour::Olive;
  return QuantityColour::Tooltip;
}

}  // namespace

// Both context and document are kept as references and must outlive this object.
WholesaleEntry::WholesaleEntry(const sale::SaleContext& context, WholesaleDocument& document, EntryHooks hooks)
    : context(context), document(document), hooks(std::move(hooks)) {}

// Without a hook the caption is dropped, since the context's question takes the text alone.
bool WholesaleEntry::ask(const QString& caption, const QString& text) {
  return hooks.ask ? hooks.ask(caption, text) : context.question(text);
}

void WholesaleEntry::warn() {
  if (context.settings().s_warn && hooks.sound) hooks.sound(context.settings().fsound1);
}

void WholesaleEntry::errorSound() {
  if (context.settings().s_err && hooks.sound) hooks.sound(context.settings().fsound);
}

void WholesaleEntry::recalculate(int row) { OnCalcDS(context.db(), document, row); }

// Goods are open from hour atime2 up to, but not including, atime1. With atime2 = 8 and atime1 =
// 20, 19:59 passes while 20:00 and 7:59 are locked; if atime2 is not below atime1, no hour passes.
// The lock needs acontr and covers only the warehouse written in sklad2, compared as text.
bool WholesaleEntry::timeLocked(int goodsWarehouse) {
  const shell::Settings& s = context.settings();
  if (!s.acontr || QString::number(goodsWarehouse) != s.sklad2.trimmed()) return false;
  const int hour = (hooks.now ? hooks.now() : QDateTime::currentDateTime()).time().hour();
  if (hour >= s.atime2 && hour < s.atime1) return false;
  context.tell(context.mess(3, 60));
  return true;
}

// The box comes back with the warning sound for as long as the answer is Yes. The record is read
// again in each round, and the extra message appears only when it exists with FUD 1.
void WholesaleEntry::notFoundQuestion(const QString& text, std::optional<int> deletedId) {
  warn();
  while (ask(context.mess(3, 43), text)) {
    if (deletedId) {
      const auto goods = catalog::loadGoods(context.db(), *deletedId);
      if (goods && goods->FUD == 1) context.tell(QString::number(*deletedId) + u'-' + context.mess(3, 62));
    }
    warn();
  }
}

// A record is live when FUD is 0 and, with black_m on, FDEL is not 1. A missing record gives the
// same empty result, so a caller that needs the reason has to load it again.
std::optional<catalog::GoodsRecord> WholesaleEntry::liveGoods(int fid) {
  auto goods = catalog::loadGoods(context.db(), fid);
  if (!goods || goods->FUD != 0 || (context.settings().black_m && goods->FDEL == 1)) return std::nullopt;
  return goods;
}

// Row 0 is never searched, so 0 can mean "no match"; among duplicates the last row wins. The
// comparison is textual, so callers pass a key formatted from its number: "0042" would miss a cell
// holding "42".
int WholesaleEntry::matchingLine(const QString& id) const {
  int found = 0;
  for (int row = 1; row < document.rowCount(); ++row)
    if (document.cell(row, ColGoods).trimmed() == id) found = row;
  return found;
}

// appendGoodsLine fills the first columns by the sale's numbers.
static_assert(int{ColNumber} == int{sale::ColNumber} && int{ColGoods} == int{sale::ColGoods} &&
              int{ColName} == int{sale::ColName} && int{ColUnit} == int{sale::ColUnit});

// Sets the prices but no quantity: the caller has to put that on the line and have the row
// recalculated.
int WholesaleEntry::newLine(const catalog::GoodsRecord& goods) {
  const int row = sale::appendGoodsLine(document, goods);
  document.setAmount(row, ColPrice, goods.FCENAO);
  document.setAmount(row, ColRetailPrice, goods.FCENAR);
  document.setAmount(row, ColCost, goods.FCENAZ);
  document.currentRow = row;
  return row;
}

// Advisory: a shipment beyond the stock of the document's warehouse is asked
// about, never refused; a return brings goods in.
void WholesaleEntry::stockCheck(const catalog::GoodsRecord& goods) {
  if (document.isReturn()) return;
  const shell::Settings& s = context.settings();
  bool ok = false;
  const int warehouse = document.warehouseKey().toInt(&ok);
  // A warehouse key that is no number, or goods without a stock figure, count as zero stock and so
  // lead to a question.
  const Currency stock = ok ? stock::currentStock(context.db(), warehouse, goods.FID).value_or(Currency()) : Currency();
  if (stock > Currency()) return;
  // With minus_ost on, goods whose FSROK holds a '-' skip this branch and get the single question
  // below. The return ends only the check; vibor2 adds the line either way.
  if (s.stop_ost && !(s.minus_ost && goods.FSROK.contains(u'-'))) {
    errorSound();
    while (ask(context.mess(3, 40), context.mess(3, 40))) errorSound();
    return;
  }
  warn();
  // Only the answer No is logged, with the day and the goods key.
  if (!ask(context.mess(41, 1), context.mess(41, 7)))
    context.services.logs.WriteLogP(QStringLiteral("minus-ost-") + QDate::currentDate().toString(u"dd.MM.yyyy") +
                                    QStringLiteral(" - ") + QString::number(goods.FID));
}

// The goods are loaded before the lines are searched, so a key that is no longer live ends as
// NotFound even if the document already has its line. vibor works the other way round.
AddResult WholesaleEntry::vibor2(Currency qty, const QString& id) {
  state.Edit3.clear();
  state.Edit4.clear();
  state.repeat_line = false;
  if (document.opt_posted) {
    context.tell(context.mess(3, 17));
    return {AddOutcome::Refused, 0};
  }
  const std::optional<int> key = catalog::parseGoodsKey(id);
  const std::optional<catalog::GoodsRecord> goods = key ? liveGoods(*key) : std::nullopt;
  // A key naming no live goods adds no empty line.
  if (!goods) {
    notFoundQuestion(context.mess(3, 61) + id.trimmed(), key);
    return {AddOutcome::NotFound, 0};
  }
  // With usn on, goods already listed get a further line instead of a raised quantity.
  if (!context.settings().usn) {
    if (const int row = matchingLine(QString::number(goods->FID))) {
      document.currentRow = row;
      warn();
      if (!context.settings().nomess) {
        // Yes leaves the line as it was, No goes on to raise it. With nomess set nothing is asked
        // and repeat_line stays false.
        if (ask(context.mess(3, 45), document.cell(row, ColName).trimmed() + context.mess(3, 44)))
          return {AddOutcome::Unchanged, row};
        state.repeat_line = true;
      }
      // A measured line at 1.5 entered with 0.75 becomes 2.25; a piece line at 3 becomes 4
      // whatever qty holds.
      const Currency step = sale::measuredUnit(document.cell(row, ColUnit)) ? qty : Currency::fromInt(1);
      const std::optional<Currency> raised = document.amount(row, ColQuantity).checkedSum(step);
      // The sum is tested before it is stored, so a refused raise leaves the line's quantity
      // untouched.
      if (!raised || !raised->withinLimit()) {
        errorSound();
        context.tell(QStringLiteral("Строка %1: количество больше допустимого").arg(row));
        return {AddOutcome::Refused, row};
      }
      document.setAmount(row, ColQuantity, *raised);
      recalculate(row);
      return {AddOutcome::Raised, row};
    }
  }
  // Reached for a new line only; a raised line has returned above without a stock question.
  stockCheck(*goods);
  const int row = newLine(*goods);
  document.setAmount(row, ColQuantity, qty);
  recalculate(row);
  if (document.opt_saved) state.ListDoRaschod << QString::number(goods->FID);
  return {AddOutcome::Added, row};
}

void WholesaleEntry::askQuantity(const QuantityRequest& request) {
  if (hooks.quantityDialog) {
    hooks.quantityDialog(request);
    return;
  }
  // No dialog: a typed key counts one.
  const Currency quantity = request.addToLine ? document.amount(request.row, ColQuantity)
                                                    .checkedSum(Currency::fromInt(1))
                                                    .value_or(document.amount(request.row, ColQuantity))
                                              : Currency::fromInt(1);
  document.setAmount(request.row, ColQuantity, quantity);
  recalculate(request.row);
}

AddResult WholesaleEntry::vibor(Currency /*qty: the dialog asks it*/, const QString& id) {
  const QString typed = withoutLeadingZeros(id.trimmed());
  state.Edit3.clear();
  state.Edit4.clear();
  state.repeat_line = false;
  state.add_to_line = false;
  if (document.opt_posted) {
    errorSound();
    context.tell(context.mess(3, 17));
    return {AddOutcome::Refused, 0};
  }
  // Taken before a match or a new line moves currentRow; 0 stands for an empty document.
  state.sale_row = document.isEmpty() ? 0 : document.currentRow;
  const std::optional<int> key = catalog::parseGoodsKey(typed);
  // Searches the lines whatever usn says, and before the goods are loaded, so the live, warehouse
  // and hour checks below apply to new lines only.
  if (const int row = key ? matchingLine(QString::number(*key)) : 0) {
    warn();
    document.currentRow = row;
    if (!context.settings().nomess) {
      if (ask(context.mess(3, 45), document.cell(row, ColName).trimmed() + context.mess(3, 44)))
        return {AddOutcome::Unchanged, row};
      state.repeat_line = true;
    }
    state.add_to_line = true;
    askQuantity({row, document.cell(row, ColGoods).trimmed(), document.cell(row, ColName).trimmed(),
                 colourOf(document.cell(row, ColUnit), false), true});
    // The dialog returns nothing to this routine, so Raised does not prove that the quantity
    // changed.
    return {AddOutcome::Raised, row};
  }
  const std::optional<catalog::GoodsRecord> goods = key ? liveGoods(*key) : std::nullopt;
  if (goods) {
    // Stored ahead of the warehouse and hour checks, so refused goods leave their code here too.
    document.last_scan_code = goods->FSHKOD.trimmed();
    if (context.settings().msklad && QString::number(goods->FSKLAD) != document.warehouseKey()) {
      context.tell(context.mess(3, 74));
      return {AddOutcome::Refused, 0};
    }
    if (timeLocked(goods->FSKLAD)) return {AddOutcome::Refused, 0};
  }
  if (!goods) {
    notFoundQuestion(context.mess(3, 40), key);
    return {AddOutcome::NotFound, 0};
  }
  // The line must exist before the dialog opens, because the request points to it by row.
  const int row = newLine(*goods);
  askQuantity({row, QString::number(goods->FID), goods->FDESCR.trimmed(), colourOf(goods->FIZM, true), false});
  if (document.opt_saved) state.ListDoRaschod << QString::number(goods->FID);
  return {AddOutcome::Added, row};
}

AddResult WholesaleEntry::SHKOD_V(const QString& code) {
  if (code.trimmed().isEmpty()) return {AddOutcome::Unchanged, 0};
  // Must come before the label test, since "999" also begins with the label prefix "99".
  if (code.startsWith(QStringLiteral("999"))) {
    // A card that is not known changes nothing.
    if (const std::optional<int> card = sale::findClientCard(context.db(), code)) applyCard(*card);
    return {AddOutcome::Unchanged, 0};
  }
  if (sale::codeKindByPrefix(code) == sale::CodeKind::Label) return labelCode(code);
  return ordinaryCode(code);
}

// A stored label supplies both goods and quantity. One whose goods key is 0 is passed over, and
// the code's own digits are read instead.
AddResult WholesaleEntry::labelCode(const QString& code) {
  if (const std::optional<sale::PackingLabel> label = sale::findPackingLabel(context.db(), code);
      label && label->goods != 0)
    return vibor2(label->quantity, QString::number(label->goods));
  const sale::InStoreCode inStore = sale::readInStoreCode(code);
  // Letters where the goods key stands, or a code longer than a label: no goods.
  if (!inStore.goods || code.trimmed().size() > kInStoreCodeLength) {
    notFoundQuestion(context.mess(3, 61) + code.trimmed(), std::nullopt);
    return {AddOutcome::NotFound, 0};
  }
  // A label without a quantity still goes on to vibor2, with zero; the sound draws attention to
  // it.
  if (!inStore.quantity) warn();
  return vibor2(inStore.quantity.value_or(Currency()), QString::number(*inStore.goods));
}

AddResult WholesaleEntry::ordinaryCode(const QString& code) {
  shell::Db& db = context.db();
  const std::optional<sale::ExtraBarcode> extra = sale::findExtraBarcode(db, code);
  // A found extra barcode decides alone: if it names no goods the key is 0, and the main barcodes
  // are not tried.
  const int goodsKey =
      extra ? extra->goods.value_or(0) : sale::goodsByMainBarcode(db, code, context.settings().black_m);
  const std::optional<catalog::GoodsRecord> goods = goodsKey != 0 ? liveGoods(goodsKey) : std::nullopt;
  if (goods && timeLocked(goods->FSKLAD)) return {AddOutcome::Refused, 0};
  if (!goods) {
    notFoundQuestion(context.mess(3, 61) + (extra ? extra->code : QString()), std::nullopt);
    return {AddOutcome::NotFound, 0};
  }
  return vibor2(Currency::fromInt(1), QString::number(goods->FID));
}

// The card lowers each line's price by the goods' own percent of the retail
// price. Its total is only noted: the posting adds it to FSKIDKAM once.
void WholesaleEntry::applyCard(int card) {
  if (document.opt_posted) {
    context.tell(context.mess(3, 17));
    return;
  }
  Currency total;
  for (int row = 1; row < document.rowCount(); ++row) {
    const std::optional<int> key = catalog::parseGoodsKey(document.cell(row, ColGoods));
    // loadGoods rather than liveGoods, so a line whose goods have since been marked deleted is
    // still repriced.
    const auto goods = key ? catalog::loadGoods(context.db(), *key) : std::nullopt;
    if (!goods) continue;
    // With FCENAR 200, FSKIDKA 5 and quantity 3, d is 10, the price becomes 190 and the line's
    // discount 30. Starting from the retail price, not the line's price, keeps a second card scan
    // from lowering it twice.
    const Currency d = goods->FCENAR.multiplied(goods->FSKIDKA).divided(Currency::fromInt(100));
    const Currency q = document.amount(row, ColQuantity);
    document.setAmount(row, ColPrice, goods->FCENAR - d);
    // The total adds up the products before they are rounded to two places for the cell.
    total += q.multiplied(d);
    document.setAmount(row, ColDiscount, q.multiplied(d).rounded(2));
    recalculate(row);
  }
  document.card = WholesaleCard{card, total};
  Itogo(document);
}

}  // namespace wholesale
