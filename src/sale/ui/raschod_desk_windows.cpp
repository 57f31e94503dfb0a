// The sale window and the small windows around it: the change display, the customer display, the hot-key help, the
// payment deferral and the goods description.
#include "sale/ui/klava_raschod.h"
#include "sale/ui/osnr.h"
#include "sale/ui/pokup.h"
#include "sale/ui/raschod.h"
#include "sale/ui/tablo.h"
#include "sale/ui/webdescr.h"
#include "shell/shell_services.h"

#include <QGuiApplication>
#include <QScreen>

namespace sale {

void Tf_raschod::showCustomerDisplay() {
  Tf_pokup* display = neighbours_.customerDisplay ? neighbours_.customerDisplay() : nullptr;
  if (!display) return;
  display->layOut(services_.settings);
  activateWindow();
}

void Tf_raschod::placeAndShowTablo() {
  Tf_tablo* tablo = neighbours_.tablo ? neighbours_.tablo() : nullptr;
  if (!tablo) return;
  tablo->place(x());
  tablo->show();
  tablo->raise();
}

// After a posting in automatic mode with the change display on: the posted
// sale's figures, before the next sale empties the window.
void Tf_raschod::showTabloAfterPosting(const PostingResult& result, const QString& sum) {
  Tf_tablo* tablo = neighbours_.tablo ? neighbours_.tablo() : nullptr;
  if (!tablo) return;
  const SaleDocument& document = desk_->document;
  ChangeDisplayTexts texts;
  texts.sum = sum;
  texts.paid = Edit3->text();
  texts.change = Edit4->text();
  if (!document.sale_discount_total.isZero()) texts.discount = document.amountText(document.sale_discount_total);
  if (!ChkBx_avans->isChecked()) texts.cashOrder = result.cash_order_id;
  texts.number = result.last_posted_number;
  if (services_.settings.beznal) texts.cardPayment = ChBx_beznal->isChecked();
  tablo->fill(texts);
}

}  // namespace sale
