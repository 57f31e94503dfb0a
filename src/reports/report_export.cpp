/*
 * Writes a prepared report as plain text, CSV or HTML straight from its page items. Text and CSV
 * share textLines, which regroups a page's text items into printed lines; the text export then
 * sets them in character columns, and the CSV exports join them as fields. HTML leaves the items
 * ungrouped and places each by its millimetre rectangle, with lines and boxes gathered into one
 * drawing per page. Nothing is stored between calls, and the grouped lines point into the report,
 * which must stay unchanged while they are in use.
 */
#include "reports/report.h"

#include "reports/group_report.h"

#include <QUrl>
#include <algorithm>

namespace reports {

namespace {

constexpr double kMillimetresPerCharacter = 2.0;  // text export: about a 10-point monospaced cell

// The text items of a page grouped into printed lines, each line left to right.
QVector<QVector<const PreparedItem*>> textLines(const PreparedPage& page) {
  QVector<const PreparedItem*> texts;
  for (const PreparedItem& item : page.items)
    if (item.kind == PreparedItem::Kind::Text) texts.append(&item);
  // Items at the same position keep their page order, which makes the result repeatable.
  std::stable_sort(texts.begin(), texts.end(), [](const PreparedItem* a, const PreparedItem* b) {
    // Tops are compared exactly here. A tolerance inside the comparison would make it
    // inconsistent, which std::stable_sort does not allow, so nearness is handled in the grouping
    // below.
    if (a->rect.top() != b->rect.top()) return a->rect.top() < b->rect.top();
    return a->rect.left() < b->rect.left();
  });
  QVector<QVector<const PreparedItem*>> lines;
  double lineTop = 0.0;
  double tolerance = 0.0;
  for (const PreparedItem* item : texts) {
    // Texts of one row start at the same height, give or take a frame's offset.
    if (lines.isEmpty() || item->rect.top() >= lineTop + tolerance) {
      lines.append(QVector<const PreparedItem*>());
      // The first item sets the band for its line and later ones do not move it, so a line cannot
      // creep down the page. With top 10 and height 4 the tolerance is 2: an item at 11.5 joins,
      // one at 12 starts a new line. Very flat items still get 0.5 mm.
      lineTop = item->rect.top();
      tolerance = std::max(0.5, item->rect.height() / 2.0);
    }
    lines.last().append(item);
  }
  // Sorted again by left edge, because an item slightly lower than its neighbours came later in
  // the first sort even if it stands further left.
  for (auto& line : lines)
    std::stable_sort(line.begin(), line.end(),
                     [](const PreparedItem* a, const PreparedItem* b) { return a->rect.left() < b->rect.left(); });
  return lines;
}

QString oneLine(const QString& text) {
  QString result = text;
  // The pair goes first so that it becomes one space and not two.
  result.replace(QLatin1String("\r\n"), QLatin1String(" "));
  result.replace(QLatin1Char('\n'), QLatin1Char(' '));
  result.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return result;
}

QString csvField(const QString& text) {
  if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r')))
    return text;
  // Inner quotes are doubled before the outer ones are added: a"b;c becomes "a""b;c". Line breaks
  // stay inside the quotes.
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// QString::number writes a decimal point whatever the locale, as CSS needs: 12.5 gives 12.50mm.
QString mm(double value) { return QString::number(value, 'f', 2) + QLatin1String("mm"); }

// A family name goes into a style attribute: only harmless characters.
QString cssFamily(const QString& family) {
  // Quotes and semicolons drop out, so the name cannot end the quoted value it is put into: Ar;ial
  // becomes Arial. A name with nothing left falls back to the generic family.
  QString safe;
  for (const QChar c : family)
    if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')) safe += c;
  return safe.isEmpty() ? QStringLiteral("sans-serif") : QLatin1Char('\'') + safe + QLatin1String("',sans-serif");
}

QString htmlText(const QString& text) {
  // Escaping comes before the break tags are put in, or the tags themselves would be escaped and
  // printed as text.
  QString escaped = text.toHtmlEscaped();
  escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
  escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
  escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
  return escaped;
}

QString htmlTextBlock(const PreparedItem& item) {
  // The style sits in double quotes, which is why cssFamily uses single ones.
  QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;font-family:%5;font-size:%6pt;")
                      .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.width()), mm(item.rect.height()),
                           cssFamily(item.fontFamily), QString::number(item.fontSize, 'f', 1));
  if (item.bold) style += QLatin1String("font-weight:bold;");
  if (item.italic) style += QLatin1String("font-style:italic;");
  if (item.underline) style += QLatin1String("text-decoration:underline;");
  // Left alignment needs no rule, being the browser's default for this page.
  if (item.alignment & Qt::AlignHCenter) {
    style += QLatin1String("text-align:center;");
  } else if (item.alignment & Qt::AlignRight) {
    style += QLatin1String("text-align:right;");
  } else if (item.alignment & Qt::AlignJustify) {
    style += QLatin1String("text-align:justify;");
  }
  // The stylesheet makes the block a flex column, so justify-content acts vertically here. Top
  // alignment is the default and adds nothing.
  if (item.alignment & Qt::AlignVCenter) {
    style += QLatin1String("justify-content:center;");
  } else if (item.alignment & Qt::AlignBottom) {
    style += QLatin1String("justify-content:flex-end;");
  }
  // Both settings keep runs of spaces and line breaks; they differ in whether long lines wrap.
  style += item.wordWrap ? QLatin1String("white-space:pre-wrap;") : QLatin1String("white-space:pre;");
  // The page's border-box sizing keeps the frame inside the item's width and height.
  if (item.frame) style += QStringLiteral("border:%1 solid #000;").arg(mm(item.lineWidth));
  // Both strings go in through one arg call, so a %1 inside the printed text is left as it stands.
  return QStringLiteral("<div class=\"t\" style=\"%1\"><span>%2</span></div>\n").arg(style, htmlText(item.text));
}

QString htmlPage(const PreparedPage& page) {
  QString html = QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                     .arg(mm(page.size.width()), mm(page.size.height()));
  // Collected apart from the other items and added after them, so lines and boxes lie over texts
  // and pictures whatever their order on the page.
  QString shapes;
  for (const PreparedItem& item : page.items) {
    const QRectF& r = item.rect;
    switch (item.kind) {
      case PreparedItem::Kind::Text:
        html += htmlTextBlock(item);
        break;
      case PreparedItem::Kind::Line:
        shapes +=
            QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000\" stroke-width=\"%5\"/>\n")
                .arg(r.left())
                .arg(r.top())
                .arg(r.right())
                .arg(r.bottom())
                .arg(item.lineWidth);
        break;
      case PreparedItem::Kind::Box:
        shapes += QStringLiteral(
                      "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" stroke=\"#000\" "
                      "stroke-width=\"%5\"/>\n")
                      .arg(r.left())
                      .arg(r.top())
                      .arg(r.width())
                      .arg(r.height())
                      .arg(item.lineWidth);
        break;
      case PreparedItem::Kind::Picture:
        // The picture is linked by its local file path, not embedded, so it shows only where that
        // path can be reached.
        html += QStringLiteral("<img src=\"%1\" alt=\"\" style=\"left:%2;top:%3;width:%4;height:%5\">\n")
                    .arg(QUrl::fromLocalFile(item.text).toString(QUrl::FullyEncoded).toHtmlEscaped(), mm(r.left()),
                         mm(r.top()), mm(r.width()), mm(r.height()));
        break;
      case PreparedItem::Kind::Barcode:
        // No painting here: the page shows the code as text in its place.
        html += QStringLiteral("<div class=\"b\" style=\"left:%1;top:%2;width:%3;height:%4\"><span>%5</span></div>\n")
                    .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), htmlText(item.text));
        break;
    }
  }
  if (!shapes.isEmpty()) {
    // The view box has the page's size in millimetres, so one drawing unit is one millimetre: a
    // 210 by 297 page gets the box 0 0 210 297 at a width of 210.00mm. That lets the shapes use
    // their coordinates without units.
    html += QStringLiteral("<svg viewBox=\"0 0 %1 %2\" style=\"left:0;top:0;width:%3;height:%4\">\n")
                .arg(page.size.width())
                .arg(page.size.height())
                .arg(mm(page.size.width()), mm(page.size.height()));
    html += shapes + QLatin1String("</svg>\n");
  }
  return html + QLatin1String("</div>\n");
}

}  // namespace

