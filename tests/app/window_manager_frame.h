// The frame a window manager put around a shown window, as the X server tells it.
#pragma once

#include <QRect>
#include <optional>

class QWidget;

namespace screentest {

// Whether the program runs on an X server whose window manager has announced itself.
bool windowManagerRuns();

// The shown top-level `window` with the frame its window manager put around it (title bar and borders), in the
// screen's coordinates: the window's place on the screen widened by the frame extents the window manager
// announced for it. Nothing while the window manager has not framed the window yet.
std::optional<QRect> windowManagerFrame(const QWidget* window);

}  // namespace screentest
