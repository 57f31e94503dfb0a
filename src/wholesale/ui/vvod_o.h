// Tf_vvod_o, "Ввод количества (Enter)": the shipment list's modal quantity dialog for a typed goods key.
#pragma once

#include "shell/ui/form_base.h"
#include "wholesale/shipment_list.h"

namespace shipment {

// The user types the quantity of the goods whose key was typed into the
// shipment list; Enter hands it to the list, which adds or counts the line.
// Esc does not close it; the close box adds nothing.
class Tf_vvod_o : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_vvod_o(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  shell::TEdit* Edit1 = nullptr;    // the quantity
  shell::TLabel* Label3 = nullptr;  // the goods key
  shell::TLabel* Label4 = nullptr;  // the goods name
  shell::TLabel* Label2 = nullptr;  // the product's name

  // Shows the list's request and waits. `owner` is the shipment window: on a
  // second screen the dialog opens there. The outcome of the Enter that
  // closed it; Unchanged for the close box.
  Outcome run(ShipmentList& list, const QWidget* owner);

  // The key filter: "-" and "l" dropped, "." a comma, digits, "," and the
  // editing keys kept, anything else "0". A null character is dropped.
  static QChar Klava(QChar key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void enterPressed();

  ShipmentList* list_ = nullptr;
  Outcome outcome_ = Outcome::Unchanged;
};

}  // namespace shipment
