/*
 * Carries out the quantity dialog's work on the sale: the typed text becomes a line's quantity, or
 * the line just added is taken away again. Call open first, since it sets the current row and the
 * repeat mode that the later steps read; enter may then be tried until it asks to close, or escape
 * gives up. Closing comes last and uses confirmed_ to tell whether the line is already settled.
 * Document and DeskState belong to the LineAdder and are changed in place.
 */
#include "sale/quantity_entry.h"

#include "shell/shared_routines.h"
#include "shell/text_input.h"
#include "stock/ledger_rows.h"

#include <QDate>
#include <stdexcept>

namespace sale {

namespace {

// Compared with the untrimmed text, so spaces count: nine characters pass, ten are refused.
constexpr qsizetype kMaxTextLength = 10;  // this many characters and more is no quantity

// A text or cell that is not what Enter needs: Enter does nothing.
class EntryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A blank or non-numeric cell throws instead of giving 0, which would look up the stock of a key
// that is not there.
int keyOf(const QString& cell) {
  bool ok = false;
  const int key = cell.trimmed().toInt(&ok);
  if (!ok) throw EntryError("not a key");
  return key;
}

}  // namespace

// Digits, backspace (8), Enter (13) and the comma pass unchanged, and a point becomes a comma.
// Minus and "l" are swallowed, while any other key types a 0.
std::optional<QChar> quantityDialogKey(QChar key) {
  const char16_t c = key.unicode();
  if ((c >= u'0' && c <= u'9') || c == 8 || c == 13 || c == u',') return key;
  if (c == u'.') return QChar(u',');
  if (c == u'-' || c == u'l') return std::nullopt;
  return QChar(u'0');
}

QuantityEntry::QuantityEntry(LineAdder& adder) : adder_(adder) {}

void QuantityEntry::open(const QuantityRequest& request) {
  request_ = request;
  confirmed_ = false;
  result_ = QuantityDialogResult::Kept;
  adder_.document.currentRow = request.row;
  adder_.state.quantityRepeatMode = request.repeatMode;
}

QuantityStep QuantityEntry::enter(const QString& text) {
  const SaleContext& context = adder_.context;
  if (text.trimmed().isEmpty() || text.size() >= kMaxTextLength) {
    adder_.errorSound();
    context.tell(context.mess(41, 4));
    return {};
  }
  QuantityStep step;
  Attempt attempt = Attempt::Stay;
  // A failure half-way must not leave half a quantity in the sale.
  const SaleDocument documentBefore = adder_.document;
  // Restored together with the document, because the write also changes last_qty and the repeat
  // mode.
  const DeskState stateBefore = adder_.state;
  try {
    attempt = writeQuantity(text, &step.clearEntry);
  } catch (const std::exception&) {
    adder_.document = documentBefore;
    adder_.state = stateBefore;
    attempt = Attempt::Stay;
    // The flag may have been set before the failure; the typed text has to stay for another try.
    step.clearEntry = false;
  }
  const SaleDocument& document = adder_.document;
  // Advice only: "1,5" pieces gets the message, but a quantity already written stays and the
  // dialog still closes.
  if (document.cell(document.currentRow, ColUnit).contains(QStringLiteral("шт")) && text.contains(u','))
    context.tell(context.mess(41, 3));
  if (attempt == Attempt::Written) {
    confirmed_ = true;
    result_ = QuantityDialogResult::Written;
    step.close = true;
  }
  return step;
}

QuantityEntry::Attempt QuantityEntry::writeQuantity(const QString& text, bool* clearEntry) {
  const SaleContext& context = adder_.context;
  const shell::Settings& settings = context.settings();
  SaleDocument& document = adder_.document;
  DeskState& state = adder_.state;

  const int row = document.currentRow;
  // Row 0 is not a goods line, so the valid rows run from 1 to rowCount() - 1.
  if (row < 1 || row >= document.rowCount()) throw EntryError("no line");
  QString reason;
  const std::optional<Currency> typed = shell::readAmount(text, shell::AmountRule::Positive, &reason);
  if (!typed) {
    adder_.errorSound();
    context.tell(shell::fieldProblem(QStringLiteral("Количество"), reason));
    return Attempt::Stay;
  }
  // What line `target` will hold: the typed quantity, or in repeat mode its
  // own plus the typed one; checked before anything is written.
  const auto fits = [&](int target) {
    // With 3 on the line and 2 typed, repeat mode tests 5; otherwise 2 is tested.
    std::optional<Currency> quantity = typed;
    if (state.quantityRepeatMode && !document.cell(target, ColQuantity).trimmed().isEmpty())
      quantity = document.amount(target, ColQuantity).checkedSum(*typed);
    // A sum that overflowed has no value, so one unit above the limit is passed instead, which
    // makes figuresFit refuse it and show its usual message.
    return adder_.figuresFit(target, quantity.value_or(Currency::limit() + Currency::fromUnits(1)),
                             document.amount(target, ColPrice));
  };
  const int goods = keyOf(document.cell(row, ColGoods));
  // Goods without a balance in the line's warehouse count as zero stock.
  const Currency stock =
      ::stock::currentStock(context.db(), keyOf(document.cell(row, ColWarehouse)), goods).value_or(Currency());
  // Must come before addToLine, which writes last_qty as it stands when the line has no quantity
  // yet.
  state.last_qty = *typed;

  if (*typed > stock && !document.isReturn() && settings.stop_ost) {
    const std::optional<catalog::GoodsRecord> record = adder_.goodsRow(goods);
    // Selling below stock needs both the setting and a minus sign in the goods' FSROK; a missing
    // goods row is refused as well.
    if (!(settings.minus_ost && record && record->FSROK.contains(u'-'))) {
      adder_.errorSound();
      context.tell(context.mess(41, 1));
      return Attempt::Stay;
    }
    adder_.warn();
    // Yes goes back to the entry, No carries on with the shortage.
    if (adder_.ask(context.mess(41, 1), context.mess(41, 2))) return Attempt::Stay;
    if (!fits(row)) return Attempt::Stay;
    *clearEntry = true;
    if (state.quantityRepeatMode) {
      addToLine(row, *typed);
    } else {
      document.setAmount(row, ColQuantity, *typed);
      adder_.recalculate(row);
    }
    // Logged only after the line is written, so a write that throws leaves no entry.
    logShortage(row);
    return Attempt::Written;
  }

  if (!state.quantityRepeatMode) {
    if (!fits(row)) return Attempt::Stay;
    document.setCell(row, ColCodes, state.scannedCode);
    if (settings.upak) document.setCell(row, ColPacks, QStringLiteral("1"));
    document.setAmount(row, ColQuantity, *typed);
    adder_.recalculate(row);
    return Attempt::Written;
  }
  // In repeat mode the line is looked up by the goods code given at opening, and the first match
  // takes the quantity.
  const QString code = request_.goods.trimmed();
  for (int line = 1; line < document.rowCount(); ++line) {
    if (document.cell(line, ColGoods) == code) {
      if (!fits(line)) return Attempt::Stay;
      addToLine(line, *typed);
      return Attempt::Written;
    }
  }
  // Thrown so that enter puts the document and state back and the dialog stays open.
  throw EntryError("the goods left the sale");
}

// The goods were in the sale already: the typed quantity adds to the line,
// and the line counts one pack more.
void QuantityEntry::addToLine(int row, Currency typed) {
  SaleDocument& document = adder_.document;
  DeskState& state = adder_.state;
  Currency packs;
  // A line with quantity 3 and 1 pack that gets 2 more ends with 5 and 2 packs. On a blank
  // quantity the typed value is written and packs become 0.
  if (!document.cell(row, ColQuantity).trimmed().isEmpty()) {
    state.last_qty = document.amount(row, ColQuantity) + typed;
    packs = document.amount(row, ColPacks) + Currency::fromInt(1);
  }
  document.setAmount(row, ColPacks, packs);
  document.setAmount(row, ColQuantity, state.last_qty);
  adder_.recalculate(row);
  // Cleared last, because the limit check and the choice of branch before this call depend on it.
  state.quantityRepeatMode = false;
}

void QuantityEntry::logShortage(int row) {
  // Uses the same replaceable clock as the sale-time control, so a test can fix the date in the
  // log.
  const QDate today = adder_.hooks.now ? adder_.hooks.now().date() : QDate::currentDate();
  adder_.context.services.logs.WriteLogP(QStringLiteral("vvod-minus-ost-") + today.toString(u"dd.MM.yyyy") +
                                         QStringLiteral(" - ") + adder_.document.cell(row, ColGoods));
}

QuantityStep QuantityEntry::escape() {
  SaleDocument& document = adder_.document;
  DeskState& state = adder_.state;
  QuantityStep step;
  step.close = true;
  try {
    // A confirmed repeat means the line was in the sale before the dialog, so it stays. Otherwise
    // the last line goes, since new lines are appended at the end.
    if (document.currentRow > 0 && !document.isEmpty() && !state.repeatFlag) {
      document.currentRow -= 1;
      document.removeLine(document.rowCount() - 1);
      step.lineRemoved = true;
    }
    adder_.totals();
  } catch (const std::exception&) {
    state.last_qty = Currency();
  }
  // Tells closing that the matter is settled; without it, the close that follows could remove a
  // second line.
  confirmed_ = true;
  state.repeatFlag = false;
  result_ = step.lineRemoved ? QuantityDialogResult::TakenBack : QuantityDialogResult::Kept;
  return step;
}

QuantityStep QuantityEntry::closing() {
  SaleDocument& document = adder_.document;
  DeskState& state = adder_.state;
  QuantityStep step;
  step.close = true;
  // Reached when the dialog is shut without a successful Enter or an Escape. The new line is
  // dropped, its line id given back and the entry row moved up, though not below 0.
  if (!confirmed_) {
    if (!document.isEmpty() && !state.repeatFlag && document.currentRow > 0) {
      state.lineId -= 1;
      if (state.entryRow > 0) state.entryRow -= 1;
      document.removeLine(document.currentRow);
      step.lineRemoved = true;
      result_ = QuantityDialogResult::TakenBack;
    }
    try {
      adder_.totals();
    } catch (const std::exception&) {
      // The grid is right; the totals follow with the next change.
    }
  }
  // Reset for the next opening, whichever way this one ended.
  confirmed_ = false;
  state.repeatFlag = false;
  state.quantityRepeatMode = false;
  return step;
}

std::optional<QString> QuantityEntry::weight(const std::function<QString()>& weigh) const {
  const SaleDocument& document = adder_.document;
  // Only goods whose unit contains "кг" are weighed; for others the scale is not asked.
  if (!weigh || !document.cell(document.currentRow, ColUnit).contains(QStringLiteral("кг"))) return std::nullopt;
  QString answer;
  try {
    answer = weigh();
  } catch (const std::exception& e) {
    // A scale that fails says so; the entry keeps what the seller typed.
    adder_.context.tell(QString::fromUtf8(e.what()));
    return std::nullopt;
  }
  // An answer beginning with "E" is not taken as a weight, and the entry is left alone.
  if (answer.startsWith(u'E')) return std::nullopt;
  // Six characters stay below the length limit of enter: "1.23456" is cut, not rounded, to
  // "1.2345".
  return answer.left(6);
}

}  // namespace sale
