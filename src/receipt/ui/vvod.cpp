#include "receipt/ui/vvod.h"
#include "shell/ui/placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace receipt {

namespace {

constexpr int kWeightCharacters = 6;

}  // namespace

QuantityDialog::QuantityDialog(const shell::FormEnvironment& environment, const QString& caption, bool keepsComma,
                               QWidget* parent)
    : FormBase(environment, parent), keepsComma_(keepsComma) {
  setWindowTitle(caption);
  setWindowFlags(Qt::Tool);
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);
  Label2->setWordWrap(true);
  Edit1->setAlignment(Qt::AlignCenter);
  QFont big = Edit1->font();
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  Edit1->setFont(big);
  Edit1->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label2);
  layout->addWidget(Edit1);
  resize(348, 168);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().width() / 2 - width() / 2, screen->geometry().height() / 2 - height() / 2);
}

Currency QuantityDialog::run(const ReceiptContext& context, ReceiptDocument& document, const QuantityRequest& request,
                             std::function<QString()> weigh) {
  if (isShownModal()) return {};
  separator_ = document.decimalSeparator;
  rules_ = std::make_unique<QuantityDialogRules>(context, document, request);
  weigh_ = std::move(weigh);
  Label2->setText(request.name);
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, request.weighed ? QColor(0xFF, 0x00, 0xFF)
                                                   : QGuiApplication::palette().color(QPalette::ToolTipBase));
  Edit1->setPalette(palette);
  Edit1->setText(request.prefill);
  Edit1->selectAll();
  Edit1->setFocus();
  showModal();
  const Currency accepted = rules_->last_qty();
  rules_.reset();
  weigh_ = nullptr;
  return accepted;
}

QChar QuantityDialog::Klava(QChar key) const { return quantityKey(key, separator_, keepsComma_).value_or(QChar()); }

void QuantityDialog::apply(QuantityDialogRules::Step step) {
  if (step.close && isShownModal()) closeModal(1);
}

bool QuantityDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Edit1 || event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!rules_) return false;
  if (shell::isEnterKey(key->key())) {
    apply(rules_->enter(Edit1->text()));
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    Edit1->clear();
    apply(rules_->escape());
    return true;
  }
  if (key->key() == Qt::Key_Minus && key->modifiers().testFlag(Qt::KeypadModifier)) {
    // The scales answer a weight, or a text beginning "E" that they have told.
    const QString weight = weigh_ ? weigh_() : QString();
    if (!weight.isEmpty() && !weight.startsWith(u'E')) Edit1->setText(weight.left(kWeightCharacters));
    return true;
  }
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->text().isEmpty()) return false;
  QString filtered;
  for (QChar c : key->text())
    if (const QChar kept = Klava(c); !kept.isNull()) filtered += kept;
  if (filtered == key->text()) return false;
  if (!filtered.isEmpty()) Edit1->insert(filtered);
  return true;
}

void QuantityDialog::closeEvent(QCloseEvent* event) {
  if (rules_) {
    const QString text = Edit1->text();
    rules_->closing(text);
    if (text.trimmed().isEmpty()) Edit1->setText(QStringLiteral("0"));
  }
  FormBase::closeEvent(event);
}

Tf_vvod::Tf_vvod(const shell::FormEnvironment& environment, QWidget* parent)
    : QuantityDialog(environment, QStringLiteral("Ввод количества (Enter)"), false, parent) {
  created();
}

Tf_vvod3::Tf_vvod3(const shell::FormEnvironment& environment, QWidget* parent)
    : QuantityDialog(environment, QStringLiteral("Ввод количества (Enter)"), true, parent) {
  created();
}

Tf_vvod_dop::Tf_vvod_dop(const shell::FormEnvironment& environment, QWidget* parent)
    : QuantityDialog(environment, QStringLiteral("Ввод дополнительного количества (Enter)"), false, parent) {
  created();
}

}  // namespace receipt
