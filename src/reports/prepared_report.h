// PreparedReport: pages of placed items, made by the engine, read by the renderer and the exports.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <Qt>

namespace reports {

// A prepared report: pages of placed items, everything in millimetres from the
// page's top left corner. The engine makes it from a template and data; the
// renderer paints it (preview, printer, PDF) and the exports read its texts.
struct PreparedItem {
  enum class Kind { Text, Line, Box, Picture, Barcode };

  Kind kind = Kind::Text;
  QRectF rect;  // Line: from the top left to the bottom right corner

  // Text: the text as printed; Barcode: the data encoded; Picture: the file.
  QString text;
  QString fontFamily = QStringLiteral("Arial");
  double fontSize = 10.0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
  bool wordWrap = false;
  bool frame = false;      // Text: a border round the rectangle
  double lineWidth = 0.2;  // Line, Box and frames, millimetres
  QString barcodeType;     // Barcode: "EAN13" or "CODE128"
  bool barcodeShowText = true;
  // Which band and data row made the item (for the CSV and text exports).
  int bandRow = -1;
  QString bandKind;
};

struct PreparedPage {
  QSizeF size = QSizeF(210.0, 297.0);  // millimetres
  QVector<PreparedItem> items;
};

struct PreparedReport {
  QString title;
  QVector<PreparedPage> pages;

  // "tmp.frp": the prepared pages as a file, read back for printing later.
  bool save(const QString& path, QString* error = nullptr) const;
  bool load(const QString& path, QString* error = nullptr);
};

// A text item of a prepared report: its page and its index among the
// page's items.
struct ReportPlace {
  int page = -1;
  int item = -1;
  bool isValid() const { return page >= 0 && item >= 0; }
  bool operator==(const ReportPlace&) const = default;
};

// The preview's "find next": the first text item after `after` in reading
// order (page by page, top to bottom, left to right) whose text holds
// `text`, case aside; past the last page the search goes round to the
// first. Invalid when no item holds it or the text is blank.
ReportPlace findText(const PreparedReport& report, const QString& text, const ReportPlace& after = {});

// Pictures come only from under the program folder: neither a template, nor
// the data it prints, nor a prepared report read back from a file may make
// the program open any other file. The path resolved as the settings write
// paths (with '\' or '/', relative to the program folder), or empty when it
// is empty or lies outside.
QString pictureUnderProgramFolder(const QString& path);

}  // namespace reports
