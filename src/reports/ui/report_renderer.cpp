#include "reports/ui/report_renderer.h"

#include <zint.h>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <memory>

namespace reports {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;
// A framed text keeps this much air between the border and its letters.
constexpr double kFramePaddingMm = 0.5;
// The band under a barcode's bars for its digits, in ems of their font.
constexpr double kTextZoneEm = 1.1;

// Millimetres of the page to the painter's logical units.
class PageMapper {
 public:
  PageMapper(const QPainter& painter, const PageScale& scale) : scale_(scale) {
    const QPaintDevice* device = painter.device();
    const PageScale own = device ? deviceScale(*device) : PageScale{96.0 / kMmPerInch, 96.0 / kMmPerInch, {}};
    if (scale_.dotsPerMmX <= 0.0 || scale_.dotsPerMmY <= 0.0) {
      scale_.dotsPerMmX = own.dotsPerMmX;
      scale_.dotsPerMmY = own.dotsPerMmY;
    }
    deviceDotsPerMmY_ = own.dotsPerMmY > 0.0 ? own.dotsPerMmY : scale_.dotsPerMmY;
  }

  QPointF point(const QPointF& mm) const {
    return {scale_.origin.x() + mm.x() * scale_.dotsPerMmX, scale_.origin.y() + mm.y() * scale_.dotsPerMmY};
  }
  QRectF rect(const QRectF& mm) const {
    return {point(mm.topLeft()), QSizeF(mm.width() * scale_.dotsPerMmX, mm.height() * scale_.dotsPerMmY)};
  }
  double length(double mm) const { return mm * (scale_.dotsPerMmX + scale_.dotsPerMmY) / 2.0; }
  double pointsToUnits(double points) const { return points / kPointsPerInch * kMmPerInch * scale_.dotsPerMmY; }

  // QFont turns points into pixels at the device's own resolution; asking for
  // a size relative to that keeps the letters right under any other scale.
  double fontPoints(double points) const { return points * scale_.dotsPerMmY / deviceDotsPerMmY_; }
  // A font whose em is that many logical units high.
  double fontPointsForHeight(double units) const { return units / deviceDotsPerMmY_ * kPointsPerInch / kMmPerInch; }

