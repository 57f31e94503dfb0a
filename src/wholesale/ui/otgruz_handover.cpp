// Tf_otgruz's hand-overs: the list checked, the target prepared by its own opener, filled, its totals shown.
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "sale/sale_desk.h"
#include "sale/ui/raschod.h"
#include "shell/db.h"
#include "wholesale/ui/otgruz.h"

#include <QLocale>

namespace shipment {

namespace {

// $FD99BE, the transfer's colour.
const QColor kTransferColour(0xBE, 0x99, 0xFD);

void paintHandoverBase(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  palette.setColor(QPalette::Button, colour);
  widget->setPalette(palette);
}

}  // namespace

// Every row before any target is touched: one bad row and nothing goes.
std::optional<std::vector<HandoverLine>> Tf_otgruz::checked() {
  try {
    return checkedLines(services_.db(), list_->rows());
  } catch (const HandoverRefused& refused) {
    tell(refused.text());
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  return std::nullopt;
}

bool Tf_otgruz::fillOpened(receipt::ReceiptDocument& document, const std::function<bool()>& openNew) {
  const std::optional<std::vector<HandoverLine>> lines = checked();
  if (!lines || !openNew()) return false;
  try {
    fillReceiptLines(document, *lines, document.SpinEdit1);
  } catch (const HandoverRefused& refused) {
    tell(refused.text());
    return false;
  }
  return true;
}

bool Tf_otgruz::SpeedButton3Click() {
  sale::Tf_raschod* sale = neighbours_.saleWindow ? neighbours_.saleWindow() : nullptr;
  if (!sale) return false;
  const std::optional<std::vector<HandoverLine>> lines = checked();
  if (!lines) return false;
  if (!sale->openNewSale()) return false;
  try {
    fillSale(sale->desk(), *lines);
  } catch (const sale::LoadRefused& refused) {
    tell(refused.text());
    sale->refreshLines();
    return false;
  } catch (const shell::DbError& error) {
    tell(error.text());
    sale->refreshLines();
    return false;
  }
  sale->refreshLines();
  sale->showTotals();
  sale->raise();
  sale->activateWindow();
  sale->Edit2->setFocus();
  return true;
}

bool Tf_otgruz::SpeedButton4Click() {
  // A new purchase receipt is the back office's: only where the menu opens it.
  if (!services_.allowed(QStringLiteral("m_oper_pClick"))) return false;
  receipt::Tf_prichod* purchases = neighbours_.receiptWindow ? neighbours_.receiptWindow() : nullptr;
  if (!purchases) return false;
  if (!fillOpened(purchases->document(), [purchases] { return purchases->openNewReceipt(); })) return false;
  purchases->Itogo();
  purchases->Edit2->setFocus();
  return true;
}

bool Tf_otgruz::SpeedButton6Click() {
  // A transfer likewise, as the menu's "Оприходование/Перемещение".
  if (!services_.allowed(QStringLiteral("MenuItem25Click"))) return false;
  receipt::Tf_oprichod* posting = neighbours_.postingWindow ? neighbours_.postingWindow() : nullptr;
  if (!posting) return false;
  if (!fillOpened(posting->document(), [posting] { return posting->openNewPosting(); })) return false;
  posting->Itogo();
  // A direct delivery moved between warehouses: the source warehouse is to be picked.
  posting->ComboBox1->setCurrentIndex(1);
  posting->ComboBox1CloseUp(1);
  posting->document().ed_osn = services_.messages.mess(1, 10);
  posting->ed_osn->setText(posting->document().ed_osn);
  QPalette label = posting->Label22->palette();
  label.setColor(QPalette::WindowText, Qt::black);
  posting->Label22->setPalette(label);
  paintHandoverBase(posting->ComboBox1, kTransferColour);
  paintHandoverBase(posting->StringGrid2, kTransferColour);
  posting->ed_sklad->setEnabled(true);
  // The warehouse query stands on the store's own warehouse; the fields wait for a choice.
  try {
    posting->setArrivalProfile(
        transferArrivalProfile(services_.db(), services_.settings.msklad, services_.settings.sklad));
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  posting->StringGrid2->setColumnHidden(receipt::ColSeries, !services_.settings.usn);
  return true;
}

bool Tf_otgruz::SpeedButton5Click() {
  SaveDialog1->setFileName(QString());
  if (!SaveDialog1->execute()) return false;
  QString path = SaveDialog1->fileName();
  if (!path.contains(u'.')) path += QStringLiteral(".txo");
  return writeFile(path);
}

bool Tf_otgruz::writeFile(const QString& path) {
  if (const std::optional<QString> error = writeShipmentFile(path, list_->rows(), QLocale().decimalPoint().front())) {
    tell(*error);
    return false;
  }
  return true;
}

}  // namespace shipment
