#include "shell/ui/window_fit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace shell {

QRect fitWindowRect(QPoint frameTopLeft, QSize size, QMargins margins, const QRect& available) {
  const int extraWidth = margins.left() + margins.right();
  const int extraHeight = margins.top() + margins.bottom();
  const int width = std::max(1, std::min(size.width(), available.width() - extraWidth));
  const int height = std::max(1, std::min(size.height(), available.height() - extraHeight));
  const int x = std::clamp(frameTopLeft.x(), available.left(),
                           std::max(available.left(), available.left() + available.width() - width - extraWidth));
  const int y = std::clamp(frameTopLeft.y(), available.top(),
                           std::max(available.top(), available.top() + available.height() - height - extraHeight));
  return {QPoint(x, y), QSize(width, height)};
}

QScreen* mainWindowScreen(const QWidget* window) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != window && top->isVisible() && qobject_cast<QMainWindow*>(top)) return top->screen();
  if (QScreen* own = QGuiApplication::screenAt(window->frameGeometry().center())) return own;
  return QGuiApplication::primaryScreen();
}

void fitToScreen(QWidget* window) {
  QScreen* screen = mainWindowScreen(window);
  if (!screen || window->isMaximized() || window->isFullScreen()) return;
  const QRect available = screen->availableGeometry();
  // The frame is known once the window has been on screen; before that, a
  // window manager's usual one is allowed for.
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  const QMargins margins = frame != client ? QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                                      frame.right() - client.right(), frame.bottom() - client.bottom())
                                          : kEstimatedFrame;
  const bool placed = window->testAttribute(Qt::WA_Moved);
  const QRect fitted = fitWindowRect(placed ? window->pos() : available.topLeft(), client.size(), margins, available);
  if (fitted.size() != client.size()) window->resize(fitted.size());
  // A window placed by the program may have been placed off this screen (below
  // the main window, past its bottom); the window manager places the others.
  if (placed && fitted.topLeft() != window->pos()) window->move(fitted.topLeft());
}

}  // namespace shell
