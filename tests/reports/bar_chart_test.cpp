// The bar chart widget: its tick rule, its update bracket and what it paints into an image.
#include "reports/ui/bar_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <stdexcept>

using reports::BarChart;

namespace {

// With at least one tick, the step is strictly greater than the value per tick: 37 over 4 ticks is
// 9.25 and gives 10, while exactly 10 over one tick gives 20. A largest value of 0 still gives a
// step of 2, and 0 ticks is accepted too.
TEST(BarChartScale, TickStepRule) {
  const struct {
    std::int64_t maxValue, ticks, step;
  } cases[] = {{0, 1, 2},   {37, 4, 10},  {37, 11, 5},   {9, 1, 10},      {10, 1, 20},
               {36, 1, 40}, {98, 1, 100}, {249, 1, 300}, {1233, 1, 2000}, {5, 0, 10}};
  for (const auto& c : cases)
    EXPECT_EQ(BarChart::tickStep(c.maxValue, c.ticks), c.step) << c.maxValue << "/" << c.ticks;
}

TEST(BarChartScale, TicksOfTheLargestValue37WithAValueText14Wide) {
  const struct {
    int plotWidth;
    std::int64_t step;
    QStringList texts;
  } cases[] = {{150, 10, {"0", "10", "20", "30"}}, {330, 5, {"0", "5", "10", "15", "20", "25", "30", "35"}}};
  for (const auto& c : cases) {
    BarChart::Geometry g;
    g.maxValue = 37;
    g.plotWidth = c.plotWidth;
    g.valueWidth = 14;
    // Fills in the step and the ticks from the three fields set above.
    BarChart::scaleFor(g);
    EXPECT_EQ(g.step, c.step);
    QStringList texts;
    for (const auto& tick : g.ticks) texts << tick.text;
    EXPECT_EQ(texts, c.texts) << c.plotWidth;
    // The largest value lies 20 pixels short of the plot's width. For width 150 the first tick
    // after zero is at 10 × 130 / 37 = 35.1, so 35; for width 330 it is at 5 × 310 / 37 = 41.9, so
    // 42.
    EXPECT_EQ(g.ticks[1].x, static_cast<int>(std::nearbyint(c.step * (c.plotWidth - 20) / 37.0)));
  }
}

TEST(BarChartUpdates, OneRepaintPerBracketAndASecondEndUpdateThrows) {
  BarChart chart;
  // Requests are compared with this starting count, so any made during construction do not matter.
  const int before = chart.repaintRequests();
  chart.BeginUpdate();
  for (int i = 0; i < 3; ++i) chart.AddBar(QStringLiteral("Г%1").arg(i), i, Qt::red);
  chart.setDepth(7);
  EXPECT_EQ(chart.repaintRequests(), before);
  chart.EndUpdate();
  EXPECT_EQ(chart.repaintRequests(), before + 1);
  try {
    // No bracket is open any more, so this call must throw. It must also leave the counter at 0;
    // otherwise the bar added later would cause no repaint request.
    chart.EndUpdate();
    FAIL() << "no error";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "TCustomBarChart.EndUpdate");
  }
  chart.setDepth(7);  // the same value: no change notice
  EXPECT_EQ(chart.repaintRequests(), before + 1);
  chart.AddBar(QStringLiteral("Ещё"), 5, Qt::blue);  // the counter stayed at 0
  EXPECT_EQ(chart.repaintRequests(), before + 2);
  EXPECT_EQ(chart.bars().size(), 4u);
  chart.Clear();
  EXPECT_TRUE(chart.bars().empty());
}

// A chart painted into an image of a fixed size, with the measures the
// paint used.
struct Painted {
  QImage image;
  BarChart::Geometry g;
  int textHeight = 0;
  // Top edge of bar i, counted upwards from the axis at the bottom. Bars and gaps are equally
  // thick: with a plot height of 150 and two bars the unit is 25, so bar 0 starts 50 above the
  // axis and bar 1 starts 100 above it.
  int barY(int i, int n) const {
    const double b = static_cast<double>(g.plotHeight) / ((n + 1) * 2);
    return (g.top + 5 + g.plotHeight) - static_cast<int>(std::nearbyint((i + 1) * 2 * b));
  }
  int barThickness(int n) const {
    return static_cast<int>(std::nearbyint(static_cast<double>(g.plotHeight) / ((n + 1) * 2)));
  }
  // The leftmost dark pixel (text) in rows [y0, y1) left of x1; -1 for none.
  int leftmostDark(int y0, int y1, int x1) const {
    for (int x = 0; x < x1; ++x)
      for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        if (qGray(image.pixel(x, y)) < 80) return x;
    return -1;
  }
};

// Geometry and painting use the same painter font, so the measures returned are those of the
// picture. The magenta ground makes any spot the chart left unpainted recognisable.
Painted paint(BarChart& chart, int width, int height) {
  chart.resize(width, height);
  Painted result;
  result.image = QImage(width, height, QImage::Format_RGB32);
  result.image.fill(Qt::magenta);
  QPainter painter(&result.image);
  painter.setFont(chart.font());
  result.g = chart.geometry(painter.fontMetrics());
  result.textHeight = painter.fontMetrics().height();
  chart.paintChart(painter);
  return result;
}

