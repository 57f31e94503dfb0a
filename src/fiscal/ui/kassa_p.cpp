/*
 * Builds the window of a cash receipt order and drives its two kinds of output. The constructor
 * places its own controls between the head and foot that CashOrderForm supplies, lays everything
 * out in one grid and then connects the buttons. One button hands the order to the print window
 * with a hook that answers with the sum. The other gathers a CashOrderReceipt from the order and
 * the controls and passes it to printCashOrderReceipt. Both handlers read the shared order_.
 */
#include "fiscal/ui/kassa_p.h"

#include "fiscal/order_receipts.h"
#include "reports/ui/print.h"
#include "shell/shell_services.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace fiscal {

Tf_kassa_p::Tf_kassa_p(const shell::FormEnvironment& environment, shell::ShellServices& services, CashOrderState& state,
                       QWidget* parent)
    : CashOrderForm(environment, services, state, CashDirection::Receipt, parent) {
  setWindowTitle(QStringLiteral("Касса_Приход"));

  addOrderHead(QStringLiteral("Приходный ордер №"), QStringLiteral("Представитель клиента и т.п."));
  rg2 = add<shell::TRadioGroup>(QStringLiteral("rg2"), QString(),
                                QStringList{QStringLiteral("Принтер"), QStringLiteral("ККМ")});
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Печать ордера"));
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"));
  rg1 = addTo<shell::TRadioGroup>(GroupBox1, QStringLiteral("rg1"), QString(),
                                  QStringList{QStringLiteral("Товар"), QStringLiteral("Услуга")});
  chbx_beznal = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("chbx_beznal"), QStringLiteral("безнал"));
  SpeedButton6 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton6"), QStringLiteral("Чек ККМ"));
  addOrderFoot();

  rg2->setHint(
      QStringLiteral("Печать ордера на обычный принтер указанный по умолчанию или на кассовый аппарат (фискальный "
                     "регистратор,ККМ)"));
  rg2->setItemIndex(0);
  SpeedButton5->setHint(QStringLiteral("Печать приходного кассового ордера"));
  rg1->setItemIndex(1);
  SpeedButton6->setHint(QStringLiteral("Печать ордера"));
  for (shell::TSpeedButton* button : {SpeedButton5, SpeedButton6}) button->setToolButtonStyle(Qt::ToolButtonTextOnly);

  auto* box = new QHBoxLayout(GroupBox1);
  box->addWidget(rg1);
  box->addWidget(chbx_beznal);
  box->addWidget(SpeedButton6);

  // The form's own controls take grid rows 5 and 6, so the foot is told to start at row 7; a
  // further row here means raising that number too.
  QGridLayout* layout = layOutOrderHead();
  layout->addWidget(rg2, 5, 0, 1, 2);
  layout->addWidget(SpeedButton5, 5, 2);
  layout->addWidget(GroupBox1, 6, 0, 1, 4);
  layOutOrderFoot(*layout, 7);
  resize(520, 300);

  connect(SpeedButton5, &QAbstractButton::clicked, this, &Tf_kassa_p::SpeedButton5Click);
  connect(SpeedButton6, &QAbstractButton::clicked, this, &Tf_kassa_p::SpeedButton6Click);

  // Must follow the add calls: it is handed the button pointers, which are null until then.
  bindControls(true, {SpeedButton5, SpeedButton6}, 4, 5);
  created();
}

Tf_kassa_p::~Tf_kassa_p() = default;

void Tf_kassa_p::SpeedButton5Click() {
  // "ККМ" prints nothing here: the register receipt is "Чек ККМ".
  if (rg2->itemIndex() != 0) return;
  // The hook captures a copy of the amount, so it stays valid after this handler returns and keeps
  // answering with the sum of the click.
  const Currency sum = order_.amount;
  printOrder(QStringLiteral("TKASSAP"), services_.settings.forder_p, [sum](reports::Tf_print& print) {
    print.hooks.cashReceiptSum = [sum] { return std::optional<Currency>(sum); };
  });
}

void Tf_kassa_p::SpeedButton6Click() {
  // Before posting, or with no fiscal context callback set, the click does nothing and shows no
  // message.
  if (!order_.posted || !neighbours_.fiscalContext) return;
  CashOrderReceipt receipt;
  // Only index 0 gives kind 0; whatever else the group reports becomes 1.
  receipt.kind = rg1->itemIndex() == 0 ? 0 : 1;
  receipt.number = order_.number;
  // The amount goes along twice: as the text the field shows and as the order's own number.
  receipt.amountText = DBEdit3->text();
  receipt.bookAmount = order_.amount;
  receipt.beznal = chbx_beznal->isChecked();
  FiscalContext context = neighbours_.fiscalContext();
  try {
    printCashOrderReceipt(context, receipt);
  } catch (const std::exception& error) {
    say(QString::fromUtf8(error.what()));
  }
}

}  // namespace fiscal
