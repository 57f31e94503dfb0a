// Painting a prepared page on any device: texts, lines, boxes, pictures and barcodes.
#pragma once

#include "reports/prepared_report.h"

#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace reports {

// How a page is laid on the painter's device: device units per millimetre
// and where the page's top left corner lies. A zero scale takes the device's
// own resolution, so one call serves the screen, a printer and a PDF alike.
struct PageScale {
  double dotsPerMmX = 0.0;
  double dotsPerMmY = 0.0;
  QPointF origin;
};

// The device's resolution in dots per millimetre (its logical DPI).
PageScale deviceScale(const QPaintDevice& device);

// Paints one prepared page: texts, lines, boxes, pictures and barcodes. Paints
// no background, so the caller decides on white paper or none. Never fails:
// a missing picture leaves an empty frame, bad barcode data a marker text.
void paintPage(QPainter& painter, const PreparedPage& page, const PageScale& scale = {});

// Why the data cannot be printed as a barcode of that type ("EAN13" or
// "CODE128"), in Russian; empty when it can. An EAN-13 takes 12 digits (the
// check digit is computed) or 13 digits whose last one must be the right
// check digit; a Code 128 takes Latin-1 characters.
QString barcodeProblem(const QString& type, const QString& data);

// The text drawn in place of a barcode that cannot be encoded.
QString barcodeMarkerText(const QString& type, const QString& data);

}  // namespace reports
