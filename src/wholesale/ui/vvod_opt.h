// Tf_vvod_opt, "Ввод количества (Enter)": the wholesale document's modal quantity dialog over one line.
#pragma once

#include "shell/ui/form_base.h"
#include "wholesale/opt_quantity_rules.h"

#include <functional>
#include <memory>

namespace wholesale {

// The user types the quantity of one wholesale line: Enter writes it within
// the stock rules, Esc or the close box take a just-added line back, the
// keypad minus reads the scales for goods sold by the kilogram. The work is
// OptQuantityRules'; the window shows the line and passes the keys on.
class Tf_vvod_opt : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_vvod_opt(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);
  ~Tf_vvod_opt() override;

  shell::TEdit* Edit1 = nullptr;    // the quantity
  shell::TLabel* Label3 = nullptr;  // the goods key
  shell::TLabel* Label4 = nullptr;  // the goods name
  shell::TLabel* Label2 = nullptr;  // the product's name

  // Shows the line of `request` and waits. `scales` reads one weight (a text
  // beginning "E" is a failure). A dialog already waiting returns at once.
  void run(WholesaleEntry& entry, const QuantityRequest& request, std::function<QString()> scales);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void apply(OptQuantityRules::Step step);

  std::unique_ptr<OptQuantityRules> rules_;
  std::function<QString()> scales_;
  QChar separator_ = u'.';
};

}  // namespace wholesale
