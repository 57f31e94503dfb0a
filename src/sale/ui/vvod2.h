// Tf_vvod2, "Ввод количества (Enter)": the sale's modal quantity dialog over one line of the sale.
#pragma once

#include "sale/line_adding.h"
#include "sale/quantity_entry.h"
#include "shell/ui/form_base.h"
#include "shell/ui/scan_guard.h"

#include <functional>
#include <memory>

namespace sale {

// The seller types the quantity of one sale line: Enter writes it, Esc or
// the close box take a just-added line back, keypad minus reads the scales
// for goods sold by the kilogram. The work is QuantityEntry's; the window
// shows the line and passes the keys on.
class Tf_vvod2 : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_vvod2(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);
  ~Tf_vvod2() override;

  shell::TEdit* Edit1 = nullptr;    // the quantity
  shell::TLabel* Label3 = nullptr;  // the goods key
  shell::TLabel* Label4 = nullptr;  // the goods name
  shell::TLabel* Label2 = nullptr;

  // Shows the line of `request` and waits for the seller. `weigh` reads one
  // weight from the scales (empty: no scales). The sale window gets the
  // focus back afterwards. A dialog already waiting answers Kept at once.
  QuantityDialogResult run(const QuantityRequest& request, LineAdder& adder, std::function<QString()> weigh,
                           QWidget* saleWindow);

  // The key filter of the entry: the typed character replaced in place; a
  // null character is dropped.
  static void Klava(QChar& key);
  // A scan into the field is refused whole (tests set its pace).
  shell::ScanGuard& scanGuard() { return scanGuard_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  shell::ScanGuard scanGuard_;
  void enterPressed();
  void escapePressed();
  void keypadMinusPressed();
  bool filterTyped(const QString& text);
  void setColour(QuantityColour colour);
  void place(const QWidget* saleWindow);

  std::unique_ptr<QuantityEntry> entry_;
  std::function<QString()> weigh_;
};

// DeskHooks::quantityDialog for the sale window: the dialog run modally over
// it for the lines `adder` adds.
std::function<void(const QuantityRequest&)> saleQuantityDialog(Tf_vvod2& dialog, LineAdder& adder,
                                                               std::function<QString()> weigh, QWidget* saleWindow);

}  // namespace sale
