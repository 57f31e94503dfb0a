#include "receipt/ui/vvod.h"
#include "shell/ui/placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayoutItem>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace receipt {

namespace {

constexpr int kWeightCharacters = 6;
constexpr int kDialogWidth = 348;
constexpr int kDialogHeight = 168;

// The goods name's place in the dialog: whatever room the caption and the
// field leave, whatever the name says. A name of its own in the layout
// would have the dialog measure its wrapped lines again at every line added.
class RoomItem : public QWidgetItem {
 public:
  using QWidgetItem::QWidgetItem;
  QSize sizeHint() const override { return {0, 0}; }
  QSize minimumSize() const override { return {0, 0}; }
  QSize maximumSize() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
  bool hasHeightForWidth() const override { return false; }
};

}  // namespace

// Holds back, while the panel waits, what a modal window would keep from the
// other windows: input from the operator outside the panel, and closing them.
// Events sent by the program itself go through, as they do past a modal window,
// and so does all input to a modal window shown while the panel waits (a
// message its answer brought up), which would otherwise wait for keys that
// never reach it.
//
// Once the panel has gone, the window's repaint waits for the caller: what
// the answer changes (the line, the totals) is painted with the place the
// panel left, in one pass instead of two.
class QuantityDialog::InputGuard : public QObject {
 public:
  explicit InputGuard(QuantityDialog& panel) : panel_(panel), modalBefore_(QApplication::activeModalWidget()) {
    qApp->installEventFilter(this);
  }
  ~InputGuard() override {
    qApp->removeEventFilter(this);
    if (heldRepaint_)
      QCoreApplication::postEvent(heldRepaint_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (const QWidget* modal = QApplication::activeModalWidget();
        modal && modal != modalBefore_ && modal != panel_.window() && widget->window() == modal)
      return false;
    const auto inside = [&] { return widget == &panel_ || panel_.isAncestorOf(widget); };
    switch (event->type()) {
      case QEvent::UpdateRequest:
        if (panel_.isVisible() || widget != panel_.window()) return false;
        heldRepaint_ = widget;
        return true;
      case QEvent::ShortcutOverride:
        // The window's shortcuts stay silent: the panel's field takes every key.
        if (!inside()) return false;
        event->accept();
        return true;
      case QEvent::Close:
        if (!event->spontaneous() || !widget->isWindow()) return false;
        event->ignore();
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
        return event->spontaneous() && !inside();
      default:
        return false;
    }
  }

 private:
  QuantityDialog& panel_;
  const QPointer<QWidget> modalBefore_;  // a modal window already open when the panel began to wait
  QPointer<QWidget> heldRepaint_;
};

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
  // The caption bar the panel shows in place of the window's title bar.
  caption_ = new shell::TLabel;
  caption_->setAutoFillBackground(true);
  QPalette captionColours = caption_->palette();
  captionColours.setColor(QPalette::Window, captionColours.color(QPalette::Highlight));
  captionColours.setColor(QPalette::WindowText, captionColours.color(QPalette::HighlightedText));
  caption_->setPalette(captionColours);
  caption_->setContentsMargins(4, 2, 4, 2);
  closeBox_ = new QToolButton;
  closeBox_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  closeBox_->setAutoRaise(true);
  closeBox_->setFocusPolicy(Qt::NoFocus);
  connect(closeBox_, &QToolButton::clicked, this, &QWidget::close);
  auto* captionBar = new QHBoxLayout;
  captionBar->setSpacing(0);
  captionBar->addWidget(caption_, 1);
  captionBar->addWidget(closeBox_);
  caption_->hide();
  closeBox_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(captionBar);
  layout->addItem(new RoomItem(Label2));
  layout->addWidget(Edit1);
  resize(kDialogWidth, kDialogHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().width() / 2 - width() / 2, screen->geometry().height() / 2 - height() / 2);
}

Currency QuantityDialog::run(const ReceiptContext& context, ReceiptDocument& document, const QuantityRequest& request,
                             std::function<QString()> weigh, QWidget* host) {
  if (waiting()) return {};
  placeIn(host);
  QuantityDialogRules rules(context, document, request);
  return wait(lineRules(rules), document.decimalSeparator, request.name, request.weighed, request.prefill,
              std::move(weigh), host);
}

