/*
 * Asks for a pay-by date and turns it into the sale's basis text. showBeside sets the date and
 * opens the window; the button or Enter then has paymentDeferralBasis build the text. With a text,
 * writeBasis receives it, the window hides and backToSale runs; without one the window stays open.
 */
#include "sale/ui/osnr.h"

#include "sale/payment_deferral.h"

#include <QHBoxLayout>
#include <QStyle>

namespace sale {

Tf_osnr::Tf_osnr(const shell::FormEnvironment& environment, const shell::MessageTable& messages, QWidget* parent)
    : FormBase(environment, parent), messages_(messages) {
  setWindowTitle(QStringLiteral("Отсрочка платежа"));
  setWindowFlag(Qt::FramelessWindowHint);

  DateEdit1 = add<shell::TDateEdit>(QStringLiteral("DateEdit1"));
  SpeedButton13 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton13"));
  SpeedButton13->setHint(QStringLiteral("Внести в основание"));
  SpeedButton13->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  SpeedButton13->setToolButtonStyle(Qt::ToolButtonIconOnly);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(DateEdit1, 1);
  layout->addWidget(SpeedButton13);
  connect(SpeedButton13, &QToolButton::clicked, this, &Tf_osnr::SpeedButton13Click);
  // Enter in the date field does what the button does: the keyboard alone carries the seller.
  connect(DateEdit1, &QLineEdit::returnPressed, this, &Tf_osnr::SpeedButton13Click);
  setFixedSize(232, 52);
  created();
}

void Tf_osnr::showBeside(const QRect& saleWindowFrame, const QDate& date) {
  // A sale window at x 100 and 800 wide gives 100 + 800 - 232 = 668.
  move(saleWindowFrame.x() + saleWindowFrame.width() - width(), saleWindowFrame.y());
  DateEdit1->setDate(date);
  show();
  raise();
  activateWindow();
  DateEdit1->setFocus();
}

void Tf_osnr::SpeedButton13Click() {
  const std::optional<QString> basis = paymentDeferralBasis(messages_.mess(3, 72), DateEdit1->date());
  if (!basis) {
    DateEdit1->setFocus();
    return;
  }
  if (writeBasis) writeBasis(*basis);
  // Hidden before backToSale, so this window no longer holds the focus when the sale asks for it.
  hide();
  if (backToSale) backToSale();
}

}  // namespace sale
