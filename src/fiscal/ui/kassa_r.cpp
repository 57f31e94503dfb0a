#include "fiscal/ui/kassa_r.h"

#include "reports/ui/print.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QGridLayout>
#include <QStyle>

namespace fiscal {

namespace {}  // namespace

Tf_kassa_r::Tf_kassa_r(const shell::FormEnvironment& environment, shell::ShellServices& services, CashOrderState& state,
                       QWidget* parent)
    : CashOrderForm(environment, services, state, CashDirection::Outflow, parent) {
  setWindowTitle(QStringLiteral("Касса_Расход"));

  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Расходный ордер №"));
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
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Печать"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Инф."));
  // Bound to nothing in its design: it stays empty.
  DBText1 = add<QLabel>(QStringLiteral("DBText1"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));

  DBEdit1->setHint(QStringLiteral("Подбор по щелчку"));
  DBEdit2->setHint(QStringLiteral("Подбор по  щелчку"));
  Edit1->setHint(QStringLiteral("Номер операции по складу"));
  Edit2->setHint(QStringLiteral("Доп.инфа"));
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton4, SpeedButton5})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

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
  layout->addWidget(SpeedButton5, 4, 3);
  layout->addWidget(Label3, 5, 0);
  layout->addWidget(DBText1, 5, 1, 1, 2);
  layout->addWidget(SpeedButton7, 5, 3, Qt::AlignRight);
  resize(520, 220);

  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_kassa_r::SpeedButton1Click);
  connect(SpeedButton5, &QAbstractButton::clicked, this, &Tf_kassa_r::SpeedButton5Click);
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
  controls.author = nullptr;
  controls.printButtons = {SpeedButton5};
  bindControls(controls, 6, 7);
  created();
}

Tf_kassa_r::~Tf_kassa_r() = default;

void Tf_kassa_r::SpeedButton5Click() {
  if (!order_.posted) return;
  reports::Tf_print* print = neighbours_.print ? neighbours_.print() : nullptr;
  if (!print) return;
  const QPoint main = neighbours_.mainTopLeft ? neighbours_.mainTopLeft() : pos();
  print->move(main.x(), main.y() + shell::kPrintOffset);
  try {
    print->SQL_kassa.open(QStringLiteral("select * from TKASSAR where FID = ?"), {order_.orderKey});
    print->SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT = ?"), {order_.firm.code});
    print->SQL_firm2.open(QStringLiteral("select * from TFIRM where FOBJECT = ?"), {order_.counterparty.code});
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  const Currency sum = order_.amount;
  print->hooks.cashOutflowSum = [sum] { return std::optional<Currency>(sum); };
  const QString document = Edit1->text().trimmed();
  print->hooks.cashOutflowDocument = [document] { return document; };
  print->loadDocument(QStringLiteral("fr_kassa"), shell::resolveProgramPath(services_.settings.forder_r), 3);
  print->show();
  print->raise();
}

}  // namespace fiscal
