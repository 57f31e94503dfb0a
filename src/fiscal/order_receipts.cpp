/*
 * Prints a one-line payment receipt for a cash order, with a separate routine for each of three
 * drivers. printCashOrderReceipt picks the entry by family and format, and the entry checks the
 * settings again, so calling it directly keeps to the same rule. The routines set properties or
 * parameters and then call the method that uses them, so the order of steps matters: link, line,
 * close of the receipt, release of the link. Only the newer driver's routine looks at beznal and
 * marks the shift as open in the session.
 */
#include "fiscal/order_receipts.h"

#include "fiscal/device_services.h"
#include "fiscal/receipt_line.h"
#include "fiscal/register_steps.h"

namespace fiscal {

namespace {

using shell::Currency;

// The newer driver's description of success. It is compared as a whole, so any other text, an
// empty one included, counts as an error and is shown to the operator.
const QString kNoErrors = QStringLiteral("Ошибок нет");

bool isFamily(FiscalContext& context, int frType) {
  return context.settings().checkfr && context.settings().fr_type == frType;
}

// Any kind other than 1 counts as goods, both here and in the header.
QString lineName(const CashOrderReceipt& order) {
  return order.kind == 1 ? QStringLiteral("Оплата услуг") : QStringLiteral("Оплата товара");
}

// The first family's services header reads "услуги", the second family's "услуг".
QString header(FiscalContext& context, const CashOrderReceipt& order, bool firstFamily) {
  const QString title = order.kind != 1 ? QStringLiteral("Оплата товара № док.")
                        : firstFamily   ? QStringLiteral("Оплата услуги № док.")
                                        : QStringLiteral("Оплата услуг № док.");
  // No space is added after the title: a service order with number 15 gives "Оплата услуги №
  // док.15" on the first family, followed by the time from the devices' clock.
  return title + order.number.trimmed() + QLatin1Char(' ') +
         context.devices.now().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

void firstFamily(FiscalContext& context, const CashOrderReceipt& order, bool format105) {
  // Read before the register is touched, so a bad text leaves no receipt open.
  const Currency amount = amountNumber(order.amountText);
  const int password = passwordNumber(context.registerSettings().E_pass_kas);
  auto drv = context.devices.create(QStringLiteral("Addin.DRvFR"));
  const auto print = [&](const QString& text) { printFirstFamilyText(*drv, text); };
  const auto noTaxes = [&] { clearFirstFamilyTaxes(*drv); };
  if (!format105) drv->set(QStringLiteral("Password"), password);
  drv->call(QStringLiteral("Connect"));
  drv->call(QStringLiteral("GetShortECRStatus"));
  // ResultCode tells of the last call, so the check below judges ContinuePrint in mode 3 and the
  // status query otherwise. On a refusal the routine leaves before OpenCheck, with no receipt
  // begun.
  if (drv->get(QStringLiteral("ECRMode")).toInt() == 3) drv->call(QStringLiteral("ContinuePrint"));
  if (drv->get(QStringLiteral("ResultCode")).toInt() != 0) {
    context.tell(QStringLiteral("Ошибка печати чека.ККМ не готова к выполнению операции"));
    drv->call(QStringLiteral("Disconnect"));
    return;
  }
  drv->set(QStringLiteral("CheckType"), 0);
  drv->call(QStringLiteral("OpenCheck"));
  if (format105) {
    drv->set(QStringLiteral("Password"), password);
    drv->set(QStringLiteral("TagNumber"), 1021);
    drv->set(QStringLiteral("TagType"), 7);
    drv->set(QStringLiteral("TagValueStr"), context.session().cashierFullName);
    drv->call(QStringLiteral("FNSendTag"));
  }
  print(QString(27, QLatin1Char('-')));
  print(header(context, order, true));
  print(QString(26, QLatin1Char('-')));
  drv->set(QStringLiteral("StringForPrinting"), lineName(order));
  drv->set(QStringLiteral("Price"), amount.toDouble());
  drv->set(QStringLiteral("Quantity"), 1);
  drv->set(QStringLiteral("Department"), 1);
  // Sale and CloseCheck each use the tax properties as they stand, so these are cleared before
  // both calls.
  noTaxes();
  drv->call(QStringLiteral("Sale"));
  drv->call(QStringLiteral("CheckSubTotal"));
  // The whole subtotal is paid in cash.
  drv->set(QStringLiteral("Summ1"), drv->get(QStringLiteral("Summ1")));
  // Summ1 keeps what CheckSubTotal put there, and the other three sums are zeroed so that no
  // earlier value counts as payment. For an order of 500 the close gets 500, 0, 0 and 0.
  for (int i = 2; i <= 4; ++i) drv->set(QStringLiteral("Summ%1").arg(i), 0);
  noTaxes();
  if (drv->call(QStringLiteral("CloseCheck")).toInt() != 0)
    context.tell(QStringLiteral("Ошибка печати чека. ККМ не готова к выполнению операции"));
  drv->call(QStringLiteral("CutCheck"));
  drv->call(QStringLiteral("Disconnect"));
}

// The amount comes from the cash book row alone; the amount field's text is not read for this
// driver.
void olderDriver(FiscalContext& context, const CashOrderReceipt& order) {
  auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
  const auto print = [&](const QString& text) { printOlderDriverText(*drv, text); };
  drv->set(QStringLiteral("ApplicationHandle"), registerWindowHandle(context));
  drv->set(QStringLiteral("DeviceEnabled"), true);
  drv->set(QStringLiteral("password"), context.registerSettings().E_pass_kas.trimmed());
  drv->set(QStringLiteral("mode"), 1);
  // The cashier who enters the mode: the receipt names them.
  drv->set(QStringLiteral("CashierName"), context.session().cashierFullName.trimmed());
  if (drv->call(QStringLiteral("setmode")).toInt() != 0) drv->set(QStringLiteral("DeviceEnabled"), false);
  print(header(context, order, false));
  print(QString(34, QLatin1Char('-')));
  drv->set(QStringLiteral("name"), lineName(order));
  drv->set(QStringLiteral("Price"), order.bookAmount.toDouble());
  drv->set(QStringLiteral("Quantity"), 1);
  drv->set(QStringLiteral("Department"), 1);
  drv->call(QStringLiteral("Registration"));
  print(QString(34, QLatin1Char('=')));
  drv->set(QStringLiteral("TypeClose"), 0);
  // A receipt that did not close is said, as the sale's receipt on this
  // driver says it: the operator must not take it for printed.
  const bool closed = drv->call(QStringLiteral("CloseCheck")).toInt() == 0;
  // The result of the close is held over this step, so the device is released before the operator
  // gets the message.
  drv->set(QStringLiteral("DeviceEnabled"), false);
  if (!closed) context.tell(QStringLiteral("Ошибка печати чека."));
}

void newerDriver(FiscalContext& context, const CashOrderReceipt& order) {
  // Parsed before the driver object is made, so a bad amount raises while the shared object is
  // still the earlier one.
  const Currency payment = amountNumber(order.amountText);
  // The object belongs to the shared device state and outlives this call, so the routine closes
  // the link at the end but does not release the object.
  DeviceObject& drv = newNewerDriver(context);
  const auto constant = [&](const char* name) { return drv.get(QString::fromLatin1(name)); };
  // Parameters gather in the driver until the next method takes them, so each group below must
  // stand before its own call.
  const auto param = [&](const QVariant& parameter, const QVariant& value) {
    drv.call(QStringLiteral("setParam"), {parameter, value});
  };
  const auto error = [&] { return drv.call(QStringLiteral("errorDescription")).toString(); };
  openNewerLink(drv, passwordNumber(factoryRegisterPassword()));
  // The cashier's name as tag 1021 with the log-in: the receipt names them.
  if (const QString cashier = context.session().cashierFullName.trimmed(); !cashier.isEmpty()) param(1021, cashier);
  drv.call(QStringLiteral("operatorLogin"));
  param(constant("LIBFPTR_PARAM_RECEIPT_TYPE"), constant("LIBFPTR_RT_SELL"));
  drv.call(QStringLiteral("openReceipt"));
  if (const QString e = error(); e != kNoErrors) context.tell(e);
  context.services.logs.WriteLogP(QStringLiteral("FR.openReceiptUSL"));
  param(constant("LIBFPTR_PARAM_COMMODITY_NAME"), lineName(order));
  // The line is priced from the cash book row, while the payment further down takes the number
  // from the amount field's text.
  param(constant("LIBFPTR_PARAM_PRICE"), order.bookAmount.toDouble());
  param(constant("LIBFPTR_PARAM_QUANTITY"), 1);
  param(constant("LIBFPTR_PARAM_TAX_TYPE"), constant("LIBFPTR_TAX_NO"));
  param(1212, 4);
  drv.call(QStringLiteral("registration"));
  param(constant("LIBFPTR_PARAM_PAYMENT_SUM"), payment.toDouble());
  param(constant("LIBFPTR_PARAM_PAYMENT_TYPE"),
        constant(order.beznal ? "LIBFPTR_PT_ELECTRONICALLY" : "LIBFPTR_PT_CASH"));
  drv.call(QStringLiteral("payment"));
  drv.call(QStringLiteral("closeReceipt"));
  // The error is read straight after closeReceipt because it tells only of the last call, and
  // checkDocumentClosed would replace it. A closed receipt also proves that the shift is open,
  // since a receipt cannot be registered outside one.
  if (const QString e = error(); e == kNoErrors)
    context.session().smena_open = true;
  else
    context.tell(e);
  drv.call(QStringLiteral("checkDocumentClosed"));
  drv.call(QStringLiteral("close"));
}

}  // namespace

// A family other than 0 and 1 prints nothing and gives no message.
void printCashOrderReceipt(FiscalContext& context, const CashOrderReceipt& order) {
  const shell::Settings& s = context.settings();
  if (!s.checkfr) return;
  if (s.fr_type == 0) {
    if (s.checkformat)
      PrintFR_shtrich105(context, order);
    else
      PrintFR_shtrich(context, order);
  } else if (s.fr_type == 1) {
    if (s.checkformat)
      PrintFR_atol105(context, order);
    else
      PrintFR_atol(context, order);
  }
}

void PrintFR_shtrich(FiscalContext& context, const CashOrderReceipt& order) {
  if (isFamily(context, 0)) firstFamily(context, order, false);
}

void PrintFR_shtrich105(FiscalContext& context, const CashOrderReceipt& order) {
  if (isFamily(context, 0)) firstFamily(context, order, true);
}

void PrintFR_atol(FiscalContext& context, const CashOrderReceipt& order) {
  if (isFamily(context, 1)) olderDriver(context, order);
}

void PrintFR_atol105(FiscalContext& context, const CashOrderReceipt& order) {
  if (!isFamily(context, 1)) return;
  if (context.settings().atol_10)
    newerDriver(context, order);
  else
    olderDriver(context, order);
}

}  // namespace fiscal
