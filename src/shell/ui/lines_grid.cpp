#include "shell/ui/lines_grid.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace shell {

namespace {

// Texts kept per grid: a long document's cells, not every text ever shown.
constexpr qsizetype kKeptTexts = 4096;

// Latin letters and digits alone: no place where a line may break.
bool unbreakable(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))) return false;
  }
  return true;
}

}  // namespace

const PlainCellDelegate::Laid& PlainCellDelegate::laidOut(const QString& text, const QFont& font, int width) const {
  if (!(font == font_)) {
    laid_.clear();
    font_ = font;
  }
  auto found = laid_.find(text);
  if (found != laid_.end() && found->width == width) return *found;
  if (found == laid_.end() && laid_.size() >= kKeptTexts) laid_.clear();
  const QFontMetricsF metrics(font);
  // The text is measured once; only an elided one again.
  const qreal whole = metrics.horizontalAdvance(text);
  const QString shown = whole > width ? metrics.elidedText(text, Qt::ElideRight, width) : text;
  Laid& laid = laid_[text];
  laid.width = width;
  laid.advance = whole > width ? metrics.horizontalAdvance(shown) : whole;
  laid.text.setTextFormat(Qt::PlainText);
  laid.text.setText(shown);
  laid.text.prepare(QTransform(), font);
  return laid;
}

void PlainCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!drawsGrid_) {
    paintCell(painter, option, index);
    return;
  }
  // The cell within its lines, as the table gives it when it draws them.
  QStyleOptionViewItem within = option;
  within.rect.adjust(0, 0, -1, -1);
  paintCell(painter, within, index);
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QColor line =
      QColor::fromRgba(static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
  painter->fillRect(QRect(option.rect.right(), option.rect.top(), 1, option.rect.height()), line);
  painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width() - 1, 1), line);
}

void PlainCellDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QWidget* widget = cell.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  constexpr QStyleOptionViewItem::ViewItemFeatures kPlain =
      QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate | QStyleOptionViewItem::WrapText;
  const bool plain = !(cell.features & ~kPlain) && !(cell.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
                     cell.textElideMode == Qt::ElideRight && cell.direction == Qt::LeftToRight &&
                     !cell.text.contains(u'\n') && !cell.text.contains(QChar::LineSeparator);
  if (!plain) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  // With no check box and no icon the text has the whole cell (the style's
  // text rectangle, which lays the text out once more to find).
  const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
  const Laid* laid = cell.text.isEmpty() ? nullptr : &laidOut(cell.text, cell.font, textRect.width());
  // A text too wide that the row is high enough to wrap onto a second line:
  // the style wraps it, unless it has nowhere to wrap (a barcode, a code),
  // where the style too elides its one line.
  const int lineHeight = laid ? static_cast<int>(laid->text.size().height()) : 0;
  if (laid && cell.features.testFlag(QStyleOptionViewItem::WrapText) && laid->text.text() != cell.text &&
      textRect.height() >= 2 * lineHeight && !unbreakable(cell.text)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  painter->save();
  painter->setClipRect(cell.rect);
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
  if (laid) {
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active)) group = QPalette::Inactive;
    painter->setPen(
        cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(cell.font);
    const QRect line = QStyle::alignedRect(cell.direction, cell.displayAlignment & Qt::AlignVertical_Mask,
                                           QSize(textRect.width(), lineHeight), textRect);
    qreal x = line.left();
    if (cell.displayAlignment & Qt::AlignRight)
      x += textRect.width() - laid->advance;
    else if (cell.displayAlignment & Qt::AlignHCenter)
      x += (textRect.width() - laid->advance) / 2;
    painter->drawStaticText(QPointF(x, line.top()), laid->text);
  }
  painter->restore();
}

LinesGrid::LinesGrid(QWidget* parent) : QTableView(parent), cells_(new PlainCellDelegate(this, true)) {
  setHorizontalHeader(new RowSelectionHeader(this));
  setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
  setItemDelegate(cells_);
  setShowGrid(false);
}

void LinesGrid::doItemsLayout() {
  const int from = appendedFrom_;
  appendedFrom_ = -1;
  if (from < 0 || !model() || from >= model()->rowCount()) {
    QTableView::doItemsLayout();
    return;
  }
  updateGeometries();
  // Below the last line the view stays empty: only the new lines' band.
  const int last = model()->rowCount() - 1;
  const int top = std::max(0, rowViewportPosition(from));
  const int bottom = std::min(viewport()->height(), rowViewportPosition(last) + rowHeight(last));
  if (bottom > top) viewport()->update(0, top, viewport()->width(), bottom - top);
}

void LinesGrid::paintEvent(QPaintEvent* event) {
  // Another delegate set in its place does not draw the lines: the table does.
  if (itemDelegate() != cells_ && !showGrid()) setShowGrid(true);
  QTableView::paintEvent(event);
}

int LinesGrid::sizeHintForRow(int row) const {
  const int hint = QTableView::sizeHintForRow(row);
  return hint > 0 && !showGrid() ? hint + 1 : hint;
}

int LinesGrid::sizeHintForColumn(int column) const {
  const int hint = QTableView::sizeHintForColumn(column);
  return hint > 0 && !showGrid() ? hint + 1 : hint;
}

}  // namespace shell