TEST(BarChartPaint, FrameAxesAndTheZeroTickWithoutBars) {
  BarChart chart;
  const Painted p = paint(chart, 300, 200);
  const auto& g = p.g;
  // Short names for the sums below; D is the depth of 5 pixels by which the back wall is shifted
  // from the front.
  const int L = g.left, T = g.top, P = g.plotHeight, Q = g.plotWidth, D = 5;
  EXPECT_EQ(L, 20);
  EXPECT_EQ(g.maxValue, 0);
  EXPECT_EQ(Q, 300 - 20 - 10);
  EXPECT_EQ(p.image.pixelColor(L + 3, T + P / 2), QColor(Qt::yellow)) << "left wall";
  EXPECT_EQ(p.image.pixelColor(L + Q / 4, T + P + 2), QColor(Qt::white)) << "floor";
  EXPECT_EQ(p.image.pixelColor(L + D + Q / 4, T + P / 2), chart.palette().color(QPalette::Window)) << "back wall";
  EXPECT_EQ(p.image.pixelColor(L, T + D + P / 2), QColor(Qt::black)) << "vertical axis";
  // Sampled 7 pixels beside the middle, where the only tick stands.
  EXPECT_EQ(p.image.pixelColor(L + Q / 2 + 7, T + D + P), QColor(Qt::black)) << "horizontal axis";
  EXPECT_EQ(p.image.pixelColor(0, 0).rgb() == QColor(Qt::magenta).rgb(), false) << "the panel's face";
  ASSERT_EQ(g.ticks.size(), 1u);
  EXPECT_EQ(g.ticks[0].x, Q / 2);
  // The tick's dotted line on the back wall and its "0" below the floor.
  int grey = 0;
  // Counts the grey pixels in the tick's column: more than a quarter of the height shows that the
  // line is there, fewer than the full height that it has gaps.
  for (int y = T + 1; y < T + P; ++y)
    if (p.image.pixelColor(L + D + Q / 2, y) == QColor(0x80, 0x80, 0x80)) ++grey;
  EXPECT_GT(grey, P / 4);
  EXPECT_LT(grey, P);  // dotted, not solid
  EXPECT_GE(p.leftmostDark(T + D + P + 3, T + D + P + 3 + p.textHeight, 300), L + Q / 2 - g.valueWidth);
}

TEST(BarChartPaint, AllZeroBarsHaveTheirValueBoxesAtTheAxis) {
  BarChart chart;
  chart.AddBar(QStringLiteral("А"), 0, Qt::cyan);
  chart.AddBar(QStringLiteral("Б"), 0, Qt::cyan);
  const Painted p = paint(chart, 300, 200);
  // With nothing but zeros there is no largest value to divide by, so the scale is fixed at 1.
  EXPECT_EQ(p.g.scale, 1.0);
  ASSERT_EQ(p.g.ticks.size(), 1u);
  EXPECT_EQ(p.g.ticks[0].x, p.g.plotWidth / 2);
  for (int i = 0; i < 2; ++i) {
    const int y = p.barY(i, 2);
    // Middle row of the bar's face, safely inside the value box.
    const int m = y + (p.barThickness(2) - 5) / 2;
    const int boxLeft = p.g.left + 5 + 5 - BarChart::kEdgeX;
    EXPECT_EQ(p.image.pixelColor(boxLeft + 1, m), QColor(Qt::yellow)) << i;
  }
}

TEST(BarChartPaint, NamesWiderThanTheRestAndNamesAtTheRightOfAShortBar) {
  BarChart chart;
  const QString longName = QStringLiteral("Очень длинное название группы");
  chart.AddBar(longName, 1, QColor(0xA6, 0xCA, 0xF0));
  chart.AddBar(QStringLiteral("Чай"), 100, QColor(0xA6, 0xCA, 0xF0));
  Painted left = paint(chart, 500, 200);
  // Measures on an image of the same format with the chart's font, so the width agrees with what
  // the paint used.
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter measure(&probe);
  measure.setFont(chart.font());
  const int nameWidth = measure.fontMetrics().horizontalAdvance(longName);
  EXPECT_EQ(left.g.left, nameWidth + 10);
  const int y = left.barY(0, 2);
  const int start = left.leftmostDark(y, y + left.textHeight, left.g.left - 3);
  EXPECT_GE(start, 0);
  EXPECT_LE(start, BarChart::kEdgeX + 3);

  chart.setLabelPosition(BarChart::LabelPosition::Right);
  Painted right = paint(chart, 500, 200);
  // The first bar's value is 1, so its length is the scale itself.
  const int len = static_cast<int>(std::nearbyint(right.g.scale));
  const int expected = right.g.left + len - nameWidth - BarChart::kEdgeX;
  EXPECT_LT(expected, right.g.left);  // partly left of the axis
  const int rightStart = right.leftmostDark(y, y + right.textHeight, right.g.left - 3);
  EXPECT_GE(rightStart, expected);
  // A few pixels are allowed because a letter's first dark pixel may lie a little to the right of
  // where its text begins.
  EXPECT_LE(rightStart, expected + 4);
}

TEST(BarChartPaint, NegativeValuesReachLeftOfTheAxis) {
  BarChart chart;
  chart.AddBar(QStringLiteral("Минус"), -2, Qt::red);
  chart.AddBar(QStringLiteral("Плюс"), 30, Qt::green);
  const Painted p = paint(chart, 400, 260);
  EXPECT_EQ(p.g.maxValue, 30);
  const int len = static_cast<int>(std::nearbyint(-2 * p.g.scale));
  // The bar must reach more than 10 pixels left of the axis, so that its middle can be sampled
  // clear of the axis line.
  ASSERT_LT(len, -10);
  // Below the name and the value box, above the bar's lower edge.
  const int t = p.barThickness(2);
  // Makes sure that the sampled row, 3 pixels above the bar's lower edge, lies below the text.
  ASSERT_GT(t - 3, p.textHeight);
  EXPECT_EQ(p.image.pixelColor(p.g.left + len / 2, p.barY(0, 2) + t - 3), QColor(Qt::red));
  EXPECT_EQ(p.image.pixelColor(p.g.left + 10, p.barY(1, 2) + t - 3), QColor(Qt::green));
}

}  // namespace
