// WholesaleQuantityDialog: the one quantity dialog of the shipment list and the wholesale window, its kinds as data.
#pragma once

#include "sale/line_adding.h"
#include "shell/ui/form_base.h"
#include "shell/ui/scan_guard.h"

#include <QChar>
#include <QString>
#include <functional>
#include <optional>

namespace wholesale {

// How the dialog's members differ in their design.
struct QuantityDialogKind {
  int fontPixels = 60;        // Edit1's figures
  bool followsOwner = false;  // opens on the owner's second screen to the right
};

// What the keys of one showing do; the owner's rules decide, the dialog
// passes the keys on.
struct QuantityDialogRules {
  // Enter with the typed text: true when the entry is finished and the dialog closes.
  std::function<bool(const QString& text)> enter;
  // Esc: true when the dialog closes; unset, Esc does nothing.
  std::function<bool()> escape;
  // The close box, before the dialog closes.
  std::function<void()> closing;
  // The keypad minus: the scales' weight as the new text; unset or none, the text stays.
  std::function<std::optional<QString>()> weigh;
  QChar separator = u',';  // what "," and "." become
};

// The user types one quantity; digits pass, "," and "." become the
// separator, "-" and "l" are dropped, anything else becomes "0".
class WholesaleQuantityDialog : public shell::FormBase {
  Q_OBJECT

 public:
  shell::TEdit* Edit1 = nullptr;    // the quantity
  shell::TLabel* Label3 = nullptr;  // the goods key
  shell::TLabel* Label4 = nullptr;  // the goods name
  shell::TLabel* Label2 = nullptr;  // the product's name

  // The key filter with this showing's separator; a null character is dropped.
  QChar Klava(QChar key) const;
  static QChar Klava(QChar key, QChar separator);
  // A scan into the field is refused whole (tests set its pace).
  shell::ScanGuard& scanGuard() { return scanGuard_; }

 protected:
  WholesaleQuantityDialog(const shell::FormEnvironment& environment, QuantityDialogKind kind, QWidget* parent);

  // Shows the goods and waits until the rules close the dialog or the close
  // box does. false at once when a showing is already waiting.
  bool runWith(QuantityDialogRules rules, const QString& goods, const QString& name, sale::QuantityColour colour,
               const QWidget* owner);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  shell::ScanGuard scanGuard_;
  QuantityDialogKind kind_;
  QuantityDialogRules rules_;
  bool waiting_ = false;
};

}  // namespace wholesale