QString exportText(const PreparedReport& report) {
  QString out;
  for (int p = 0; p < report.pages.size(); ++p) {
    // The form feed stands between pages, with none after the last.
    if (p > 0) out += QLatin1Char('\f');
    for (const auto& items : textLines(report.pages[p])) {
      QString line;
      for (const PreparedItem* item : items) {
        // Trimmed because the alignment below counts the characters; outer blanks would shift the
        // text.
        const QString text = oneLine(item->text).trimmed();
        if (text.isEmpty()) continue;
        // A left edge at 30 mm gives column 15.
        int column = qRound(item->rect.left() / kMillimetresPerCharacter);
        const int cells = qRound(item->rect.width() / kMillimetresPerCharacter);
        if (item->alignment & Qt::AlignRight) {
          // Ends the text at the item's right edge: left 100 mm, width 20 mm and five characters
          // give 50 + 10 - 5 = 55.
          column += cells - static_cast<int>(text.size());
        } else if (item->alignment & Qt::AlignHCenter) {
          // Half of the free cells go in front: four characters in ten cells start three further
          // on.
          column += (cells - static_cast<int>(text.size())) / 2;
        }
        // Keeps at least one space after the previous text. If that one ran to 20 characters, this
        // one starts at column 21 or later, so long texts push their neighbours right and do not
        // overwrite them.
        if (!line.isEmpty()) column = std::max(column, static_cast<int>(line.size()) + 1);
        if (line.size() < column) line += QString(column - line.size(), QLatin1Char(' '));
        line += text;
      }
      // A line whose items are all blank is left out, so the output does not keep the page's
      // vertical gaps.
      if (!line.isEmpty()) out += line + QLatin1Char('\n');
    }
  }
  return out;
}

