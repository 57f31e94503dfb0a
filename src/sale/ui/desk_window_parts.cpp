/*
 * Provides the screen width and a widget that keeps its picture at full size and scales it on each
 * paint, so resizing needs no reload.
 */
#include "sale/ui/desk_window_parts.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

namespace sale {

int primaryScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

PictureBox::PictureBox(Fit fit) : fit_(fit) {}

bool PictureBox::load(const QString& path) {
  QImageReader reader(path);
  const QImage image = reader.read();
  // A failed read also removes the picture shown before.
  setPicture(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  return hasPicture();
}

void PictureBox::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void PictureBox::clear() { setPicture(QPixmap()); }

void PictureBox::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QRect target = rect();
  if (fit_ == Fit::Proportional) {
    // A 400×200 picture in a 100×100 box becomes 100×50, centred with empty strips above and
    // below.
    const QSize size = picture_.size().scaled(target.size(), Qt::KeepAspectRatio);
    target = QRect(QPoint(0, 0), size);
    target.moveCenter(rect().center());
  }
  painter.drawPixmap(target, picture_);
}

}  // namespace sale
