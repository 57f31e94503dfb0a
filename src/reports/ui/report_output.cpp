/*
 * Turns a prepared report into paper, a file or a preview window. For a direct print, a range text
 * and a copy count become settings on the printer object, and the painting step reads them back,
 * so a printer set up in a dialog can take the same path. PDF pages are drawn by the same page
 * painter as printed sheets and screen images, while the other formats are built in memory and
 * then written in one go. Printing and exporting refuse a report without pages before a printer or
 * file is touched.
 */
#include "reports/ui/report_output.h"

#include "reports/report.h"
#include "reports/ui/report_preview.h"
#include "reports/ui/report_renderer.h"
#include "shell/whole_file.h"

#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace reports {

namespace {

QString noPagesText() { return QStringLiteral("В отчёте нет страниц"); }

// The sheets in printing order: a copy of the whole range after another
// when the copies are collated, each page so many times when not.
QVector<int> printSequence(const QVector<int>& pages, int copies, bool collate) {
  QVector<int> sequence;
  sequence.reserve(pages.size() * copies);
  // Pages 0 and 1 in two copies: collated gives 0, 1, 0, 1; otherwise 0, 0, 1, 1.
  if (collate) {
    for (int copy = 0; copy < copies; ++copy) sequence += pages;
  } else {
    for (int page : pages)
      for (int copy = 0; copy < copies; ++copy) sequence.append(page);
  }
  return sequence;
}

// QPageRanges counts from 1 and the report's pages from 0, so pages 0, 1 and 4 become 1, 2 and 5.
QPageRanges pageRangesOf(const QVector<int>& pages) {
  QPageRanges ranges;
  for (int page : pages) ranges.addPage(page + 1);
  return ranges;
}

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

QPageLayout pageLayoutOf(const PreparedPage& page) {
  QSizeF size = page.size;
  // A page without a usable size gets A4, since an empty paper size would make the layout invalid.
  if (size.width() <= 0.0 || size.height() <= 0.0) size = QSizeF(210.0, 297.0);
  const bool landscape = size.width() > size.height();
  // QPageSize describes the paper upright and the orientation turns it, so a sheet of 297 by 210
  // mm is passed as 210 by 297 with Landscape. A square sheet counts as portrait.
  const QSizeF portrait = landscape ? size.transposed() : size;
  QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
  // The items carry their own place on the sheet; no margins are added.
  layout.setMode(QPageLayout::FullPageMode);
  return layout;
}

bool parsePageRange(const QString& range, int pageCount, QVector<int>* pages, QString* error) {
  pages->clear();
  const QString text = range.trimmed();
  // One flag per report page, all set from the start when the range is empty. Flags make
  // overlapping parts harmless: "3,1-3" gives pages 0, 1 and 2 once each, in order.
  QVector<bool> chosen(qMax(pageCount, 0), text.isEmpty());
  const QString wrong = QStringLiteral("Неверный диапазон страниц: «%1»").arg(range);
  for (const QString& rawPart : text.split(u',', Qt::SkipEmptyParts)) {
    const QString part = rawPart.trimmed();
    const qsizetype dash = part.indexOf(u'-');
    const QString firstText = (dash < 0 ? part : part.left(dash)).trimmed();
    const QString lastText = dash < 0 ? firstText : part.mid(dash + 1).trimmed();
    bool firstOk = true;
    bool lastOk = true;
    // A missing start means page 1, a missing end the last page: with 5 pages "2-" is 2 to 5. For
    // "9-" the end is raised to 9, which keeps the part valid though it selects nothing.
    const int first = firstText.isEmpty() ? 1 : firstText.toInt(&firstOk);
    const int last = lastText.isEmpty() ? qMax(pageCount, first) : lastText.toInt(&lastOk);
    if (!firstOk || !lastOk || first < 1 || last < first || (firstText.isEmpty() && lastText.isEmpty()))
      return fail(error, wrong);
    for (int page = first; page <= last && page <= pageCount; ++page) chosen[page - 1] = true;
  }
  for (int page = 0; page < chosen.size(); ++page)
    if (chosen[page]) pages->append(page);
  // True can come with an empty list, when the range lies wholly beyond the report; printReport
  // has its own message for that.
  return true;
}

bool exportPdf(const PreparedReport& report, const QString& path, QString* error) {
  if (report.pages.isEmpty()) return fail(error, noPagesText());
  // The writer's pages go to a file that replaces an older one only when the
  // whole document is on the disk.
  shell::WholeFile file(path);
  if (!file.open()) return fail(error, file.error());
  {
    // The writer lives in its own block so that the PDF is finished and the writer gone before the
    // file under it is committed.
    QPdfWriter writer(&file);
    writer.setTitle(report.title);
    writer.setResolution(600);
    // A page's layout has to be set before that page begins: the first before the painter starts,
    // each later one before newPage.
    writer.setPageLayout(pageLayoutOf(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer)) {
      file.cancel();
      return fail(error, QStringLiteral("Не удалось начать запись файла %1").arg(path));
    }
    for (qsizetype index = 0; index < report.pages.size(); ++index) {
      if (index > 0) {
        writer.setPageLayout(pageLayoutOf(report.pages[index]));
        writer.newPage();
      }
      paintPage(painter, report.pages[index]);
    }
    painter.end();
  }
  if (!file.commit()) return fail(error, file.error());
  return true;
}

bool paintReport(QPrinter& printer, const PreparedReport& report, QString* error) {
  const int pageCount = static_cast<int>(report.pages.size());
  if (pageCount == 0) return fail(error, noPagesText());
  QVector<int> pages;
  const QPageRanges ranges = printer.pageRanges();
  // Ranges count only when the printer is set to PageRange; with another setting, or with no
  // ranges given, the whole report is taken.
  for (int page = 0; page < pageCount; ++page)
    if (printer.printRange() != QPrinter::PageRange || ranges.isEmpty() || ranges.contains(page + 1))
      pages.append(page);
  if (pages.isEmpty()) return fail(error, QStringLiteral("В заданном диапазоне нет страниц отчёта"));

  // A printer that makes copies itself gets each page once.
  const int copies = printer.supportsMultipleCopies() ? 1 : qMax(printer.copyCount(), 1);
  const QVector<int> sequence = printSequence(pages, copies, printer.collateCopies());

  printer.setFullPage(true);
  // At least one page and one copy are certain here, so first() has an element. This layout has to
  // precede begin(), which opens the first sheet.
  QPageLayout layout = pageLayoutOf(report.pages[sequence.first()]);
  printer.setPageLayout(layout);
  QPainter painter;
  if (!painter.begin(&printer)) return fail(error, QStringLiteral("Не удалось начать печать"));
  for (qsizetype index = 0; index < sequence.size(); ++index) {
    const PreparedPage& page = report.pages[sequence[index]];
    if (index > 0) {
      const QPageLayout next = pageLayoutOf(page);
      if (!next.isEquivalentTo(layout)) {
        layout = next;
        printer.setPageLayout(layout);
      }
      // The message gives the number of the report page, not the place of the sheet among the
      // copies.
      if (!printer.newPage()) {
        painter.end();
        return fail(error, QStringLiteral("Принтер не принял страницу %1").arg(sequence[index] + 1));
      }
    }
    paintPage(painter, page);
  }
  if (!painter.end()) return fail(error, QStringLiteral("Печать не завершилась"));
  return true;
}

bool printReport(const PreparedReport& report, QPrinter& printer, const QString& pageRange, int copies,
                 QString* error) {
  if (report.pages.isEmpty()) return fail(error, noPagesText());
  if (copies < 1) return fail(error, QStringLiteral("Неверное число копий: %1").arg(copies));
  QVector<int> pages;
  if (!parsePageRange(pageRange, static_cast<int>(report.pages.size()), &pages, error)) return false;
  if (pages.isEmpty()) return fail(error, QStringLiteral("В диапазоне «%1» нет страниц отчёта").arg(pageRange));
  // The list holds no duplicates, so equal sizes mean the whole report. Ranges left on the printer
  // by an earlier print are then cleared.
  if (pages.size() == report.pages.size()) {
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges({});
  } else {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(pageRangesOf(pages));
  }
  printer.setCopyCount(copies);
  if (printer.docName().isEmpty()) printer.setDocName(report.title);
  return paintReport(printer, report, error);
}

QImage renderPageImage(const PreparedPage& page, double dotsPerMm) {
  // A page of 210 by 297 mm at 4 dots per millimetre gives 840 by 1188 pixels. Each side gets at
  // least one, because a QImage with a zero side is null and can't be painted on.
  const QSize size(qMax(1, qRound(page.size.width() * dotsPerMm)), qMax(1, qRound(page.size.height() * dotsPerMm)));
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(dotsPerMm * 1000.0));
  image.setDotsPerMeterY(qRound(dotsPerMm * 1000.0));
  image.fill(Qt::white);
  QPainter painter(&image);
  paintPage(painter, page, PageScale{dotsPerMm, dotsPerMm, {}});
  return image;
}

