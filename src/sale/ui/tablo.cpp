/*
 * Shows the outcome of a posted sale in a fixed-size dialog: three amounts, the discount, the cash
 * order and the document number. The figures arrive as finished texts in fill, which also sets the
 * top edge, while place sets the left one. Closing by the button hides the window, puts the
 * placeholder back and hands control to the sale window through backToSale. An event filter on the
 * button turns "!" into the same return, but with the display left open.
 */
#include "sale/ui/tablo.h"

#include "sale/ui/desk_window_parts.h"
#include "shell/number_text.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTimer>

namespace sale {

namespace {

// The size is in pixels, not points, so the text does not grow with the screen's font resolution
// inside a window of fixed size.
QFont valueFont(const QString& family, int pixels) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

// The label's own palette is copied and set back, so the other colour roles keep their values.
void setTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

Tf_tablo::Tf_tablo(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  using shell::TLabel;
  setWindowTitle(QStringLiteral("Операция продажи/возврата"));
  setWindowFlag(Qt::Dialog);

  Label7 = add<TLabel>(QStringLiteral("Label7"), QStringLiteral("Сумма"));
  Label2 = add<TLabel>(QStringLiteral("Label2"), kEmptyValue);
  Label3 = add<TLabel>(QStringLiteral("Label3"), QStringLiteral("Внесено"));
  Label4 = add<TLabel>(QStringLiteral("Label4"), kEmptyValue);
  Label5 = add<TLabel>(QStringLiteral("Label5"), QStringLiteral("Сдача"));
  Label6 = add<TLabel>(QStringLiteral("Label6"), kEmptyValue);
  Label12 = add<TLabel>(QStringLiteral("Label12"), QStringLiteral("Скидка"));
  Label13 = add<TLabel>(QStringLiteral("Label13"), kEmptyValue);
  Label8 = add<TLabel>(QStringLiteral("Label8"), QStringLiteral("Касса"));
  Label10 = add<TLabel>(QStringLiteral("Label10"), kEmptyValue);
  Label9 = add<TLabel>(QStringLiteral("Label9"), QStringLiteral("Операция"));
  Label11 = add<TLabel>(QStringLiteral("Label11"), kEmptyValue);
  Button1 = add<shell::TButton>(QStringLiteral("Button1"), QStringLiteral("Закрыть"));

  const QFont large = valueFont(QStringLiteral("Arial Narrow"), 48);
  for (TLabel* value : {Label2, Label4, Label6, Label13}) value->setFont(large);
  const QFont small = valueFont(QStringLiteral("Arial"), 16);
  for (TLabel* value : {Label10, Label11}) value->setFont(small);

  auto* layout = new QGridLayout(this);
  const std::pair<TLabel*, TLabel*> rows[] = {{Label7, Label2},   {Label3, Label4},  {Label5, Label6},
                                              {Label12, Label13}, {Label8, Label10}, {Label9, Label11}};
  // The counter runs on after the loop: six pairs take rows 0 to 5, and the button gets row 6
  // across both columns.
  int row = 0;
  for (const auto& [caption, value] : rows) {
    layout->addWidget(caption, row, 0);
    layout->addWidget(value, row, 1);
    ++row;
  }
  layout->addWidget(Button1, row, 0, 1, 2);
  layout->setColumnStretch(1, 1);

  connect(Button1, &QPushButton::clicked, this, &Tf_tablo::Button1Click);
  Button1->installEventFilter(this);
  setFixedSize(383, 441);
  created();
}

void Tf_tablo::clearDiscount() { Label13->clear(); }

void Tf_tablo::showCardPayment(bool card) { setTextColour(Label2, card ? QColor(255, 0, 0) : QColor(0, 0, 128)); }

void Tf_tablo::fill(const ChangeDisplayTexts& texts) {
  // Without a value the sum keeps the colour it had from an earlier showing.
  if (texts.cardPayment) showCardPayment(*texts.cardPayment);
  // Only the top edge changes here. place keeps y in turn, so the two calls may come in either
  // order.
  move(x(), 5);
  // The amounts as the sale window's grid shows them, whichever key the received one was typed with.
  Label2->setText(shell::shownNumber(texts.sum));
  Label4->setText(shell::shownNumber(texts.paid));
  Label6->setText(shell::shownNumber(texts.change));
  // With the advance box ticked the cash label keeps what it had.
  if (texts.cashOrder) Label10->setText(*texts.cashOrder);
  Label11->setText(texts.number);
  Label13->setText(shell::shownNumber(texts.discount));
}

void Tf_tablo::place(int saleWindowLeft) { place(saleWindowLeft, primaryScreenWidth()); }

void Tf_tablo::place(int saleWindowLeft, int screenWidth) {
  // For a screen 1920 wide and a display 383 wide, a sale window at 2000 gives 1920 + 960 + 191 =
  // 3071, and one at 100 gives 1920 - 5 - 383 = 1532. A left edge of exactly 1920 still counts as
  // the primary screen.
  const int left =
      saleWindowLeft > screenWidth ? screenWidth + screenWidth / 2 + width() / 2 : screenWidth - 5 - width();
  move(left, y());
}

void Tf_tablo::Button1Click() {
  hide();
  // The discount stays: the next posting empties it first.
  for (shell::TLabel* value : {Label2, Label4, Label6, Label10, Label11}) value->setText(kEmptyValue);
  if (backToSale) backToSale();
}

// "!" from a scanner or the seller while the button has the focus: back to
// the entry line, with a Page Up for whatever control takes the focus there;
// the display stays open.
void Tf_tablo::exclamationOnButton() {
  if (backToSale) backToSale();
  // The zero timer waits for the event loop, so the focus widget is looked up after backToSale has
  // moved the focus. postEvent takes ownership of the key event, which is why it is made with new.
  QTimer::singleShot(0, this, [] {
    if (QWidget* target = QApplication::focusWidget())
      QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier));
  });
}

bool Tf_tablo::eventFilter(QObject* watched, QEvent* event) {
  // The typed text is compared, not the key code, so the keyboard layout does not matter.
  if (watched == Button1 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->text() == QStringLiteral("!")) {
    exclamationOnButton();
    return true;
  }
  return shell::FormBase::eventFilter(watched, event);
}

}  // namespace sale
