#include "wholesale/ui/vvod_o.h"

#include "sale/sale_desk.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace shipment {

Tf_vvod_o::Tf_vvod_o(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Ввод количества (Enter)"));
  setWindowFlags(Qt::Tool);
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Код-"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("Наим."));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Derado7RE"));
  Label2->setEnabled(false);
  QFont big = Edit1->font();
  big.setPixelSize(75);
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
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().width() / 2 - width() / 2, screen->geometry().height() / 2 - height() / 2);
  created();
}

QChar Tf_vvod_o::Klava(QChar key) {
  if (key == u'-' || key == u'l') return {};
  if (key == u'.' || key == u',') return u',';
  return sale::Klava(key, u',');
}

Outcome Tf_vvod_o::run(ShipmentList& list, const QWidget* owner) {
  if (isShownModal()) return Outcome::Unchanged;
  const QuantityRequest& request = list.request();
  list_ = &list;
  outcome_ = Outcome::Unchanged;
  Edit1->clear();
  Label3->setText(QString::number(request.goods));
  Label4->setText(request.name);
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, request.colour == sale::QuantityColour::Fuchsia ? QColor(0xFF, 0x00, 0xFF)
                                   : request.colour == sale::QuantityColour::Olive
                                       ? QColor(0x80, 0x80, 0x00)
                                       : QGuiApplication::palette().color(QPalette::ToolTipBase));
  Edit1->setPalette(palette);
  // The shipment window on a second screen to the right: the dialog goes there.
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && owner) {
    const int screenWidth = screen->geometry().width();
    if (screenWidth < owner->x()) move(screenWidth + screenWidth / 2 - width() / 2, y());
  }
  Edit1->setFocus();
  showModal();
  list_ = nullptr;
  return outcome_;
}

void Tf_vvod_o::enterPressed() {
  const QString text = Edit1->text();
  if (!list_ || text.trimmed().isEmpty() || text.toUtf8().size() > kLongestQuantityText) return;
  const Outcome outcome = list_->enterQuantity(text);
  if (outcome == Outcome::Refused) return;  // told; the text stays for correcting
  outcome_ = outcome;
  closeModal(1);
}

bool Tf_vvod_o::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Edit1 || event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    enterPressed();
    return true;
  }
  if (key->key() == Qt::Key_Escape) return true;  // no cancel key: only the close box leaves without a quantity
  if (key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab) return false;
  QString filtered;
  for (const QChar c : key->text())
    if (const QChar kept = Klava(c); !kept.isNull()) filtered += kept;
  if (filtered == key->text()) return false;
  if (!filtered.isEmpty()) Edit1->insert(filtered);
  return true;
}

}  // namespace shipment
