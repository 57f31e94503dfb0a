/*
 * Emulates two programming interfaces of one cash register, both over the unit "register2": one
 * driven by named properties and a numeric mode, the other by numbered parameters set before each
 * command. A call arrives by name in perform, which answers simple queries itself and hands the
 * rest on to be checked against the device script and carried out on the emulation. The
 * emulation's refusal is then translated into the driver's own result code or error text, which
 * stays readable until a later command replaces it. The older driver must be enabled and put into
 * a mode first; the newer one must be opened, and its parameters are dropped after each command.
 */
#include "fiscal/second_family_drivers.h"

#include "fiscal/driver_answers.h"

#include <QStringList>

namespace fiscal {

namespace {

// The older driver's result codes (and kNoLink).
constexpr int kNotEnabled = -10;
constexpr int kWrongPassword = -3801;
// Also the answer to a method or report that the current mode does not offer.
constexpr int kWrongMode = -3802;
constexpr int kBadAmount = -3804;
constexpr int kNoPaper = -3807;
constexpr int kReceiptOpen = -3816;
// CloseCheck gives this itself, before it touches the payments.
constexpr int kReceiptClosed = -3817;
constexpr int kEmptyReceipt = -3820;
constexpr int kShiftClosed = -3821;
constexpr int kShiftExpired = -3822;
constexpr int kShiftAlreadyOpen = -3823;
constexpr int kPaymentShort = -3835;

// Position alone pairs a code with its refusal, so a refusal added in the middle of the enum needs
// its entry at the same place here and in newerText. Otherwise each later refusal would answer
// with its neighbour's code.
int olderCode(RegisterRefusal refusal) {
  // The code for each refusal, in the order RegisterRefusal declares them.
  return resultCodeOf({0, kNoLink, kWrongPassword, kShiftExpired, kShiftClosed, kShiftAlreadyOpen, kReceiptOpen,
                       kReceiptClosed, kEmptyReceipt, kPaymentShort, kNoPaper, kWrongMode, kBadAmount},
                      refusal);
}

// The newer driver reports each failure under the same error code, so this text is what tells one
// refusal from another.
QString newerText(RegisterRefusal refusal) {
  return refusalTextOf({u"Ошибок нет", u"Нет связи с ККТ", u"Неверный пароль", u"Смена превысила 24 часа",
                        u"Смена закрыта - операция невозможна", u"Смена уже открыта", u"Чек уже открыт",
                        u"Чек закрыт - операция невозможна", u"Пустой чек", u"Вносимая сумма меньше суммы чека",
                        u"Нет бумаги", u"Неверный тип чека", u"Неверная цена, количество или сумма позиции"},
                       refusal);
}

// The range includes the administrators 29 and 30, who may therefore sell as well. Text that is no
// number becomes 0 in toInt and is refused here.
bool cashierPassword(int password) { return password >= 1 && password <= 30; }
bool administratorPassword(int password) { return password == 29 || password == 30; }

}  // namespace

// ---------------------------------------------------------------- older driver

SecondFamilyOlderDriver::SecondFamilyOlderDriver(Devices& devices, const QString& progId)
    : EmulatedDevice(devices, progId, QStringLiteral("register2")),
      emulation_(devices, QStringLiteral("register2"), false) {
  // Apart from DeviceEnabled, an assignment does nothing at once: run reads the values when a
  // method is called. A sale line is thus Name, Price and Quantity assigned first, then
  // Registration.
  declareProperties({"ApplicationHandle", "DeviceEnabled", "Password", "Mode", "Caption", "Name", "Price", "Quantity",
                     "Department", "TypeClose", "ReportType", "StringForPrinting", "ResultCode", "ResultDescription",
                     "SessionOpened", "CheckState", "CashierName"});
  declareMethods({"SetMode", "ResetMode", "PrintString", "Registration", "Return", "CloseCheck", "GetStatus",
                  "CancelCheck", "Report", "OpenSession", "OpenDrawer", "ShowProperties"});
}

// Each text stands beside its code, so the order of the pairs is free, unlike the list in
// olderCode.
QString SecondFamilyOlderDriver::textOf(int code) {
  return resultTextOf({{0, u"Ошибок нет"},
                       {kNoLink, u"Нет связи"},
                       {kNotEnabled, u"Устройство не включено"},
                       {kWrongPassword, u"Неверный пароль"},
                       {kWrongMode, u"Неверный режим"},
                       {kBadAmount, u"Неверная цена, количество или сумма позиции"},
                       {kNoPaper, u"Нет бумаги"},
                       {kReceiptOpen, u"Чек уже открыт"},
                       {kReceiptClosed, u"Чек не открыт"},
                       {kEmptyReceipt, u"Пустой чек"},
                       {kShiftClosed, u"Смена закрыта"},
                       {kShiftExpired, u"Смена превысила 24 часа"},
                       {kShiftAlreadyOpen, u"Смена уже открыта"},
                       {kPaymentShort, u"Вносимая сумма меньше суммы чека"}},
                      code);
}

QVariant SecondFamilyOlderDriver::readProperty(const QString& name) {
  // The result and the enabled flag belong to the driver, not to the register, so they are
  // answered before the state is loaded.
  if (name == u"ResultCode") return resultCode_;
  if (name == u"ResultDescription") return textOf(resultCode_);
  if (name == u"DeviceEnabled") return enabled_;
  if (name == u"Mode") return value(name, mode_);
  emulation_.load();
  if (name == u"SessionOpened") return emulation_.state().shiftOpen ? 1 : 0;
  if (name == u"CheckState") {
    const RegisterState& s = emulation_.state();
    // 0 means no open receipt, 1 a sale, 2 a return. The kind is looked at only while a receipt is
    // open.
    return !s.receiptOpen ? 0 : s.receiptKind == ReceiptKind::Sale ? 1 : 2;
  }
  return value(name, 0);
}

// Only DeviceEnabled acts on assignment. Switching on can fail by script and then leaves the
// device off; switching off does not ask the script and succeeds.
void SecondFamilyOlderDriver::propertySet(const QString& name, const QVariant& value) {
  if (name != u"DeviceEnabled") return;
  if (!value.toBool()) {
    enabled_ = false;
    // Leaving the mode here means that after the next switch-on Registration answers kWrongMode
    // until SetMode is called again.
    mode_ = 0;
    resultCode_ = 0;
    return;
  }
  if (std::optional<ScriptedFailure> failure = scripted(name)) {
    enabled_ = false;
    // A scripted failure without a code carries 0, which the caller would read as success, so
    // kNoLink takes its place.
    resultCode_ = failure->code != 0 ? failure->code : kNoLink;
    return;
  }
  enabled_ = true;
  resultCode_ = 0;
}

// Stores the code as well as returning it, so that ResultCode and ResultDescription agree with
// what the method answered.
int SecondFamilyOlderDriver::finish(RegisterRefusal refusal) { return resultCode_ = olderCode(refusal); }

// ShowProperties works on a device that is off; other methods answer kNotEnabled without asking
// the script.
QVariant SecondFamilyOlderDriver::perform(const QString& name, const QVariantList& /*arguments*/) {
  if (name == u"ShowProperties") return resultCode_ = 0;
  if (!enabled_) return resultCode_ = kNotEnabled;
  // The script is asked once per call and the answer kept, because the same failure decides both
  // whether the command runs and whether its real result is replaced.
  const std::optional<ScriptedFailure> failure = scripted(name);
  if (failure && !failure->after) return resultCode_ = failure->code != 0 ? failure->code : kNoLink;
  // With a failure marked `after`, the register has already changed when the caller gets an error.
  // A sale may be closed although CloseCheck failed, and CheckState can then show whether the
  // receipt is still open.
  const int code = run(name);
  // Done, but the answer did not come back.
  if (failure) return resultCode_ = failure->code != 0 ? failure->code : kNoLink;
  return code;
}

// Commands that need no particular mode come first, Report checks its own, and whatever follows
// the mode test needs mode 1. A new command's place in this order therefore decides when it is
// allowed.
int SecondFamilyOlderDriver::run(const QString& name) {
  emulation_.load();
  if (name == u"GetStatus") return resultCode_ = 0;
  if (name == u"ResetMode") {
    mode_ = 0;
    return resultCode_ = 0;
  }
  if (name == u"SetMode") {
    // The password is given as a number or as its text.
    const int password = value(QStringLiteral("Password")).toString().trimmed().toInt();
    // The Mode property is only the request; mode_ is the mode in force and changes once both
    // checks below pass. A refused SetMode leaves the earlier mode standing.
    const int mode = value(QStringLiteral("Mode")).toInt();
    // Selling needs a password from 1 to 30, modes 2 and 3 need 29 or 30. Password 5 enters mode 1
    // but gets kWrongPassword for mode 3.
    const bool known = mode == 1 ? cashierPassword(password) : administratorPassword(password);
    // Tested before the password, so mode 7 answers kWrongMode whatever the password is.
    if (mode < 1 || mode > 3) return resultCode_ = kWrongMode;
    if (!known) return resultCode_ = kWrongPassword;
    mode_ = mode;
    // The cashier who entered the mode is the one its documents name.
    emulation_.cashier = value(QStringLiteral("CashierName")).toString().trimmed();
    return resultCode_ = 0;
  }
  if (name == u"OpenDrawer") {
    emulation_.openDrawer();
    return resultCode_ = 0;
  }
  if (name == u"PrintString") return finish(emulation_.printText(value(QStringLiteral("Caption")).toString()));
  // Answers 0 whether or not a receipt was open, and in each mode, so it can serve as a clean-up
  // after a failed sale.
  if (name == u"CancelCheck") {
    emulation_.cancelReceipt();
    return resultCode_ = 0;
  }
  if (name == u"Report") {
    const int type = value(QStringLiteral("ReportType")).toInt();
    // The type must match the mode: type 2 in mode 2 prints the X report, type 1 in mode 3 the Z
    // report. Type 1 in mode 2 is refused as kWrongMode.
    if (type == 2 && mode_ == 2) return finish(emulation_.xReport());
    if (type == 1 && mode_ == 3) return finish(emulation_.zReport());
    return resultCode_ = kWrongMode;
  }
  if (mode_ != 1) return resultCode_ = kWrongMode;
  if (name == u"OpenSession") return finish(emulation_.openShift());
  // This driver has no method that opens a receipt, so the kind goes to the emulation with each
  // line.
  if (name == u"Registration" || name == u"Return") {
    RegisterLine line;
    line.name = value(QStringLiteral("Name")).toString();
    line.price = Currency::fromVariant(value(QStringLiteral("Price")));
    line.quantity = Currency::fromVariant(value(QStringLiteral("Quantity")));
    // The line sum is rounded to kopecks, halves away from zero: 1.25 × 0.5 = 0.625 becomes 0.63.
    line.sum = line.price.multiplied(line.quantity).rounded(2, shell::Rounding::HalfAwayFromZero);
    line.department = value(QStringLiteral("Department"), 1).toInt();
    return finish(emulation_.addLine(name == u"Registration" ? ReceiptKind::Sale : ReceiptKind::Return, line));
  }
  if (name == u"CloseCheck") {
    const RegisterState& s = emulation_.state();
    // Checked before the payment is set, so that a call without an open receipt leaves no payment
    // behind.
    if (!s.receiptOpen) return resultCode_ = kReceiptClosed;
    // Closing as cash (type 0) or by card (type 1) pays the whole total.
    const int typeClose = value(QStringLiteral("TypeClose")).toInt();
    // With a total of 150.00, type 1 sets one card payment of 150.00. Another type sets no payment
    // here, and closeReceipt judges the receipt as it stands.
    if (typeClose == 0 || typeClose == 1) emulation_.setPayments({{typeClose == 0 ? Cash : Card, s.receiptTotal()}});
    return finish(emulation_.closeReceipt());
  }
  return resultCode_ = kWrongMode;
}

// ---------------------------------------------------------------- newer driver

const QHash<QString, QVariant>& SecondFamilyNewerDriver::constants() {
  // Built on first use and then shared by each instance, so an id read from one driver object is
  // valid for another.
  static const QHash<QString, QVariant> table = [] {
    QHash<QString, QVariant> t;
    // The two settings stand for text keys, not numbers; setSingleSetting files its value under
    // that text, and applySingleSettings looks up "UserPassword" by it.
    t.insert(QStringLiteral("LIBFPTR_SETTING_ACCESS_PASSWORD"), QStringLiteral("AccessPassword"));
    t.insert(QStringLiteral("LIBFPTR_SETTING_USER_PASSWORD"), QStringLiteral("UserPassword"));
    const char* const params[] = {"LIBFPTR_PARAM_DATA_TYPE",
                                  "LIBFPTR_PARAM_OPERATOR_ID",
                                  "LIBFPTR_PARAM_SHIFT_STATE",
                                  "LIBFPTR_PARAM_DATE_TIME",
                                  "LIBFPTR_PARAM_MODE",
                                  "LIBFPTR_PARAM_SUBMODE",
                                  "LIBFPTR_PARAM_RECEIPT_NUMBER",
                                  "LIBFPTR_PARAM_DOCUMENT_NUMBER",
                                  "LIBFPTR_PARAM_RECEIPT_TYPE",
                                  "LIBFPTR_PARAM_REPORT_TYPE",
                                  "LIBFPTR_PARAM_TEXT",
                                  "LIBFPTR_PARAM_COMMODITY_NAME",
                                  "LIBFPTR_PARAM_PRICE",
                                  "LIBFPTR_PARAM_QUANTITY",
                                  "LIBFPTR_PARAM_TAX_TYPE",
                                  "LIBFPTR_PARAM_DEPARTMENT",
                                  "LIBFPTR_PARAM_MARKING_CODE_TYPE",
                                  "LIBFPTR_PARAM_SUM",
                                  "LIBFPTR_PARAM_TAX_SUM",
                                  "LIBFPTR_PARAM_PAYMENT_TYPE",
                                  "LIBFPTR_PARAM_PAYMENT_SUM"};
    // Ids count up in list order: the first name gets 65536, the second 65537. They share params_
    // with plain tag numbers such as 1021 and 1162, and starting this high keeps the two from
    // colliding.
    int id = 65536;
    for (const char* p : params) t.insert(QString::fromLatin1(p), id++);
    // From here on the entries are values for parameters, not ids. Several are 0, which does no
    // harm because a value is compared only within its own parameter.
    t.insert(QStringLiteral("LIBFPTR_DT_STATUS"), 0);
    t.insert(QStringLiteral("LIBFPTR_RT_SELL"), 1);
    t.insert(QStringLiteral("LIBFPTR_RT_SELL_RETURN"), 2);
    t.insert(QStringLiteral("LIBFPTR_RT_CLOSE_SHIFT"), 0);
    t.insert(QStringLiteral("LIBFPTR_RT_X"), 2);
    t.insert(QStringLiteral("LIBFPTR_TAX_VAT18"), 1);
    t.insert(QStringLiteral("LIBFPTR_TAX_VAT10"), 2);
    t.insert(QStringLiteral("LIBFPTR_TAX_VAT0"), 5);
    t.insert(QStringLiteral("LIBFPTR_TAX_NO"), 6);
    t.insert(QStringLiteral("LIBFPTR_MCT_OTHER"), 0);
    t.insert(QStringLiteral("LIBFPTR_PT_CASH"), 0);
    t.insert(QStringLiteral("LIBFPTR_PT_ELECTRONICALLY"), 1);
    return t;
  }();
  return table;
}

// A name that is not in the table gives 0 without an error, and 0 is a real value for several
// constants, so the spelling must match the table exactly.
int SecondFamilyNewerDriver::constant(const char* name) { return constants().value(QString::fromLatin1(name)).toInt(); }

SecondFamilyNewerDriver::SecondFamilyNewerDriver(Devices& devices, const QString& progId)
    : EmulatedDevice(devices, progId, QStringLiteral("register2")),
      emulation_(devices, QStringLiteral("register2"), false) {
  // Declaring straight from the table lets a caller read each constant as a property, and a new
  // constant needs no second list.
  for (auto it = constants().cbegin(); it != constants().cend(); ++it) declareProperties({qPrintable(it.key())});
  declareMethods({"setSingleSetting",
                  "applySingleSettings",
                  "open",
                  "close",
                  "isOpened",
                  "operatorLogin",
                  "checkDocumentClosed",
                  "errorCode",
                  "errorDescription",
                  "setParam",
                  "queryData",
                  "getParamInt",
                  "getParamString",
                  "openShift",
                  "openReceipt",
                  "cancelReceipt",
                  "registration",
                  "receiptTotal",
                  "payment",
                  "receiptTax",
                  "closeReceipt",
                  "printText",
                  "beginNonfiscalDocument",
                  "endNonfiscalDocument",
                  "report",
                  "openDrawer"});
}

QVariant SecondFamilyNewerDriver::readProperty(const QString& name) { return constants().value(name); }

// Gives an invalid value when the caller did not set the parameter; registration relies on that to
// tell a missing department from a given one.
QVariant SecondFamilyNewerDriver::param(const char* name) const { return params_.value(constant(name)); }

// The caller sees only -1 and fetches the details afterwards with errorCode and errorDescription.
int SecondFamilyNewerDriver::fail(const QString& text) {
  errorCode_ = 1;
  errorText_ = text;
  return -1;
}

// Success overwrites the stored error too, so that an old failure is not reported after a good
// command.
int SecondFamilyNewerDriver::finish(RegisterRefusal refusal) {
  if (refusal == RegisterRefusal::None) {
    errorCode_ = 0;
    errorText_ = newerText(refusal);
    return 0;
  }
  return fail(newerText(refusal));
}

// Queries and setters are answered here and return early, so they neither clear the parameters nor
// overwrite the last error. That lets a caller set several parameters in a row, or read the code
// and then the text.
QVariant SecondFamilyNewerDriver::perform(const QString& name, const QVariantList& arguments) {
  if (name == u"errorDescription") return errorText_.isEmpty() ? newerText(RegisterRefusal::None) : errorText_;
  if (name == u"errorCode") return errorCode_;
  if (name == u"isOpened") return opened_;
  // Reads what the last queryData left, by parameter id; an id it did not fill gives 0.
  if (name == u"getParamInt") return results_.value(arguments.value(0).toInt()).toInt();
  if (name == u"getParamString") return results_.value(arguments.value(0).toInt()).toString();
  if (name == u"setParam") {
    if (arguments.size() != 2) throw DeviceError(QStringLiteral("setParam: нужны параметр и значение"));
    params_.insert(arguments[0].toInt(), arguments[1]);
    return 0;
  }
  if (name == u"setSingleSetting") {
    if (arguments.size() != 2) throw DeviceError(QStringLiteral("setSingleSetting: нужны настройка и значение"));
    pendingSettings_.insert(arguments[0].toString(), arguments[1]);
    return 0;
  }
  // A refused command loses its parameters as well, so a retry has to set them all again.
  const int result = run(name, arguments);
  // The parameters serve one method.
  params_.clear();
  return result;
}

int SecondFamilyNewerDriver::run(const QString& name, const QVariantList& arguments) {
  // Handled ahead of the script and the connection test, as settings are applied before open. The
  // password is only stored here; operatorLogin checks its range.
  if (name == u"applySingleSettings") {
    const QVariant password = pendingSettings_.value(QStringLiteral("UserPassword"));
    if (password.isValid()) userPassword_ = password.toInt();
    return finish(RegisterRefusal::None);
  }
  const std::optional<ScriptedFailure> failure = scripted(name);
  if (failure && !failure->after) {
    // A failed open also drops a connection that was open before, so later commands are refused
    // until an open succeeds.
    if (name == u"open") opened_ = false;
    return fail(failure->text.isEmpty() ? newerText(RegisterRefusal::NoLink) : failure->text);
  }
  const int result = act(name, arguments);
  // Done, but the answer did not come back.
  if (failure) return fail(failure->text.isEmpty() ? newerText(RegisterRefusal::NoLink) : failure->text);
  return result;
}

// The order is a chain of gates: open and close need nothing, the next group needs a connection,
// and the last group also needs an open receipt.
int SecondFamilyNewerDriver::act(const QString& name, const QVariantList& /*arguments*/) {
  if (name == u"open") {
    opened_ = true;
    return finish(RegisterRefusal::None);
  }
  if (name == u"close") {
    opened_ = false;
    return finish(RegisterRefusal::None);
  }
  if (!opened_) return fail(QStringLiteral("Соединение с ККТ не установлено"));
  emulation_.load();
  const RegisterState& s = emulation_.state();

  if (name == u"operatorLogin") {
    if (!cashierPassword(userPassword_)) return finish(RegisterRefusal::WrongPassword);
    // The cashier's name comes as tag 1021 with the log-in; the documents name them.
    emulation_.cashier = params_.value(1021).toString().trimmed();
    return finish(RegisterRefusal::None);
  }
  // The answer is success whether a receipt was cancelled or none was open, so it does not tell
  // the caller which happened.
  if (name == u"checkDocumentClosed") {
    // A document left open by a failed close is cancelled here.
    emulation_.cancelReceipt();
    return finish(RegisterRefusal::None);
  }
  if (name == u"queryData") {
    // Old answers are removed first, so getParamInt and getParamString cannot mix two queries.
    results_.clear();
    // 0 is a closed shift, 1 an open one, 2 an open one that has expired and needs its Z report.
    const int shiftState = !s.shiftOpen ? 0 : emulation_.shiftExpired() ? 2 : 1;
    results_.insert(constant("LIBFPTR_PARAM_SHIFT_STATE"), shiftState);
    results_.insert(constant("LIBFPTR_PARAM_RECEIPT_NUMBER"), s.receiptNumber);
    results_.insert(constant("LIBFPTR_PARAM_DOCUMENT_NUMBER"), s.documentNumber);
    results_.insert(constant("LIBFPTR_PARAM_RECEIPT_TYPE"), !s.receiptOpen                       ? 0
                                                            : s.receiptKind == ReceiptKind::Sale ? 1
                                                                                                 : 2);
    results_.insert(constant("LIBFPTR_PARAM_MODE"), s.receiptOpen ? 1 : 0);
    results_.insert(constant("LIBFPTR_PARAM_SUBMODE"), 0);
    results_.insert(constant("LIBFPTR_PARAM_OPERATOR_ID"), userPassword_);
    results_.insert(constant("LIBFPTR_PARAM_DATE_TIME"), devices().now());
    return finish(RegisterRefusal::None);
  }
  if (name == u"openShift") return finish(emulation_.openShift());
  if (name == u"openDrawer") {
    emulation_.openDrawer();
    return finish(RegisterRefusal::None);
  }
  if (name == u"printText") return finish(emulation_.printText(param("LIBFPTR_PARAM_TEXT").toString()));
  // Accepted without effect: printText prints by itself and does not need the bracket.
  if (name == u"beginNonfiscalDocument" || name == u"endNonfiscalDocument") return finish(RegisterRefusal::None);
  if (name == u"report") {
    const int type = param("LIBFPTR_PARAM_REPORT_TYPE").toInt();
    if (type == constant("LIBFPTR_RT_X")) return finish(emulation_.xReport());
    if (type == constant("LIBFPTR_RT_CLOSE_SHIFT")) return finish(emulation_.zReport());
    return fail(QStringLiteral("Неверный тип отчёта"));
  }
  if (name == u"openReceipt") {
    const int type = param("LIBFPTR_PARAM_RECEIPT_TYPE").toInt();
    // A missing type reads as 0, which is neither sale (1) nor return (2), so it is refused
    // instead of being taken for a sale.
    if (type != constant("LIBFPTR_RT_SELL") && type != constant("LIBFPTR_RT_SELL_RETURN"))
      return finish(RegisterRefusal::WrongKind);
    return finish(
        emulation_.openReceipt(type == constant("LIBFPTR_RT_SELL") ? ReceiptKind::Sale : ReceiptKind::Return));
  }
  if (name == u"cancelReceipt") {
    // Unlike checkDocumentClosed, this refuses when there is nothing to cancel.
    if (!s.receiptOpen) return finish(RegisterRefusal::ReceiptClosed);
    emulation_.cancelReceipt();
    return finish(RegisterRefusal::None);
  }
  // An unknown command also gets this refusal while no receipt is open; it reaches the last line
  // only during a receipt.
  if (!s.receiptOpen) return finish(RegisterRefusal::ReceiptClosed);
  if (name == u"registration") {
    RegisterLine line;
    line.name = param("LIBFPTR_PARAM_COMMODITY_NAME").toString();
    line.price = Currency::fromVariant(param("LIBFPTR_PARAM_PRICE"));
    line.quantity = Currency::fromVariant(param("LIBFPTR_PARAM_QUANTITY"));
    // Computed from price and quantity, not taken from the caller: 99.90 × 0.255 = 25.4745 becomes
    // 25.47.
    line.sum = line.price.multiplied(line.quantity).rounded(2, shell::Rounding::HalfAwayFromZero);
    line.department = param("LIBFPTR_PARAM_DEPARTMENT").isValid() ? param("LIBFPTR_PARAM_DEPARTMENT").toInt() : 1;
    line.tax = param("LIBFPTR_PARAM_TAX_TYPE").toString();
    line.marking = params_.value(1162).toByteArray();
    // The kind comes from the open receipt, so a line cannot disagree with what openReceipt chose.
    return finish(emulation_.addLine(s.receiptKind, line));
  }
  // Both are accepted without effect, and a sum passed with them is not compared with the receipt.
  if (name == u"receiptTotal" || name == u"receiptTax") return finish(RegisterRefusal::None);
  if (name == u"payment") {
    // Whatever is not cash counts as card; a missing type reads as 0 and so is cash.
    const int kind = param("LIBFPTR_PARAM_PAYMENT_TYPE").toInt() == constant("LIBFPTR_PT_CASH") ? Cash : Card;
    return finish(emulation_.addPayment(kind, Currency::fromVariant(param("LIBFPTR_PARAM_PAYMENT_SUM"))));
  }
  // Nothing here fills in a payment as the older CloseCheck does, so the payment calls must come
  // first.
  if (name == u"closeReceipt") return finish(emulation_.closeReceipt());
  return fail(QStringLiteral("Команда не поддерживается"));
}

}  // namespace fiscal
