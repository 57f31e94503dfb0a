// A prepared report to the printer, to PDF and the other export formats, and into the preview.
#pragma once

#include "reports/prepared_report.h"

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QVector>
#include <functional>

class QPrinter;
class QWidget;

namespace reports {

// The paper of a prepared page: its size in millimetres, landscape when it is
// wider than high, no margins (the page's items are placed from the corner).
QPageLayout pageLayoutOf(const PreparedPage& page);

// The pages a range names, 0-based, in order: "1-3,5", "2-", "-4", "7";
// empty means all. Pages beyond the report are left out. False and *error
// for a text that is not a range.
bool parsePageRange(const QString& range, int pageCount, QVector<int>* pages, QString* error = nullptr);

// Writes the report as a PDF file; texts stay texts. The file is replaced
// only when the whole report is written.
bool exportPdf(const PreparedReport& report, const QString& path, QString* error = nullptr);

// Paints the report on a printer: the pages its page ranges name (all when
// it names none), in as many copies as it asks for. What the preview shows
// and what a print from the preview sends go through here.
bool paintReport(QPrinter& printer, const PreparedReport& report, QString* error = nullptr);

// Prints a range of pages ("1-" + count, as the sale window does) in that
// many copies on the printer as it is set up; no dialog.
bool printReport(const PreparedReport& report, QPrinter& printer, const QString& pageRange, int copies,
                 QString* error = nullptr);

// One page as an image on white paper, at that many dots per millimetre.
QImage renderPageImage(const PreparedPage& page, double dotsPerMm);

// The formats the preview exports a report to.
enum class ExportFormat { Pdf, Csv, Html, Text };
// The file dialog's filter of a format ("Файл PDF (*.pdf)") and its suffix ("pdf").
QString exportFilter(ExportFormat format);
QString exportSuffix(ExportFormat format);
// Writes the report in that format: the CSV in Windows-1251 as the other
// report CSVs, HTML and text in UTF-8. The file is replaced only when the
// whole report is written.
bool exportReport(const PreparedReport& report, ExportFormat format, const QString& path, QString* error = nullptr);

// Shows the report in the preview window (ReportPreview) modally; the
// operator prints, saves or exports from it.
void showPreview(const PreparedReport& report, QWidget* parent);
// Shows the report through `preview` where the caller set one (a test's
// look at it), else in the preview window.
void showPrepared(const PreparedReport& report, const std::function<void(const PreparedReport&)>& preview,
                  QWidget* parent);
// A print command: prepares the report through `prepare` and shows it as
// above; a report that does not prepare is told through `say` instead.
void prepareAndShow(const std::function<bool(PreparedReport* prepared, QString* error)>& prepare,
                    const std::function<void(const PreparedReport&)>& preview, QWidget* parent,
                    const std::function<void(const QString& error)>& say);

}  // namespace reports
