#include "shell/ui/lines_grid.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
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

LinesGrid::LinesGrid(QWidget* parent) : QTableView(parent) {
  setHorizontalHeader(new RowSelectionHeader(this));
  setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
  setItemDelegate(new PlainCellDelegate(this, true));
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
  // The lines are drawn once: by a delegate that draws them, else by the table.
  const auto* cells = dynamic_cast<const PlainCellDelegate*>(itemDelegate());
  const bool tableDraws = !(cells && cells->drawsGrid());
  if (showGrid() != tableDraws) setShowGrid(tableDraws);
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

namespace {

// Fills a field with the colour its parent shows under its corners before
// the field paints, so that the field paints every pixel of its own.
class OwnCorners : public QObject {
 public:
  explicit OwnCorners(QWidget* field) : QObject(field), field_(field) {
    field->installEventFilter(this);
    if (QWidget* parent = field->parentWidget()) parent->installEventFilter(this);
    follow();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == field_ && type == QEvent::Paint) {
      if (colour_) {
        QPainter painter(field_);
        painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), *colour_);
      }
      return false;
    }
    if (watched == field_ && type == QEvent::ParentChange && field_->parentWidget())
      field_->parentWidget()->installEventFilter(this);
    if (watched == field_
            ? type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize || type == QEvent::ParentChange
            : watched == field_->parentWidget() && (type == QEvent::PaletteChange || type == QEvent::StyleChange))
      follow();
    return false;
  }

 private:
  // The parent alone, without its children, painted under the field: its
  // colour at the few pixels of each corner a rounded frame leaves, when
  // they are all one.
  std::optional<QColor> under() const {
    QWidget* parent = field_->parentWidget();
    if (!parent || !field_->isVisible() || field_->size().isEmpty()) return std::nullopt;
    QImage image(field_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    parent->render(&image, QPoint(), QRegion(field_->geometry()), QWidget::DrawWindowBackground);
    const QRgb corner = image.pixel(0, 0);
    if (qAlpha(corner) != 255) return std::nullopt;
    const int span = std::min({kCorner, image.width(), image.height()});
    for (int dy = 0; dy < span; ++dy)
      for (int dx = 0; dx < span; ++dx)
        for (const QPoint at : {QPoint(dx, dy), QPoint(image.width() - 1 - dx, dy), QPoint(dx, image.height() - 1 - dy),
                                QPoint(image.width() - 1 - dx, image.height() - 1 - dy)})
          if (image.pixel(at) != corner) return std::nullopt;
    return QColor::fromRgb(corner);
  }

  void follow() {
    colour_ = under();
    // Opaque only while the colour is known: else Qt paints what is under it.
    field_->setAttribute(Qt::WA_OpaquePaintEvent, colour_.has_value());
  }

  static constexpr int kCorner = 4;
  QWidget* field_;
  std::optional<QColor> colour_;
};

}  // namespace

void paintsOwnCorners(QWidget* field) { new OwnCorners(field); }

}  // namespace shell
