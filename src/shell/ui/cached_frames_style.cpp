#include "shell/ui/cached_frames_style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <optional>

namespace shell {

namespace {

// A plain line edit: in a combo box or a spin box the style draws its panel
// by other rules, and anything painted through a turned or scaled painter
// is left to the style as well.
bool keepsPicture(const QStyleOption* option, const QPainter* painter, const QWidget* widget) {
  if (!qstyleoption_cast<const QStyleOptionFrame*>(option) || option->rect.isEmpty()) return false;
  if (painter->transform().type() > QTransform::TxTranslate) return false;
  if (!widget || !qobject_cast<const QLineEdit*>(widget)) return false;
  const QWidget* parent = widget->parentWidget();
  return !parent || !(qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

// The palette's colours, not its identity: a field whose palette is set
// again to the same colours (as entry fields are at each scan) keeps its
// picture. Empty when a brush is more than a colour.
std::optional<quint64> coloursKey(const QPalette& palette) {
  quint64 key = 14695981039346656037ULL;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const QBrush& brush = palette.brush(group, static_cast<QPalette::ColorRole>(role));
      if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) return std::nullopt;
      key = (key ^ static_cast<quint64>(brush.color().rgba64())) * 1099511628211ULL;
    }
  return key;
}

QString pictureKey(const QStyleOptionFrame& frame, quint64 colours, qreal ratio) {
  return QStringLiteral("derado7re-line-edit-%1x%2-%3-%4-%5-%6-%7-%8-%9")
      .arg(frame.rect.width())
      .arg(frame.rect.height())
      .arg(static_cast<uint>(frame.state))
      .arg(colours, 0, 16)
      .arg(frame.lineWidth)
      .arg(frame.midLineWidth)
      .arg(static_cast<uint>(frame.features))
      .arg(static_cast<int>(frame.direction))
      .arg(ratio);
}

}  // namespace

CachedFramesStyle::CachedFramesStyle() = default;

void CachedFramesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
  if (element != PE_PanelLineEdit || !keepsPicture(option, painter, widget)) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const auto& frame = *qstyleoption_cast<const QStyleOptionFrame*>(option);
  const std::optional<quint64> colours = coloursKey(frame.palette);
  if (!colours) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
  const QString key = pictureKey(frame, *colours, ratio);
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    picture = QPixmap(frame.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QStyleOptionFrame atOrigin = frame;
    atOrigin.rect.moveTo(0, 0);
    QPainter picturePainter(&picture);
    QProxyStyle::drawPrimitive(element, &atOrigin, &picturePainter, widget);
    picturePainter.end();
    QPixmapCache::insert(key, picture);
  }
  painter->drawPixmap(frame.rect.topLeft(), picture);
}

void installCachedFramesStyle() { QApplication::setStyle(new CachedFramesStyle); }

}  // namespace shell
