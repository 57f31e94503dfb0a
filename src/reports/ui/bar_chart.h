// BarChart: our horizontal bar chart widget with a simple 3-D look (walls, floor, value boxes, dotted grid).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QFontMetrics;
class QPainter;

namespace reports {

class BarChart : public QWidget {
  Q_OBJECT

 public:
  enum class LabelPosition { Left, Center, Right };

  struct Bar {
    QColor color;
    QString name;
    std::int64_t value = 0;
    friend bool operator==(const Bar&, const Bar&) = default;
  };

  // Where the ticks of the value axis stand and what they say.
  struct Tick {
    int x = 0;  // offset from the plot's left edge
    QString text;
  };

  // The measures a paint works with, for the widget's size and font.
  struct Geometry {
    int left = 0;        // L: the names' margin
    int top = 0;         // T
    int plotHeight = 0;  // P
    int plotWidth = 0;   // Q
    std::int64_t maxValue = 0;
    int valueWidth = 0;  // vw
    double scale = 1;    // pixels per unit
    std::int64_t step = 0;
    std::vector<Tick> ticks;  // the "0" at the axis first
  };

  // The edge metrics of the 3-D look.
  static constexpr int kEdgeX = 2;
  static constexpr int kEdgeY = 2;

  explicit BarChart(QWidget* parent = nullptr);

  // Adds a bar at the top; one repaint after it.
  const Bar& AddBar(const QString& name, std::int64_t value, const QColor& color);
  void Clear();  // no repaint of its own
  void BeginUpdate();
  // Throws std::logic_error "TCustomBarChart.EndUpdate" without a pending
  // BeginUpdate; the outermost one repaints.
  void EndUpdate();

  const std::vector<Bar>& bars() const { return bars_; }
  void setBar(int index, const Bar& bar);  // repaints when it differs
  int depth() const { return depth_; }
  void setDepth(int depth);
  LabelPosition labelPosition() const { return labelPosition_; }
  void setLabelPosition(LabelPosition position);
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

  // The repaints the chart has asked for, for tests of the update bracket.
  int repaintRequests() const { return repaintRequests_; }

  Geometry geometry(const QFontMetrics& metrics) const;
  // The tick step for the largest value and the first tick count.
  static std::int64_t tickStep(std::int64_t maxValue, std::int64_t ticks);
  // Fills the scale, the step and the ticks of `g` from its largest value,
  // plot width and value text width.
  static void scaleFor(Geometry& g);
  // Paints the whole chart at the widget's size.
  void paintChart(QPainter& painter) const;

  QSize sizeHint() const override { return {150, 120}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void changed();

  std::vector<Bar> bars_;
  int depth_ = 5;
  LabelPosition labelPosition_ = LabelPosition::Left;
  QString caption_;
  int updates_ = 0;
  int repaintRequests_ = 0;
};

}  // namespace reports
