/*
 * Turns what the operator types or scans at the desk into changes of one sale document. Free
 * functions do the text work: they sort the entry buffer into a route, filter keys, build a size
 * barcode and count the change. SaleDesk shares its document and state with the adder, which looks
 * up goods, checks limits and leaves the totals in state.totals. The line edits keep one order:
 * read the text, check the figures, write the cells, recalculate the row. newSale() resets the
 * same document and state in place.
 */
#include "sale/sale_desk.h"

#include "catalog/ean13.h"
#include "catalog/goods_list_query.h"
#include "catalog/goods_record.h"
#include "shell/db.h"
#include "shell/shared_routines.h"
#include "shell/text_input.h"

namespace sale {

// The order of the tests decides the route, and the lengths count the buffer untrimmed. "/1234"
// has five characters and opens a group, but "/12345" has six and goes as a code; with shortCodes
// on, four characters are already enough for the short road.
EntryRoute entryRoute(const QString& buffer, bool shortCodes) {
  // Blanks alone (spaces, tabs, a pasted line end) are no code on any road:
  // looked up, they would find any goods stored with an empty barcode.
  if (buffer.trimmed().isEmpty()) return EntryRoute::Nothing;
  if (shortCodes && buffer.size() > 3) return EntryRoute::ShortCode;
  if (buffer.size() >= 6) return EntryRoute::Code;
  // Must come before the single "/" test, which "//" would also satisfy.
  if (buffer.startsWith(QStringLiteral("//"))) return EntryRoute::PickerAll;
  if (buffer.startsWith(u'/')) return EntryRoute::PickerGroup;
  return EntryRoute::TypedId;
}

// Drops the first character without looking at it and reads the rest: "/12" gives 12. A lone "/"
// or "//5" leaves no whole number and gives none.
std::optional<int> pickerGroup(const QString& buffer) {
  bool ok = false;
  const int group = buffer.mid(1).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return group;
}

bool joinsEntryBuffer(const QString& character) {
  return !character.isEmpty() && !character.startsWith(u'M') && character != QStringLiteral("!");
}

QChar Klava(QChar key, QChar mydelimitter) {
  const char16_t c = key.unicode();
  if (c == 8 || c == 13 || c == u' ' || (c >= u'0' && c <= u'9')) return key;
  // All four keys count as the decimal separator, so "-" can never type a minus sign. A null
  // mydelimitter means a point.
  if (c == u',' || c == u'-' || c == u'.' || c == u'=') return mydelimitter.isNull() ? QChar(u'.') : mydelimitter;
  return u'0';
}

// Cuts at the first "-", so a name that itself has a hyphen is shortened there. Blanks before the
// dash stay, and a text without a dash gives an empty name.
QString sellerName(const QString& loginListText) {
  const qsizetype dash = loginListText.indexOf(u'-');
  return dash < 0 ? QString() : loginListText.left(dash);
}

QString sizeBarcode(const QString& goodsKey, const QString& sizeText) {
  QString code = goodsKey.trimmed();
  code = (code.endsWith(u'7') ? QStringLiteral("4") : QStringLiteral("2")) + code;
  code = catalog::DopStr(code, QStringLiteral("7"), 12);
  const QString size = sizeText.trimmed();
  // The size takes the place of the code's tail, so the length stays 12 before the check digit:
  // "42" keeps the first 10 characters and follows them.
  if (!size.isEmpty()) code = code.left(12 - size.size()) + size;
  const std::optional<QChar> check = catalog::CalcCheckSum(code);
  return check ? code + *check : code;
}

// Negative when the money is short: 500 received for 620,50 gives -120.50. A blank or unreadable
// text on either side gives none, so an untouched box is not taken as 0.
std::optional<Currency> changeDue(const QString& received, const QString& total) {
  bool receivedOk = false;
  bool totalOk = false;
  const Currency paid = shell::MyStrtocurr(QStringLiteral("."), QString(received).replace(u',', u'.'), &receivedOk);
  const Currency due = shell::MyStrtocurr(QStringLiteral("."), QString(total).replace(u',', u'.'), &totalOk);
  if (!receivedOk || !totalOk || received.trimmed().isEmpty() || total.trimmed().isEmpty()) return std::nullopt;
  return paid - due;
}

SaleDesk::SaleDesk(const SaleContext& context, DeskHooks hooks)
    : context(context), adder(context, document, state, std::move(hooks)), recognition(adder) {}

// Read from the settings window at each call. totals() and recalculate() copy it into the adder
// first, so a rate changed in between applies from the next calculation.
int SaleDesk::vatIndex() const { return vatIndexOf(context.services.settingsWindow.cb_nds); }

SaleTotals SaleDesk::totals() {
  adder.vatIndex = vatIndex();
  adder.totals();
  return *state.totals;
}

SaleTotals SaleDesk::recalculate(int row) {
  adder.vatIndex = vatIndex();
  adder.recalculate(row);
  return *state.totals;
}

NewSaleHeader SaleDesk::newSale() {
  const shell::Settings& s = context.settings();
  shell::Db& db = context.db();
  document.clearLines();
  // Row 0 means no current line; the edits below refuse any row under 1.
  document.currentRow = 0;
  document.journalView = false;
  document.saved = false;
  document.shown.reset();
  document.e_numdoc.clear();
  document.e_date.clear();
  document.e_time.clear();
  document.e_osn = s.osnprod;
  document.CBx_v_p = 0;
  document.chbx_nds_sale = s.nds_sale;
  if (s.beznal) document.ChBx_beznal = true;
  document.ChkBx_avans = false;
  document.post_error.clear();
  state = DeskState();
  entryBuffer.clear();

  NewSaleHeader header;
  const OpeningParties parties = setOpeningParties(db, s, document);
  // units() is the raw count of ten-thousandths, so a discount of 5 is stored as 50000.
  document.pokup_skidka = parties.firmDiscount.units();
  header.e_firm1 = parties.firmName;
  header.e_skl1 = parties.warehouseName;
  header.e_pokup = parties.buyerName;
  return header;
}

// Handles only the two code routes; for any other route it looks nothing up. The guard needs its
// name: an unnamed temporary would end on its own line instead of lasting through the recognition.
void SaleDesk::enterCode(EntryRoute route, const QString& buffer) {
  const LineAdder::OneEntry entry(adder);
  if (route == EntryRoute::ShortCode) {
    state.scannedCode = buffer.trimmed();
    recognition.SHKOD_V(buffer);
  } else if (route == EntryRoute::Code) {
    recognition.enterCode(buffer);
  }
}

// True says that the text was a goods key and was passed to the adder, not that a line was added.
// False leaves the sale untouched.
bool SaleDesk::typedGoodsId(const QString& buffer) {
  const std::optional<int> key = catalog::parseGoodsKey(buffer.trimmed());
  if (!key) return false;
  const QVariant extra = context.db().scalarPrepared(
      QStringLiteral("select FSROK from TNOMENKL where FID = ? and FUD = 0 and FDEL <> 1"), {*key});
  const QString id = buffer.trimmed();
  // The marker may stand anywhere in FSROK; the text from it onward goes to vibor_marka and what
  // precedes it is dropped.
  const qsizetype marker = extra.toString().indexOf(catalog::kMarkingMarker);
  if (marker >= 0)
    adder.vibor_marka(Currency::fromInt(1), id, extra.toString().mid(marker).trimmed());
  else
    adder.vibor(Currency::fromInt(1), id);
  return true;
}

void SaleDesk::setKind(int index) {
  document.CBx_v_p = index;
  document.e_osn = index == 1 ? context.settings().osnvozv : context.settings().osnprod;
}

void SaleDesk::setPrepayment(bool on) {
  document.ChkBx_avans = on;
  document.e_osn = on ? context.mess(3, 75) : context.settings().osnprod;
}

std::optional<Currency> SaleDesk::percentDiscount(const QString& text) {
  const QString typed = text.trimmed();
  // A negative percent would raise every price.
  const std::optional<Currency> percent = shell::readAmount(typed, shell::AmountRule::NotNegative);
  // Two characters at most, which keeps the percent below 100: "15" passes, while "100" and "7,5"
  // are refused before any price changes.
  if (typed.size() > 2 || !percent) return std::nullopt;
  const Currency total = adder.discountByPercent(*percent).rounded;
  return total;
}

bool SaleDesk::directPrice(const QString& text) {
  const QString typed = text.trimmed();
  const int row = document.currentRow;
  if (typed.size() >= 7 || row < 1 || row >= document.rowCount()) return false;
  const std::optional<Currency> price = shell::readAmount(typed, shell::AmountRule::NotNegative);
  if (!price) return false;
  const std::optional<int> key = catalog::parseGoodsKey(document.cell(row, ColGoods));
  const std::optional<catalog::GoodsRecord> goods = key ? adder.goodsRow(*key) : std::nullopt;
  // Checked before the first setAmount, so a refused price leaves the line as it was.
  if (!goods || !adder.figuresFit(row, document.amount(row, ColQuantity), *price)) return false;
  document.setAmount(row, ColPrice, *price);
  // The discount is measured from the catalogue price, not from the line's former price, so
  // repeated edits do not add up. With 3 pieces at 100 and a typed 90 it is 3 × 10 = 30; a price
  // above the catalogue's makes it negative.
  document.setAmount(row, ColDiscount, roundedProduct(document.amount(row, ColQuantity), goods->FCENAR - *price, 2));
  recalculate(row);
  return true;
}

bool SaleDesk::packs(const QString& text) {
  const QString typed = text.trimmed();
  const int row = document.currentRow;
  if (typed.size() >= 7 || row < 1 || row >= document.rowCount()) return false;
  bool ok = false;
  const int count = typed.toInt(&ok);
  if (!ok) return false;
  if (count < 0) {
    context.tell(shell::negativeNumberProblem(QStringLiteral("Уп."), typed));
    return false;
  }
  const std::optional<int> key = catalog::parseGoodsKey(document.cell(row, ColGoods));
  const std::optional<catalog::GoodsRecord> goods = key ? adder.goodsRow(*key) : std::nullopt;
  // Goods that are not found count as a pack size of 0, which makes the quantity 0. Otherwise 3
  // packs of 12 give 36.
  const Currency packSize = goods ? goods->FKOLUP : Currency();
  const std::optional<Currency> quantity = Currency::fromInt(count).checkedProduct(packSize);
  // A product that overflowed has no value, so one unit above the limit stands in for it and the
  // check refuses the line. The dereference of quantity below relies on that refusal.
  if (!adder.figuresFit(row, quantity.value_or(Currency::limit() + Currency::fromUnits(1)),
                        document.amount(row, ColPrice)))
    return false;
  document.setAmount(row, ColQuantity, *quantity);
  document.setCell(row, ColPacks, text);
  recalculate(row);
  return true;
}

// Works on the row it is given, not on currentRow, and refuses while a journal sale is shown. Zero
// is refused like unreadable text, with the sound and a message; a bad row returns false silently.
bool SaleDesk::editQuantity(int row, const QString& text) {
  if (document.journalView || row < 1 || row >= document.rowCount()) return false;
  QString reason;
  const std::optional<Currency> quantity = shell::readAmount(text, shell::AmountRule::Positive, &reason);
  if (!quantity) {
    adder.errorSound();
    context.tell(shell::fieldProblem(SaleDocument::columnTitles().at(ColQuantity), reason));
    return false;
  }
  if (!adder.figuresFit(row, *quantity, document.amount(row, ColPrice))) return false;
  document.setAmount(row, ColQuantity, *quantity);
  recalculate(row);
  return true;
}

// Overwrites whatever codes the line held. No quantity or price changes, so nothing is
// recalculated.
bool SaleDesk::applySize(const QString& sizeText) {
  const int row = document.currentRow;
  if (row < 1 || row >= document.rowCount() || document.cell(row, ColGoods).trimmed().isEmpty()) return false;
  document.setCell(row, ColCodes, sizeBarcode(document.cell(row, ColGoods), sizeText));
  return true;
}

}  // namespace sale
