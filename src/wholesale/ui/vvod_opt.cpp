#include "wholesale/ui/vvod_opt.h"

#include "wholesale/wholesale_totals.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace wholesale {

Tf_vvod_opt::Tf_vvod_opt(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Ввод количества (Enter)"));
  setWindowFlags(Qt::Tool);
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Код-"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("Наим."));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Derado7RE"));
  Label2->setEnabled(false);
  QFont big = Edit1->font();
  big.setPixelSize(60);
  big.setBold(true);
  Edit1->setFont(big);
  Edit1->setAlignment(Qt::AlignCenter);
  Label4->setWordWrap(true);
  Edit1->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Edit1);
  layout->addWidget(Label3);
  layout->addWidget(Label4);
  layout->addWidget(Label2);
  resize(363, 228);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().width() / 2 - width() / 2, screen->geometry().height() / 2 - height() / 2);
  created();
}

Tf_vvod_opt::~Tf_vvod_opt() = default;

void Tf_vvod_opt::run(WholesaleEntry& entry, const QuantityRequest& request, std::function<QString()> scales) {
  if (isShownModal()) return;
  const bool keepRow = entry.state.repeat_line || request.addToLine;
  rules_ = std::make_unique<OptQuantityRules>(entry, request, keepRow);
  scales_ = std::move(scales);
  const QChar setting = entry.context.settings().mydelimitter;
  separator_ = setting.isNull() ? QChar(u'.') : setting;
  Edit1->clear();
  Label3->setText(request.goods);
  Label4->setText(request.name);
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, request.colour == QuantityColour::Fuchsia ? QColor(0xFF, 0x00, 0xFF)
                                   : request.colour == QuantityColour::Olive
                                       ? QColor(0x80, 0x80, 0x00)
                                       : QGuiApplication::palette().color(QPalette::ToolTipBase));
  Edit1->setPalette(palette);
  Edit1->setFocus();
  showModal();
  entry.state.repeat_line = false;
  entry.state.add_to_line = false;
  rules_.reset();
  scales_ = nullptr;
}

void Tf_vvod_opt::apply(OptQuantityRules::Step step) {
  if (step.close && isShownModal()) closeModal(1);
}

bool Tf_vvod_opt::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Edit1 || event->type() != QEvent::KeyPress || !rules_) return FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    apply(rules_->enter(Edit1->text()));
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    apply(rules_->escape());
    return true;
  }
  if (key->key() == Qt::Key_Minus && key->modifiers().testFlag(Qt::KeypadModifier)) {
    if (const std::optional<QString> weight = rules_->weigh(scales_)) Edit1->setText(*weight);
    return true;
  }
  if (key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab) return false;
  QString filtered;
  for (const QChar c : key->text()) {
    if (c == u'-' || c == u'l') continue;
    filtered += Klava(c, separator_);
  }
  if (filtered == key->text()) return false;
  if (!filtered.isEmpty()) Edit1->insert(filtered);
  return true;
}

void Tf_vvod_opt::closeEvent(QCloseEvent* event) {
  if (rules_) rules_->closing();
  FormBase::closeEvent(event);
}

}  // namespace wholesale
