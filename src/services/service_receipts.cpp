#include "services/service_receipts.h"

#include "fiscal/device_services.h"
#include "fiscal/register_steps.h"

namespace services {

namespace {

const QString kNoErrors = QStringLiteral("Ошибок нет");
const QString kNotReady = QStringLiteral("Ошибка печати чека.ККМ не готова к выполнению операции");
const QString kCloseRefused = QStringLiteral("Ошибка печати чека. ККМ не готова к выполнению операции");

bool isFamily(fiscal::FiscalContext& context, int frType) {
  return context.settings().checkfr && context.settings().fr_type == frType;
}

QString stamp(fiscal::FiscalContext& context) {
  return context.devices.now().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

Currency kopecks(Currency amount) { return amount.rounded(2, shell::Rounding::HalfAwayFromZero); }

// The first family's receipt: one sale line named by the heading, for the
// amount to pay. A return is a return receipt; a card pays as card.
struct FirstFamilyReceipt {
  QString heading;
  QString lineName;
  Currency price;
  int quantity = 1;
  bool isReturn = false;
  bool card = false;
  bool format105 = false;
  bool administrator = false;  // the one-off service logs in with the administrator's password
  QString cashier;
};

ReceiptOutcome firstFamily(fiscal::FiscalContext& context, const FirstFamilyReceipt& r) {
  const fiscal::RegisterSettings window = context.registerSettings();
  const int password = fiscal::passwordNumber(r.administrator ? window.E_pass_adm : window.E_pass_kas);
  auto drv = context.devices.create(QStringLiteral("Addin.DRvFR"));
  const auto print = [&](const QString& text) { fiscal::printFirstFamilyText(*drv, text); };
  const auto noTaxes = [&] { fiscal::clearFirstFamilyTaxes(*drv); };
  const auto refused = [&](const QString& text) {
    context.tell(text);
    drv->call(QStringLiteral("Disconnect"));
    return ReceiptOutcome::Refused;
  };
  if (!r.format105) drv->set(QStringLiteral("Password"), password);
  drv->call(QStringLiteral("Connect"));
  drv->call(QStringLiteral("GetShortECRStatus"));
  if (drv->get(QStringLiteral("ECRMode")).toInt() == 3) drv->call(QStringLiteral("ContinuePrint"));
  if (drv->get(QStringLiteral("ResultCode")).toInt() != 0) return refused(kNotReady);
  drv->set(QStringLiteral("CheckType"), r.isReturn ? 2 : 0);
  if (drv->call(QStringLiteral("OpenCheck")).toInt() != 0) return refused(kNotReady);
  if (r.format105) {
    // Tag 1203 (the cashier's tax number) is not sent: the program holds none.
    drv->set(QStringLiteral("Password"), password);
    drv->set(QStringLiteral("TagNumber"), 1021);
    drv->set(QStringLiteral("TagType"), 7);
    drv->set(QStringLiteral("TagValueStr"), r.cashier);
    drv->call(QStringLiteral("FNSendTag"));
  }
  print(QString(27, QLatin1Char('-')));
  print(r.heading);
  print(QString(26, QLatin1Char('-')));
  drv->set(QStringLiteral("StringForPrinting"), r.lineName);
  drv->set(QStringLiteral("Price"), r.price.toDouble());
  drv->set(QStringLiteral("Quantity"), r.quantity);
  drv->set(QStringLiteral("Department"), 1);
  noTaxes();
  if (drv->call(r.isReturn ? QStringLiteral("ReturnSale") : QStringLiteral("Sale")).toInt() != 0)
    return refused(kCloseRefused);
  drv->call(QStringLiteral("CheckSubTotal"));
  const QVariant total = drv->get(QStringLiteral("Summ1"));
  drv->set(QStringLiteral("Summ1"), r.card ? QVariant(0) : total);
  drv->set(QStringLiteral("Summ2"), r.card ? total : QVariant(0));
  for (int i = 3; i <= 4; ++i) drv->set(QStringLiteral("Summ%1").arg(i), 0);
  noTaxes();
  if (drv->call(QStringLiteral("CloseCheck")).toInt() != 0) return refused(kCloseRefused);
  drv->call(QStringLiteral("CutCheck"));
  drv->call(QStringLiteral("Disconnect"));
  return ReceiptOutcome::Printed;
}

FirstFamilyReceipt firstFamilyOf(fiscal::FiscalContext& context, const ServiceReceipt& receipt, bool format105) {
  FirstFamilyReceipt r;
  r.heading = QStringLiteral("Оплата услуги № док.") + receipt.number.trimmed() + u' ' + stamp(context);
  r.lineName = r.heading;
  // The line carries the amount to pay, so the register's subtotal is it.
  r.price = kopecks(receipt.amount);
  r.isReturn = receipt.isReturn;
  r.card = receipt.card;
  r.format105 = format105;
  r.cashier = receipt.cashier;
  return r;
}

// The older driver, set up for a cashier's work; false when it refused.
bool olderDriverReady(fiscal::FiscalContext& context, fiscal::DeviceObject& drv, const QVariant& password) {
  drv.set(QStringLiteral("ApplicationHandle"), fiscal::registerWindowHandle(context));
  drv.set(QStringLiteral("DeviceEnabled"), 1);
  drv.set(QStringLiteral("password"), password);
  drv.set(QStringLiteral("mode"), 1);
  if (drv.call(QStringLiteral("setmode")).toInt() == 0) return true;
  drv.set(QStringLiteral("DeviceEnabled"), 0);
  return false;
}

ReceiptOutcome olderDriver(fiscal::FiscalContext& context, const ServiceReceipt& receipt, bool printout,
                           bool format105) {
  auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
  const auto print = [&](const QString& text) { return fiscal::printOlderDriverText(*drv, text) == 0; };
  const auto refused = [&](const QString& text) {
    context.tell(text);
    drv->set(QStringLiteral("DeviceEnabled"), 0);
    return ReceiptOutcome::Refused;
  };
  if (!olderDriverReady(context, *drv, context.registerSettings().E_pass_kas.trimmed()))
    return refused(QStringLiteral("ККМ не готова к обработке операции."));
  if (printout) {
    const QString head =
        receipt.isReturn ? QStringLiteral("По абонементу (возврат) ") : QStringLiteral("По абонементу ");
    bool done = print(head + receipt.balance.toString() + QStringLiteral(" № док.") + receipt.number.trimmed() + u' ' +
                      stamp(context));
    done = print(QString(34, QLatin1Char('-'))) && done;
    for (const ReceiptItem& line : receipt.lines) {
      done = print(line.name.trimmed()) && done;
      done = print(line.price.toString() + QStringLiteral(" руб.")) && done;
    }
    drv->set(QStringLiteral("DeviceEnabled"), 0);
    return done ? ReceiptOutcome::Printed : refused(QStringLiteral("Ошибка печати."));
  }
  print(QStringLiteral("Оплата услуг № док.") + receipt.number.trimmed() + u' ' + stamp(context));
  print(QString(34, QLatin1Char('-')));
  for (const ReceiptItem& line : linesForAmount(receipt.lines, receipt.amount)) {
    drv->set(QStringLiteral("name"), line.name.trimmed());
    drv->set(QStringLiteral("Price"), line.price.toDouble());
    drv->set(QStringLiteral("Quantity"), line.quantity);
    drv->set(QStringLiteral("Department"), 1);
    if (drv->call(receipt.isReturn ? QStringLiteral("Return") : QStringLiteral("Registration")).toInt() != 0)
      return refused(QStringLiteral("Ошибка печати чека."));
  }
  print(QString(34, QLatin1Char('=')));
  // A card pays by card here too (type 1), as on the other registers.
  drv->set(QStringLiteral("TypeClose"), receipt.card ? 1 : 0);
  if (drv->call(QStringLiteral("CloseCheck")).toInt() != 0) return refused(QStringLiteral("Ошибка печати чека."));
  if (format105) drv->set(QStringLiteral("DeviceEnabled"), 0);
  return ReceiptOutcome::Printed;
}

ReceiptOutcome newerDriver(fiscal::FiscalContext& context, const ServiceReceipt& receipt) {
  fiscal::DeviceObject& drv = fiscal::newNewerDriver(context);
  const auto constant = [&](const char* name) { return drv.get(QString::fromLatin1(name)); };
  const auto param = [&](const QVariant& parameter, const QVariant& value) {
    drv.call(QStringLiteral("setParam"), {parameter, value});
  };
  const auto error = [&] { return drv.call(QStringLiteral("errorDescription")).toString(); };
  const auto refused = [&](const QString& text) {
    context.tell(text);
    drv.call(QStringLiteral("close"));
    return ReceiptOutcome::Refused;
  };
  fiscal::openNewerLink(drv, fiscal::passwordNumber(fiscal::factoryRegisterPassword()));
  drv.call(QStringLiteral("operatorLogin"));
  param(constant("LIBFPTR_PARAM_RECEIPT_TYPE"),
        constant(receipt.isReturn ? "LIBFPTR_RT_SELL_RETURN" : "LIBFPTR_RT_SELL"));
  drv.call(QStringLiteral("openReceipt"));
  // A receipt that did not open takes no lines: the rest would only be refused.
  if (const QString e = error(); e != kNoErrors) return refused(e);
  context.services.logs.WriteLogP(QStringLiteral("FR.openReceiptUSL"));
  for (const ReceiptItem& line : linesForAmount(receipt.lines, receipt.amount)) {
    param(constant("LIBFPTR_PARAM_COMMODITY_NAME"), line.name.trimmed());
    param(constant("LIBFPTR_PARAM_PRICE"), line.price.toDouble());
    param(constant("LIBFPTR_PARAM_QUANTITY"), line.quantity);
    param(constant("LIBFPTR_PARAM_TAX_TYPE"), constant("LIBFPTR_TAX_NO"));
    param(1212, 4);
    if (drv.call(QStringLiteral("registration")).toInt() != 0) return refused(error());
  }
  param(constant("LIBFPTR_PARAM_PAYMENT_SUM"), kopecks(receipt.amount).toDouble());
  param(constant("LIBFPTR_PARAM_PAYMENT_TYPE"),
        constant(receipt.card ? "LIBFPTR_PT_ELECTRONICALLY" : "LIBFPTR_PT_CASH"));
  drv.call(QStringLiteral("payment"));
  drv.call(QStringLiteral("closeReceipt"));
  if (const QString e = error(); e != kNoErrors) return refused(e);
  context.session().smena_open = true;
  drv.call(QStringLiteral("checkDocumentClosed"));
  drv.call(QStringLiteral("close"));
  return ReceiptOutcome::Printed;
}

}  // namespace

std::vector<ReceiptItem> linesForAmount(const std::vector<ReceiptItem>& lines, Currency amount) {
  Currency sum;
  for (const ReceiptItem& line : lines) sum += line.price.multiplied(Currency::fromInt(line.quantity));
  const Currency target = kopecks(amount);
  if (lines.empty() || sum == target || sum.isZero()) return lines;
  std::vector<ReceiptItem> fitted = lines;
  Currency given;
  for (std::size_t i = 0; i + 1 < fitted.size(); ++i) {
    ReceiptItem& line = fitted[i];
    line.price = kopecks(line.price.multiplied(target).divided(sum));
    given += line.price.multiplied(Currency::fromInt(line.quantity));
  }
  ReceiptItem& last = fitted.back();
  last.price = kopecks((target - given).divided(Currency::fromInt(last.quantity)));
  return fitted;
}

ReceiptOutcome PrintFR_shtrich(fiscal::FiscalContext& context, const ServiceReceipt& receipt) {
  if (!isFamily(context, 0)) return ReceiptOutcome::Skipped;
  return firstFamily(context, firstFamilyOf(context, receipt, false));
}

ReceiptOutcome PrintFR_shtrich105(fiscal::FiscalContext& context, const ServiceReceipt& receipt) {
  if (!isFamily(context, 0)) return ReceiptOutcome::Skipped;
  return firstFamily(context, firstFamilyOf(context, receipt, true));
}

ReceiptOutcome PrintFR_atol(fiscal::FiscalContext& context, const ServiceReceipt& receipt) {
  if (!isFamily(context, 1)) return ReceiptOutcome::Skipped;
  return olderDriver(context, receipt, receipt.subscription, false);
}

ReceiptOutcome PrintFR_atol105(fiscal::FiscalContext& context, const ServiceReceipt& receipt) {
  if (!isFamily(context, 1)) return ReceiptOutcome::Skipped;
  if (context.settings().atol_10) return newerDriver(context, receipt);
  return olderDriver(context, receipt, false, true);
}

ReceiptOutcome printServiceReceipt(fiscal::FiscalContext& context, const ServiceReceipt& receipt) {
  const shell::Settings& s = context.settings();
  if (!s.checkfr) return ReceiptOutcome::Skipped;
  if (s.fr_type == 0) return s.checkformat ? PrintFR_shtrich105(context, receipt) : PrintFR_shtrich(context, receipt);
  if (s.fr_type == 1) return s.checkformat ? PrintFR_atol105(context, receipt) : PrintFR_atol(context, receipt);
  return ReceiptOutcome::Skipped;
}

ReceiptOutcome printOneOffReceipt(fiscal::FiscalContext& context, const QString& number, const QString& service,
                                  Currency price, int quantity) {
  const QString heading = QStringLiteral("Оплата услуги № док.") + number.trimmed() + u' ' + stamp(context);
  if (isFamily(context, 0)) {
    FirstFamilyReceipt r;
    r.heading = heading;
    r.lineName = service.trimmed();
    r.price = price;
    r.quantity = quantity;
    r.administrator = true;
    return firstFamily(context, r);
  }
  if (!isFamily(context, 1)) return ReceiptOutcome::Skipped;
  auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
  const auto print = [&](const QString& text) { fiscal::printOlderDriverText(*drv, text); };
  const auto refused = [&](const QString& text) {
    context.tell(text);
    drv->set(QStringLiteral("DeviceEnabled"), 0);
    return ReceiptOutcome::Refused;
  };
  if (!olderDriverReady(context, *drv, fiscal::passwordNumber(fiscal::factoryRegisterPassword())))
    return refused(QStringLiteral("ККМ не готова к обработке операции."));
  print(heading);
  print(QString(34, QLatin1Char('-')));
  drv->set(QStringLiteral("Name"), service.trimmed());
  drv->set(QStringLiteral("Price"), price.toDouble());
  drv->set(QStringLiteral("Quantity"), quantity);
  drv->set(QStringLiteral("Department"), 1);
  if (drv->call(QStringLiteral("Registration")).toInt() != 0) return refused(QStringLiteral("Ошибка печати чека."));
  print(QString(34, QLatin1Char('=')));
  drv->set(QStringLiteral("TypeClose"), 0);
  if (drv->call(QStringLiteral("CloseCheck")).toInt() != 0) return refused(QStringLiteral("Ошибка печати чека."));
  drv->set(QStringLiteral("DeviceEnabled"), 0);
  return ReceiptOutcome::Printed;
}

}  // namespace services
