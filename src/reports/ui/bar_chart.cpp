/*
 * Draws a horizontal bar chart with a three-dimensional look and keeps its bars between paints.
 * Changes to the bars or settings meet in one nested update counter, so a batch of them ends in a
 * single repaint request. Each paint works out the layout anew from the widget's size, font and
 * bars: margins first, then the scale, then the ticks. The drawing then goes from back to front,
 * since later shapes cover earlier ones.
 */
#include "reports/ui/bar_chart.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace reports {

namespace {

// [x]: to the nearest whole number, halves to even (the default rounding mode).
int roundedInt(double value) { return static_cast<int>(std::nearbyint(value)); }

// A rectangle from (x1, y1) up to, not including, (x2, y2), outlined with
// the pen and filled with the brush.
void rectangle(QPainter& p, int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // With a one-pixel pen drawRect covers one pixel more than the width it is given, hence the 1
  // taken off: x from 10 to 20 gives width 9 and pixels 10 to 19.
  p.drawRect(x1, y1, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
}

void polygon(QPainter& p, std::initializer_list<QPoint> points) { p.drawPolygon(QPolygon(QList<QPoint>(points))); }

// Text with its top-left corner at (x, y).
void textOut(QPainter& p, int x, int y, const QString& text) {
  const QFontMetrics metrics = p.fontMetrics();
  // drawText takes the baseline, so the ascent moves the text down from its top edge.
  p.drawText(x, y + metrics.ascent(), text);
}

}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  // Qt no longer clears the background before a paint, so paintChart must fill the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(sizeHint());
}

// Inside a caller's own BeginUpdate the inner pair only returns the counter to the outer level,
// and the repaint waits for the outer EndUpdate. The returned reference points into bars_ and ends
// with Clear at the latest.
const BarChart::Bar& BarChart::AddBar(const QString& name, std::int64_t value, const QColor& color) {
  BeginUpdate();
  bars_.push_back({color, name, value});
  EndUpdate();
  return bars_.back();
}

// Requests no repaint by itself; a surrounding BeginUpdate and EndUpdate brings one.
void BarChart::Clear() { bars_.clear(); }

void BarChart::BeginUpdate() { ++updates_; }

void BarChart::EndUpdate() {
  // Checked before the decrement, so an unmatched call throws and leaves the counter at zero.
  if (updates_ == 0) throw std::logic_error("TCustomBarChart.EndUpdate");
  if (--updates_ == 0) {
    ++repaintRequests_;
    update();
  }
}

void BarChart::changed() {
  // Within a batch nothing is requested here, because the outermost EndUpdate does it.
  if (updates_ != 0) return;
  ++repaintRequests_;
  update();
}

void BarChart::setBar(int index, const Bar& bar) {
  // An index out of range is ignored, and an equal bar costs no repaint.
  if (index < 0 || index >= static_cast<int>(bars_.size())) return;
  Bar& own = bars_[static_cast<std::size_t>(index)];
  if (own == bar) return;
  own = bar;
  changed();
}

void BarChart::setDepth(int depth) {
  if (depth == depth_) return;
  depth_ = depth;
  changed();
}

void BarChart::setLabelPosition(LabelPosition position) {
  if (position == labelPosition_) return;
  labelPosition_ = position;
  changed();
}

void BarChart::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  changed();
}

// Rounds the step up to 2, 5, 10 or a leading digit followed by zeros. For 1000 and 4 ticks: 1000
// / 4 + 1 = 251, power 100, step 300. With no ticks the step exceeds the maximum, which leaves
// only the zero tick.
std::int64_t BarChart::tickStep(std::int64_t maxValue, std::int64_t ticks) {
  std::int64_t step = ticks == 0 ? maxValue + 1 : maxValue / ticks + 1;
  if (step < 2) return 2;
  if (step <= 5) return 5;
  if (step <= 10) return 10;
  std::int64_t power = 1;
  while (step / power >= 10) power *= 10;
  return (step / power + 1) * power;
}

void BarChart::scaleFor(Geometry& g) {
  std::int64_t ticks = 1;
  g.scale = 1;
  if (g.maxValue > 0) {
    // Keeps space to the right of the longest bar for its value. With plot width 446 and value
    // width 40, room is 400; a maximum of 1000 then gives scale 0.4 and 400 / 80 = 5 ticks, step
    // 300, and ticks at 120, 240 and 360 pixels.
    const int room = g.plotWidth - g.valueWidth - 6;
    g.scale = static_cast<double>(room) / static_cast<double>(g.maxValue);
    ticks = g.valueWidth > 0 ? room / (2 * g.valueWidth) : 0;
  }
  g.step = tickStep(g.maxValue, ticks);
  ticks = g.maxValue / g.step;
  g.ticks.clear();
  if (g.maxValue == 0)
    g.ticks.push_back({g.plotWidth / 2, QStringLiteral("0")});
  else
    g.ticks.push_back({0, QStringLiteral("0")});
  for (std::int64_t j = 1; j <= ticks; ++j)
    g.ticks.push_back(
        {roundedInt(static_cast<double>(j) * (static_cast<double>(g.step) * g.scale)), QString::number(j * g.step)});
}

