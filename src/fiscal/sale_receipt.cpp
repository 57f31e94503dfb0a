#include "fiscal/sale_receipt.h"

#include "fiscal/device_services.h"
#include "fiscal/register_steps.h"
#include "shell/drill_points.h"

namespace fiscal {

namespace {

using shell::Currency;

const QString kSaleShiftNotOpen = QStringLiteral("Не открыта кассовая смена на ККМ.");
const QString kNoErrors = QStringLiteral("Ошибок нет");
const QString kSalePrintError = QStringLiteral("Ошибка печати чека.");

QVariant money(Currency amount) { return amount.toDouble(); }

Currency lineSum(const ReceiptLine& line) {
  return line.price.multiplied(line.quantity).rounded(2, shell::Rounding::HalfAwayFromZero);
}

void hidePaperWarning(FiscalContext& context) {
  if (context.hooks.hidePaperWarning) context.hooks.hidePaperWarning();
}

// Cancels what a failed receipt left open on the register, so that the next
// receipt does not carry its lines; a register that cannot even do this has
// already given its reason.
void cancelOnRegisterQuietly(DeviceObject& driver, const QString& member) {
  try {
    driver.call(member);
  } catch (const std::exception&) {
  }
}

// "Продажа 123 12.12.2026 10:00": the heading of the older receipts; a
// return's paper names the return ("Возврат", page 3 number 4).
QString headingLine(FiscalContext& context, const SaleReceipt& receipt) {
  return (context.mess(3, receipt.isReturn() ? 4 : 3) + QLatin1Char(' ') + receipt.number.trimmed()).trimmed() +
         QLatin1Char(' ') + context.devices.now().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

// ------------------------------------------------------------ first family, format 1.05

// Whether the first family's register shows its receipt still open. A
// receipt it does not show open (or a register that does not answer) may
// have been closed: this family keeps no count to tell.
bool firstFamilyReceiptStillOpen(DeviceObject& drv) {
  try {
    return drv.call(QStringLiteral("GetECRStatus")).toInt() == 0 &&
           drv.get(QStringLiteral("ECRMode")).toInt() == kFirstFamilyReceiptOpen;
  } catch (const std::exception&) {
    return false;
  }
}

// The cashier's name as tag 1021, as the cash-order receipts send it: the
// register knows no names of its own, and the paper's cashier line and the
// fiscal document take it from here. Its result is not looked at: a register
// without the tag prints the name of its own table.
void sendCashierName(DeviceObject& drv, const SaleReceipt& receipt) {
  if (receipt.cashier.trimmed().isEmpty()) return;
  drv.set(QStringLiteral("TagNumber"), 1021);
  drv.set(QStringLiteral("TagType"), 7);
  drv.set(QStringLiteral("TagValueStr"), receipt.cashier.trimmed());
  drv.call(QStringLiteral("FNSendTag"));
}

// The items, the payment and the close of an open first-family receipt. A
// refused item raises its description; a refused close is told and answers 0.
// `unanswered` as PrintFR105's `closeUnanswered`.
int firstFamily105Items(FiscalContext& context, DeviceObject& drv, const SaleReceipt& receipt, bool& unanswered) {
  const shell::Settings& s = context.settings();
  const RegisterSettings window = context.registerSettings();
  const bool sale = !receipt.isReturn();
  Currency total;
  for (const ReceiptLine& line : receipt.lines) {
    const Currency sum = lineSum(line);
    total += sum;
    drv.set(QStringLiteral("Price"), money(line.price));
    drv.set(QStringLiteral("Quantity"), money(line.quantity));
    drv.set(QStringLiteral("Summ1Enabled"), true);
    drv.set(QStringLiteral("Summ1"), money(sum));
    drv.set(QStringLiteral("TaxValueEnabled"), false);
    drv.set(QStringLiteral("Tax1"), s.num_nalog);
    drv.set(QStringLiteral("Department"), window.SpinEdit8);
    drv.set(QStringLiteral("PaymentTypeSign"), 4);
    drv.set(QStringLiteral("PaymentItemSign"), 1);
    drv.set(QStringLiteral("StringForPrinting"), line.name.trimmed());
    // FNOperation registers the item for both kinds; a Sale or ReturnSale
    // after it would put the item on the receipt a second time.
    if (drv.call(QStringLiteral("FNOperation")).toInt() != 0)
      throw DeviceError(drv.get(QStringLiteral("ResultCodeDescription")).toString());
    shell::drillPoint("receipt-line");
    for (const char* tax : {"Tax2", "Tax3", "Tax4"}) drv.set(QString::fromLatin1(tax), 0);
    if (sale && sendsMarking(line.marking)) {
      drv.set(QStringLiteral("BarCode"), line.marking.trimmed());
      drv.call(QStringLiteral("FNSendItemBarcode"));
    }
  }
  sendCashierName(drv, receipt);

  // A card pays a return back to the card, as it paid the sale.
  drv.set(QStringLiteral("Summ1"), money(receipt.ChBx_beznal ? Currency() : total));
  drv.set(QStringLiteral("Summ2"), money(receipt.ChBx_beznal ? total : Currency()));
  for (int i = 3; i <= 16; ++i) drv.set(QStringLiteral("Summ%1").arg(i), 0);
  clearFirstFamilyTaxes(drv);
  drv.set(QStringLiteral("TaxType"), s.num_sno);
  // From here until an answer says otherwise, the receipt may be on paper.
  unanswered = true;
  const int code = drv.call(QStringLiteral("FNCloseCheckEx")).toInt();
  if (code == 0) {
    unanswered = false;
    return 1;
  }
  if (firstFamilyReceiptStillOpen(drv)) unanswered = false;
  cancelOnRegisterQuietly(drv, QStringLiteral("CancelCheck"));
  // A negative code (the driver's own, not the register's) is not joined to the dash.
  context.tell((code < 0 ? QStringLiteral("Ошибка печати чека (код %1)").arg(code)
                         : QStringLiteral("Ошибка печати чека-") + QString::number(code)) +
               QStringLiteral(". Сбросьте состояние ККМ через тест-драйвер. "));
  return 0;
}

int firstFamily105(FiscalContext& context, const SaleReceipt& receipt, bool& unanswered) {
  auto drv = context.devices.create(QStringLiteral("Addin.DrvFR"));
  drv->set(QStringLiteral("Password"), passwordNumber(context.registerSettings().E_pass_kas));
  if (drv->call(QStringLiteral("Connect")).toInt() != 0)
    throw DeviceError(drv->get(QStringLiteral("ResultCodeDescription")).toString());
  hidePaperWarning(context);
  drv->set(QStringLiteral("CheckType"), receipt.isReturn() ? 2 : 1);
  // The first item opens the receipt on the register: whatever stops it
  // after that cancels it, or the next sale's receipt would carry its items.
  try {
    return firstFamily105Items(context, *drv, receipt, unanswered);
  } catch (const std::exception&) {
    if (unanswered && firstFamilyReceiptStillOpen(*drv)) unanswered = false;
    cancelOnRegisterQuietly(*drv, QStringLiteral("CancelCheck"));
    throw;
  }
}

// ------------------------------------------------------------ second family, newer driver

// The newer driver's steps, with the step shown after each call when the
// settings window's "отладка ККМ" is ticked.
class NewerDriverSteps {
 public:
  // What the driver said when it refused a step.
  struct Refused {
    QString reason;
  };

  NewerDriverSteps(FiscalContext& context, DeviceObject& drv)
      : context_(context), drv_(drv), debug_(context.registerSettings().chbx_otladka) {}

  QVariant constant(const char* name) { return drv_.get(QString::fromLatin1(name)); }
  void param(const QVariant& parameter, const QVariant& value) {
    drv_.call(QStringLiteral("setParam"), {parameter, value});
  }
  void param(const char* name, const QVariant& value) { param(constant(name), value); }
  void setting(const char* name, const QVariant& value) {
    drv_.call(QStringLiteral("setSingleSetting"), {constant(name), value});
    shown(QStringLiteral("FPTR.setSingleSetting"));
  }
  // True when the driver did it.
  bool call(const char* member) {
    const bool done = drv_.call(QString::fromLatin1(member)).toInt() == 0;
    shown(QStringLiteral("FPTR.") + QString::fromLatin1(member));
    return done;
  }
  // A step of the open receipt: a refused one stops the receipt.
  void step(const char* member) {
    if (!call(member)) throw Refused{error()};
  }
  QString error() { return drv_.call(QStringLiteral("errorDescription")).toString(); }
  void shown(const QString& step) {
    if (debug_) context_.tell(step);
  }
  void log(const QString& line) { context_.services.logs.WriteLogP(line); }

 private:
  FiscalContext& context_;
  DeviceObject& drv_;
  bool debug_;
};

const char* lineTaxOf(const QString& cb_nds) {
  if (cb_nds == u"2 - 10%") return "LIBFPTR_TAX_VAT10";
  if (cb_nds == u"7 - 20%(18%)") return "LIBFPTR_TAX_VAT18";
  return "LIBFPTR_TAX_NO";
}

int newerDriver105(FiscalContext& context, const SaleReceipt& receipt, bool& unanswered) {
  const bool sale = !receipt.isReturn();
  const QString cb_nds = context.registerSettings().cb_nds;

  // Every marking code and the VAT sum are read before the register is
  // touched: a bad one fails the receipt without leaving it half sent.
  std::vector<std::optional<QByteArray>> markings;
  for (const ReceiptLine& line : receipt.lines) {
    if (!sale || !sendsMarking(line.marking)) {
      markings.emplace_back();
      continue;
    }
    QString bad;
    markings.push_back(markingBytes(line.marking, &bad));
    if (!markings.back()) {
      context.tell(QStringLiteral("Чек не напечатан: в коде маркировки товара «%1» часть «%2» - не число от 0 до 255")
                       .arg(line.name.trimmed(), bad));
      return 0;
    }
  }
  const bool taxSumGiven = sale && cb_nds != u"6 - Не облагается" && receipt.chbx_nds_sale;
  const Currency taxSum = taxSumGiven ? amountNumber(receipt.e_sum_nds) : Currency();

  auto object = context.devices.create(QStringLiteral("AddIn.Fptr10"));
  NewerDriverSteps drv(context, *object);
  drv.setting("LIBFPTR_SETTING_ACCESS_PASSWORD", 0);
  drv.setting("LIBFPTR_SETTING_USER_PASSWORD", passwordNumber(factoryRegisterPassword()));
  drv.call("applySingleSettings");
  if (!drv.call("open")) {
    context.tell(drv.error());
    return 0;
  }
  // The cashier's name as tag 1021 with the log-in: the receipt names them.
  if (!receipt.cashier.trimmed().isEmpty()) drv.param(1021, receipt.cashier.trimmed());
  drv.call("operatorLogin");
  drv.call("checkDocumentClosed");
  if (const QString error = drv.error(); error != kNoErrors) context.tell(error);

  // Once the receipt is open, a refused step cancels it: closed as it
  // stands it would lack an item or its payment, and left open it would take
  // the next sale's items on top of its own.
  int result = 0;
  try {
    drv.param("LIBFPTR_PARAM_RECEIPT_TYPE", drv.constant(sale ? "LIBFPTR_RT_SELL" : "LIBFPTR_RT_SELL_RETURN"));
    drv.step("openReceipt");
    drv.log(QStringLiteral("FPTR.openReceipt"));

    // The register is paid what it registered: each line's price x quantity
    // to the kopeck. The window's sum to pay may differ by its rounding and
    // discounts, and a payment short of the lines fails the receipt.
    Currency total;
    for (size_t i = 0; i < receipt.lines.size(); ++i) {
      const ReceiptLine& line = receipt.lines[i];
      total += lineSum(line);
      drv.param("LIBFPTR_PARAM_COMMODITY_NAME", line.name.trimmed());
      drv.param("LIBFPTR_PARAM_PRICE", money(line.price));
      drv.param("LIBFPTR_PARAM_QUANTITY", money(line.quantity));
      drv.param("LIBFPTR_PARAM_TAX_TYPE", drv.constant(lineTaxOf(cb_nds)));
      if (markings[i]) {
        drv.log(QStringLiteral("Парсим маркировку"));
        drv.param("LIBFPTR_PARAM_MARKING_CODE_TYPE", drv.constant("LIBFPTR_MCT_OTHER"));
        drv.param(1162, *markings[i]);
        drv.log(QStringLiteral("Внесли маркировку"));
      }
      drv.param(1212, 1);
      drv.step("registration");
      shell::drillPoint("receipt-line");
    }

    drv.param("LIBFPTR_PARAM_SUM", money(total));
    drv.step("receiptTotal");
    drv.param("LIBFPTR_PARAM_PAYMENT_TYPE",
              drv.constant(receipt.ChBx_beznal ? "LIBFPTR_PT_ELECTRONICALLY" : "LIBFPTR_PT_CASH"));
    drv.param("LIBFPTR_PARAM_PAYMENT_SUM", money(total));
    drv.step("payment");
    drv.log(QStringLiteral("Внесли оплату чека ") + total.toString(2));

    if (sale) {
      if (cb_nds == u"6 - Не облагается") {
        drv.param("LIBFPTR_PARAM_TAX_TYPE", drv.constant("LIBFPTR_TAX_NO"));
      } else {
        if (cb_nds == u"5 - 0%") drv.param("LIBFPTR_PARAM_TAX_TYPE", drv.constant("LIBFPTR_TAX_VAT0"));
        if (receipt.chbx_nds_sale) {
          if (cb_nds == u"2 - 10%") drv.param("LIBFPTR_PARAM_TAX_TYPE", drv.constant("LIBFPTR_TAX_VAT10"));
          if (cb_nds == u"7 - 20%(18%)") drv.param("LIBFPTR_PARAM_TAX_TYPE", drv.constant("LIBFPTR_TAX_VAT18"));
        }
        drv.param("LIBFPTR_PARAM_TAX_SUM", money(taxSum));
        drv.step("receiptTax");
      }
      drv.log(QStringLiteral("Закончили с НДС "));
    }

    // From here until the driver says it closed, the receipt may be on paper.
    unanswered = true;
    object->call(QStringLiteral("closeReceipt"));
    drv.shown(QStringLiteral("Закрыли чек  FPTR.closeReceipt; "));
    if (const QString error = drv.error(); error == kNoErrors) {
      unanswered = false;
      result = 1;
      context.session().smena_open = true;
    } else {
      context.tell(error + QStringLiteral(" или неверный код маркировки"));
      cancelOnRegisterQuietly(*object, QStringLiteral("cancelReceipt"));
    }
    drv.call("checkDocumentClosed");
  } catch (const NewerDriverSteps::Refused& refused) {
    context.tell(refused.reason);
    cancelOnRegisterQuietly(*object, QStringLiteral("cancelReceipt"));
  } catch (const std::exception&) {
    cancelOnRegisterQuietly(*object, QStringLiteral("cancelReceipt"));
    cancelOnRegisterQuietly(*object, QStringLiteral("close"));
    throw;
  }
  drv.call("close");
  return result;
}

// ------------------------------------------------------------ older format

// A refused step of an older receipt cancels it: closed it would lack an
// item, left open it would take the next sale's items. The posting stands,
// so the cashier is told.
bool firstFamilyOlder(FiscalContext& context, const SaleReceipt& receipt) {
  auto drv = context.devices.create(QStringLiteral("Addin.DrvFR"));
  const auto print = [&](const QString& text) { printFirstFamilyText(*drv, text); };
  const auto noTaxes = [&] { clearFirstFamilyTaxes(*drv); };
  const auto done = [&](const QString& member) { return drv->call(member).toInt() == 0; };
  const auto refused = [&] {
    cancelOnRegisterQuietly(*drv, QStringLiteral("CancelCheck"));
    drv->call(QStringLiteral("Disconnect"));
    context.tell(kSalePrintError);
    return false;
  };
  drv->set(QStringLiteral("Password"), passwordNumber(context.registerSettings().E_pass_kas));
  drv->call(QStringLiteral("Connect"));
  hidePaperWarning(context);
  // Both kinds open as a sale; a return's items are registered as returns.
  drv->set(QStringLiteral("CheckType"), 0);
  if (!done(QStringLiteral("OpenCheck"))) return refused();
  const QString rule25(25, QLatin1Char('-'));
  print(rule25);
  print(QStringLiteral("Касса №") + QString::number(context.settings().nkas));
  print(QStringLiteral("Покупатель ") + receipt.buyerName);
  print(rule25);
  print(headingLine(context, receipt));
  print(rule25);

  Currency discount;
  for (const ReceiptLine& line : receipt.lines) {
    drv->set(QStringLiteral("StringForPrinting"), line.name.trimmed());
    drv->set(QStringLiteral("Price"), money(line.price));
    drv->set(QStringLiteral("Quantity"), money(line.quantity));
    drv->set(QStringLiteral("Department"), 1);
    noTaxes();
    if (!done(receipt.isReturn() ? QStringLiteral("ReturnSale") : QStringLiteral("Sale"))) return refused();
    drv->call(QStringLiteral("CheckSubTotal"));
    discount += line.discount;
  }
  print(QString(26, QLatin1Char('=')));
  // The subtotal is booked as cash, whatever the payment.
  drv->set(QStringLiteral("Summ1"), drv->get(QStringLiteral("Summ1")));
  for (int i = 2; i <= 4; ++i) drv->set(QStringLiteral("Summ%1").arg(i), 0);
  noTaxes();
  drv->set(QStringLiteral("StringForPrinting"), QString());
  const QString rule27(27, QLatin1Char('-'));
  const QString discountLine = QStringLiteral("ИТОГО скидка=") + discount.toString();
  print(rule27);
  print(discountLine);
  print(rule27);
  // Paid and change only where they have figures (a return has none): no line of bare captions.
  QStringList paid;
  if (!receipt.Edit3.trimmed().isEmpty()) paid << QStringLiteral("Внесено = ") + receipt.Edit3;
  if (!receipt.Edit4.trimmed().isEmpty()) paid << QStringLiteral("Сдача = ") + receipt.Edit4;
  if (!paid.isEmpty()) print(paid.join(QStringLiteral(" | ")));
  print(discountLine);
  print(QStringLiteral("==== СПАСИБО ЗА ПОКУПКУ ======"));
  drv->set(QStringLiteral("StringForPrinting"), QString());
  sendCashierName(*drv, receipt);
  if (!done(QStringLiteral("CloseCheck"))) return refused();
  drv->call(QStringLiteral("Disconnect"));
  return true;
}

bool olderDriver(FiscalContext& context, const SaleReceipt& receipt) {
  auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
  const auto print = [&](const QString& text) { printOlderDriverText(*drv, text); };
  const auto done = [&](const QString& member) { return drv->call(member).toInt() == 0; };
  const auto refused = [&] {
    cancelOnRegisterQuietly(*drv, QStringLiteral("CancelCheck"));
    drv->set(QStringLiteral("DeviceEnabled"), 0);
    context.tell(kSalePrintError);
    return false;
  };
  drv->set(QStringLiteral("ApplicationHandle"), registerWindowHandle(context));
  drv->set(QStringLiteral("DeviceEnabled"), 1);
  drv->set(QStringLiteral("Password"), passwordNumber(context.registerSettings().E_pass_kas.trimmed()));
  drv->set(QStringLiteral("Mode"), 1);
  // The cashier who enters the mode: the receipt names them.
  drv->set(QStringLiteral("CashierName"), receipt.cashier.trimmed());
  if (drv->call(QStringLiteral("SetMode")).toInt() != 0) {
    drv->set(QStringLiteral("DeviceEnabled"), 0);
    context.tell(QStringLiteral("ККМ АТОЛ заблокирована другой программой"));
  }
  print(headingLine(context, receipt));
  print(QString(28, QLatin1Char('-')));
  for (const ReceiptLine& line : receipt.lines) {
    drv->set(QStringLiteral("Name"), line.name.trimmed());
    drv->set(QStringLiteral("Price"), money(line.price));
    drv->set(QStringLiteral("Quantity"), money(line.quantity));
    drv->set(QStringLiteral("Department"), 1);
    if (!done(receipt.isReturn() ? QStringLiteral("Return") : QStringLiteral("Registration"))) return refused();
  }
  drv->set(QStringLiteral("TypeClose"), 0);
  if (!done(QStringLiteral("CloseCheck"))) return refused();
  drv->set(QStringLiteral("DeviceEnabled"), 0);
  return true;
}

}  // namespace

int PrintFR105(FiscalContext& context, const SaleReceipt& receipt, bool* closeUnanswered) {
  // Set where it stands also when a driver raises after the close was sent.
  bool ignored = false;
  bool& unanswered = closeUnanswered ? *closeUnanswered : ignored;
  unanswered = false;
  if (!context.state.printfr_flag) return 0;
  const shell::Settings& s = context.settings();
  int result = 0;
  if (s.fr_type == 0) {
    if (context.session().smena_open)
      result = firstFamily105(context, receipt, unanswered);
    else
      context.tell(kSaleShiftNotOpen);
  }
  // The newer driver opens a closed shift itself with the receipt.
  if (s.fr_type == 1 && s.atol_10) result = newerDriver105(context, receipt, unanswered);
  return result;
}

bool PrintFR(FiscalContext& context, const SaleReceipt& receipt) {
  if (!context.state.printfr_flag) return false;
  if (!context.session().smena_open) {
    context.tell(kSaleShiftNotOpen);
    return false;
  }
  const shell::Settings& s = context.settings();
  if (s.fr_type == 0) return firstFamilyOlder(context, receipt);
  if (s.fr_type == 1) return olderDriver(context, receipt);
  return false;
}

}  // namespace fiscal