QString exportFilter(ExportFormat format) {
  switch (format) {
    case ExportFormat::Pdf:
      return QStringLiteral("Файл PDF (*.pdf)");
    case ExportFormat::Csv:
      return QStringLiteral("Файл CSV (*.csv)");
    case ExportFormat::Html:
      return QStringLiteral("Файл HTML (*.htm *.html)");
    case ExportFormat::Text:
      return QStringLiteral("Текстовый файл (*.txt)");
  }
  return {};
}

QString exportSuffix(ExportFormat format) {
  switch (format) {
    case ExportFormat::Pdf:
      return QStringLiteral("pdf");
    case ExportFormat::Csv:
      return QStringLiteral("csv");
    case ExportFormat::Html:
      return QStringLiteral("htm");
    case ExportFormat::Text:
      return QStringLiteral("txt");
  }
  return {};
}

bool exportReport(const PreparedReport& report, ExportFormat format, const QString& path, QString* error) {
  if (format == ExportFormat::Pdf) return exportPdf(report, path, error);
  if (report.pages.isEmpty()) return fail(error, noPagesText());
  QByteArray bytes;
  if (format == ExportFormat::Csv) {
    bytes = exportCsvFile(report);
  } else if (format == ExportFormat::Html) {
    bytes = exportHtml(report).toUtf8();
  } else {
    bytes = exportText(report).toUtf8();
  }
  if (const QString failure = shell::writeWholeFile(path, bytes); !failure.isEmpty()) return fail(error, failure);
  return true;
}

void showPreview(const PreparedReport& report, QWidget* parent) {
  ReportPreview preview(report, parent);
  preview.exec();
}

void showPrepared(const PreparedReport& report, const std::function<void(const PreparedReport&)>& preview,
                  QWidget* parent) {
  if (preview)
    preview(report);
  else
    showPreview(report, parent);
}

void prepareAndShow(const std::function<bool(PreparedReport* prepared, QString* error)>& prepare,
                    const std::function<void(const PreparedReport&)>& preview, QWidget* parent,
                    const std::function<void(const QString& error)>& say) {
  // The report lives only for this call, so a caller's preview function has to copy what it wants
  // to keep.
  PreparedReport prepared;
  QString error;
  if (prepare(&prepared, &error))
    showPrepared(prepared, preview, parent);
  else
    say(error);
}

}  // namespace reports