BarChart::Geometry BarChart::geometry(const QFontMetrics& metrics) const {
  Geometry g;
  int names = 10;
  for (const Bar& bar : bars_) names = std::max(names, metrics.horizontalAdvance(bar.name));
  g.left = names + 10;
  for (const Bar& bar : bars_) g.maxValue = std::max(g.maxValue, bar.value);
  g.top = roundedInt(1.5 * metrics.height());
  // The top margin is taken twice, above for the caption and below for the tick labels; the depth
  // is the back wall's upward shift.
  g.plotHeight = height() - 2 * g.top - depth_;
  g.plotWidth = width() - g.left - 2 * depth_;
  g.valueWidth = metrics.horizontalAdvance(QString::number(g.maxValue));
  scaleFor(g);
  return g;
}

void BarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintChart(painter);
}

void BarChart::paintChart(QPainter& p) const {
  const int H = height();
  const int W = width();
  const int D = depth_;
  const int cx = kEdgeX;
  const int cy = kEdgeY;
  p.save();
  p.setFont(font());
  const QColor face = palette().color(QPalette::Window);

  // The panel: its face and a raised bevel, without a centred caption.
  p.fillRect(0, 0, W, H, face);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, 0, W - 1, 0);
  p.drawLine(0, 0, 0, H - 1);
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(W - 1, 0, W - 1, H - 1);
  p.drawLine(0, H - 1, W - 1, H - 1);

  const QFontMetrics metrics = p.fontMetrics();
  const Geometry g = geometry(metrics);
  const int L = g.left;
  const int T = g.top;
  const int P = g.plotHeight;
  const int Q = g.plotWidth;

  // Walls and floor.
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  p.setBrush(QColor(Qt::yellow));
  polygon(p, {{L, T + D}, {L, T + D + P}, {L + D, T + P}, {L + D, T}});
  p.setBrush(QColor(Qt::white));
  polygon(p, {{L, T + D + P}, {L + Q, T + D + P}, {L + D + Q, T + P}, {L + D, T + P}});
  p.setBrush(face);
  // The 1 added puts the bottom outline on T + P, the floor's back edge, as rectangle leaves out
  // its far side.
  rectangle(p, L + D, T, L + D + Q, T + P + 1);

  // Axes.
  p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPolyline(QPolygon({QPoint(L, T + D), QPoint(L, T + D + P), QPoint(L + Q, T + D + P)}));

  p.setPen(palette().color(QPalette::WindowText));
  textOut(p, cx, cy, caption_);

  // Grid and ticks.
  const int hw = g.valueWidth / 2;
  const int labelY = T + D + P + 2;
  const QPen grid(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine);
  const QPen text(palette().color(QPalette::WindowText));
  for (std::size_t i = 0; i < g.ticks.size(); ++i) {
    const Tick& tick = g.ticks[i];
    const bool axisZero = i == 0 && g.maxValue != 0;  // only its text: the axis stands there
    if (!axisZero) {
      p.setPen(grid);
      // One line runs down the back wall, forward across the floor and two pixels past the front
      // edge.
      p.drawPolyline(QPolygon({QPoint(L + D + tick.x, T), QPoint(L + D + tick.x, T + P), QPoint(L + tick.x, T + D + P),
                               QPoint(L + tick.x, T + D + P + 2)}));
    }
    p.setPen(text);
    textOut(p, L + tick.x - hw, labelY, tick.text);
  }

  // Bars, the lowest first.
  const int n = static_cast<int>(bars_.size());
  // Bars and gaps share the height equally, with one spare pair on top: three bars in 240 pixels
  // give b = 30 and tops 60, 120 and 180 above the floor. Each top is rounded from b itself, so
  // rounding errors don't add up.
  const double b = n > 0 ? static_cast<double>(P) / ((n + 1) * 2) : 0;
  const int t = roundedInt(b);
  const QPen barPen(QColor(0x80, 0x80, 0x80), 1, Qt::SolidLine);
  for (int i = 0; i < n; ++i) {
    const Bar& bar = bars_[static_cast<std::size_t>(i)];
    const int y = (T + D + P) - roundedInt((i + 1) * 2 * b);
    const int len = roundedInt(static_cast<double>(bar.value) * g.scale);
    p.setPen(barPen);
    p.setBrush(bar.color);
    rectangle(p, L + 1, y - 1, L + len + 1, y + t - 1);
    polygon(p, {{L, y}, {L + len, y}, {L + D + len, y - D}, {L + D, y - D}});
    polygon(p, {{L + len, y}, {L + len, y + t - 1}, {L + D + len, y + t - 1 - D}, {L + D + len, y - D}});

    const QString vt = QString::number(bar.value);
    const int th = metrics.height();
    const int tw = metrics.horizontalAdvance(vt);
    // The middle of the slanted side face, where the line to the value box starts: t = 30 and D =
    // 10 give y + 10.
    const int m = y + (t - D) / 2;
    p.drawLine(L + len + D / 2, m, L + len + D + 5 - cx, m);
    p.setBrush(QColor(Qt::yellow));
    const int boxLeft = L + len + D + 5 - cx;
    const int boxTop = m - th / 2 - cy;
    rectangle(p, boxLeft, boxTop, boxLeft + tw + 2 * cx, m + th / 2 + cy);
    p.setPen(text);
    textOut(p, boxLeft + cx, boxTop + cy, vt);

    // By default the name stands in the left margin, which geometry sizes to the longest name.
    int x = cx;
    if (labelPosition_ == LabelPosition::Center)
      x = L + (len - metrics.horizontalAdvance(bar.name)) / 2;
    else if (labelPosition_ == LabelPosition::Right)
      x = L + len - metrics.horizontalAdvance(bar.name) - cx;
    textOut(p, x, y, bar.name);
  }
  p.restore();
}

}  // namespace reports
