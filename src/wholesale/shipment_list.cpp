/*
 * Collects goods into a shipment list from scanned barcodes, typed codes and typed quantities. A
 * scan enters at SHKOD_V(), which tries package labels, in-store codes and then barcodes, and ends
 * in vibor2(), the one place where rows are added or grown. A typed code takes two steps: vibor()
 * finds the goods and stores them in request_, then enterQuantity() passes the quantity for them
 * to vibor2(). The Outcome tells the caller what happened, and currentRow follows the row
 * concerned. Questions, sounds, the choice among stock rows and the clock come through hooks that
 * may be unset.
 */
#include "wholesale/shipment_list.h"

#include "catalog/goods_list_query.h"
#include "catalog/goods_record.h"
#include "sale/barcode_recognition.h"
#include "sale/code_lookups.h"
#include "shell/db.h"

#include <algorithm>

namespace shipment {

namespace {

// The goods row a count needs: deleted goods are no goods here.
std::optional<catalog::GoodsRecord> liveGoods(shell::Db& db, int goods, bool excludeBlocked) {
  std::optional<catalog::GoodsRecord> row = catalog::loadGoods(db, goods);
  // FDEL matters only when the caller asks for it; a non-zero FUD always rules the goods out.
  if (!row || row->FUD != 0 || (excludeBlocked && row->FDEL == 1)) return std::nullopt;
  return row;
}

// A quantity typed by hand; refused, the operator is told what it must be.
std::optional<Currency> acceptedQuantity(const sale::SaleContext& context, const QString& text) {
  const std::optional<Currency> qty = readTypedQuantity(text);
  if (!qty)
    context.tell(QStringLiteral("Количество \"%1\" не принято: нужно число больше 0, не длиннее %2 знаков, "
                                "дробная часть через точку или запятую.")
                     .arg(text.trimmed())
                     .arg(kLongestQuantityText));
  return qty;
}

}  // namespace

const QStringList& columnTitles() {
  static const QStringList titles{QStringLiteral("N"),    QStringLiteral("Код"), QStringLiteral("Наименование"),
                                  QStringLiteral("Изм."), QStringLiteral("Уп."), QStringLiteral("Кол-во")};
  return titles;
}

const std::vector<int>& columnWidths() {
  static const std::vector<int> widths{35, 64, 504, 35, 64, 109};
  return widths;
}

// Parses a hand-typed quantity, or gives nothing if it is blank, too long, malformed, beyond the
// limit, or zero where zero is not allowed.
std::optional<Currency> readTypedQuantity(const QString& text, bool zeroAllowed) {
  const QString trimmed = text.trimmed();
  // The length is measured in UTF-8 bytes, not in characters.
  if (trimmed.isEmpty() || trimmed.toUtf8().size() > kLongestQuantityText) return std::nullopt;
  // Either mark, whatever the locale; a sign, a thousands separator or a
  // fifth decimal is no quantity a person meant.
  const qsizetype mark = std::max(trimmed.indexOf(u','), trimmed.indexOf(u'.'));
  // For "3,75" the mark is at 1, which leaves 4 - 1 - 1 = 2 decimals; "1,23456" leaves 5 and is
  // refused. Without a mark the index is -1 and the test is skipped.
  if (mark >= 0 && trimmed.size() - mark - 1 > 4) return std::nullopt;
  for (const QChar c : trimmed)
    if (!c.isDigit() && c != u',' && c != u'.') return std::nullopt;
  const std::optional<Currency> value = Currency::parse(trimmed);
  if (!value || !value->withinLimit()) return std::nullopt;
  if (value->isZero() ? !zeroAllowed : *value < Currency()) return std::nullopt;
  return value;
}

bool countsQuantity(const QString& unit) { return sale::measuredUnit(unit); }

ShipmentList::ShipmentList(const sale::SaleContext& context, ShipmentHooks hooks)
    : context_(context), hooks_(std::move(hooks)) {}

void ShipmentList::warn() {
  if (context_.settings().s_warn && hooks_.sound) hooks_.sound(context_.settings().fsound1);
}

void ShipmentList::errorSound() {
  if (context_.settings().s_err && hooks_.sound) hooks_.sound(context_.settings().fsound);
}

// Without a hook the answer is No, so callers must keep No as the course that needs no operator.
bool ShipmentList::ask(const QString& caption, const QString& text) {
  return hooks_.ask ? hooks_.ask(caption, text) : false;
}

// Applies only with acontr on and to goods of the warehouse named in sklad2. Tells the operator
// itself, so callers just return Refused.
bool ShipmentList::timeLocked(int goodsWarehouse) {
  const shell::Settings& s = context_.settings();
  if (!s.acontr || QString::number(goodsWarehouse) != s.sklad2.trimmed()) return false;
  const int hour = (hooks_.now ? hooks_.now() : QDateTime::currentDateTime()).time().hour();
  // Only the hour counts: with atime2 at 8 and atime1 at 22, entry is open from 8:00 to 21:59 and
  // locked from 22:00.
  if (hour >= s.atime2 && hour < s.atime1) return false;
  context_.tell(context_.mess(3, 60));
  return true;
}

// One question whatever the answer: Yes hands the entry field back for the
// next try, No ends; either way nothing was counted.
Outcome ShipmentList::notFound() {
  warn();
  ask(context_.mess(3, 43), context_.mess(3, 40));
  return Outcome::NotFound;
}

// Searches from the bottom, so among several rows of the same goods the latest one is found.
int ShipmentList::findRow(int goods) const {
  for (int row = rowCount() - 1; row >= 0; --row)
    if (rows_[static_cast<size_t>(row)].goods == goods) return row;
  return -1;
}

// Counts goods into the list: grows their existing row or appends a new one. Both refusals come
// before any change, so the list stays as it was.
Outcome ShipmentList::vibor2(Currency qty, int goods) {
  const shell::Settings& s = context_.settings();
  // With usn, farm or siz set, rows are never merged and each count adds its own row.
  const int found = (s.usn || s.farm || s.siz) ? -1 : findRow(goods);
  if (found >= 0) {
    ShipmentRow& row = rows_[static_cast<size_t>(found)];
    // A row of 2 that receives 5 becomes 7 if its unit counts quantities, otherwise 3: each count
    // is then one piece.
    const Currency grown = row.quantity + (countsQuantity(row.unit) ? qty : Currency::fromInt(1));
    if (!grown.withinLimit()) {
      context_.tell(QStringLiteral("Количество строки %1 больше допустимого %2: не прибавлено.")
                        .arg(row.number)
                        .arg(Currency::limit().toString()));
      return Outcome::Refused;
    }
    row.quantity = grown;
    ++row.packs;
    currentRow = found;
    return Outcome::Counted;
  }
  const std::optional<catalog::GoodsRecord> record = liveGoods(context_.db(), goods, false);
  if (!record) return notFound();
  // Checked for a new row only; a row that already exists has returned above.
  if (timeLocked(record->FSKLAD)) return Outcome::Refused;
  ShipmentRow row;
  row.number = rowCount() + 1;
  row.goods = record->FID;
  row.name = record->FDESCR.trimmed();
  row.unit = record->FIZM.trimmed();
  row.packs = 1;
  // The first quantity is taken whole, whatever the unit; the unit matters only when the row
  // grows.
  row.quantity = qty;
  rows_.push_back(row);
  currentRow = rowCount() - 1;
  return Outcome::Added;
}

// Tries the meanings of a code from the most specific to the most general. A labelled code that
// matches neither a package nor live in-store goods still falls through to the barcode lookup.
Outcome ShipmentList::SHKOD_V(const QString& scanned) {
  const QString code = scanned.trimmed();
  if (code.isEmpty()) return Outcome::Ignored;
  if (!sale::storableCode(code)) return notFound();
  shell::Db& db = context_.db();
  const QString prefix = code.left(2);
  // The configured prefix counts only when it is exactly two characters long, since it is compared
  // with the first two of the code.
  const bool labelled = prefix == QStringLiteral("98") || prefix == QStringLiteral("99") ||
                        (scannerPrefix.trimmed().size() == 2 && prefix == scannerPrefix.trimmed());
  // Codes starting with 999 go straight to the barcode lookup although they also begin with 99.
  if (labelled && !code.startsWith(QStringLiteral("999"))) {
    // A package label counts once, by its label; its barcode is not looked
    // up again.
    if (const std::optional<sale::PackingLabel> label = sale::findPackingLabel(db, code); label && label->goods != 0)
      return vibor2(label->quantity, label->goods);
    const sale::InStoreCode inStore = sale::readInStoreCode(code);
    if (code.size() <= 13 && inStore.goods && inStore.quantity && liveGoods(db, *inStore.goods, false)) {
      // A 99 code counts as one piece; the other prefixes use the quantity carried in the code.
      const Currency qty = code.startsWith(QStringLiteral("99")) ? Currency::fromInt(1) : *inStore.quantity;
      return vibor2(qty, *inStore.goods);
    }
  }
  return barcodeStep(code);
}

Outcome ShipmentList::barcodeStep(const QString& code) {
  shell::Db& db = context_.db();
  // An extra barcode settles the matter: if it has no goods, the main barcode is not tried.
  if (const std::optional<sale::ExtraBarcode> extra = sale::findExtraBarcode(db, code)) {
    if (extra->goods) return vibor2(Currency::fromInt(1), *extra->goods);
    return notFound();
  }
  if (context_.settings().farm) {
    const std::vector<sale::StockCandidate> rows = sale::stockCandidates(db, code);
    if (rows.empty()) return notFound();
    // With no one to choose, or no valid choice, the list is left alone rather than a stock row
    // being guessed.
    if (!hooks_.choose) return Outcome::Unchanged;
    const std::optional<size_t> pick = hooks_.choose(rows);
    if (!pick || *pick >= rows.size()) return Outcome::Unchanged;
    return vibor2(Currency::fromInt(1), rows[*pick].goods);
  }
  const int goods = sale::goodsByMainBarcode(db, code);
  if (goods == 0) return notFound();
  return vibor2(Currency::fromInt(1), goods);
}

Outcome ShipmentList::vibor(const QString& typed) {
  // Leading zeros go but the last character stays: "007" becomes "7", while "0" remains and is
  // refused below.
  QString code = typed.trimmed();
  while (code.size() > 1 && code.startsWith(u'0')) code.remove(0, 1);
  const std::optional<int> goods = catalog::parseGoodsKey(code);
  if (!goods || *goods <= 0) {
    errorSound();
    ask(context_.mess(3, 38), context_.mess(3, 50));
    return Outcome::Refused;
  }
  const int found = findRow(*goods);
  if (found >= 0) {
    warn();
    const ShipmentRow& row = rows_[static_cast<size_t>(found)];
    currentRow = found;
    // Yes leaves the list as it is; No, or nomess without asking, goes on to the quantity.
    if (!context_.settings().nomess && ask(context_.mess(3, 45), row.name + context_.mess(3, 44)))
      return Outcome::Unchanged;
    // Remembered for enterQuantity(), which knows the goods only from here.
    request_ = {
        row.goods, row.name,
        row.unit.contains(QStringLiteral("кг")) ? sale::QuantityColour::Fuchsia : sale::QuantityColour::Tooltip};
    return Outcome::NeedsQuantity;
  }
  const std::optional<catalog::GoodsRecord> record = liveGoods(context_.db(), *goods, context_.settings().black_m);
  if (record && timeLocked(record->FSKLAD)) return Outcome::Refused;
  if (!record) {
    warn();
    // Only after Yes is the record loaded again, this time including deleted goods, to tell the
    // operator that the code was deleted.
    if (ask(context_.mess(3, 43), context_.mess(3, 40))) {
      const std::optional<catalog::GoodsRecord> deleted = catalog::loadGoods(context_.db(), *goods);
      if (deleted && deleted->FUD == 1) context_.tell(code + QStringLiteral("-") + context_.mess(3, 62));
    }
    return Outcome::NotFound;
  }
  const QString unit = record->FIZM.trimmed();
  // "кг" is tested before "л", so a unit containing both gets the kilogram colour.
  request_ = {record->FID, record->FDESCR.trimmed(),
              unit.contains(QStringLiteral("кг"))  ? sale::QuantityColour::Fuchsia
              : unit.contains(QStringLiteral("л")) ? sale::QuantityColour::Olive
                                                   : sale::QuantityColour::Tooltip};
  return Outcome::NeedsQuantity;
}

// Needs a vibor() that returned NeedsQuantity. A refused text leaves request_ in place, so the
// operator can try again.
Outcome ShipmentList::enterQuantity(const QString& text) {
  const std::optional<Currency> qty = acceptedQuantity(context_, text);
  if (!qty) return Outcome::Refused;
  return vibor2(*qty, request_.goods);
}

bool ShipmentList::deleteCurrentRow() {
  if (currentRow < 0 || currentRow >= rowCount()) return false;
  rows_.erase(rows_.begin() + currentRow);
  // Deleting the last row moves the selection up one; deleting the only row gives -1, which the
  // check above rejects next time.
  if (currentRow >= rowCount()) currentRow = rowCount() - 1;
  return true;
}

bool ShipmentList::editPacks(int row, const QString& text) {
  if (row < 0 || row >= rowCount()) return false;
  bool ok = false;
  const int packs = text.trimmed().toInt(&ok);
  if (!ok || packs < 0) {
    context_.tell(QStringLiteral("Упаковки \"%1\" не приняты: нужно целое число не меньше 0.").arg(text.trimmed()));
    return false;
  }
  rows_[static_cast<size_t>(row)].packs = packs;
  return true;
}

// Replaces the quantity instead of adding to it, and leaves the packs alone.
bool ShipmentList::editQuantity(int row, const QString& text) {
  if (row < 0 || row >= rowCount()) return false;
  const std::optional<Currency> qty = acceptedQuantity(context_, text);
  if (!qty) return false;
  rows_[static_cast<size_t>(row)].quantity = *qty;
  return true;
}

// A row or column out of range gives an empty text, so a grid may ask for any cell.
QString ShipmentList::cell(int row, int column) const {
  if (row < 0 || row >= rowCount()) return {};
  const ShipmentRow& line = rows_[static_cast<size_t>(row)];
  switch (column) {
    case ColNumber:
      return QString::number(line.number);
    case ColGoods:
      return QString::number(line.goods);
    case ColName:
      return line.name;
    case ColUnit:
      return line.unit;
    case ColPacks:
      return QString::number(line.packs);
    case ColQuantity:
      return line.quantity.toString();
    default:
      return {};
  }
}

}  // namespace shipment
