// The application's style with the panels of line edits and the frames of group boxes painted from pictures it keeps.
#pragma once

#include <QProxyStyle>

namespace shell {

// A line edit's panel (its rounded, shaded frame and the focus ring) is
// stroked with antialiasing at every repaint, and an entry field repaints
// at every character and every scan: on a wide field that is most of the
// cost of the repaint. A group box measures and draws its title and frame
// again each time a field in it changes. This style paints each once per
// size and look into a picture and copies the picture after. What shows is
// the same, but for a step of rounding on a few smoothed pixels.
class CachedFramesStyle : public QProxyStyle {
 public:
  CachedFramesStyle();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// Sets the style for the whole application; the program calls it once at
// start, before any window is made.
void installCachedFramesStyle();

}  // namespace shell
