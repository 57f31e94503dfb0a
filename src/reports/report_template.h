// ReportTemplate: a parsed template's bands and objects, and their filling into pages.
#pragma once

#include "reports/prepared_report.h"
#include "reports/report_expression.h"

#include <QDateTime>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>

namespace reports {

struct DataSource;

enum class BandKind { Title, PageHeader, Header, Data, Footer, PageFooter, Summary };

// "title", "pageheader", ... as the template writes them.
QString bandKindName(BandKind kind);

// One object of a band. `item` holds everything but the text, with the rect
// relative to the band (of the cell with columns); `content` is the text,
// picture file or barcode data still holding its expressions.
struct TemplateObject {
  PreparedItem item;
  TextExpression content;
  int line = 0;
};

struct TemplateBand {
  BandKind kind = BandKind::Data;
  double height = 0.0;
  QString source;   // Data: the source named in the template, else empty
  int columns = 1;  // Data: cells across the page
  int line = 0;
  QVector<TemplateObject> objects;

  // Data: the header and footer bands that go with it (indexes), or -1.
  int headerBand = -1;
  int footerBand = -1;
};

// A parsed template (see docs/report-templates.md).
struct ReportTemplate {
  QSizeF pageSize = QSizeF(210.0, 297.0);  // millimetres, orientation applied
  QMarginsF margins = QMarginsF(10.0, 10.0, 10.0, 10.0);
  QVector<TemplateBand> bands;

  double printableWidth() const { return pageSize.width() - margins.left() - margins.right(); }
  int bandIndex(BandKind kind) const;  // the first band of that kind, or -1

  // Parses a whole template text. On a fault *errorLine (1-based, 0 for the
  // file as a whole) and *error (Russian) say what is wrong.
  static bool parse(const QString& text, ReportTemplate* result, int* errorLine, QString* error);
};

// What filling a template needs besides the template itself.
struct FillInput {
  const QVector<DataSource>* sources = nullptr;
  QString masterSource;
  // Answers a variable; false leaves it empty.
  std::function<bool(const QString& name, QVariant* value)> variable;
  QDateTime now;
};

// Lays the bands out into pages and fills their expressions (report_layout.cpp).
// An unknown source or field gives false with the template line and a message.
bool fillTemplate(const ReportTemplate& reportTemplate, const FillInput& input, PreparedReport* prepared,
                  int* errorLine, QString* error);

}  // namespace reports
