/*
 * Lets the operator pick a warehouse and hands its key to a callback. showFor() stores the list
 * and the callback and returns without a result; the button's click later hides the form and makes
 * the call. The box's rows and the stored list share one order, so a row number indexes both.
 */
#include "receipt/ui/sclad_in.h"

#include "shell/ui/document_steps.h"

#include <QAbstractItemView>
#include <QHBoxLayout>

namespace receipt {

Tf_sclad_in::Tf_sclad_in(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Выбор склада получателя товара"));
  // A small dialog without border icons: the button is the only way on.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  DBLookupComboBox1 = add<shell::TComboBox>(QStringLiteral("DBLookupComboBox1"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Провести"));
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(DBLookupComboBox1, 1);
  layout->addWidget(SpeedButton1);
  resize(360, 48);
  connect(DBLookupComboBox1, &QComboBox::activated, this, &Tf_sclad_in::DBLookupComboBox1Select);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_sclad_in::SpeedButton1Click);
  created();
}

void Tf_sclad_in::showFor(const std::vector<ReceiptWarehouse>& warehouses, int current,
                          std::function<void(int)> chosen) {
  warehouses_ = warehouses;
  chosen_ = std::move(chosen);
  // Refilling the box moves its current index, so its signals stay blocked until the function
  // ends.
  const QSignalBlocker blocker(DBLookupComboBox1);
  DBLookupComboBox1->clear();
  // The first warehouse is the fallback when none has the key `current`; -1 means an empty list.
  int row = warehouses_.empty() ? -1 : 0;
  for (size_t i = 0; i < warehouses_.size(); ++i) {
    DBLookupComboBox1->addItem(warehouses_[i].name, warehouses_[i].id);
    if (warehouses_[i].id == current) row = static_cast<int>(i);
  }
  DBLookupComboBox1->setCurrentIndex(row);
  shell::bringBack(this, DBLookupComboBox1);
}

void Tf_sclad_in::DBLookupComboBox1Select(int) { DBLookupComboBox1->hidePopup(); }

void Tf_sclad_in::SpeedButton1Click() {
  const int row = DBLookupComboBox1->currentIndex();
  // With an empty list the row is -1, so the click leaves the form open.
  if (row < 0 || row >= static_cast<int>(warehouses_.size())) return;
  hide();
  // Taken before the call: the posting may open this chooser again.
  const std::function<void(int)> chosen = std::move(chosen_);
  // A moved-from std::function has an unspecified state, hence the explicit reset. It comes before
  // the call so that a callback stored by a reopening survives.
  chosen_ = nullptr;
  if (chosen) chosen(warehouses_[static_cast<size_t>(row)].id);
}

}  // namespace receipt
