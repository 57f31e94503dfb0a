// The receipt window's commands that open other windows: the invoice, the supplier's cash order, price tags, the
// CSV exchange, the goods picker and the size help.
#include "receipt/ui/prichod.h"

#include "catalog/ui/siz_count.h"
#include "fiscal/ui/kassa_r.h"
#include "receipt/receipt_cash_order.h"
#include "receipt/receipt_invoice.h"
#include "reports/ui/print.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QFileInfo>

namespace receipt {

namespace {

constexpr int kBelowMain = 50;
constexpr int kScreenMargin = 5;

}  // namespace

QRect goodsPickerPlace(const QRect& window, int pickerWidth, int primaryWidth, int desktopWidth) {
  const int right = window.left() > primaryWidth ? desktopWidth : primaryWidth;
  return {right - pickerWidth - kScreenMargin, window.top(), pickerWidth, window.height()};
}

void Tf_prichod::neighboursSet() {
  // A command whose window is not at hand is not offered.
  SpeedButton12->setEnabled(static_cast<bool>(neighbours_.openPriceTags));
  SpeedButton11->setEnabled(static_cast<bool>(neighbours_.openExchange));
}

void Tf_prichod::SpeedButton4Click() {
  if (!document_.doc_posted) {
    tell(context_.mess(40));
    return;
  }
  reports::Tf_print* print = neighbours_.print ? neighbours_.print() : nullptr;
  if (!print) return;
  const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : this;
  print->move(main->x(), main->y() + kBelowMain);
  try {
    const std::optional<InvoiceStatements> statements = invoiceStatements(services_.db(), document_.ed_num);
    if (!statements) {
      tell(QStringLiteral("Документ № ") + document_.ed_num.trimmed() + QStringLiteral(" не найден"));
      return;
    }
    print->SQL_d.open(statements->header.sql, statements->header.values);
    print->SQL_ds.open(statements->lines.sql, statements->lines.values);
    print->SQL_firm1.open(statements->counterparty.sql, statements->counterparty.values);
    print->SQL_firm2.open(statements->ownFirm.sql, statements->ownFirm.values);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  const QString path = shell::resolveProgramPath(services_.settings.fprichodreport);
  if (!QFileInfo::exists(path)) {
    tell(context_.mess(41));
    return;
  }
  // The title follows the kind on screen: purchase, write-off or return.
  print->hooks.receiptKind = [this] { return document_.cbx_s_p; };
  print->loadDocument(QStringLiteral("fr_prichods"), path, 3);
  print->show();
  print->raise();
}

void Tf_prichod::SpeedButton9Click() {
  // Paying cash out stays with those the menu gives "Касса (Расход)", also
  // from a write-off a seller was allowed to open.
  if (!services_.allowed(QStringLiteral("m_oper_krClick"))) return;
  fiscal::Tf_kassa_r* outflow = neighbours_.outflowOrder ? neighbours_.outflowOrder() : nullptr;
  fiscal::CashOrderState* state = neighbours_.cashOrders ? neighbours_.cashOrders() : nullptr;
  if (!document_.doc_saved) {
    tell(context_.mess(32));
    return;
  }
  if (!outflow || !state) return;
  ReceiptCashOrder found;
  try {
    found = receiptCashOrder(services_.db(), *state, document_, now());
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : this;
  switch (found.kind) {
    case ReceiptCashOrderKind::Refused:
      tell(context_.mess(32));
      return;
    case ReceiptCashOrderKind::Existing:
      outflow->showWritten(found.order, found.typedName, main->pos());
      return;
    case ReceiptCashOrderKind::Prepared:
      outflow->showPrepared(found.order, main->pos());
      return;
  }
}

void Tf_prichod::SpeedButton12Click() {
  // A receipt never stored has no number, and so no lines to select.
  if (neighbours_.openPriceTags) neighbours_.openPriceTags(document_.ed_num.trimmed());
}

void Tf_prichod::SpeedButton11Click() {
  // The exchange reads purchases in and rewrites barcodes: the purchase
  // receipt's own, not a write-off's a seller was allowed to open.
  if (!services_.allowed(QStringLiteral("m_oper_pClick"))) return;
  if (neighbours_.openExchange) neighbours_.openExchange(y());
}

void Tf_prichod::SpeedButton5Click() { openPicker(std::nullopt); }

void Tf_prichod::openPicker(std::optional<int> group) {
  if (neighbours_.openGoodsPicker) neighbours_.openGoodsPicker(group, frameGeometry());
}

void Tf_prichod::SpeedButton2Click() {
  catalog::Tf_siz_count* sizes = neighbours_.sizes ? neighbours_.sizes() : nullptr;
  if (!sizes) return;
  const int row = selectedRow();
  const bool line = row > 0 && row < document_.rowCount();
  sizes->showFor(line ? document_.cell(row, ColName) : QString(), line ? document_.cell(row, ColGoods) : QString(),
                 pos() + QPoint(50, 50));
}

}  // namespace receipt
