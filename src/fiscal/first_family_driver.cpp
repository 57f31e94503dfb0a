/*
 * Plays a register driver whose callers set properties, call a method without arguments and read
 * the outcome from ResultCode. perform deals with the methods that need no link and with scripted
 * failures, then hands over to run. There the checks come in a fixed order: link, loading the
 * register's state, password, open receipt. The work itself is done by emulation_, whose refusals
 * finish turns into this driver's codes. Property values stay from one call to the next, so each
 * call uses whatever was set last.
 */
#include "fiscal/first_family_driver.h"

#include "fiscal/driver_answers.h"

namespace fiscal {

namespace {

// Result codes callers see in ResultCode. codeOf gives them for refusals and textOf words them; a
// code without a line in textOf gets the general "Ошибка устройства" text.
constexpr int kShiftClosed = 22;
constexpr int kBadAmount = 51;
constexpr int kPaymentShort = 69;
constexpr int kReceiptOpen = 74;
constexpr int kShiftExpired = 78;
constexpr int kWrongPassword = 79;
constexpr int kReceiptClosed = 85;
constexpr int kShiftAlreadyOpen = 91;
constexpr int kNoPaper = 107;
constexpr int kEmptyReceipt = 114;
constexpr int kWrongMode = 115;

// The register's modes as `ECRMode` answers them.
constexpr int kModeShiftOpen = 2;
constexpr int kModeShiftExpired = 3;
constexpr int kModeShiftClosed = 4;
constexpr int kModeReceiptOpen = 8;

// The password the driver holds until a caller sets one: the register's
// factory administrator password, as the driver's own settings keep it.
constexpr int kDriverPassword = 30;

}  // namespace

FirstFamilyDriver::FirstFamilyDriver(Devices& devices, const QString& progId)
    : EmulatedDevice(devices, progId, QStringLiteral("register1")),
      emulation_(devices, QStringLiteral("register1"), false) {
  // The spelling here is the one readProperty, perform and run compare with, whatever case the
  // caller used. CloseCheck builds the names Summ1 to Summ16 from a number, so these must keep
  // exactly this form.
  declareProperties({"Password",
                     "Connected",
                     "ResultCode",
                     "ResultCodeDescription",
                     "ECRMode",
                     "CheckType",
                     "StringForPrinting",
                     "Price",
                     "Quantity",
                     "Department",
                     "Tax1",
                     "Tax2",
                     "Tax3",
                     "Tax4",
                     "Summ1Enabled",
                     "TaxValueEnabled",
                     "Summ1",
                     "Summ2",
                     "Summ3",
                     "Summ4",
                     "Summ5",
                     "Summ6",
                     "Summ7",
                     "Summ8",
                     "Summ9",
                     "Summ10",
                     "Summ11",
                     "Summ12",
                     "Summ13",
                     "Summ14",
                     "Summ15",
                     "Summ16",
                     "PaymentTypeSign",
                     "PaymentItemSign",
                     "BarCode",
                     "CustomerEmail",
                     "TagNumber",
                     "TagType",
                     "TagValueStr",
                     "TaxType",
                     "DrawerNumber",
                     "OperatorNumber"});
  declareMethods({"Connect",
                  "GetShortECRStatus",
                  "GetECRStatus",
                  "ContinuePrint",
                  "OpenCheck",
                  "PrintString",
                  "Sale",
                  "ReturnSale",
                  "FNOperation",
                  "FNSendItemBarcode",
                  "CheckSubTotal",
                  "FNSendCustomerEmail",
                  "FNSendTag",
                  "CloseCheck",
                  "FNCloseCheckEx",
                  "CancelCheck",
                  "CutCheck",
                  "OpenDrawer",
                  "OpenSession",
                  "FNOpenSession",
                  "PrintReportWithoutCleaning",
                  "PrintReportWithCleaning",
                  "ShowProperties",
                  "Disconnect",
                  "Free"});
}

// The table is read by position: BadAmount, the last refusal, is entry 12 and gives 51. If the
// enumeration outgrows the list, the entries left over are filled with 0, which callers read as
// success, so extend both together.
int FirstFamilyDriver::codeOf(RegisterRefusal refusal) {
  // The code for each refusal, in the order RegisterRefusal declares them.
  return resultCodeOf({0, kNoLink, kWrongPassword, kShiftExpired, kShiftClosed, kShiftAlreadyOpen, kReceiptOpen,
                       kReceiptClosed, kEmptyReceipt, kPaymentShort, kNoPaper, kWrongMode, kBadAmount},
                      refusal);
}

QString FirstFamilyDriver::textOf(int code) {
  return resultTextOf({{0, u"Ошибок нет"},
                       {kNoLink, u"Нет связи"},
                       {kShiftClosed, u"Смена закрыта - операция невозможна"},
                       {kBadAmount, u"Неверная цена, количество или сумма позиции"},
                       {kPaymentShort, u"Сумма всех видов оплаты меньше итога чека"},
                       {kReceiptOpen, u"Открыт чек - операция невозможна"},
                       {kShiftExpired, u"Смена превысила 24 часа"},
                       {kWrongPassword, u"Неверный пароль"},
                       {kReceiptClosed, u"Чек закрыт - операция невозможна"},
                       {kShiftAlreadyOpen, u"Смена открыта - операция невозможна"},
                       {kNoPaper, u"Нет чековой ленты"},
                       {kEmptyReceipt, u"В чеке нет позиций - операция невозможна"},
                       {kWrongMode, u"Команда не поддерживается в данном режиме"}},
                      code);
}

QVariant FirstFamilyDriver::readProperty(const QString& name) {
  // These four answer from the driver's own fields. A caller may set them, and the value is stored
  // and taped, but reading gives the driver's state.
  if (name == u"ResultCode") return resultCode_;
  if (name == u"ResultCodeDescription") return textOf(resultCode_);
  if (name == u"ECRMode") return ecrMode_;
  if (name == u"Connected") return connected_;
  if (name == u"Password") return value(name, kDriverPassword);
  // A property not yet set reads as the number 0, not as an empty value.
  return value(name, 0);
}

Currency FirstFamilyDriver::amount(const QString& property) const { return Currency::fromVariant(value(property)); }

int FirstFamilyDriver::finish(RegisterRefusal refusal) { return resultCode_ = codeOf(refusal); }

// Passwords 1 to 30 belong to cashiers; 29 and 30 to the administrators.
int FirstFamilyDriver::checkPassword(bool administrator) {
  // Text that is no number converts to 0 and is refused. Password 5 may sell, but gets 79 for a
  // report.
  const int password = value(QStringLiteral("Password"), kDriverPassword).toInt();
  const bool known = administrator ? (password == 29 || password == 30) : (password >= 1 && password <= 30);
  return known ? 0 : kWrongPassword;
}

RegisterLine FirstFamilyDriver::itemFromProperties(bool sumGiven) {
  RegisterLine line;
  line.name = value(QStringLiteral("StringForPrinting")).toString();
  line.price = amount(QStringLiteral("Price"));
  line.quantity = amount(QStringLiteral("Quantity"));
  // A given sum is taken as it stands and need not equal price times quantity. Otherwise the
  // product is rounded to kopecks, halves away from zero: 10.01 × 1.5 = 15.015 becomes 15.02.
  line.sum = sumGiven ? amount(QStringLiteral("Summ1"))
                      : line.price.multiplied(line.quantity).rounded(2, shell::Rounding::HalfAwayFromZero);
  line.department = value(QStringLiteral("Department"), 1).toInt();
  line.tax = value(QStringLiteral("Tax1"), 0).toString();
  return line;
}

QVariant FirstFamilyDriver::perform(const QString& name, const QVariantList& /*arguments*/) {
  // Answered before the script is asked, so these three methods neither fail by script nor add to
  // its call counts.
  if (name == u"ShowProperties") return resultCode_ = 0;
  if (name == u"Disconnect" || name == u"Free") {
    connected_ = false;
    return resultCode_ = 0;
  }
  const std::optional<ScriptedFailure> failure = scripted(name);
  if (failure && !failure->after) {
    // A failed Connect also drops an earlier link, so later commands answer kNoLink until a
    // Connect succeeds.
    if (name == u"Connect") connected_ = false;
    // A scripted failure without a code becomes kNoLink, because 0 would tell the caller that the
    // call succeeded.
    return resultCode_ = failure->code != 0 ? failure->code : kNoLink;
  }
  // A failure marked "after" still lets the command run. A Sale scripted so adds its line to the
  // receipt while the caller gets an error, and must find out from the register what was done.
  const int code = run(name);
  // Done, but the answer did not come back.
  if (failure) return resultCode_ = failure->code != 0 ? failure->code : kNoLink;
  return code;
}

int FirstFamilyDriver::run(const QString& name) {
  if (name == u"Connect") {
    connected_ = true;
    return resultCode_ = 0;
  }
  if (!connected_) return resultCode_ = kNoLink;
  // Loaded for each command before any check below looks at the shift or the receipt.
  emulation_.load();
  const RegisterState& state = emulation_.state();

  if (name == u"GetShortECRStatus" || name == u"GetECRStatus") {
    // The order decides when several states hold: an open receipt in an expired shift answers 3,
    // not 8, and an open receipt in a running shift 8, not 2. ECRMode keeps this answer until the
    // next status call, so a caller must ask again after opening or closing something.
    ecrMode_ = emulation_.shiftExpired() ? kModeShiftExpired
               : state.receiptOpen       ? kModeReceiptOpen
               : state.shiftOpen         ? kModeShiftOpen
                                         : kModeShiftClosed;
    return resultCode_ = 0;
  }
  if (name == u"ContinuePrint" || name == u"CutCheck")
    return finish(emulation_.paperOut() ? RegisterRefusal::NoPaper : RegisterRefusal::None);
  if (name == u"OpenDrawer") {
    emulation_.openDrawer();
    return resultCode_ = 0;
  }

  // The commands above run without a password check. From here on one is needed, and the two
  // reports take an administrator's.
  const bool report = name == u"PrintReportWithoutCleaning" || name == u"PrintReportWithCleaning";
  if (const int refused = checkPassword(report)) return resultCode_ = refused;

  if (name == u"PrintString")
    return finish(emulation_.printText(value(QStringLiteral("StringForPrinting")).toString()));
  if (name == u"OpenSession" || name == u"FNOpenSession") return finish(emulation_.openShift());
  if (name == u"PrintReportWithoutCleaning") return finish(emulation_.xReport());
  if (name == u"PrintReportWithCleaning") return finish(emulation_.zReport());
  if (name == u"OpenCheck") {
    // CheckType is numbered differently by the two methods that read it: here 0 is a sale and 2 a
    // return, in FNOperation 1 is a sale and 2 a return. Left unset it counts as 0, which opens a
    // sale here and is refused there.
    const int type = value(QStringLiteral("CheckType")).toInt();
    if (type != 0 && type != 2) return resultCode_ = kWrongMode;
    return finish(emulation_.openReceipt(type == 0 ? ReceiptKind::Sale : ReceiptKind::Return));
  }
  if (name == u"Sale" || name == u"ReturnSale")
    return finish(
        emulation_.addLine(name == u"Sale" ? ReceiptKind::Sale : ReceiptKind::Return, itemFromProperties(false)));
  if (name == u"FNOperation") {
    const int type = value(QStringLiteral("CheckType")).toInt();
    if (type != 1 && type != 2) return resultCode_ = kWrongMode;
    const bool sumGiven = value(QStringLiteral("Summ1Enabled")).toBool();
    return finish(
        emulation_.addLine(type == 1 ? ReceiptKind::Sale : ReceiptKind::Return, itemFromProperties(sumGiven)));
  }
  // The methods below work on an open receipt and share this one test; those above leave such
  // refusals to the emulation.
  if (!state.receiptOpen) return resultCode_ = kReceiptClosed;
  if (name == u"CancelCheck") {
    emulation_.cancelReceipt();
    return resultCode_ = 0;
  }
  if (name == u"FNSendItemBarcode")
    return finish(emulation_.markLastLine(value(QStringLiteral("BarCode")).toString().toUtf8()));
  if (name == u"CheckSubTotal") {
    // store bypasses the tape and propertySet, as this is the driver's answer and not a caller's
    // set. It overwrites Summ1, which CloseCheck reads as cash: a caller who leaves it alone pays
    // the exact total in cash.
    store(QStringLiteral("Summ1"), state.receiptTotal().toDouble());
    return resultCode_ = 0;
  }
  if (name == u"FNSendCustomerEmail") {
    emulation_.addNote(QStringLiteral("ПОКУПАТЕЛЬ ") + value(QStringLiteral("CustomerEmail")).toString());
    return resultCode_ = 0;
  }
  if (name == u"FNSendTag") {
    const int tag = value(QStringLiteral("TagNumber")).toInt();
    const QString text = value(QStringLiteral("TagValueStr")).toString();
    // Tag 1021 also sets the emulation's cashier; like the other tags it is added as a note too.
    if (tag == 1021) emulation_.cashier = text;
    emulation_.addNote(QStringLiteral("ТЕГ %1: %2").arg(tag).arg(text));
    return resultCode_ = 0;
  }
  if (name == u"CloseCheck" || name == u"FNCloseCheckEx") {
    // Summ1 is cash, and Summ2 to Summ16 are added up as one card payment: 100 in Summ1, 50 in
    // Summ2 and 25 in Summ4 give 100 cash and 75 card. Sums left from an earlier receipt count
    // again, so callers have to reset those they don't use.
    QMap<int, Currency> payments{{Cash, amount(QStringLiteral("Summ1"))}};
    Currency card;
    for (int i = 2; i <= 16; ++i) {
      const Currency paid = amount(QStringLiteral("Summ%1").arg(i));
      // Returns before setPayments, so a negative sum here leaves the emulation's payments as they
      // were.
      if (paid < Currency()) return resultCode_ = kBadAmount;
      card += paid;
    }
    // Without card money the map holds cash alone, not a card entry of zero.
    if (!card.isZero()) payments.insert(Card, card);
    emulation_.setPayments(payments);
    return finish(emulation_.closeReceipt());
  }
  // Meant for a method that is declared but has no branch above; with the receipt closed it would
  // already have been answered with kReceiptClosed.
  return resultCode_ = kWrongMode;
}

}  // namespace fiscal
