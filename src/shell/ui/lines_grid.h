// LinesGrid: a line grid that repaints only the lines appended at its end, and its scroll bar only as it moves, and
// paints its plain cells from texts laid out once; fields beside it that paint their own corners.
#pragma once

#include "shell/ui/number_delegate.h"

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStaticText>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <optional>

namespace shell {

// A document grid selects whole lines, so a header that marks the columns
// holding the selection would mark every column whenever any line is
// selected: it tells nothing, and a table repaints the whole header each
// time the selected line moves, twice a scan. This header marks nothing and
// so has nothing to repaint when the selection moves.
class RowSelectionHeader : public QHeaderView {
 public:
  explicit RowSelectionHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {
    // As a table view sets up its own header, less the marks.
    setSectionsClickable(true);
    setHighlightSections(false);
  }

 protected:
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    if (highlightSections()) QHeaderView::selectionChanged(selected, deselected);
  }
};

// A scroll bar that repaints on a change of range or position only when what
// it shows has moved, and then where the slider was and is: a line added to
// a long list shifts the slider by less than a pixel, and the style's
// gradients cost more to paint than the line. A view changes the range and
// then the position, so the look is compared once both are done, not at
// each step.
class SteadyScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void sliderChange(SliderChange change) override {
    if (change != SliderRangeChange && change != SliderValueChange) {
      QScrollBar::sliderChange(change);
      return;
    }
    if (checkPending_) return;
    checkPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          checkPending_ = false;
          const Look now = look();
          if (painted_ && *painted_ == now) return;
          // The slider moved along a groove that looks the same all along:
          // only where it was and where it is now. The whole bar is tall, and
          // the raster engine hands a fill that tall to its worker threads,
          // whose waking cost more than the rest of a scan's repaint.
          if (painted_ && painted_->atMinimum == now.atMinimum && painted_->atMaximum == now.atMaximum)
            update(painted_->slider.united(now.slider).adjusted(-kShade, -kShade, kShade, kShade) & rect());
          else
            update();
        },
        Qt::QueuedConnection);
  }
  void paintEvent(QPaintEvent* event) override {
    painted_ = look();
    QScrollBar::paintEvent(event);
  }

 private:
  struct Look {
    QRect slider;
    bool atMinimum = false;
    bool atMaximum = false;
    bool operator==(const Look&) const = default;
  };
  Look look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
  }
  static constexpr int kShade = 2;  // what the style draws around the slider
  std::optional<Look> painted_;
  bool checkPending_ = false;
};

// Paints a cell of plain text as the style paints it, from the text laid
// out once and kept: the style lays a cell's text out two and three times at
// every paint, which was most of the cost of showing a scanned line. A cell
// with anything more (a check box, an icon, the focus frame, text that wraps
// onto a second line) is left to the style.
//
// For the LinesGrid it paints the grid lines as well, at each cell's right
// and bottom edge where the table draws them: the table strokes each line
// across the whole repainted area point by point, which cost as much as
// the cells' texts.
class PlainCellDelegate : public RegionalNumberDelegate {
 public:
  explicit PlainCellDelegate(QObject* parent = nullptr, bool drawsGrid = false)
      : RegionalNumberDelegate(parent), drawsGrid_(drawsGrid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // True when it paints the grid lines too, in place of the table.
  bool drawsGrid() const { return drawsGrid_; }

 private:
  struct Laid {
    QStaticText text;   // elided to the width when wider
    int width = -1;     // the width it was laid out for
    qreal advance = 0;  // its width, trailing spaces included, as alignment counts it
  };
  const Laid& laidOut(const QString& text, const QFont& font, int width) const;
  void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  bool drawsGrid_ = false;
  mutable QFont font_;
  mutable QHash<QString, Laid> laid_;
};

// A line scanned into a document lands at the grid's end. A table view lays
// itself out and repaints its whole viewport for every row inserted; here
// the layout that follows lines appended at the end keeps the rows above as
// they are painted and repaints from the first new line down. Any other
// change (rows removed or inserted in between, a reset) is laid out whole.
class LinesGrid : public QTableView {
 public:
  explicit LinesGrid(QWidget* parent = nullptr);

  void doItemsLayout() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A column or a line sized to its contents keeps room for its grid line.
  int sizeHintForRow(int row) const override;
  int sizeHintForColumn(int column) const override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override {
    const bool atEnd = !parent.isValid() && model() && end == model()->rowCount() - 1;
    // Lines appended twice before a layout: from the first of them.
    if (!atEnd || appendedFrom_ == kWhole)
      appendedFrom_ = kWhole;
    else
      appendedFrom_ = appendedFrom_ >= 0 ? std::min(appendedFrom_, start) : start;
    QTableView::rowsInserted(parent, start, end);
  }
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
    appendedFrom_ = kWhole;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
  }
  void reset() override {
    appendedFrom_ = kWhole;
    QTableView::reset();
  }

 private:
  static constexpr int kWhole = -2;  // a change the next layout lays out whole
  int appendedFrom_ = -1;
};

// A field that repaints at every scan (the entry line emptied, a total)
// fills its rectangle with the colour its parent shows under it (a window's,
// or the inside of a group box) before it paints: the corners its rounded
// frame leaves are its own to paint, so the widgets under it are not painted
// again each time it changes. The colour is taken again as the field moves
// or the parent's palette or style changes; where the parent shows no single
// colour under the field's corners, the field is left as it was.
void paintsOwnCorners(QWidget* field);

}  // namespace shell
