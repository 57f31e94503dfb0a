#include "shell/ui/window_fit.h"

#include <QApplication>
#include <QFontMetrics>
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
  if (window->isMaximized() || window->isFullScreen()) return;
  const QRect client = window->geometry();
  const bool placed = window->testAttribute(Qt::WA_Moved);
  // A window placed on a screen (the sale's dialog on the second monitor)
  // stays on it; one placed off every screen comes to the main window's.
  QScreen* screen = placed ? QGuiApplication::screenAt(client.center()) : nullptr;
  if (!screen) screen = mainWindowScreen(window);
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  // The frame is known once the platform has framed the window; before that,
  // a window manager's usual one is allowed for.
  const QRect frame = window->frameGeometry();
  const QMargins known(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                       frame.bottom() - client.bottom());
  const QMargins margins = frame != client ? known : kEstimatedFrame;
  // A window wholly on the screen with its title bar is left where its
  // window put it, also flush against an edge with its thin border beyond.
  const QRect needed = client.adjusted(0, -margins.top(), 0, 0);
  if (available.contains(needed)) return;
  const QRect fitted =
      fitWindowRect(placed ? client.topLeft() : available.topLeft(), client.size(), margins, available);
  if (fitted.size() != client.size()) window->resize(fitted.size());
  // A window placed by the program may have been placed off the screen (below
  // the main window, past its bottom); the window manager places the others.
  // move() takes the frame's corner, as far as the frame is known.
  if (placed && fitted.topLeft() != client.topLeft())
    window->move(fitted.topLeft() - QPoint(known.left(), known.top()));
}

void widenForCaption(QWidget* window) {
  QFont bold = window->font();
  bold.setBold(true);
  const int caption = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kTitleBarButtons;
  const QScreen* screen = mainWindowScreen(window);
  const int room =
      screen ? screen->availableGeometry().width() - kEstimatedFrame.left() - kEstimatedFrame.right() : caption;
  const int wide = std::min(caption, room);
  if (window->minimumWidth() < wide) window->setMinimumWidth(wide);
}

}  // namespace shell