Currency QuantityDialog::wait(LineRules rules, QChar separator, const QString& name, bool weighed,
                              const QString& prefill, std::function<QString()> weigh, QWidget* host) {
  separator_ = separator;
  rules_ = std::move(rules);
  weigh_ = std::move(weigh);
  Label2->setText(name);
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base,
                   weighed ? QColor(0xFF, 0x00, 0xFF) : QGuiApplication::palette().color(QPalette::ToolTipBase));
  Edit1->setPalette(palette);
  Edit1->setText(prefill);
  Edit1->selectAll();
  Edit1->setFocus();
  if (host)
    waitAsPanel();
  else
    showModal();
  const Currency accepted = rules_.accepted();
  rules_ = {};
  weigh_ = nullptr;
  return accepted;
}

QChar QuantityDialog::Klava(QChar key) const { return quantityKey(key, separator_, keepsComma_).value_or(QChar()); }

void QuantityDialog::apply(bool close) {
  if (close && waiting()) closeModal(1);
}

// A panel of `host` (a window again without one), centred over it.
void QuantityDialog::placeIn(QWidget* host) {
  if (host ? isWindow() || parentWidget() != host : !isWindow()) {
    hide();
    setParent(host, host ? Qt::Widget : Qt::Tool);
    setAutoFillBackground(host != nullptr);
    caption_->setVisible(host != nullptr);
    closeBox_->setVisible(host != nullptr);
  }
  if (!host) return;
  caption_->setText(windowTitle());
  resize(kDialogWidth, kDialogHeight + caption_->sizeHint().height());
  move((host->width() - width()) / 2, (host->height() - height()) / 2);
}

void QuantityDialog::waitAsPanel() {
  QEventLoop loop;
  panelLoop_ = &loop;
  InputGuard guard(*this);
  show();
  raise();
  // As a modal window would, the panel comes to the front with its window:
  // a picker handing goods over keeps its own window over the document, and
  // the panel waiting behind it would take no key the operator could see.
  if (!isWindow() && !window()->isActiveWindow()) {
    window()->raise();
    window()->activateWindow();
  }
  Edit1->setFocus();
  // A dialog answered as it showed has nothing to wait for.
  if (isVisible()) loop.exec(QEventLoop::DialogExec);
  panelLoop_ = nullptr;
}

void QuantityDialog::hideEvent(QHideEvent* event) {
  FormBase::hideEvent(event);
  if (panelLoop_) panelLoop_->quit();
}

// Keys the field leaves stop at the panel, as they stop at a window.
void QuantityDialog::keyPressEvent(QKeyEvent* event) {
  if (isWindow())
    FormBase::keyPressEvent(event);
  else
    event->accept();
}

// Tab keeps the focus in the panel's one field, as in the window.
bool QuantityDialog::focusNextPrevChild(bool next) { return isWindow() ? FormBase::focusNextPrevChild(next) : true; }

void QuantityDialog::paintEvent(QPaintEvent* event) {
  FormBase::paintEvent(event);
  if (isWindow()) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool QuantityDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Edit1 || event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!rules_.enter) return false;
  if (scanGuard_.refusesScan(*key, *Edit1)) return true;
  if (shell::isEnterKey(key->key())) {
    apply(rules_.enter(Edit1->text()));
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    Edit1->clear();
    apply(rules_.escape());
    return true;
  }
  if (key->key() == Qt::Key_Minus && key->modifiers().testFlag(Qt::KeypadModifier)) {
    // The scales answer a weight, or a text beginning "E" that they have told.
    const QString weight = weigh_ ? weigh_() : QString();
    if (!weight.isEmpty() && !weight.startsWith(u'E')) Edit1->setText(weight.left(kWeightCharacters));
    return true;
  }
  // A shortcut (Ctrl+A selects all) is no typed character.
  if (key->modifiers().testFlag(Qt::ControlModifier)) return false;
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->text().isEmpty()) return false;
  QString filtered;
  for (QChar c : key->text())
    if (const QChar kept = Klava(c); !kept.isNull()) filtered += kept;
  if (filtered == key->text()) return false;
  if (!filtered.isEmpty()) Edit1->insert(filtered);
  return true;
}

void QuantityDialog::closeEvent(QCloseEvent* event) {
  if (rules_.closing) {
    const QString text = Edit1->text();
    rules_.closing(text);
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
