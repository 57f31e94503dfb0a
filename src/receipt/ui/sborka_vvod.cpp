#include "receipt/ui/sborka_vvod.h"

#include "receipt/receipt_line_adding.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>

namespace receipt {

namespace {

constexpr int kWeightCharacters = 6;

}  // namespace

Tf_vvod_sborka::Tf_vvod_sborka(const shell::FormEnvironment& environment, QWidget* parent)
    : QuantityDialog(environment, QStringLiteral("Ввод количества (Enter)"), false, parent) {
  created();
}

Currency Tf_vvod_sborka::runAssembly(const ReceiptContext& context, AssemblyDocument& document, const QString& name,
                                     int row, bool weighed, std::function<QString()> weigh) {
  if (isShownModal()) return {};
  separator_ = document.decimalSeparator;
  rules_ = std::make_unique<AssemblyQuantityRules>(context, document, row);
  weigh_ = std::move(weigh);
  Label2->setText(name);
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base,
                   weighed ? QColor(0xFF, 0x00, 0xFF) : QGuiApplication::palette().color(QPalette::ToolTipBase));
  Edit1->setPalette(palette);
  Edit1->setText(QStringLiteral("0"));
  Edit1->selectAll();
  Edit1->setFocus();
  showModal();
  const Currency accepted = rules_->last_qty();
  rules_.reset();
  weigh_ = nullptr;
  return accepted;
}

void Tf_vvod_sborka::apply(AssemblyQuantityRules::Step step) {
  if (step.close && isShownModal()) closeModal(1);
}

bool Tf_vvod_sborka::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Edit1 || event->type() != QEvent::KeyPress || !rules_)
    return QuantityDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    apply(rules_->enter(Edit1->text()));
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    Edit1->clear();
    apply(rules_->escape());
    return true;
  }
  if (key->key() == Qt::Key_Minus && key->modifiers().testFlag(Qt::KeypadModifier)) {
    const QString weight = weigh_ ? weigh_() : QString();
    if (!weight.isEmpty() && !weight.startsWith(u'E')) Edit1->setText(weight.left(kWeightCharacters));
    return true;
  }
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->text().isEmpty()) return false;
  QString filtered;
  for (QChar c : key->text())
    if (const std::optional<QChar> kept = quantityKey(c, separator_, false)) filtered += *kept;
  if (filtered == key->text()) return false;
  if (!filtered.isEmpty()) Edit1->insert(filtered);
  return true;
}

void Tf_vvod_sborka::closeEvent(QCloseEvent* event) {
  if (rules_) {
    const QString text = Edit1->text();
    rules_->closing(text);
    if (text.trimmed().isEmpty()) Edit1->setText(QStringLiteral("0"));
  }
  FormBase::closeEvent(event);
}

}  // namespace receipt
