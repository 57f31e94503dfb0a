/*
 * Asks for a quantity in a modal window while the caller's callbacks decide what is accepted.
 * runWith() stores these rules, fills the labels and waits until the dialog closes; meanwhile
 * eventFilter() passes the keys of Edit1 through them. waiting_ marks that period, and outside it
 * the keys go to the base form.
 */
#include "wholesale/ui/quantity_dialog.h"

#include "sale/sale_desk.h"
#include "shell/ui/placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace wholesale {

WholesaleQuantityDialog::WholesaleQuantityDialog(const shell::FormEnvironment& environment, QuantityDialogKind kind,
                                                 QWidget* parent)
    : FormBase(environment, parent), kind_(kind) {
  setWindowTitle(QStringLiteral("Ввод количества (Enter)"));
  setWindowFlags(Qt::Tool);
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Код-"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("Наим."));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Derado7RE"));
  Label2->setEnabled(false);
  QFont big = Edit1->font();
  big.setPixelSize(kind_.fontPixels);
  big.setBold(true);
  Edit1->setFont(big);
  Edit1->setAlignment(Qt::AlignCenter);
  QFont name = Label4->font();
  name.setPixelSize(19);
  name.setBold(true);
  Label4->setFont(name);
  Label4->setWordWrap(true);
  QFont key = Label3->font();
  key.setPixelSize(15);
  key.setBold(true);
  Label3->setFont(key);
  Edit1->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Edit1);
  layout->addWidget(Label3);
  layout->addWidget(Label4);
  layout->addWidget(Label2);
  resize(363, 228);
  // Centred on the primary screen: at 1920 by 1080 the 363 by 228 window goes to x = 960 - 181 =
  // 779, y = 540 - 114 = 426.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().width() / 2 - width() / 2, screen->geometry().height() / 2 - height() / 2);
}

// A null character means the key is dropped. Either decimal sign turns into the given separator,
// so with a comma set "." enters as ",".
QChar WholesaleQuantityDialog::Klava(QChar key, QChar separator) {
  if (key == u'-' || key == u'l') return {};
  if (key == u'.' || key == u',') return separator;
  return sale::Klava(key, separator);
}

QChar WholesaleQuantityDialog::Klava(QChar key) const { return Klava(key, rules_.separator); }

bool WholesaleQuantityDialog::runWith(QuantityDialogRules rules, const QString& goods, const QString& name,
                                      sale::QuantityColour colour, const QWidget* owner) {
  // One run at a time: a nested call would overwrite the rules in use. True means only that the
  // dialog was shown, not that a quantity was accepted.
  if (waiting_ || isShownModal()) return false;
  rules_ = std::move(rules);
  if (rules_.separator.isNull()) rules_.separator = u',';
  Edit1->clear();
  Label3->setText(goods);
  Label4->setText(name);
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, colour == sale::QuantityColour::Fuchsia ? QColor(0xFF, 0x00, 0xFF)
                                   : colour == sale::QuantityColour::Olive
                                       ? QColor(0x80, 0x80, 0x00)
                                       : QGuiApplication::palette().color(QPalette::ToolTipBase));
  Edit1->setPalette(palette);
  // The owner on a second screen to the right: the dialog goes there.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); kind_.followsOwner && screen && owner) {
    const int screenWidth = screen->geometry().width();
    // With a screen 1920 wide and the owner at x = 2000, x becomes 1920 + 960 - 181 = 2699, the
    // middle of a second screen of equal width.
    if (screenWidth < owner->x()) move(screenWidth + screenWidth / 2 - width() / 2, y());
  }
  Edit1->setFocus();
  waiting_ = true;
  showModal();
  waiting_ = false;
  // Dropped after the run, so the callbacks and whatever they captured are not kept until the next
  // one.
  rules_ = {};
  return true;
}

bool WholesaleQuantityDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Edit1 || event->type() != QEvent::KeyPress || !waiting_) return FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Stands before the Enter test, so a refused key, Enter included, never reaches the rules.
  if (scanGuard_.refusesScan(*key, *Edit1)) return true;
  if (shell::isEnterKey(key->key())) {
    // The callback may have closed the dialog itself, hence the second look at isShownModal(). If
    // it returns false the dialog stays open.
    if (rules_.enter && rules_.enter(Edit1->text()) && isShownModal()) closeModal(1);
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    if (rules_.escape && rules_.escape() && isShownModal()) closeModal(0);
    return true;
  }
  // Only the keypad's minus weighs; the main keyboard's falls through to Klava(), which drops it.
  // Without a weight the text stays.
  if (key->key() == Qt::Key_Minus && key->modifiers().testFlag(Qt::KeypadModifier)) {
    if (rules_.weigh)
      if (const std::optional<QString> weight = rules_.weigh()) Edit1->setText(*weight);
    return true;
  }
  // A shortcut (Ctrl+A selects all) is no typed character.
  if (key->modifiers().testFlag(Qt::ControlModifier)) return false;
  if (key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab) return false;
  QString filtered;
  for (const QChar c : key->text())
    if (const QChar kept = Klava(c); !kept.isNull()) filtered += kept;
  // Unchanged text is left to the field itself. Otherwise the key is swallowed and what remains,
  // if anything, is inserted in its place.
  if (filtered == key->text()) return false;
  if (!filtered.isEmpty()) Edit1->insert(filtered);
  return true;
}

void WholesaleQuantityDialog::closeEvent(QCloseEvent* event) {
  // Runs before the base handling, and only during a run, while rules_ is still filled.
  if (waiting_ && rules_.closing) rules_.closing();
  FormBase::closeEvent(event);
}

}  // namespace wholesale
