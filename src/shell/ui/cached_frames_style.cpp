#include "shell/ui/cached_frames_style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <array>
#include <bit>
#include <optional>

namespace shell {

namespace {

// The palette's colours, not its identity: a field whose palette is set
// again to the same colours (as entry fields are at each scan) keeps its
// picture. Empty when a brush is more than a colour.
std::optional<quint64> paletteColours(const QPalette& palette) {
  quint64 key = 14695981039346656037ULL;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const QBrush& brush = palette.brush(group, static_cast<QPalette::ColorRole>(role));
      if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) return std::nullopt;
      key = (key ^ static_cast<quint64>(brush.color().rgba64())) * 1099511628211ULL;
    }
  return key;
}

// The colours are read once per state of a palette: its cache key changes
// whenever the palette does. A palette set afresh brings a new state, so
// the states seen are forgotten now and then.
std::optional<quint64> coloursKey(const QPalette& palette) {
  thread_local QHash<qint64, std::optional<quint64>> known;
  const qint64 state = palette.cacheKey();
  if (const auto found = known.constFind(state); found != known.cend()) return *found;
  if (known.size() >= 256) known.clear();
  return *known.insert(state, paletteColours(palette));
}

// A font's key, kept for the last few fonts painted with.
QString fontKey(const QFont& font) {
  struct Known {
    QFont font;
    QString key;
  };
  thread_local std::array<std::optional<Known>, 4> known;
  thread_local size_t next = 0;
  for (const std::optional<Known>& k : known)
    if (k && k->font == font) return k->key;
  known[next] = Known{font, font.key()};
  const QString key = known[next]->key;
  next = (next + 1) % known.size();
  return key;
}

// Numbers go into a key as their bits, four characters each.
void addNumber(QString& key, quint64 value) {
  for (int part = 0; part < 4; ++part) key += QChar(static_cast<char16_t>(value >> (16 * part)));
}

// What every kept picture depends on besides its own option's fields: the
// option's size, state, direction and colours, the painter's font and the
// device's pixel ratio. Empty when the picture is not to be kept.
std::optional<QString> commonKey(const QStyleOption& option, const QPainter& painter) {
  if (option.rect.isEmpty() || painter.transform().type() > QTransform::TxTranslate) return std::nullopt;
  const std::optional<quint64> colours = coloursKey(option.palette);
  if (!colours) return std::nullopt;
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  QString key = QStringLiteral("derado7re-");
  addNumber(key, static_cast<quint32>(option.rect.width()));
  addNumber(key, static_cast<quint32>(option.rect.height()));
  addNumber(key, static_cast<uint>(option.state));
  addNumber(key, static_cast<uint>(option.direction));
  addNumber(key, *colours);
  addNumber(key, std::bit_cast<quint64>(static_cast<double>(ratio)));
  key += fontKey(painter.font());
  return key;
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
  QString key = *common + QStringLiteral("-line-edit-");
  addNumber(key, static_cast<quint32>(frame->lineWidth));
  addNumber(key, static_cast<quint32>(frame->midLineWidth));
  addNumber(key, static_cast<uint>(frame->features));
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
  QString key = *common + QStringLiteral("-group-box-");
  addNumber(key, static_cast<uint>(box->subControls));
  addNumber(key, static_cast<uint>(box->features));
  addNumber(key, static_cast<uint>(box->textAlignment));
  addNumber(key, box->textColor.rgba64());
  addNumber(key, static_cast<quint32>(box->lineWidth));
  addNumber(key, static_cast<quint32>(box->midLineWidth));
  key += box->text;
  paintKept(key, *box, painter, [&](const QStyleOptionGroupBox& atOrigin, QPainter* picturePainter) {
    QProxyStyle::drawComplexControl(control, &atOrigin, picturePainter, widget);
  });
}

void installCachedFramesStyle() { QApplication::setStyle(new CachedFramesStyle); }

}  // namespace shell
