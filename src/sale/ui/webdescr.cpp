/*
 * Shows a text with an optional picture in one reusable modal window. showDescription fills the
 * widgets, picks the height by whether the picture file exists, centres the window and then blocks
 * until the button or the key caught by the event filter closes it.
 */
#include "sale/ui/webdescr.h"

#include "sale/ui/desk_window_parts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace sale {

Tf_webdescr::Tf_webdescr(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Описание"));
  setWindowFlag(Qt::Dialog);

  Memo1 = add<QPlainTextEdit>(QStringLiteral("Memo1"));
  Image1 = add<PictureBox>(QStringLiteral("Image1"), PictureBox::Fit::Proportional);
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Имя файла - фото"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));

  Memo1->installEventFilter(this);
  Memo1->setMinimumHeight(120);
  auto* footer = new QHBoxLayout;
  footer->addWidget(Label1, 1);
  footer->addWidget(SpeedButton7);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addWidget(Image1, 1);
  layout->addLayout(footer);
  connect(SpeedButton7, &QToolButton::clicked, this, &Tf_webdescr::SpeedButton7Click);
  resize(590, 259);
  created();
}

void Tf_webdescr::showDescription(const QString& text, const QString& picturePath) {
  Memo1->setPlainText(text);
  // The window is reused, so the previous picture has to go even when the new text is empty or its
  // file does not exist.
  Image1->clear();
  if (!text.isEmpty()) {
    Label1->setText(picturePath);
    if (QFileInfo::exists(picturePath)) {
      resize(width(), kHeightWithPicture);
      Image1->load(picturePath);
    } else {
      resize(width(), kHeightWithoutPicture);
    }
  }
  // Done after the resizing, because the position depends on the final size: a window of 590 x 573
  // on a 1920 x 1080 screen goes to (665, 253).
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
  Memo1->setFocus();
  showModal();
}

void Tf_webdescr::SpeedButton7Click() { close(); }

bool Tf_webdescr::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers are compared for equality, so Ctrl+Shift+Q does not close the window.
    if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
      close();
      return true;
    }
  }
  return shell::FormBase::eventFilter(watched, event);
}

}  // namespace sale