namespace {

QStringList csvLines(const PreparedReport& report) {
  QStringList lines;
  for (const PreparedPage& page : report.pages) {
    for (const auto& items : textLines(page)) {
      QStringList fields;
      // Blank items stay as empty fields, unlike in the text export, so the values after them keep
      // their place. Each field is quoted before joining, so a semicolon in a text does not split
      // it.
      for (const PreparedItem* item : items) fields.append(csvField(item->text));
      lines.append(fields.join(QLatin1Char(';')));
    }
  }
  return lines;
}

}  // namespace

QString exportCsv(const PreparedReport& report) {
  QString out;
  for (const QString& line : csvLines(report)) out += line + QLatin1Char('\n');
  return out;
}

QByteArray exportCsvFile(const PreparedReport& report) { return csvBytes(csvLines(report), CsvEncoding::Windows1251); }

QString exportHtml(const PreparedReport& report) {
  // The page is positioned relative so that its absolutely placed children count from its corner,
  // and anything beyond its edge is cut off. When printing, each page block is followed by a page
  // break.
  QString html = QStringLiteral(
                     "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                     "body{background:#999;margin:0;padding:4mm 0}\n"
                     ".page{position:relative;background:#fff;margin:0 auto 4mm;overflow:hidden}\n"
                     ".page>div,.page>img,.page>svg{position:absolute;box-sizing:border-box}\n"
                     ".t,.b{display:flex;flex-direction:column;overflow:hidden;color:#000}\n"
                     ".b{justify-content:center;text-align:center;font-family:monospace;border:0.2mm dashed #000}\n"
                     "@media print{body{background:none;padding:0}.page{margin:0;page-break-after:always}}\n"
                     "</style>\n</head>\n<body>\n")
                     .arg(htmlText(report.title));
  for (const PreparedPage& page : report.pages) html += htmlPage(page);
  return html + QLatin1String("</body>\n</html>\n");
}

}  // namespace reports
