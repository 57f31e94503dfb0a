#include "shell/ui/window_fit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace shell {

QRect fitWindowRect(QPoint clientTopLeft, QSize size, QMargins margins, const QRect& available) {
  const int width = std::max(1, std::min(size.width(), available.width() - margins.left() - margins.right()));
  const int height = std::max(1, std::min(size.height(), available.height() - margins.top() - margins.bottom()));
  const int left = available.left() + margins.left();
  const int top = available.top() + margins.top();
  const int x = std::clamp(clientTopLeft.x(), left,
                           std::max(left, available.left() + available.width() - margins.right() - width));
  const int y = std::clamp(clientTopLeft.y(), top,
                           std::max(top, available.top() + available.height() - margins.bottom() - height));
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
  // A window the program placed: where it put it. Before the first show the
  // place may be taken as the frame's or the client's; as the client's, the
  // title bar still fits above it.
  const bool placed = window->testAttribute(Qt::WA_Moved);
  const QPoint at = frame != client ? client.topLeft() : window->pos();
  const QRect fitted = fitWindowRect(placed ? at : available.topLeft(), client.size(), margins, available);
  if (fitted.size() != client.size()) window->resize(fitted.size());
  // A window placed by the program may have been placed off this screen (below
  // the main window, past its bottom); the window manager places the others.
  // The window exists by now, so the move places its client area.
  if (placed && fitted.topLeft() != at) window->move(fitted.topLeft());
}

}  // namespace shell