 private:
  PageScale scale_;
  double deviceDotsPerMmY_ = 1.0;
};

QFont itemFont(const PreparedItem& item, double points) {
  QFont font(item.fontFamily.isEmpty() ? QStringLiteral("Arial") : item.fontFamily);
  font.setPointSizeF(points > 0.0 ? points : 1.0);
  font.setBold(item.bold);
  font.setItalic(item.italic);
  font.setUnderline(item.underline);
  // Unhinted metrics keep the same line breaks on the screen and on paper.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QPen itemPen(const PageMapper& mapper, double widthMm) {
  QPen pen(Qt::black);
  pen.setWidthF(widthMm > 0.0 ? mapper.length(widthMm) : 0.0);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

void drawFrame(QPainter& painter, const PageMapper& mapper, const QRectF& rect, double widthMm) {
  painter.setPen(itemPen(mapper, widthMm));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect);
}

void paintText(QPainter& painter, const PageMapper& mapper, const PreparedItem& item) {
  const QRectF rect = mapper.rect(item.rect).normalized();
  if (item.frame) drawFrame(painter, mapper, rect, item.lineWidth);
  if (item.text.isEmpty()) return;
  const double padding = item.frame ? mapper.length(kFramePaddingMm) : 0.0;
  const QRectF area = rect.adjusted(padding, 0.0, -padding, 0.0);
  QTextOption option(item.alignment);
  // A word longer than the column still breaks rather than run into the next one.
  option.setWrapMode(item.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  const double points = mapper.fontPoints(item.fontSize);
  QFont font = itemFont(item, points);
  painter.setFont(font);
  painter.setPen(Qt::black);

  // A text too big for its place is made to fit rather than cut: a sum with
  // its leading digits clipped off would print a wrong figure.
  if (!item.wordWrap && area.width() > 0.0) {
    const QFontMetricsF metrics(font, painter.device());
    double widest = 0.0;
    for (const QString& line : item.text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest > area.width()) {
      const double squeeze = area.width() / widest;
      painter.save();
      painter.translate(area.left(), 0.0);
      painter.scale(squeeze, 1.0);
      painter.drawText(QRectF(0.0, area.top(), widest, area.height()), item.text, option);
      painter.restore();
      return;
    }
  } else if (item.wordWrap && area.width() > 0.0) {
    for (double factor = 0.9; factor >= 0.45 && painter.boundingRect(area, item.text, option).height() > area.height();
         factor -= 0.1) {
      font.setPointSizeF(points * factor);
      painter.setFont(font);
    }
  }
  painter.drawText(area, item.text, option);
}

void paintLine(QPainter& painter, const PageMapper& mapper, const PreparedItem& item) {
  painter.setPen(itemPen(mapper, item.lineWidth));
  // Not normalised: a line may run from the bottom left up to the top right.
  painter.drawLine(mapper.point(item.rect.topLeft()),
                   mapper.point(QPointF(item.rect.x() + item.rect.width(), item.rect.y() + item.rect.height())));
}

// Pictures repeat on every page (a logo in the page header); one image per
// file also lets the PDF keep a single copy of it.
QImage loadPicture(const QString& path) {
  struct Cached {
    QDateTime modified;
    qint64 size = 0;
    QImage image;
  };
  static QHash<QString, Cached> cache;
  const QFileInfo info(path);
  if (!info.isFile()) return {};
  auto found = cache.constFind(path);
  if (found != cache.constEnd() && found->modified == info.lastModified() && found->size == info.size())
    return found->image;
  QImage image(path);
  if (cache.size() >= 32) cache.clear();
  cache.insert(path, {info.lastModified(), info.size(), image});
  return image;
}

void paintPicture(QPainter& painter, const PageMapper& mapper, const PreparedItem& item) {
  const QRectF rect = mapper.rect(item.rect).normalized();
  const QString path = pictureUnderProgramFolder(item.text);
  const QImage image = path.isEmpty() ? QImage() : loadPicture(path);
  if (image.isNull() || rect.isEmpty()) {
    // The place stays visible, so a missing file is noticed on the proof.
    drawFrame(painter, mapper, rect, item.lineWidth);
    return;
  }
  // A logo keeps its proportions, centred in its place.
  QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
  QRectF target(QPointF(), size);
  target.moveCenter(rect.center());
  painter.drawImage(target, image);
  if (item.frame) drawFrame(painter, mapper, rect, item.lineWidth);
}

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

struct Encoded {
  Symbol symbol;    // with its vector drawing, when encoded
  QString problem;  // why not, in Russian
};

bool isEan13(const QString& type) { return type.trimmed().compare(QLatin1String("EAN13"), Qt::CaseInsensitive) == 0; }
bool isCode128(const QString& type) {
  return type.trimmed().compare(QLatin1String("CODE128"), Qt::CaseInsensitive) == 0;
}

QString zintProblem(int result) {
  switch (result) {
    case ZINT_ERROR_INVALID_CHECK:
      return QStringLiteral("неверная контрольная цифра");
    case ZINT_ERROR_INVALID_DATA:
      return QStringLiteral("недопустимые символы");
    case ZINT_ERROR_TOO_LONG:
      return QStringLiteral("слишком длинные данные");
    default:
      return QStringLiteral("данные не кодируются");
  }
}

Encoded encode(const QString& type, const QString& data, bool showText) {
  Encoded encoded;
  if (data.isEmpty()) {
    encoded.problem = QStringLiteral("нет данных");
    return encoded;
  }
  int symbology = 0;
  if (isEan13(type)) {
    symbology = BARCODE_EANX;
    // The library would also take 1 to 11 digits as an EAN-8 or a padded
    // EAN-13: a different code from the goods' one, so only 12 or 13 digits pass.
    for (const QChar c : data)
      if (c < u'0' || c > u'9') {
        encoded.problem = QStringLiteral("допустимы только цифры");
        return encoded;
      }
    if (data.size() != 12 && data.size() != 13) {
      encoded.problem = QStringLiteral("нужно 12 или 13 цифр");
      return encoded;
    }
  } else if (isCode128(type)) {
    symbology = BARCODE_CODE128;
  } else {
    encoded.problem = QStringLiteral("неизвестный тип штрихкода");
    return encoded;
  }
  Symbol symbol(ZBarcode_Create());
  if (!symbol) {
    encoded.problem = zintProblem(ZINT_ERROR_MEMORY);
    return encoded;
  }
  symbol->symbology = symbology;
  symbol->input_mode = UNICODE_MODE;
  symbol->output_options |= BARCODE_QUIET_ZONES;  // scanners need the margins
  symbol->show_hrt = showText ? 1 : 0;
  const QByteArray bytes = data.toUtf8();
  int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                               static_cast<int>(bytes.size()));
  if (result < ZINT_ERROR) result = ZBarcode_Buffer_Vector(symbol.get(), 0);
  if (result >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0.0f || symbol->vector->height <= 0.0f) {
    encoded.problem = zintProblem(result);
    return encoded;
  }
  encoded.symbol = std::move(symbol);
  return encoded;
}

// A framed notice in the barcode's place, fitted into it like any text.
void paintBarcodeMarker(QPainter& painter, const PageMapper& mapper, const PreparedItem& item, const QString& data) {
  PreparedItem marker = item;
  marker.kind = PreparedItem::Kind::Text;
  marker.text = barcodeMarkerText(item.barcodeType, data);
  marker.fontSize = std::min(item.fontSize > 0.0 ? item.fontSize : 8.0, 8.0);
  marker.bold = true;
  marker.italic = marker.underline = false;
  marker.alignment = Qt::AlignCenter;
  marker.wordWrap = true;
  marker.frame = true;
  marker.lineWidth = 0.3;
  paintText(painter, mapper, marker);
}

void paintBarcode(QPainter& painter, const PageMapper& mapper, const PreparedItem& item) {
  // Fixed-width columns come padded with spaces.
  const QString data = item.text.trimmed();
  const QRectF rect = mapper.rect(item.rect).normalized();
  // Goods without a barcode print none: an empty place, not an alarm on every tag.
  if (data.isEmpty() || rect.isEmpty()) return;
  const Encoded encoded = encode(item.barcodeType, data, item.barcodeShowText);
  if (!encoded.problem.isEmpty()) {
    paintBarcodeMarker(painter, mapper, item, data);
    return;
  }
  const zint_vector& vector = *encoded.symbol->vector;
  const double sx = rect.width() / vector.width;

  // The library leaves little room under the bars for the digits; here they
  // take the item's font size, as large as the symbol's width and a part of
  // the height allow, and the bars take the rest of the height.
  double barBottom = vector.height;  // where the ordinary bars end
  for (const zint_vector_rect* bar = vector.rectangles; bar; bar = bar->next)
    barBottom = std::min(barBottom, static_cast<double>(bar->y + bar->height));
  double em = 0.0;
  if (vector.strings) {
    em = std::min(mapper.pointsToUnits(item.fontSize), rect.height() * 0.4 / kTextZoneEm);
    // Each group of digits stays within the width the library gives it.
    const QFontMetricsF metrics(itemFont(item, mapper.fontPointsForHeight(em)), painter.device());
    double shrink = 1.0;
    for (const zint_vector_string* string = vector.strings; string; string = string->next) {
      const double allowed = (string->width > 0.0f ? string->width : vector.width) * sx * 0.8;
      const double width = metrics.horizontalAdvance(QString::fromUtf8(reinterpret_cast<const char*>(string->text)));
      if (width > allowed) shrink = std::min(shrink, allowed / width);
    }
    em *= shrink;
  }
  const bool withText = em > 0.0 && barBottom > 0.0 && barBottom < vector.height;
  const double textZone = withText ? em * kTextZoneEm : 0.0;
  const double barsHeight = rect.height() - textZone;
  auto mapY = [&](double y) {
    if (!withText) return rect.y() + y * rect.height() / vector.height;
    if (y <= barBottom) return rect.y() + y * barsHeight / barBottom;
    return rect.y() + barsHeight + (y - barBottom) * textZone / (vector.height - barBottom);
  };

  painter.save();
  // Crisp bar edges scan better than smoothed ones.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QVector<QRectF> bars;
  for (const zint_vector_rect* bar = vector.rectangles; bar; bar = bar->next)
    if (bar->colour == -1 || bar->colour == 7) {  // the foreground or black; white is the paper
      const double top = mapY(bar->y);
      bars.append(QRectF(rect.x() + bar->x * sx, top, bar->width * sx, mapY(bar->y + bar->height) - top));
    }
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawRects(bars);

  if (withText) {
    PreparedItem plain = item;
    plain.underline = false;
    const QFont font = itemFont(plain, mapper.fontPointsForHeight(em));
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const zint_vector_string* string = vector.strings; string; string = string->next) {
      const QString text = QString::fromUtf8(reinterpret_cast<const char*>(string->text));
      const double width = metrics.horizontalAdvance(text);
      double x = rect.x() + string->x * sx;
      if (string->halign == 0)
        x -= width / 2.0;
      else if (string->halign == 2)
        x -= width;
      painter.drawText(QPointF(x, mapY(string->y)), text);
    }
  }
  painter.restore();
}

}  // namespace

