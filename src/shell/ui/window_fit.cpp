#include "shell/ui/window_fit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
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

namespace {

// The frame the window manager put around the window (title bar and borders); null while it has not framed it
// (the window not shown yet, no window manager).
QMargins knownFrame(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

void fitWindow(QWidget* window) {
  if (window->isMaximized() || window->isFullScreen()) return;
  const QMargins known = knownFrame(window);
  const bool framed = !known.isNull();
  const QMargins margins = framed ? known : kEstimatedFrame;
  // Where the frame lies: where the window manager drew it, else where the program put it (move() places the
  // frame's corner, the title bar the window manager will add included). A window placed by neither is placed
  // wholly on a screen by the window manager.
  const bool placed = window->testAttribute(Qt::WA_Moved);
  const QPoint corner = framed ? window->windowHandle()->frameGeometry().topLeft() : window->pos();
  const QRect frame(corner, window->size().grownBy(margins));
  // A window placed on a screen (the sale's dialog on the second monitor) stays on it; one placed off every
  // screen comes to the main window's.
  QScreen* screen = placed || framed ? QGuiApplication::screenAt(frame.center()) : nullptr;
  if (!screen) screen = mainWindowScreen(window);
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  // The whole frame, its bottom edge as much as its title bar: a window manager's bottom edge is a grip some
  // pixels high, not a hairline.
  if ((placed || framed) && available.contains(frame)) return;
  const QRect fitted =
      fitWindowRect(frame.topLeft() + QPoint(margins.left(), margins.top()), window->size(), margins, available);
  if (placed || framed) {
    // The client's rectangle, not the frame's corner: what the window manager then draws around it lies within.
    if (fitted != window->geometry()) window->setGeometry(fitted);
    // Still the window manager's to place at its next showing (a dialog centred over its window again).
    if (!placed) window->setAttribute(Qt::WA_Moved, false);
  } else if (fitted.size() != window->size()) {
    window->resize(fitted.size());
  }
}

// Fits a shown window again once its window manager has framed it: the first showing is fitted with a frame
// guessed, and the real frame (its title bar and bottom edge) and the place the window manager chose are known
// only when the window comes up framed.
class FrameWatch : public QObject {
 public:
  explicit FrameWatch(QWidget* window) : QObject(window), window_(window) {}

  static FrameWatch* of(QWidget* window) {
    for (QObject* child : window->children())
      if (auto* watch = dynamic_cast<FrameWatch*>(child)) return watch;
    return new FrameWatch(window);
  }

  // Watches the window's native window from its showing on, until it is framed.
  void arm() {
    QWindow* handle = window_->windowHandle();
    if (!handle) return;
    if (handle != watched_) {
      if (watched_) watched_->removeEventFilter(this);
      handle->installEventFilter(this);
      watched_ = handle;
    }
    armed_ = true;
  }

  // Fits the window on each showing (windows that are no FormBase: the print preview).
  bool fitsOnShow = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && !event->spontaneous()) {
      fitToScreen(window_);
      return false;
    }
    // The window comes up (is exposed) once the window manager has framed and mapped it; without a window
    // manager it comes up unframed, and the first fit stands. Later moves (a window put aside on purpose) are
    // the program's own.
    if (!armed_ || watched != watched_ || event->type() != QEvent::Expose || !watched_->isExposed()) return false;
    armed_ = false;
    if (!knownFrame(window_).isNull()) {
      // After the event is handled, with the geometry the window manager gave the window.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (window_->isVisible()) fitWindow(window_);
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget* window_;
  QPointer<QWindow> watched_;
  bool armed_ = false;
};

}  // namespace

void fitToScreen(QWidget* window) {
  fitWindow(window);
  FrameWatch::of(window)->arm();
}

void fitOnShow(QWidget* window) {
  FrameWatch* watch = FrameWatch::of(window);
  if (watch->fitsOnShow) return;
  watch->fitsOnShow = true;
  window->installEventFilter(watch);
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
