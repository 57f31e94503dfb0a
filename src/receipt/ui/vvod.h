// Tf_vvod, Tf_vvod3, Tf_vvod_dop: the quantity dialogs of the receipt-type windows, one design over
// QuantityDialogRules.
#pragma once

#include "receipt/receipt_line_adding.h"
#include "shell/ui/form_base.h"
#include "shell/ui/scan_guard.h"

#include <functional>
#include <memory>

class QEventLoop;
class QToolButton;

namespace receipt {

// The dialog waits modally for one line's quantity; what its keys do is its
// document's rules' (QuantityDialogRules, the assembly's AssemblyQuantityRules).
// The members differ in caption, key filter and rules only.
class QuantityDialog : public shell::FormBase {
  Q_OBJECT

 public:
  shell::TLabel* Label2 = nullptr;  // the goods name
  shell::TEdit* Edit1 = nullptr;    // the quantity

  // Shows the dialog for `request` over `document` and waits. `weigh` reads
  // the scales (a text beginning "E" is a failure; empty: no scales).
  // Returns the accepted quantity (0 when none). A dialog already waiting
  // answers 0 at once.
  //
  // With a `host` the dialog is a panel over that window, waiting in a loop
  // of its own: the window stays active (nothing under the panel repaints
  // for it), while every input from outside the panel is held back and its
  // shortcuts do not fire, as with a modal window.
  Currency run(const ReceiptContext& context, ReceiptDocument& document, const QuantityRequest& request,
               std::function<QString()> weigh = {}, QWidget* host = nullptr);
  // Waiting for a quantity, as a window or as a panel.
  bool waiting() const { return isShownModal() || panelLoop_ != nullptr; }

  // The key filter of the field; a null character is dropped.
  QChar Klava(QChar key) const;
  // A scan into the field is refused whole (tests set its pace).
  shell::ScanGuard& scanGuard() { return scanGuard_; }

 protected:
  QuantityDialog(const shell::FormEnvironment& environment, const QString& caption, bool keepsComma, QWidget* parent);
  // What the keys do over the line shown: Enter and Esc say whether the
  // dialog closes, every way of closing is told; the quantity accepted.
  struct LineRules {
    std::function<bool(const QString& text)> enter;
    std::function<bool()> escape;
    std::function<void(const QString& text)> closing;
    std::function<Currency()> accepted;
  };
  // The calls of a rules object that outlives the showing.
  template <class Rules>
  static LineRules lineRules(Rules& rules) {
    return {[&rules](const QString& text) { return rules.enter(text).close; },
            [&rules] { return rules.escape().close; }, [&rules](const QString& text) { rules.closing(text); },
            [&rules] { return rules.last_qty(); }};
  }
  // One showing over `rules`: the goods `name`, the field holding `prefill`
  // (pink for a weighed line), amounts with `separator`; waits as a window,
  // or as a panel of `host`. The accepted quantity.
  Currency wait(LineRules rules, QChar separator, const QString& name, bool weighed, const QString& prefill,
                std::function<QString()> weigh, QWidget* host);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  class InputGuard;
  void apply(bool close);
  void placeIn(QWidget* host);
  void waitAsPanel();

  bool keepsComma_ = false;
  QChar separator_ = u'.';
  LineRules rules_;  // none between showings
  std::function<QString()> weigh_;
  shell::TLabel* caption_ = nullptr;  // the title bar's text, as a panel
  QToolButton* closeBox_ = nullptr;
  QEventLoop* panelLoop_ = nullptr;
  shell::ScanGuard scanGuard_;
};

// The receipt's quantity for a new line.
class Tf_vvod : public QuantityDialog {
  Q_OBJECT
 public:
  explicit Tf_vvod(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);
};

// The posting and transfer window's: "," kept, "." becomes ",".
class Tf_vvod3 : public QuantityDialog {
  Q_OBJECT
 public:
  explicit Tf_vvod3(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);
};

// More of goods already in the receipt: added to the line's quantity.
class Tf_vvod_dop : public QuantityDialog {
  Q_OBJECT
 public:
  explicit Tf_vvod_dop(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);
};

}  // namespace receipt
