/*
 * Asks for a quantity in a modal window and leaves the judging of it to a QuantityEntry. run()
 * creates that entry, opens it with the request, shows the window and reads the result once the
 * modal loop ends. In between, the event filter on Edit1 turns key presses into calls on the entry
 * or passes typed characters through the key filter. The entry exists only while run() is at work,
 * so the handlers test it before use.
 */
#include "sale/ui/vvod2.h"
#include "shell/ui/placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace sale {

namespace {}  // namespace

Tf_vvod2::Tf_vvod2(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Ввод количества (Enter)"));
  setWindowFlag(Qt::Dialog);

  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Код-"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("Наим."));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Derado7RE"));

  Edit1->setAlignment(Qt::AlignCenter);
  QFont font = Edit1->font();
  font.setPointSize(font.pointSize() + 6);
  font.setBold(true);
  Edit1->setFont(font);
  Edit1->installEventFilter(this);
  setColour(QuantityColour::Tooltip);
  Label4->setWordWrap(true);
  Label2->setEnabled(false);

  auto* labels = new QHBoxLayout;
  labels->addWidget(Label3);
  labels->addWidget(Label4, 1);
  auto* footer = new QHBoxLayout;
  footer->addStretch();
  footer->addWidget(Label2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(labels);
  layout->addWidget(Edit1);
  layout->addLayout(footer);
  resize(320, 120);
  created();
}

Tf_vvod2::~Tf_vvod2() = default;

// A character that quantityDialogKey refuses comes back as the null QChar, the mark by which
// filterTyped drops it.
void Tf_vvod2::Klava(QChar& key) { key = quantityDialogKey(key).value_or(QChar()); }

QuantityDialogResult Tf_vvod2::run(const QuantityRequest& request, LineAdder& adder, std::function<QString()> weigh,
                                   QWidget* saleWindow) {
  // A second call while the window waits must leave before entry_ is replaced, as the outer call
  // still reads its result from it.
  if (isShownModal()) return QuantityDialogResult::Kept;
  entry_ = std::make_unique<QuantityEntry>(adder);
  weigh_ = std::move(weigh);
  Edit1->clear();
  Label3->setText(request.goods);
  Label4->setText(request.name);
  setColour(request.colour);
  entry_->open(request);
  place(saleWindow);
  Edit1->setFocus();
  showModal();
  // Read before the entry is destroyed; the codes given to closeModal play no part in the answer.
  const QuantityDialogResult result = entry_->result();
  entry_.reset();
  weigh_ = nullptr;
  if (saleWindow) {
    saleWindow->raise();
    saleWindow->activateWindow();
  }
  return result;
}

void Tf_vvod2::setColour(QuantityColour colour) {
  QColor background;
  switch (colour) {
    case QuantityColour::Fuchsia:
      background = QColor(0xFF, 0x00, 0xFF);
      break;
    case QuantityColour::Olive:
      background = QColor(0x80, 0x80, 0x00);
      break;
    case QuantityColour::Tooltip:
      background = QGuiApplication::palette().color(QPalette::ToolTipBase);
      break;
  }
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, background);
  Edit1->setPalette(palette);
}

// Centred on the primary screen; a sale window on a second monitor to the
// right of it takes the dialog along.
void Tf_vvod2::place(const QWidget* saleWindow) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  int left = area.x() + (area.width() - width()) / 2;
  const int top = area.y() + (area.height() - height()) / 2;
  const int screenWidth = area.width();
  // With a primary screen 1920 wide, a sale window at x = 2000 and a dialog 320 wide, left becomes
  // 1920 + 960 - 160 = 2720, the middle of a second screen of the same width.
  if (saleWindow && screenWidth < saleWindow->x()) left = screenWidth + screenWidth / 2 - width() / 2;
  move(left, top);
}

void Tf_vvod2::enterPressed() {
  if (!entry_) return;
  const QuantityStep step = entry_->enter(Edit1->text());
  if (step.clearEntry) Edit1->clear();
  if (step.close) closeModal(1);
}

void Tf_vvod2::escapePressed() {
  if (!entry_) {
    close();
    return;
  }
  // The entry has to hear of the escape before the window closes, since run() takes the result
  // from it after the modal loop.
  entry_->escape();
  closeModal(0);
}

void Tf_vvod2::keypadMinusPressed() {
  if (!entry_) return;
  if (const std::optional<QString> weight = entry_->weight(weigh_)) Edit1->setText(*weight);
}

// Every typed character goes through Klava; a changed one is put in its
// place, a dropped one never reaches the entry.
bool Tf_vvod2::filterTyped(const QString& text) {
  QString filtered;
  for (QChar c : text) {
    Klava(c);
    if (!c.isNull()) filtered += c;
  }
  // Unchanged text is left for the field to insert itself; otherwise the key is consumed and only
  // what remains of it is inserted, which may be nothing.
  if (filtered == text) return false;
  if (!filtered.isEmpty()) Edit1->insert(filtered);
  return true;
}

bool Tf_vvod2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Asked before the other keys, so an Enter that the guard refuses never reaches enterPressed.
    if (scanGuard_.refusesScan(*key, *Edit1)) return true;
    if (shell::isEnterKey(key->key())) {
      enterPressed();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      escapePressed();
      return true;
    }
    if (key->key() == Qt::Key_Minus && key->modifiers().testFlag(Qt::KeypadModifier)) {
      keypadMinusPressed();
      return true;
    }
    // A shortcut (Ctrl+A selects all) is no typed character.
    if (key->modifiers().testFlag(Qt::ControlModifier)) return false;
    // Tab must stay free to move the focus, and keys without text, such as the arrows, have
    // nothing to filter.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->text().isEmpty()) return false;
    return filterTyped(key->text());
  }
  return shell::FormBase::eventFilter(watched, event);
}

void Tf_vvod2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    escapePressed();
    return;
  }
  shell::FormBase::keyPressEvent(event);
}

void Tf_vvod2::closeEvent(QCloseEvent* event) {
  // A close can also come without Enter or Escape, so the entry is told here as well; outside
  // run() there is none to tell.
  if (entry_) entry_->closing();
  shell::FormBase::closeEvent(event);
}

// Both windows are held through QPointer, so a call after the dialog is gone does nothing; adder
// is held by reference and must outlive the returned function. Each call hands run() a copy of
// weigh, so the move there leaves the captured one intact.
std::function<void(const QuantityRequest&)> saleQuantityDialog(Tf_vvod2& dialog, LineAdder& adder,
                                                               std::function<QString()> weigh, QWidget* saleWindow) {
  QPointer<Tf_vvod2> window(&dialog);
  QPointer<QWidget> sale(saleWindow);
  return [window, sale, &adder, weigh](const QuantityRequest& request) {
    if (window) window->run(request, adder, weigh, sale);
  };
}

}  // namespace sale
