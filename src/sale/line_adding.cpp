/*
 * Adds goods to a sale document, as a new line or by raising a line that already holds them. The
 * entry routines begin alike: startRoutine resets the entry and refuses a document in journal
 * view, then the goods row is looked up. After that they differ in whether a repeat raises a line,
 * which checks apply, and whether quantity and price come from the caller, the catalogue or a
 * dialog. Refusals must come before newLine, because nothing here removes an appended line. The
 * routines share the document and the desk state, and recalculation renews the totals held there.
 */
#include "sale/line_adding.h"

#include "catalog/goods_list_query.h"
#include "sale/line_figures.h"
#include "shell/db.h"
#include "shell/shared_routines.h"
#include "shell/text_input.h"
#include "stock/ledger_rows.h"

#include <QDate>

namespace sale {

namespace {

const QString kMarkingCaption = QStringLiteral("Ввод маркировки");
const QString kMarkingPrompt = QStringLiteral("Считайте 2D-сканером в это окно код марки товара");

// "007" is goods 7; "0" stays "0".
QString withoutLeadingZeros(const QString& id) {
  QString text = id;
  while (text.size() > 1 && text.startsWith(u'0')) text.remove(0, 1);
  return text;
}

}  // namespace

// A case-sensitive substring test: "1 кг" counts as measured, "шт" does not. raiseLine relies on
// it to choose between adding the quantity and adding one.
bool measuredUnit(const QString& unit) {
  for (const char* measure : {"кг", "л", "м2", "м3", "п.м"})
    if (unit.contains(QString::fromUtf8(measure))) return true;
  return false;
}

// The hooks are optional. Each use tests its hook first: without one, a question goes to the
// context, the time comes from the system clock, marking input is blank, and sounds and the
// quantity dialog are left out.
LineAdder::LineAdder(const SaleContext& context, SaleDocument& document, DeskState& state, DeskHooks hooks)
    : context(context), document(document), state(state), hooks(std::move(hooks)) {}

void LineAdder::warn() {
  if (context.settings().s_warn && hooks.sound) hooks.sound(context.settings().fsound1);
}

void LineAdder::errorSound() {
  if (context.settings().s_err && hooks.sound) hooks.sound(context.settings().fsound);
}

bool LineAdder::ask(const QString& caption, const QString& text) {
  return hooks.ask ? hooks.ask(caption, text) : context.question(text);
}

void LineAdder::recalculate(int row) {
  // The goods are looked up through goodsRow, so during an open entry the recalculation can use
  // the row already read.
  state.totals = recalculateLine(context, document, row, vatIndex, [this](int fid) { return goodsRow(fid); });
}

void LineAdder::totals() { state.totals = computeTotals(context, document, vatIndex); }

// Discounts each line by the given percent or the goods' own limit FSKIDKA, whichever is smaller.
// With FCENAR 200, percent 10 and FSKIDKA 5, the discount is 10 a unit and the price 190; a
// quantity of 3 gives a line discount of 30.
LineAdder::PercentDiscount LineAdder::discountByPercent(Currency percent) {
  PercentDiscount total;
  for (int row = 1; row < document.rowCount(); ++row) {
    const std::optional<int> key = catalog::parseGoodsKey(document.cell(row, ColGoods));
    const std::optional<catalog::GoodsRecord> goods = key ? goodsRow(*key) : std::nullopt;
    // A line whose key cannot be read or whose goods row is missing keeps its figures and adds
    // nothing to either total.
    if (!goods) continue;
    const Currency p = goods->FSKIDKA < percent ? goods->FSKIDKA : percent;
    const Currency perUnit = goods->FCENAR.multiplied(p).divided(Currency::fromInt(100));
    const Currency quantity = document.amount(row, ColQuantity);
    // Counted from the catalogue price, not the line's current one, so applying a percent again
    // replaces the earlier discount instead of adding to it.
    document.setAmount(row, ColPrice, goods->FCENAR - perUnit);
    const Currency lineDiscount = roundedProduct(quantity, perUnit, 2);
    document.setAmount(row, ColDiscount, lineDiscount);
    // The two totals differ by the rounding of the lines: 1.2 units at 0.33 add 0.396 to the exact
    // total and 0.40 to the rounded one.
    total.exact += quantity.multiplied(perUnit);
    total.rounded += lineDiscount;
    recalculate(row);
  }
  return total;
}

std::optional<catalog::GoodsRecord> LineAdder::goodsRow(int fid) {
  // The row is remembered only while an entry is open, and only one at a time: asking for other
  // goods replaces it. Outside an entry each call reads the database, and a missing row is never
  // remembered.
  if (entryOpen_ && entryRow_ && entryRow_->FID == fid) return entryRow_;
  std::optional<catalog::GoodsRecord> row = catalog::loadGoods(context.db(), fid);
  if (entryOpen_ && row) entryRow_ = row;
  return row;
}

bool LineAdder::figuresFit(int row, Currency quantity, Currency price) {
  // A buyer discount prices the line from the catalogue again: the larger of the two is what may come.
  if (document.pokup_skidka != 0 && row > 0) {
    const std::optional<int> key = catalog::parseGoodsKey(document.cell(row, ColGoods));
    if (const std::optional<catalog::GoodsRecord> goods = key ? goodsRow(*key) : std::nullopt)
      price = std::max(price, goods->FCENAR);
  }
  // An empty text means the figures fit. Callers pass row 0 for a line not yet added, and call
  // this before writing the figures so that a refusal leaves the document unchanged.
  const QString problem = lineFiguresProblem(document, row, quantity, price);
  if (problem.isEmpty()) return true;
  errorSound();
  context.tell(problem);
  return false;
}

bool LineAdder::saleTimeBlocked(int goodsWarehouse) {
  const shell::Settings& settings = context.settings();
  // The time limit applies only when acontr is on and the goods belong to the warehouse named in
  // sklad2.
  if (!settings.acontr || QString::number(goodsWarehouse) != settings.sklad2.trimmed()) return false;
  const int hour = (hooks.now ? hooks.now() : QDateTime::currentDateTime()).time().hour();
  // Sale is open from atime2 up to, but not including, atime1. With atime1 23 and atime2 8, 22:59
  // passes because its hour is 22, while 23:00 and 7:59 are blocked.
  if (hour < settings.atime1 && hour >= settings.atime2) return false;
  context.tell(context.mess(3, 60));
  return true;
}

void LineAdder::notFoundQuestion(const QString& text, const std::optional<int>& deletedId) {
  warn();
  // The question comes back for as long as ask returns true. Each such answer also names the goods
  // as deleted if the id belongs to a row with FUD 1.
  while (ask(context.mess(3, 43), text)) {
    if (deletedId) {
      const auto goods = goodsRow(*deletedId);
      if (goods && goods->FUD == 1) context.tell(QString::number(*deletedId) + u'-' + context.mess(3, 62));
    }
    warn();
  }
}

bool LineAdder::startRoutine(Routine routine) {
  // Reset before the journal view test, so a refused entry also clears the fields and the repeat
  // flag of the one before.
  state.repeatFlag = false;
  state.Edit3.clear();
  state.Edit4.clear();
  if (!document.journalView) return true;
  if (routine != Routine::Vibor2) errorSound();
  context.tell(context.mess(3, 17));
  return false;
}

// The goods the typed-id routines may add: live, and not blocked when
// blocked goods are kept out of the sale. None found: the not-found question.
std::optional<catalog::GoodsRecord> LineAdder::liveGoods(const QString& id) {
  const std::optional<int> key = catalog::parseGoodsKey(id);
  std::optional<catalog::GoodsRecord> goods = key ? goodsRow(*key) : std::nullopt;
  if (goods && goods->FUD == 0 && !(context.settings().black_m && goods->FDEL == 1)) return goods;
  // The key goes along so that the question can tell deleted goods from an id that has no row.
  notFoundQuestion(context.mess(3, 40), key);
  return std::nullopt;
}

int LineAdder::matchingLine(const QString& id) const {
  int found = 0;
  for (int row = 1; row < document.rowCount(); ++row)
    if (document.cell(row, ColGoods).trimmed() == id) found = row;
  return found;
}

// True means the line is to be raised. A true answer to the question means the opposite, leaving
// the line as it is, though it has become the current row by then.
bool LineAdder::confirmRepeat(int row, Routine routine) {
  document.currentRow = row;
  warn();
  // With nomess on, the repeat is accepted without a question, and only Vibor marks it in
  // repeatFlag.
  if (context.settings().nomess) {
    if (routine == Routine::Vibor) state.repeatFlag = true;
    return true;
  }
  if (ask(context.mess(3, 45), document.cell(row, ColName).trimmed() + context.mess(3, 44))) return false;
  state.repeatFlag = true;
  return true;
}

// Unless ByQuantity is asked for, goods counted in pieces rise by one whatever qty says. A line of
// 2 "шт" with qty 5 becomes 3, or 7 with ByQuantity; 2 "кг" with qty 0.5 become 2.5.
AddResult LineAdder::raiseLine(int row, Currency qty, Raise raise) {
  const bool byQuantity = raise == Raise::ByQuantity || measuredUnit(document.cell(row, ColUnit));
  const std::optional<Currency> raised =
      document.amount(row, ColQuantity).checkedSum(byQuantity ? qty : Currency::fromInt(1));
  // Tested before any cell is changed, so a sum that cannot be formed or figures that do not fit
  // leave the line as it was.
  if (!raised || !figuresFit(row, *raised, document.amount(row, ColPrice))) return {AddOutcome::Refused, row};
  const Currency quantity = *raised;
  if (context.settings().upak) document.setAmount(row, ColPacks, document.amount(row, ColPacks) + Currency::fromInt(1));
  // The codes that raised the line are collected in one cell, separated by semicolons.
  document.setCell(row, ColCodes, document.cell(row, ColCodes) + u';' + state.lastCode);
  document.setAmount(row, ColQuantity, quantity);
  recalculate(row);
  return {AddOutcome::Raised, row};
}

bool LineAdder::checksBeforeNewLine(const catalog::GoodsRecord& goods, Routine routine) {
  const shell::Settings& settings = context.settings();
  // These routines start from a goods id, so the goods' main barcode takes the place of the
  // scanned code. This happens even if a check below then refuses the line.
  if (routine == Routine::Vibor || routine == Routine::Marka) {
    state.scannedCode = goods.FSHKOD.trimmed();
    if (settings.view_shkod) state.barcodeLabel = state.scannedCode;
  }
  // Marka needs only msklad for the warehouse check and Vibor needs check_skl as well; other
  // routines skip it. The sale time check below applies to every routine that calls this.
  const bool checkWarehouse = (routine == Routine::Marka && settings.msklad) ||
                              (routine == Routine::Vibor && settings.msklad && settings.check_skl);
  if (checkWarehouse && document.warehouseKey() != QString::number(goods.FSKLAD)) {
    context.tell(context.mess(3, 74));
    return false;
  }
  return !saleTimeBlocked(goods.FSKLAD);
}

// Fills in only what the catalogue knows. The caller still has to set the quantity and bring the
// line's sums up to date.
int LineAdder::newLine(const catalog::GoodsRecord& goods) {
  const int row = appendGoodsLine(document, goods);
  document.setAmount(row, ColPrice, goods.FCENAR);
  document.setAmount(row, ColCost, goods.FCENAZ);
  document.setCell(row, ColWarehouse, QString::number(goods.FSKLAD));
  state.newLineRow = row;
  return row;
}

QString LineAdder::askMarking() {
  const QString mark = hooks.input ? hooks.input(kMarkingCaption, kMarkingPrompt) : QString();
  // A blank or cancelled input is stored as "0", so the cell is never left blank. Other input is
  // kept exactly as entered, spaces included.
  return mark.trimmed().isEmpty() ? QStringLiteral("0") : mark;
}

// Advisory: a sale beyond the stock of the sale's own warehouse is asked
// about and logged, never refused; returns do not take stock.
void LineAdder::stockCheck(const catalog::GoodsRecord& goods) {
  if (document.isReturn()) return;
  const shell::Settings& settings = context.settings();
  bool warehouseOk = false;
  const int warehouse = document.warehouseKey().toInt(&warehouseOk);
  // A warehouse key that is not a number, or goods without a stock figure, count as zero stock and
  // so lead to the questions below.
  const Currency stock =
      warehouseOk ? ::stock::currentStock(context.db(), warehouse, goods.FID).value_or(Currency()) : Currency();
  if (stock > Currency()) return;
  // Goods with a "-" in FSROK are exempt from this branch when minus_ost is on. Otherwise the
  // message repeats until ask returns false, and the function ends without a log entry.
  if (settings.stop_ost && !(settings.minus_ost && goods.FSROK.contains(u'-'))) {
    errorSound();
    while (ask(context.mess(3, 40), context.mess(3, 40))) errorSound();
    return;
  }
  bool log = true;
  if (settings.s_warn) {
    warn();
    // A true answer suppresses the log entry. With s_warn off nothing is asked and the entry is
    // always written.
    log = !ask(context.mess(41, 1), context.mess(41, 7));
  }
  if (log)
    context.services.logs.WriteLogP(QStringLiteral("minus-ost-") + QDate::currentDate().toString(u"dd.MM.yyyy") +
                                    QStringLiteral(" - ") + QString::number(goods.FID));
}

AddResult LineAdder::vibor2(Currency qty, const QString& id) {
  if (!startRoutine(Routine::Vibor2)) return {AddOutcome::Refused, 0};
  const std::optional<int> key = catalog::parseGoodsKey(id);
  const std::optional<catalog::GoodsRecord> goods = key ? goodsRow(*key) : std::nullopt;
  // An id without a goods row (an in-store code naming no goods) adds no
  // empty line: the line would have no name and no price. Deleted goods are
  // not sold by a label or an in-store code either, as by their barcode.
  if (!goods || goods->FUD == 1) {
    notFoundQuestion(context.mess(3, 40), key);
    return {AddOutcome::NotFound, 0};
  }
  const shell::Settings& settings = context.settings();
  // With usn or farm on, goods already in the document get a line of their own instead of raising
  // the old one.
  if (!settings.usn && !settings.farm) {
    if (const int row = matchingLine(QString::number(goods->FID))) {
      if (!confirmRepeat(row, Routine::Vibor2)) return {AddOutcome::Unchanged, row};
      return raiseLine(row, qty);
    }
  }
  // Comes before the stock check, so no stock question is asked about a line that would be refused
  // anyway.
  if (!figuresFit(0, qty, goods->FCENAR)) return {AddOutcome::Refused, 0};
  stockCheck(*goods);
  const int row = newLine(*goods);
  document.setAmount(row, ColQuantity, qty);
  document.setCell(row, ColCodes, state.scannedCode.trimmed());
  // Only goods carrying the marker in FSROK ask for a marking code.
  if (goods->FSROK.contains(catalog::kMarkingMarker)) document.setCell(row, ColMarking, askMarking());
  if (settings.upak) document.setCell(row, ColPacks, QStringLiteral("1"));
  document.currentRow = row;
  recalculate(row);
  if (document.saved) state.ListDoRaschod << QString::number(state.lineId);
  return {AddOutcome::Added, row};
}

AddResult LineAdder::vibor(Currency /*qty: the dialog asks it*/, const QString& id) {
  if (!startRoutine(Routine::Vibor)) return {AddOutcome::Refused, 0};
  const QString typed = withoutLeadingZeros(id.trimmed());
  // Remembers where the entry began, before a repeat or a new line moves the current row; 0 stands
  // for an empty document.
  state.entryRow = document.isEmpty() ? 0 : document.currentRow;
  const std::optional<catalog::GoodsRecord> goods = liveGoods(typed);
  if (!goods) return {AddOutcome::NotFound, 0};
  if (const int row = matchingLine(QString::number(goods->FID))) {
    if (!confirmRepeat(row, Routine::Vibor)) return {AddOutcome::Unchanged, row};
    // Set before the dialog opens. The line's quantity is not changed here, so Raised only reports
    // that the dialog was given an existing line.
    state.quantityRepeatMode = true;
    const QuantityRequest request{
        row, typed, document.cell(row, ColName).trimmed(),
        document.cell(row, ColUnit).contains(QStringLiteral("кг")) ? QuantityColour::Fuchsia : QuantityColour::Tooltip,
        true};
    if (hooks.quantityDialog) hooks.quantityDialog(request);
    return {AddOutcome::Raised, row};
  }
  // The quantity comes from the dialog, which checks it; the price is the catalogue's.
  if (!checksBeforeNewLine(*goods, Routine::Vibor) || !figuresFit(0, Currency(), goods->FCENAR))
    return {AddOutcome::Refused, 0};
  const int row = newLine(*goods);
  if (context.settings().upak) document.setCell(row, ColPacks, QStringLiteral("1"));
  QuantityColour colour = QuantityColour::Tooltip;
  // Kilograms are tested first, so a unit text containing both "кг" and "л" gets Fuchsia.
  if (goods->FIZM.contains(QStringLiteral("кг")))
    colour = QuantityColour::Fuchsia;
  else if (goods->FIZM.contains(QStringLiteral("л")))
    colour = QuantityColour::Olive;
  document.currentRow = row;
  if (hooks.quantityDialog)
    hooks.quantityDialog(QuantityRequest{row, QString::number(goods->FID), goods->FDESCR.trimmed(), colour, false});
  if (document.saved) state.ListDoRaschod << QString::number(state.lineId);
  return {AddOutcome::Added, row};
}

AddResult LineAdder::vibor_marka(Currency /*qty: always one*/, const QString& id, const QString& /*mark*/) {
  if (!startRoutine(Routine::Marka)) return {AddOutcome::Refused, 0};
  const QString typed = withoutLeadingZeros(id.trimmed());
  state.entryRow = document.isEmpty() ? 0 : document.currentRow;
  const std::optional<catalog::GoodsRecord> goods = liveGoods(typed);
  if (!goods) return {AddOutcome::NotFound, 0};
  if (!checksBeforeNewLine(*goods, Routine::Marka) || !figuresFit(0, Currency::fromInt(1), goods->FCENAR))
    return {AddOutcome::Refused, 0};
  // Every marked item is its own line: each carries its own marking code.
  const int row = newLine(*goods);
  document.setCell(row, ColPacks, QStringLiteral("1"));
  document.setCell(row, ColQuantity, QStringLiteral("1"));
  // With a quantity of one, the line's sums equal the unit price and cost, so they are written
  // directly instead of through recalculate.
  document.setAmount(row, ColSum, goods->FCENAR);
  document.setAmount(row, ColCostSum, goods->FCENAZ);
  document.setCell(row, ColPackSize, QStringLiteral("1"));
  document.setCell(row, ColMarking, askMarking());
  document.currentRow = row;
  return {AddOutcome::Added, row};
}

AddResult LineAdder::vibor_ex(Currency qty, const QString& id, const QString& price) {
  if (!startRoutine(Routine::Ex)) return {AddOutcome::Refused, 0};
  const std::optional<catalog::GoodsRecord> goods = liveGoods(id.trimmed());
  if (!goods) return {AddOutcome::NotFound, 0};
  if (const int row = matchingLine(QString::number(goods->FID))) {
    if (!confirmRepeat(row, Routine::Ex)) return {AddOutcome::Unchanged, row};
    // The log gives each line's whole quantity: two logged lines of the
    // same goods make one line of both quantities, not the first plus one.
    return raiseLine(row, qty, Raise::ByQuantity);
  }
  if (!checksBeforeNewLine(*goods, Routine::Ex)) return {AddOutcome::Refused, 0};
  QString reason;
  // Reached only for a new line: a repeat has returned above with its old price, and its price
  // text is never read.
  const std::optional<Currency> typedPrice = shell::readAmount(price, shell::AmountRule::NotNegative, &reason);
  if (!typedPrice) {
    errorSound();
    context.tell(shell::fieldProblem(SaleDocument::columnTitles().at(ColPrice), reason));
    return {AddOutcome::Refused, 0};
  }
  if (!figuresFit(0, qty, *typedPrice)) return {AddOutcome::Refused, 0};
  const int row = newLine(*goods);
  document.setAmount(row, ColQuantity, qty);
  document.setCell(row, ColCodes, state.scannedCode.trimmed());
  // Replaces the catalogue price that newLine has set, and must come before recalculate so that
  // the sums follow the given price.
  document.setAmount(row, ColPrice, *typedPrice);
  document.currentRow = row;
  recalculate(row);
  return {AddOutcome::Added, row};
}

}  // namespace sale