PageScale deviceScale(const QPaintDevice& device) {
  return {device.logicalDpiX() / kMmPerInch, device.logicalDpiY() / kMmPerInch, {}};
}

void paintPage(QPainter& painter, const PreparedPage& page, const PageScale& scale) {
  if (!painter.isActive()) return;
  const PageMapper mapper(painter, scale);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const PreparedItem& item : page.items) {
    switch (item.kind) {
      case PreparedItem::Kind::Text:
        paintText(painter, mapper, item);
        break;
      case PreparedItem::Kind::Line:
        paintLine(painter, mapper, item);
        break;
      case PreparedItem::Kind::Box:
        drawFrame(painter, mapper, mapper.rect(item.rect).normalized(), item.lineWidth);
        break;
      case PreparedItem::Kind::Picture:
        paintPicture(painter, mapper, item);
        break;
      case PreparedItem::Kind::Barcode:
        paintBarcode(painter, mapper, item);
        break;
    }
  }
  painter.restore();
}

QString barcodeProblem(const QString& type, const QString& data) { return encode(type, data.trimmed(), false).problem; }

QString barcodeMarkerText(const QString& type, const QString& data) {
  const QString problem = barcodeProblem(type, data);
  const QString kind = isEan13(type) ? QStringLiteral("EAN-13") : isCode128(type) ? QStringLiteral("Code 128") : type;
  return QStringLiteral("Штрихкод %1 не печатается (%2): %3").arg(kind, problem, data.trimmed());
}

}  // namespace reports
