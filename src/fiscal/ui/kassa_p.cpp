#include "fiscal/ui/kassa_p.h"

#include "fiscal/order_receipts.h"
#include "reports/ui/print.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>

namespace fiscal {

namespace {}  // namespace

Tf_kassa_p::Tf_kassa_p(const shell::FormEnvironment& environment, shell::ShellServices& services, CashOrderState& state,
                       QWidget* parent)
    : CashOrderForm(environment, services, state, CashDirection::Receipt, parent) {
  setWindowTitle(QStringLiteral("Касса_Приход"));

  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Приходный ордер №"));
  DBEdit4 = add<shell::TDBEdit>(QStringLiteral("DBEdit4"));
  DBEdit5 = add<shell::TDBEdit>(QStringLiteral("DBEdit5"));
  DBEdit6 = add<shell::TDBEdit>(QStringLiteral("DBEdit6"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Наша фирма"));
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Сумма"));
  DBEdit3 = add<shell::TDBEdit>(QStringLiteral("DBEdit3"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Провести"));
  rg2 = add<shell::TRadioGroup>(QStringLiteral("rg2"), QString(),
                                QStringList{QStringLiteral("Принтер"), QStringLiteral("ККМ")});
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Печать ордера"));
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"));
  rg1 = addTo<shell::TRadioGroup>(GroupBox1, QStringLiteral("rg1"), QString(),
                                  QStringList{QStringLiteral("Товар"), QStringLiteral("Услуга")});
  chbx_beznal = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("chbx_beznal"), QStringLiteral("безнал"));
  SpeedButton6 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton6"), QStringLiteral("Чек ККМ"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Инф."));
  DBText1 = add<QLabel>(QStringLiteral("DBText1"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));

  DBEdit1->setHint(QStringLiteral("Подбор по щелчку"));
  DBEdit2->setHint(QStringLiteral("Подбор по  щелчку"));
  Edit1->setHint(QStringLiteral("Номер операции по складу"));
  Edit2->setHint(QStringLiteral("Представитель клиента и т.п."));
  rg2->setHint(
      QStringLiteral("Печать ордера на обычный принтер указанный по умолчанию или на кассовый аппарат (фискальный "
                     "регистратор,ККМ)"));
  rg2->setItemIndex(0);
  SpeedButton5->setHint(QStringLiteral("Печать приходного кассового ордера"));
  rg1->setItemIndex(1);
  SpeedButton6->setHint(QStringLiteral("Печать ордера"));
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton4, SpeedButton5, SpeedButton6})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  auto* box = new QHBoxLayout(GroupBox1);
  box->addWidget(rg1);
  box->addWidget(chbx_beznal);
  box->addWidget(SpeedButton6);

  auto* layout = new QGridLayout(this);
  layout->addWidget(Label2, 0, 0);
  layout->addWidget(DBEdit4, 0, 1);
  layout->addWidget(DBEdit5, 0, 2);
  layout->addWidget(DBEdit6, 0, 3);
  layout->addWidget(SpeedButton1, 1, 0);
  layout->addWidget(DBEdit1, 1, 1, 1, 3);
  layout->addWidget(DBEdit2, 2, 1, 1, 3);
  layout->addWidget(Edit1, 3, 1);
  layout->addWidget(Edit2, 3, 2, 1, 2);
  layout->addWidget(Label1, 4, 0);
  layout->addWidget(DBEdit3, 4, 1);
  layout->addWidget(SpeedButton4, 4, 2);
  layout->addWidget(rg2, 5, 0, 1, 2);
  layout->addWidget(SpeedButton5, 5, 2);
  layout->addWidget(GroupBox1, 6, 0, 1, 4);
  layout->addWidget(Label3, 7, 0);
  layout->addWidget(DBText1, 7, 1, 1, 2);
  layout->addWidget(SpeedButton7, 7, 3, Qt::AlignRight);
  resize(520, 300);

  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_kassa_p::SpeedButton1Click);
  connect(SpeedButton5, &QAbstractButton::clicked, this, &Tf_kassa_p::SpeedButton5Click);
  connect(SpeedButton6, &QAbstractButton::clicked, this, &Tf_kassa_p::SpeedButton6Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &QWidget::close);

  Controls controls;
  controls.number = DBEdit4;
  controls.date = DBEdit5;
  controls.time = DBEdit6;
  controls.firm = DBEdit1;
  controls.counterparty = DBEdit2;
  controls.document = Edit1;
  controls.typedName = Edit2;
  controls.amount = DBEdit3;
  controls.post = SpeedButton4;
  controls.author = DBText1;
  controls.printButtons = {SpeedButton5, SpeedButton6};
  bindControls(controls, 4, 5);
  created();
}

Tf_kassa_p::~Tf_kassa_p() = default;

void Tf_kassa_p::SpeedButton5Click() {
  // "ККМ" prints nothing here: the register receipt is "Чек ККМ".
  if (rg2->itemIndex() != 0 || !order_.posted) return;
  reports::Tf_print* print = neighbours_.print ? neighbours_.print() : nullptr;
  if (!print) return;
  const QPoint main = neighbours_.mainTopLeft ? neighbours_.mainTopLeft() : pos();
  print->move(main.x(), main.y() + shell::kPrintOffset);
  try {
    print->SQL_kassa.open(QStringLiteral("select * from TKASSAP where FID = ?"), {order_.orderKey});
    print->SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT = ?"), {order_.firm.code});
    print->SQL_firm2.open(QStringLiteral("select * from TFIRM where FOBJECT = ?"), {order_.counterparty.code});
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  const Currency sum = order_.amount;
  print->hooks.cashReceiptSum = [sum] { return std::optional<Currency>(sum); };
  print->loadDocument(QStringLiteral("fr_kassa"), shell::resolveProgramPath(services_.settings.forder_p), 3);
  print->show();
  print->raise();
}

void Tf_kassa_p::SpeedButton6Click() {
  if (!order_.posted || !neighbours_.fiscalContext) return;
  CashOrderReceipt receipt;
  receipt.kind = rg1->itemIndex() == 0 ? 0 : 1;
  receipt.number = order_.number;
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
