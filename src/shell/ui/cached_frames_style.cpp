#include "shell/ui/cached_frames_style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <optional>

namespace shell {

namespace {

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

// What every kept picture depends on besides its own option's fields: the
// option's size, state, direction and colours, the painter's font and the
// device's pixel ratio. Empty when the picture is not to be kept.
std::optional<QString> commonKey(const QStyleOption& option, const QPainter& painter) {
  if (option.rect.isEmpty() || painter.transform().type() > QTransform::TxTranslate) return std::nullopt;
  const std::optional<quint64> colours = coloursKey(option.palette);
  if (!colours) return std::nullopt;
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  return QStringLiteral("derado7re-%1x%2-%3-%4-%5-%6-%7")
      .arg(option.rect.width())
      .arg(option.rect.height())
      .arg(static_cast<uint>(option.state))
      .arg(static_cast<int>(option.direction))
      .arg(*colours, 0, 16)
      .arg(ratio)
      .arg(painter.font().key());
}

// Paints `paint` (which draws the option given at the origin) from the
// picture kept under `key`, drawing the picture first when there is none.
template <typename Option, typename Paint>
void paintKept(const QString& key, const Option& option, QPainter* painter, Paint paint) {
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    picture = QPixmap(option.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    Option atOrigin = option;
    atOrigin.rect.moveTo(0, 0);
    QPainter picturePainter(&picture);
    picturePainter.setFont(painter->font());
    picturePainter.setPen(painter->pen());
    picturePainter.setBrush(painter->brush());
    picturePainter.setRenderHints(painter->renderHints());
    picturePainter.setLayoutDirection(painter->layoutDirection());
    paint(atOrigin, &picturePainter);
    picturePainter.end();
    QPixmapCache::insert(key, picture);
  }
  painter->drawPixmap(option.rect.topLeft(), picture);
}

// A plain line edit: in a combo box or a spin box the style draws its panel
// by other rules.
bool plainLineEdit(const QWidget* widget) {
  if (!widget || !qobject_cast<const QLineEdit*>(widget)) return false;
  const QWidget* parent = widget->parentWidget();
  return !parent || !(qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

}  // namespace

CachedFramesStyle::CachedFramesStyle() = default;

void CachedFramesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  const std::optional<QString> common =
      element == PE_PanelLineEdit && frame && plainLineEdit(widget) ? commonKey(*frame, *painter) : std::nullopt;
  if (!common) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const QString key = QStringLiteral("%1-line-edit-%2-%3-%4")
                          .arg(*common)
                          .arg(frame->lineWidth)
                          .arg(frame->midLineWidth)
                          .arg(static_cast<uint>(frame->features));
  paintKept(key, *frame, painter, [&](const QStyleOptionFrame& atOrigin, QPainter* picturePainter) {
    QProxyStyle::drawPrimitive(element, &atOrigin, picturePainter, widget);
  });
}

void CachedFramesStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                           const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  // A box with a check box changes with the mouse: left to the style.
  const std::optional<QString> common = control == CC_GroupBox && box && qobject_cast<const QGroupBox*>(widget) &&
                                                !(box->subControls & SC_GroupBoxCheckBox)
                                            ? commonKey(*box, *painter)
                                            : std::nullopt;
  if (!common) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const QString key = QStringLiteral("%1-group-box-%2-%3-%4-%5-%6-%7-%8")
                          .arg(*common)
                          .arg(static_cast<uint>(box->subControls))
                          .arg(static_cast<uint>(box->features))
                          .arg(static_cast<int>(box->textAlignment))
                          .arg(box->textColor.rgba(), 0, 16)
                          .arg(box->lineWidth)
                          .arg(box->midLineWidth)
                          .arg(box->text);
  paintKept(key, *box, painter, [&](const QStyleOptionGroupBox& atOrigin, QPainter* picturePainter) {
    QProxyStyle::drawComplexControl(control, &atOrigin, picturePainter, widget);
  });
}

void installCachedFramesStyle() { QApplication::setStyle(new CachedFramesStyle); }

}  // namespace shell
