// The sale's paper receipts through the print window and its cash-order button through the cash order windows.
#pragma once

#include "fiscal/cash_orders.h"
#include "sale/sale_context.h"
#include "sale/sale_document.h"
#include "sale/sale_posting.h"

#include <QChar>
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <functional>

namespace fiscal {
class Tf_kassa_p;
class Tf_kassa_r;
}  // namespace fiscal
namespace reports {
class Tf_print;
}
namespace shell {
class ShellServices;
}

namespace sale {

// What the receipts read of the sale window when they print.
struct ReceiptSource {
  std::function<QString()> received;  // Edit3
  std::function<QString()> change;    // Edit4
  QChar decimalSeparator = u'.';      // the one the grid's amounts show
};

// PrintCheck: the goods receipt of the saved sale with that number, from
// the template of ftovcheck, prepared, kept as "tmp.frp" and printed whole
// without preview. Throws ReceiptError (the template, the printer) or DbError.
void PrintCheck(reports::Tf_print& print, shell::ShellServices& services, const QString& number);

// The posting's hooks: PrintCheck through `print`, PrintCheckEscape to the
// port of printport; a failed print's reason goes to the events log before
// the hook throws. The print window's "vneseno" and "sdacha" are answered
// from `source` from then on. `print` and `services` outlive the hooks.
PostingHooks receiptPostingHooks(reports::Tf_print& print, shell::ShellServices& services, ReceiptSource source);

// How the cash-order button ended.
enum class SaleCashOrderOpened {
  Refused,   // a sale not saved: told "Проведите или сохраните", no window opened
  Existing,  // the written order shown; for a sale the window enables its waybill button SpeedButton4
  Prepared,  // a new order shown ready to post
  ByHand,    // a return not saved: the outflow window opened for an order by hand
  Failed,    // the database refused; its message was told
};

// SpeedButton9Click, "Кассовый ордер": the receipt order of a sale or the
// outflow order of a return, found or prepared, shown 50 pixels below the
// main window's top; the print window's office export buttons are hidden
// whatever the outcome.
SaleCashOrderOpened openSaleCashOrder(const SaleContext& context, const SaleDocument& document,
                                      fiscal::CashOrderState& state, fiscal::Tf_kassa_p& receiptWindow,
                                      fiscal::Tf_kassa_r& outflowWindow, reports::Tf_print& print, QPoint mainTopLeft,
                                      const QDateTime& now = QDateTime::currentDateTime());

}  // namespace sale
