// Tf_tablo, "Операция продажи/возврата": the change display shown after a posted sale.
#pragma once

#include "shell/ui/form_base.h"

#include <functional>
#include <optional>

namespace sale {

// What the posting puts on the change display. The sum label's colour is
// set only with the setting `beznal` on (red for a card sale, navy for cash).
struct ChangeDisplayTexts {
  QString sum;                       // the saved header's FSUMR as text
  QString paid;                      // the sale window's Edit3 as typed
  QString change;                    // the sale window's Edit4
  QString discount;                  // the total line discount; empty when it is 0
  std::optional<QString> cashOrder;  // the cash order's key; none with the advance box ticked
  QString number;                    // the new document's number
  std::optional<bool> cardPayment;   // with `beznal` on: ChBx_beznal
};

// The change display: the sum, the amount paid and the change in large type
// for the seller and the buyer. The posting fills, places and shows it;
// closing it resets its figures so that they never stand for the next sale.
class Tf_tablo : public shell::FormBase {
  Q_OBJECT

 public:
  static inline const QString kEmptyValue = QStringLiteral("___________");

  explicit Tf_tablo(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  shell::TLabel* Label7 = nullptr;  // "Сумма"
  shell::TLabel* Label2 = nullptr;
  shell::TLabel* Label3 = nullptr;  // "Внесено"
  shell::TLabel* Label4 = nullptr;
  shell::TLabel* Label5 = nullptr;  // "Сдача"
  shell::TLabel* Label6 = nullptr;
  shell::TLabel* Label12 = nullptr;  // "Скидка"
  shell::TLabel* Label13 = nullptr;
  shell::TLabel* Label8 = nullptr;  // "Касса"
  shell::TLabel* Label10 = nullptr;
  shell::TLabel* Label9 = nullptr;  // "Операция"
  shell::TLabel* Label11 = nullptr;
  shell::TButton* Button1 = nullptr;  // "Закрыть"

  // Shows the sale window again with the focus in its entry line Edit2.
  std::function<void()> backToSale;

  // The start of every posting: the earlier sale's discount must not stand
  // for this one.
  void clearDiscount();
  // Red for a card sale, navy for cash.
  void showCardPayment(bool card);
  // After a successful posting: the figures, and the top edge 5.
  void fill(const ChangeDisplayTexts& texts);
  // The left edge by the sale window's monitor: with the sale window beyond
  // the primary screen's width W, W + W/2 + half the display's width, else
  // W - 5 - the display's width.
  void place(int saleWindowLeft);
  void place(int saleWindowLeft, int screenWidth);

  // "Закрыть", also Enter in the sale's entry line while the display shows.
  void Button1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void exclamationOnButton();
};

}  // namespace sale
