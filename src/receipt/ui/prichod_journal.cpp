// The receipt window opened from the receipts journal: a stored document again, or its copy as a new purchase.
#include "receipt/posting_saved.h"
#include "receipt/receipt_journal_documents.h"
#include "receipt/ui/prichod.h"
#include "receipt/ui/receipt_lines_model.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QSpinBox>
#include <QTableView>

namespace receipt {

// The chooser on the document's own warehouse, offered even where the
// settings would not list it.
void Tf_prichod::showStoredWarehouse(int warehouse) {
  int row = -1;
  for (size_t i = 0; i < warehouses_.size(); ++i)
    if (warehouses_[i].id == warehouse) row = static_cast<int>(i);
  if (row < 0) {
    ReceiptWarehouse own{warehouse, QString(), QString()};
    for (const ReceiptWarehouse& any : destinationWarehouses(context_))
      if (any.id == warehouse) own = any;
    warehouses_.push_back(own);
    row = static_cast<int>(warehouses_.size()) - 1;
    const QSignalBlocker blocker(DBLookupComboBox1);
    DBLookupComboBox1->addItem(own.name, own.id);
  }
  const QSignalBlocker blocker(DBLookupComboBox1);
  DBLookupComboBox1->setCurrentIndex(row);
  document_.warehouse = warehouse;
}

void Tf_prichod::showStoredReceipt(const StoredReceipt& stored) {
  openNewReceipt();
  fillReopenedReceipt(stored, document_);
  try {
    showStoredWarehouse(stored.warehouse);
    // A posted document's lines are not summed again: its header's stored totals stand beside
    // "В ценах закупки" and "В рознице".
    if (stored.posted()) {
      if (const std::optional<SavedPosting> header = readSavedPosting(services_.db(), stored.number)) {
        document_.ed_itog_z = header->purchaseTotal.toString();
        document_.ed_itog_r = header->retailTotal.toString();
      }
    }
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  ed_time->setText(stored.time.toString(QStringLiteral("hh:mm:ss")));
  ed_user->setText(stored.author);
  Label19->clear();
  Label20->clear();
  Label23->clear();
  showDocument();
  // A transfer's kind shows in maroon, as its posting shows it.
  if (document_.cbx_s_p == Transfer) {
    QPalette palette = Label22->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    Label22->setPalette(palette);
  }
  if (stored.posted()) {
    QPalette palette = Edit2->palette();
    palette.setColor(QPalette::Base, QColor(0xC6, 0xD1, 0xC5));
    Edit2->setPalette(palette);
    StringGrid2->setFocus();
  }
}

void Tf_prichod::showReceiptCopy(const StoredReceipt& stored) {
  openNewReceipt();
  fillReceiptCopy(stored, document_, now(), services_.messages.mess(1, 10));
  try {
    showStoredWarehouse(stored.warehouse);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  showDocument();
  Edit2->setFocus();
}

}  // namespace receipt
