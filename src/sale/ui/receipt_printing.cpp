/*
 * Prints the receipts of a sale and opens the cash order that belongs to a sale or a return. The
 * posting receives its printing as two hooks: one fills the print window's queries and prints a
 * template through PrintCheck, the other sends a text receipt. Both write the reason of a failure
 * to the log and throw it on to the posting. The cash-order part looks the order up first, then
 * picks the window by the direction of the money, and tells a database error instead of throwing
 * it.
 */
#include "sale/ui/receipt_printing.h"

#include "fiscal/ui/kassa_p.h"
#include "fiscal/ui/kassa_r.h"
#include "reports/ui/print.h"
#include "sale/paper_receipts.h"
#include "sale/sale_cash_order.h"
#include "shell/db_error.h"
#include "shell/logs.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

namespace sale {

namespace {

constexpr int kSalesPage = 3;
constexpr int kBelowMain = 50;
constexpr int kEditorRights = 3;

}  // namespace

void PrintCheck(reports::Tf_print& print, shell::ShellServices& services, const QString& number) {
  // The four queries, header, lines, buyer and seller, are opened for this number before the
  // template is loaded and printed, so the print window holds this sale's data by then.
  const GoodsReceiptStatements statements = goodsReceiptStatements(services.db(), number);
  print.SQL_d1.open(statements.header.sql, statements.header.values);
  print.SQL_ds1.open(statements.lines.sql, statements.lines.values);
  print.SQL_firm1.open(statements.buyer.sql, statements.buyer.values);
  print.SQL_firm2.open(statements.seller.sql, statements.seller.values);
  // The print window reports failure by return value and text; both are turned into ReceiptError,
  // the type the hooks catch and log.
  reports::ReportError failure;
  if (!print.loadDocument(QStringLiteral("fr_raschods"), shell::resolveProgramPath(services.settings.ftovcheck),
                          kEditorRights, &failure))
    throw ReceiptError(failure.text());
  QString error;
  if (!print.printWithoutPreview(&error)) throw ReceiptError(error);
}

PostingHooks receiptPostingHooks(reports::Tf_print& print, shell::ShellServices& services, ReceiptSource source) {
  // An empty callback is not passed on, so the print window keeps the one it had.
  if (source.received) print.hooks.saleCashReceived = source.received;
  if (source.change) print.hooks.saleChange = source.change;
  // The posting shows only "Ошибка принтера" or "Ошибка LPT порта": the
  // reason goes to the events log for whoever mends the printer.
  const auto logged = [&services](const std::function<void()>& print) {
    try {
      print();
    } catch (const ReceiptError& error) {
      services.logs.WriteLog(shell::logTimeStamp(), error.text());
      throw;
    } catch (const shell::DbError& error) {
      services.logs.WriteLog(shell::logTimeStamp(), error.text());
      throw;
    }
  };
  PostingHooks hooks;
  // The hook is called after this function has returned: it refers to the print window and the
  // services but holds its own copy of the logging wrapper.
  hooks.PrintCheck = [&print, &services, logged](const QString& number) {
    logged([&] { PrintCheck(print, services, number); });
  };
  hooks.PrintCheckEscape = [&services, source, logged](const QString& codePage, const QString& kind,
                                                       const QString& number, const QString& firmName,
                                                       const QString& firmInn, const QString& feed) {
    logged([&] {
      CalculatorTexts calculator;
      // Asked for when the receipt prints, not when the hooks are made, so the text carries the
      // amounts standing in the window at that moment.
      if (source.received) calculator.received = source.received();
      if (source.change) calculator.change = source.change();
      printTextReceipt(services, {codePage, kind, number, firmName, firmInn, feed}, calculator,
                       source.decimalSeparator);
    });
  };
  return hooks;
}

SaleCashOrderOpened openSaleCashOrder(const SaleContext& context, const SaleDocument& document,
                                      fiscal::CashOrderState& state, fiscal::Tf_kassa_p& receiptWindow,
                                      fiscal::Tf_kassa_r& outflowWindow, reports::Tf_print& print, QPoint mainTopLeft,
                                      const QDateTime& now) {
  // Each return below passes through here, which is how the two export buttons get hidden on
  // failure and refusal too.
  const auto finish = [&print](SaleCashOrderOpened opened) {
    print.SpeedButton4->hide();
    print.SpeedButton5->hide();
    return opened;
  };
  SaleCashOrder found;
  try {
    found = saleCashOrder(context.db(), state, document, now);
  } catch (const shell::DbError& error) {
    context.tell(error.text());
    return finish(SaleCashOrderOpened::Failed);
  }
  if (found.kind == SaleCashOrderKind::Refused) {
    context.tell(context.mess(kSalesPage, 25));
    return finish(SaleCashOrderOpened::Refused);
  }

  // The two windows are different types, so both are cast to their common base for the conditional
  // to yield one reference.
  fiscal::CashOrderForm& window = found.direction == fiscal::CashDirection::Receipt
                                      ? static_cast<fiscal::CashOrderForm&>(receiptWindow)
                                      : static_cast<fiscal::CashOrderForm&>(outflowWindow);
  SaleCashOrderOpened opened = SaleCashOrderOpened::Prepared;
  switch (found.kind) {
    case SaleCashOrderKind::Existing:
      window.showWritten(found.order, found.typedName, mainTopLeft);
      opened = SaleCashOrderOpened::Existing;
      break;
    case SaleCashOrderKind::Prepared:
      window.showPrepared(found.order, mainTopLeft);
      break;
    // Refused has already returned above; only ByHand arrives here.
    case SaleCashOrderKind::ByHand:
    case SaleCashOrderKind::Refused:
      window.openFromMenu(mainTopLeft);
      opened = SaleCashOrderOpened::ByHand;
      break;
  }
  // The sale's order stands lower than the menu's, clear of the sale's header.
  window.move(mainTopLeft.x(), mainTopLeft.y() + kBelowMain);
  return finish(opened);
}

}  // namespace sale
