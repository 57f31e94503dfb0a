// Tf_sclad_in, "Выбор склада получателя товара": the destination warehouse of a transfer, chosen before its posting.
#pragma once

#include "receipt/receipt_opening.h"
#include "shell/ui/form_base.h"

#include <functional>
#include <vector>

namespace receipt {

class Tf_sclad_in : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_sclad_in(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  shell::TComboBox* DBLookupComboBox1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;

  // Lists `warehouses` with `current` preselected and shows the chooser;
  // its button hands the chosen warehouse's key to `chosen`.
  void showFor(const std::vector<ReceiptWarehouse>& warehouses, int current, std::function<void(int)> chosen);
  void DBLookupComboBox1Select(int row);
  void SpeedButton1Click();

 private:
  std::vector<ReceiptWarehouse> warehouses_;
  std::function<void(int)> chosen_;
};

}  // namespace receipt
