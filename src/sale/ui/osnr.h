// Tf_osnr, "Отсрочка платежа": the pay-by date that the sale writes into its basis.
#pragma once

#include "shell/message_table.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QDate>
#include <QRect>
#include <functional>

namespace sale {

// A small borderless window beside the sale window: the seller picks the date
// by which the buyer pays, and the sale's basis becomes "Оплатить до " and
// that date.
class Tf_osnr : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_osnr(const shell::FormEnvironment& environment, const shell::MessageTable& messages, QWidget* parent = nullptr);

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TSpeedButton* SpeedButton13 = nullptr;  // "Внести в основание"

  // Set by the sale window: replaces the sale's basis e_osn, and gives the
  // focus back to its entry line Edit2.
  std::function<void(const QString& basis)> writeBasis;
  std::function<void()> backToSale;

  // The basis button: right edges together, tops together, the date given, shown.
  void showBeside(const QRect& saleWindowFrame, const QDate& date);
  // Writes the basis, hides the window, back to the entry line. A date
  // field emptied or mistyped writes nothing and keeps the window open.
  void SpeedButton13Click();

 private:
  const shell::MessageTable& messages_;
};

}  // namespace sale
