// Where a window opens: wholly on the screen the main window is on, no larger than that screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace shell {

// The frame a window manager puts around a window before the window has
// been shown once and its own frame is known: a title bar and thin borders.
inline constexpr QMargins kEstimatedFrame{4, 30, 4, 4};

// The client rectangle of a window whose client area starts at
// `clientTopLeft`, with size `size` and frame `margins` (title bar included),
// moved and shrunk as little as needed for the window with its frame to lie
// wholly within `available`: the size is the smaller of its own and the
// screen's room, the title bar never above the screen's top.
QRect fitWindowRect(QPoint clientTopLeft, QSize size, QMargins margins, const QRect& available);

// The screen of the program's main window; the window's own, else the
// primary one, when there is no main window on screen.
QScreen* mainWindowScreen(const QWidget* window);

// Fits the top-level `window` to the available geometry of the main
// window's screen as it is about to be shown: its size, and its place when
// the program placed it (a window the window manager places is placed
// wholly on a screen by it).
void fitToScreen(QWidget* window);

// The room a title bar takes beside its caption: the icon and the buttons.
inline constexpr int kTitleBarButtons = 130;

// Widens the top-level `window` (a small dialog) so that its title bar shows
// the whole caption, as far as its screen allows.
void widenForCaption(QWidget* window);

}  // namespace shell
