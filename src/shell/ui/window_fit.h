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

// Fits the top-level `window` to the available geometry of a screen as it is about to be shown: the whole window
// with its frame (title bar and borders) on the screen, no larger than it. A window the program placed stays on its
// screen and, when it already lies wholly on it, where it is; one the window manager places is made small enough.
// Before the window manager has framed the window a usual frame is allowed for; once the window comes up framed it
// is fitted again by its real frame where it then lies, whoever placed it.
void fitToScreen(QWidget* window);

// Fits the top-level `window` so on each showing, for windows that do not fit themselves when shown (dialogs of
// our own, as the print preview).
void fitOnShow(QWidget* window);

// The room a title bar takes beside its caption: the icon and the buttons.
inline constexpr int kTitleBarButtons = 130;

// Widens the top-level `window` (a small dialog) so that its title bar shows
// the whole caption, as far as its screen allows.
void widenForCaption(QWidget* window);

}  // namespace shell
