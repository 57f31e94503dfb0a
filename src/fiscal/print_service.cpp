// The print service's passes: one queued sale printed on the first family's register or on either driver of the
// second family, and what happens to the sale when the register did not print it.
#include "fiscal/print_service.h"

#include "fiscal/register_steps.h"
#include "shell/logs.h"

#include <functional>

namespace fiscal {

using shell::Currency;

namespace {

const QString kPrintError = QStringLiteral(
    "Ошибка печати чека. Временно, до устранения проблемы, отключите печать чеков из БД в меню "
    "Сервис/Система/Оборудование ");
const QString kShiftNotOpen = QStringLiteral("Смена не открыта!");
const QString kSecondFamilyLocked = QStringLiteral("ККМ АТОЛ заблокирована другой программой");
const QString kThanks = QStringLiteral("==== СПАСИБО ЗА ПОКУПКУ ======");

// The first family's register mode that the pass answers with ContinuePrint.
constexpr int kFirstFamilyContinueMode = 3;

// What a pass on the register came to. `done`: printed (or, for the older
// driver's empty document, its slip run out), so the sale is marked; else
// `message` for the operator and `reason` for the event log.
struct Printing {
  bool done = false;
  QString message;
  QString reason;
};

// The register refused a step of the receipt; the receipt cannot stand.
struct Refused {
  QString reason;
};

QString rule(int width, char c = '-') { return QString(width, QLatin1Char(c)); }

void hidePaperWarning(const FiscalContext& context) {
  if (context.hooks.hidePaperWarning) context.hooks.hidePaperWarning();
}

// Cancelling a receipt the failure left open; whatever the driver says now
// changes nothing for the sale, which stays queued, and the next pass
// cancels a receipt still open before it starts.
void cancelQuietly(DeviceObject& driver, const QString& member) {
  try {
    driver.call(member);
  } catch (const std::exception&) {
  }
}

void sendBuyerContact(FiscalContext& context, DeviceObject& drv) {
  QString contact = context.state.buyerContact.trimmed();
  if (contact.isEmpty()) contact = placeholderBuyerContact();
  drv.set(QStringLiteral("CustomerEmail"), contact);
  drv.call(QStringLiteral("FNSendCustomerEmail"));
}

Printing printFirstFamily(FiscalContext& context, const QueuedReceipt& job, bool format105) {
  const QString kas = context.registerSettings().E_pass_kas;
  auto driver = context.devices.create(QStringLiteral("Addin.DrvFR"));
  DeviceObject& drv = *driver;
  const auto reason = [&drv](const QString& member) {
    return member + QStringLiteral(": ") + drv.get(QStringLiteral("ResultCodeDescription")).toString();
  };
  const auto checked = [&](const QString& member) {
    if (drv.call(member).toInt() != 0) throw Refused{reason(member)};
  };
  const auto printLine = [&drv](const QString& text) { printFirstFamilyText(drv, text); };

  drv.set(QStringLiteral("Password"), passwordNumber(kas));
  drv.call(QStringLiteral("Connect"));
  drv.call(QStringLiteral("GetShortECRStatus"));
  const int mode = drv.get(QStringLiteral("ECRMode")).toInt();
  if (mode == kFirstFamilyContinueMode) drv.call(QStringLiteral("ContinuePrint"));
  if (drv.get(QStringLiteral("ResultCode")).toInt() != 0) {
    Printing failed{false, kPrintError, reason(QStringLiteral("Connect"))};
    drv.call(QStringLiteral("Disconnect"));
    return failed;
  }
  try {
    // A receipt an interrupted pass left open would take this sale's lines
    // on top of its own.
    if (mode == kFirstFamilyReceiptOpen) checked(QStringLiteral("CancelCheck"));
    hidePaperWarning(context);
    drv.set(QStringLiteral("CheckType"), format105 && job.isReturn ? 2 : 0);
    checked(QStringLiteral("OpenCheck"));
    if (format105) drv.set(QStringLiteral("Password"), passwordNumber(kas));
    sendBuyerContact(context, drv);
    if (!format105) {
      printLine(rule(27));
      printLine(receiptHeading(context, job.number, job.isReturn));
      printLine(rule(26));
    }
    for (const QueuedLine& line : job.lines) {
      drv.set(QStringLiteral("Price"), line.price.toVariant());
      drv.set(QStringLiteral("Quantity"), line.quantity.toVariant());
      if (format105) {
        drv.set(QStringLiteral("PaymentItemSign"), 1);
        drv.set(QStringLiteral("PaymentTypeSign"), 4);
        drv.set(QStringLiteral("Department"), context.settings().nkas);
      } else {
        drv.set(QStringLiteral("Department"), 1);
      }
      clearFirstFamilyTaxes(drv);
      drv.set(QStringLiteral("StringForPrinting"), line.name);
      checked(job.isReturn ? QStringLiteral("ReturnSale") : QStringLiteral("Sale"));
      checked(QStringLiteral("CheckSubTotal"));
    }
    // The subtotal the register computed is what the buyer pays, in the way
    // the document was paid.
    const QVariant subtotal = drv.get(QStringLiteral("Summ1"));
    drv.set(QStringLiteral("Summ1"), job.card ? QVariant(0) : subtotal);
    drv.set(QStringLiteral("Summ2"), job.card ? subtotal : QVariant(0));
    for (int summ = 3; summ <= (format105 ? 16 : 4); ++summ) drv.set(QStringLiteral("Summ%1").arg(summ), 0);
    clearFirstFamilyTaxes(drv);
    if (format105) drv.set(QStringLiteral("TaxType"), 0);
    drv.set(QStringLiteral("StringForPrinting"), kThanks);
    checked(QStringLiteral("CloseCheck"));
  } catch (const Refused& refused) {
    cancelQuietly(drv, QStringLiteral("CancelCheck"));
    drv.call(QStringLiteral("Disconnect"));
    return {false, kPrintError, refused.reason};
  } catch (const std::exception&) {
    cancelQuietly(drv, QStringLiteral("CancelCheck"));
    throw;
  }
  drv.call(QStringLiteral("Disconnect"));
  // The contact was the buyer's of this receipt, not of the ones after it.
  context.state.buyerContact.clear();
  return {true, {}, {}};
}

Printing printSecondFamilyOlder(FiscalContext& context, const QueuedReceipt& job) {
  if (!context.session().smena_open) return {false, kShiftNotOpen, {}};
  auto driver = context.devices.create(QStringLiteral("AddIn.FprnM45"));
  DeviceObject& drv = *driver;
  const auto checked = [&drv](const QString& member) {
    const int code = drv.call(member).toInt();
    if (code != 0) throw Refused{member + QStringLiteral(": ") + QString::number(code)};
  };
  const auto printLine = [&drv](const QString& text) { printOlderDriverText(drv, text); };

  drv.set(QStringLiteral("ApplicationHandle"), registerWindowHandle(context));
  drv.set(QStringLiteral("DeviceEnabled"), 1);
  drv.set(QStringLiteral("Password"), context.registerSettings().E_pass_kas.trimmed());
  hidePaperWarning(context);
  drv.set(QStringLiteral("Mode"), 1);
  if (const int code = drv.call(QStringLiteral("SetMode")).toInt(); code != 0) {
    // Printing on regardless would only fail at the close.
    drv.set(QStringLiteral("DeviceEnabled"), 0);
    return {false, kSecondFamilyLocked, QStringLiteral("SetMode: ") + QString::number(code)};
  }
  try {
    // A receipt an interrupted pass left open would take this sale's lines too.
    if (drv.get(QStringLiteral("CheckState")).toInt() != 0) checked(QStringLiteral("CancelCheck"));
    printLine(receiptHeading(context, job.number, job.isReturn));
    printLine(rule(34));
    Currency discount;
    for (const QueuedLine& line : job.lines) {
      drv.set(QStringLiteral("Name"), line.name);
      drv.set(QStringLiteral("Price"), line.price.toVariant());
      drv.set(QStringLiteral("Quantity"), line.quantity.toVariant());
      drv.set(QStringLiteral("Department"), 1);
      checked(job.isReturn ? QStringLiteral("Return") : QStringLiteral("Registration"));
      discount += line.discount;
    }
    printLine(QStringLiteral("Сумма скидки=") + discount.toString());
    printLine(kThanks);
    drv.set(QStringLiteral("TypeClose"), 0);
    // A document without lines gets its slip and no receipt.
    if (!job.lines.empty()) checked(QStringLiteral("CloseCheck"));
  } catch (const Refused& refused) {
    cancelQuietly(drv, QStringLiteral("CancelCheck"));
    drv.set(QStringLiteral("DeviceEnabled"), 0);
    return {false, kPrintError, refused.reason};
  } catch (const std::exception&) {
    cancelQuietly(drv, QStringLiteral("CancelCheck"));
    drv.set(QStringLiteral("DeviceEnabled"), 0);
    throw;
  }
  drv.set(QStringLiteral("DeviceEnabled"), 0);
  return {true, {}, {}};
}

Printing printSecondFamilyNewer(FiscalContext& context, const QueuedReceipt& job) {
  if (!context.session().smena_open) return {false, kShiftNotOpen, {}};
  DeviceObject& drv = newNewerDriver(context);
  const auto constant = [&drv](const char* name) { return drv.get(QString::fromLatin1(name)); };
  const auto param = [&](const char* name, const QVariant& value) {
    drv.call(QStringLiteral("setParam"), {constant(name), value});
  };
  const auto checked = [&drv](const QString& member) {
    if (drv.call(member).toInt() != 0)
      throw Refused{member + QStringLiteral(": ") + drv.call(QStringLiteral("errorDescription")).toString()};
  };

  const RegisterSettings window = context.registerSettings();
  openNewerLink(drv, passwordNumber(window.E_pass_kas));
  drv.call(QStringLiteral("operatorLogin"));
  // Also cancels a receipt an interrupted pass left open.
  drv.call(QStringLiteral("checkDocumentClosed"));
  try {
    param("LIBFPTR_PARAM_RECEIPT_TYPE", constant(job.isReturn ? "LIBFPTR_RT_SELL_RETURN" : "LIBFPTR_RT_SELL"));
    checked(QStringLiteral("openReceipt"));
    hidePaperWarning(context);
    param("LIBFPTR_PARAM_TEXT", receiptHeading(context, job.number, job.isReturn));
    drv.call(QStringLiteral("printText"));
    const int department = window.SpinEdit8 != 0 ? window.SpinEdit8 : 1;
    for (const QueuedLine& line : job.lines) {
      param("LIBFPTR_PARAM_COMMODITY_NAME", line.name);
      param("LIBFPTR_PARAM_PRICE", line.price.toVariant());
      param("LIBFPTR_PARAM_QUANTITY", line.quantity.toVariant());
      param("LIBFPTR_PARAM_TAX_TYPE", constant("LIBFPTR_TAX_NO"));
      param("LIBFPTR_PARAM_DEPARTMENT", department);
      checked(QStringLiteral("registration"));
    }
    param("LIBFPTR_PARAM_PAYMENT_SUM", job.paymentSum().toVariant());
    param("LIBFPTR_PARAM_PAYMENT_TYPE", constant(job.card ? "LIBFPTR_PT_ELECTRONICALLY" : "LIBFPTR_PT_CASH"));
    checked(QStringLiteral("payment"));
    checked(QStringLiteral("closeReceipt"));
    drv.call(QStringLiteral("checkDocumentClosed"));
  } catch (const Refused& refused) {
    cancelQuietly(drv, QStringLiteral("cancelReceipt"));
    return {false, kPrintError, refused.reason};
  } catch (const std::exception&) {
    cancelQuietly(drv, QStringLiteral("cancelReceipt"));
    throw;
  }
  return {true, {}, {}};
}

using Printer = std::function<Printing(FiscalContext&, const QueuedReceipt&)>;

// Whether the database answers a query now (connecting again if it must).
bool databaseAnswers(shell::Db& db) {
  try {
    db.scalar(QStringLiteral("select 1 from RDB$DATABASE"));
    return true;
  } catch (const shell::DbError&) {
    return false;
  }
}

void runPass(FiscalContext& context, bool withEmpty, const Printer& print) {
  shell::Db& db = context.services.db();
  if (!printServiceMayRun(db)) return;
  if (context.hooks.setPrintTimerInterval) {
    const int interval = context.settings().i_kkm;
    context.hooks.setPrintTimerInterval(interval > 0 ? interval : 700);
  }
  QString number;
  Printing outcome;
  qint64 claimed = 0;
  bool databaseFailed = false;
  bool serverGone = false;  // the failure was the connection's
  try {
    if (const qint64 printed = context.state.printedUnmarked; printed != 0) {
      markReceiptPrinted(db, printed);
      context.state.printedUnmarked = 0;
      return;
    }
    const std::optional<QueuedReceipt> job = nextQueuedReceipt(db, withEmpty);
    context.state.printQueueFailure.clear();
    if (!job) return;
    number = job->number;
    // Desks sharing the queue: the one whose claim took the row prints it.
    if (!claimQueuedReceipt(db, job->key)) return;
    claimed = job->key;
    outcome = print(context, *job);
    if (outcome.done) {
      // Kept until the mark is committed: a sale the register printed is
      // marked by the next pass if this mark fails, never printed twice.
      context.state.printedUnmarked = job->key;
      markReceiptPrinted(db, job->key);
      context.state.printedUnmarked = 0;
      return;
    }
  } catch (const shell::DbError& error) {
    outcome = {false, error.text(), {}};
    databaseFailed = true;
    serverGone = error.isConnectionLost() || db.connectionLost();
  } catch (const std::exception& error) {
    outcome = {false, QString::fromUtf8(error.what()), {}};
  }
  // A receipt that did not print goes back to the queue; one on paper whose
  // mark failed stays taken until the next pass marks it.
  if (claimed != 0 && context.state.printedUnmarked != claimed) {
    try {
      releaseQueuedReceipt(db, claimed);
    } catch (const shell::DbError& error) {
      context.services.logs.WriteLog(shell::logTimeStamp(), QStringLiteral("Служба печати чеков: документ ") + number +
                                                                QStringLiteral(" не возвращён в очередь: ") +
                                                                error.text());
    }
  }
  if (databaseFailed) {
    // The reason, with the statement and the server's words, is for the
    // event log; once while it lasts.
    if (context.state.printQueueFailure != outcome.message) {
      context.state.printQueueFailure = outcome.message;
      context.services.logs.WriteLog(
          shell::logTimeStamp(), QStringLiteral("Служба печати чеков: ошибка базы данных, очередь ждёт") +
                                     (number.isEmpty() ? QString() : QStringLiteral(" (документ ") + number + u')') +
                                     QStringLiteral(": ") + outcome.message);
    }
    // Nobody at the desk started this pass: a server stopped or coming back
    // is no matter for the seller's screen. The timer goes on, and a later
    // pass tries again.
    if (serverGone || !databaseAnswers(db)) return;
    outcome.message = QStringLiteral(
                          "Служба печати чеков: база данных не приняла запись очереди чеков. Продажа ждёт в очереди; "
                          "подробности в журнале событий.") +
                      (number.isEmpty() ? QString() : QStringLiteral(" Документ ") + number + u'.');
  }
  // The sale stays queued. The timer stops so that the operator sees the
  // reason once and not at every tick; the next start of the timer (a
  // posting, the reprint, the shift opening, the log-in) tries it again.
  if (context.hooks.stopPrintTimer) context.hooks.stopPrintTimer();
  context.services.logs.WriteLog(shell::logTimeStamp(),
                                 QStringLiteral("Служба печати чеков: чек не напечатан, документ ") + number + u' ' +
                                     (outcome.reason.isEmpty() ? outcome.message : outcome.reason));
  context.tell(outcome.message);
}

}  // namespace

QString placeholderBuyerContact() { return QStringLiteral("none@example.com"); }

QString receiptHeading(const FiscalContext& context, const QString& number, bool isReturn) {
  // A return's paper names the return ("Возврат", page 3 number 4), not the sale.
  return (context.mess(3, isReturn ? 4 : 3) + u' ' + number).trimmed() + u' ' +
         context.devices.now().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

void check_fr_shtrich_100(FiscalContext& context) {
  runPass(context, false, [](FiscalContext& c, const QueuedReceipt& job) { return printFirstFamily(c, job, false); });
}

void check_fr_shtrich_105(FiscalContext& context) {
  runPass(context, false, [](FiscalContext& c, const QueuedReceipt& job) { return printFirstFamily(c, job, true); });
}

void Button1Click(FiscalContext& context) {
  if (context.settings().checkformat)
    check_fr_shtrich_105(context);
  else
    check_fr_shtrich_100(context);
}

void Button2Click(FiscalContext& context) {
  const shell::Settings& s = context.settings();
  if (!s.checkformat && !s.atol_10)
    runPass(context, true, printSecondFamilyOlder);
  else if (s.checkformat && s.atol_10)
    runPass(context, false, printSecondFamilyNewer);
}

}  // namespace fiscal
