/*
 * Builds the window of a cash outflow order and prints it on paper. The constructor puts one print
 * button between the head and foot of CashOrderForm, then binds the controls. The button's handler
 * opens the print through printOrder, giving it hooks that answer with the order's sum and the
 * document text.
 */
#include "fiscal/ui/kassa_r.h"

#include "reports/ui/print.h"
#include "shell/shell_services.h"

#include <QGridLayout>

namespace fiscal {

Tf_kassa_r::Tf_kassa_r(const shell::FormEnvironment& environment, shell::ShellServices& services, CashOrderState& state,
                       QWidget* parent)
    : CashOrderForm(environment, services, state, CashDirection::Outflow, parent) {
  setWindowTitle(QStringLiteral("Касса_Расход"));

  addOrderHead(QStringLiteral("Расходный ордер №"), QStringLiteral("Доп.инфа"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Печать"));
  // DBText1 is bound to nothing in its design: it stays empty.
  addOrderFoot();

  SpeedButton5->setToolButtonStyle(Qt::ToolButtonTextOnly);

  QGridLayout* layout = layOutOrderHead();
  // The button shares row 4 with the head's grid, so no row is added for it and the foot starts at
  // 5.
  layout->addWidget(SpeedButton5, 4, 3);
  layOutOrderFoot(*layout, 5);
  resize(520, 220);

  connect(SpeedButton5, &QAbstractButton::clicked, this, &Tf_kassa_r::SpeedButton5Click);

  bindControls(false, {SpeedButton5}, 6, 7);
  created();
}

Tf_kassa_r::~Tf_kassa_r() = default;

void Tf_kassa_r::SpeedButton5Click() {
  const Currency sum = order_.amount;
  const QString document = Edit1->text().trimmed();
  // Both values are captured by copy, so later edits in the window do not change what the hooks
  // return.
  printOrder(QStringLiteral("TKASSAR"), services_.settings.forder_r, [sum, document](reports::Tf_print& print) {
    print.hooks.cashOutflowSum = [sum] { return std::optional<Currency>(sum); };
    print.hooks.cashOutflowDocument = [document] { return document; };
  });
}

}  // namespace fiscal
