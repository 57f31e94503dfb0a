/*
 * Sells a single service described by typed text. Enter in the variants box copies its line to the
 * service box, the buyer's name comes from the picker, and posting hands all the fields over
 * together. The input and number of the last posting are kept: the input guards against selling
 * the same thing twice, the number goes to the receipt's reprint. The neighbours must be set
 * before use, as both buttons do nothing without a fiscal context.
 */
#include "services/ui/ntusl.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "shell/shell_services.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

namespace services {

Tf_NTusl::Tf_NTusl(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Проведение услуги по кассе и ККМ"));
  ComboBox1 = add<shell::TComboBox>(QStringLiteral("ComboBox1"));
  // Must come before the event filters are installed below: lineEdit() is null while the box is
  // not editable.
  ComboBox1->setEditable(true);
  e_pokup = add<shell::TEdit>(QStringLiteral("e_pokup"));
  e_pokup->setReadOnly(true);
  e_pokup->setHint(QStringLiteral("Подбор по  щелчку "));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Edit3 = add<shell::TEdit>(QStringLiteral("Edit3"), QStringLiteral("1"));
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("безнал"));
  Edit4 = add<shell::TEdit>(QStringLiteral("Edit4"));
  BitBtn1 = add<shell::TBitBtn>(QStringLiteral("BitBtn1"), QStringLiteral("Провести"));
  BitBtn2 = add<shell::TBitBtn>(QStringLiteral("BitBtn2"), QStringLiteral("Чек"));
  BitBtn2->setHint(QStringLiteral("Для повторной печати чека ККМ в случае сбоя."));

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Варианты"), ComboBox1);
  form->addRow(QStringLiteral("Клиент"), e_pokup);
  form->addRow(QStringLiteral("Услуга"), Edit1);
  form->addRow(QStringLiteral("Цена"), Edit2);
  form->addRow(QStringLiteral("Кол-во"), Edit3);
  form->addRow(QString(), CheckBox1);
  form->addRow(QStringLiteral("Ф.И.О."), Edit4);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  form->addRow(buttons);
  resize(520, 300);

  // The key reaches the box or its edit, whichever holds the focus.
  ComboBox1->installEventFilter(this);
  ComboBox1->lineEdit()->installEventFilter(this);
  e_pokup->installEventFilter(this);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  // The registration ties kBuyerCaller to this window: the first callback takes the picked name,
  // the second brings the window back with the focus on the client. e_pokupClick passes the same
  // number to the picker.
  buyerCaller_ = catalog::PostCallers::shared().add(
      kBuyerCaller, {catalog::postListOf(catalog::PostFilter::Buyers), catalog::NewEntries::Buyer,
                     [this](const catalog::PickedFirm& f) { e_pokup->setText(f.name()); },
                     [this] {
                       show();
                       e_pokup->setFocus();
                     }});
  created();
}

Tf_NTusl::~Tf_NTusl() = default;

void Tf_NTusl::openFromMenu(QPoint mainTopLeft) {
  const QString folder = neighbours.programFolder ? neighbours.programFolder() : QString();
  try {
    e_pokup->setText(mainBuyerName(services_.db(), services_.settings.pokup));
  } catch (const std::exception&) {
    // A buyer that cannot be read leaves the client empty and the window still opens.
    e_pokup->clear();
  }
  const ServiceVariants variants = readServiceVariants(folder);
  // The list is replaced, not added to, at every opening.
  ComboBox1->setItems(variants.lines);
  if (!variants.error.isEmpty()) say(variants.error);
  move(mainTopLeft.x(), mainTopLeft.y() + 35);
  // Only the service and the price are emptied; the quantity, the name and the non-cash mark keep
  // what they held at the last opening.
  Edit1->clear();
  Edit2->clear();
  show();
  raise();
  activateWindow();
}

void Tf_NTusl::ComboBox1Enter() { Edit1->setText(ComboBox1->currentText()); }

void Tf_NTusl::e_pokupClick() {
  catalog::Tf_post* picker = neighbours.buyerPicker ? neighbours.buyerPicker() : nullptr;
  if (picker) picker->showFor(kBuyerCaller, pos(), windowClassName());
}

OneOffInput Tf_NTusl::fields() const {
  // The values go in by position and most are plain strings, so two swapped ones would still
  // compile. Prices and quantities are passed as typed, unconverted.
  return {Edit1->text(), Edit2->text(), Edit3->text(), e_pokup->text(), Edit4->text(), CheckBox1->isChecked()};
}

void Tf_NTusl::BitBtn1Click() {
  if (!neighbours.fiscalContext) return;
  // Taken once, so that the input compared, posted and remembered is the same.
  const OneOffInput input = fields();
  const auto askYesNo = [this](const QString& text) {
    return dialogs.askYesNo ? dialogs.askYesNo(text)
                            : QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
  };
  // The fields stay after a posting: the same click again would sell it twice.
  if (lastPosted_ && *lastPosted_ == input &&
      !askYesNo(QStringLiteral("Эта услуга только что проведена (документ № ") + lastNumber_ +
                QStringLiteral("). Провести её ещё раз?")))
    return;
  sale::SaleContext context{services_, [this](const QString& t) { say(t); }, {}};
  fiscal::FiscalContext fiscal = neighbours.fiscalContext();
  const OneOffResult result = postOneOffService(context, fiscal, input);
  // A posting without a receipt counts too, because the document exists and a second click would
  // repeat it. After any other result the earlier number and input remain.
  if (result.status == OneOffStatus::Posted || result.status == OneOffStatus::PostedNoReceipt) {
    lastNumber_ = result.number;
    lastPosted_ = input;
  }
}

void Tf_NTusl::BitBtn2Click() {
  if (!neighbours.fiscalContext) return;
  sale::SaleContext context{services_, [this](const QString& t) { say(t); }, {}};
  fiscal::FiscalContext fiscal = neighbours.fiscalContext();
  // The number is that of the last posting, but the fields are read as they stand now. Before the
  // first posting the number is empty.
  reprintOneOffReceipt(context, fiscal, fields(), lastNumber_);
}

bool Tf_NTusl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == e_pokup && event->type() == QEvent::MouseButtonRelease) e_pokupClick();
  if ((watched == ComboBox1 || watched == ComboBox1->lineEdit()) && event->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(event)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      ComboBox1Enter();
      // Enter ends here, so neither the box nor the form acts on it as well.
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace services
