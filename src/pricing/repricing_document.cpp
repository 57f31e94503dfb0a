/*
 * Keeps the repricing list in memory as rows of text cells, and writes and reads it as
 * semicolon-separated Windows-1251 bytes. Each row holds exactly as many cells as there are
 * columns, which lets cells be indexed directly. Changes to the rows also reset the posted mark
 * and the stored header key, so that a changed list counts as a new one.
 */
#include "pricing/repricing_document.h"

#include "shell/code_pages.h"

#include <QHash>

namespace stock {

namespace {

// Windows-1251 by the table the decoder uses, so the two ways agree byte for byte.
const QHash<char16_t, char>& windows1251Bytes() {
  // Built once, on first use, by decoding all 256 byte values and turning the result round. If two
  // bytes decoded to the same character, the later one would win.
  static const QHash<char16_t, char> table = [] {
    QHash<char16_t, char> bytes;
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    const QString decoded = shell::decodeWindows1251(all);
    for (int b = 0; b < decoded.size() && b < 256; ++b) bytes.insert(decoded.at(b).unicode(), static_cast<char>(b));
    return bytes;
  }();
  return table;
}

QByteArray toWindows1251(const QString& text) {
  const QHash<char16_t, char>& table = windows1251Bytes();
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar c : text) bytes.append(table.value(c.unicode(), '?'));
  return bytes;
}

}  // namespace

void RepricingDocument::reset(bool withMakerPrice) {
  // Rows of the old width must not outlive a change of the column count, so the rows are cleared
  // along with it.
  columns_ = withMakerPrice ? 5 : 4;
  clear();
}

QString RepricingDocument::cell(int line, int column) const {
  if (line < 0 || line >= lineCount() || column < 0 || column >= columns_) return QString();
  return lines_[static_cast<std::size_t>(line)].value(column);
}

void RepricingDocument::setCell(int line, int column, const QString& text) {
  if (line < 0 || line >= lineCount() || column < 0 || column >= columns_) return;
  QString& cell = lines_[static_cast<std::size_t>(line)][column];
  // Writing back the same text is no change: a posted list stays posted and keeps its header.
  if (cell == text) return;
  cell = text;
  posted_ = false;
  header_ = 0;
}

void RepricingDocument::appendLine(const QString& code, const QString& name, const QString& retail,
                                   const QString& purchase, const QString& maker) {
  QStringList line{code, name, retail, purchase};
  // With four columns the maker price is dropped, keeping the row as wide as the grid.
  if (columns_ == 5) line << maker;
  lines_.push_back(std::move(line));
  posted_ = false;
  header_ = 0;
}

bool RepricingDocument::removeLine(int line) {
  if (line < 0 || line >= lineCount()) return false;
  lines_.erase(lines_.begin() + line);
  posted_ = false;
  header_ = 0;
  return true;
}

void RepricingDocument::clear() {
  lines_.clear();
  posted_ = false;
  header_ = 0;
}

QStringList RepricingDocument::columnTitles(const shell::MessageTable& messages) const {
  QStringList titles{messages.mainform(7), messages.mainform(8), messages.mainform(9), messages.mainform(17)};
  if (columns_ == 5) titles << messages.mainform(47);
  return titles;
}

QByteArray RepricingDocument::toCsv() const {
  QByteArray bytes;
  for (const QStringList& line : lines_) {
    for (int column = 0; column < columns_; ++column) {
      bytes += toWindows1251(line.value(column));
      bytes += ';';
    }
    bytes += "\r\n";
  }
  return bytes;
}

void RepricingDocument::fromCsv(const QByteArray& bytes) {
  clear();
  // An empty file splits into one empty piece, which is removed below, so it gives no rows.
  QList<QByteArray> textLines = bytes.split('\n');
  // The last line break ends the last line; it does not open another.
  if (!textLines.isEmpty() && textLines.last().isEmpty()) textLines.removeLast();
  for (QByteArray textLine : textLines) {
    if (textLine.endsWith('\r')) textLine.chop(1);
    QString rest = shell::decodeWindows1251(textLine);
    QStringList line;
    for (int column = 0; column < columns_; ++column) {
      const qsizetype semicolon = rest.indexOf(u';');
      // Without a further semicolon, the remaining text is dropped and this cell and those after
      // it stay empty. With four columns, "5;Tea;10,5" gives "5", "Tea" and two empty cells.
      if (semicolon < 0) {
        rest.clear();
        line << QString();
        continue;
      }
      line << rest.left(semicolon).trimmed();
      rest = rest.mid(semicolon + 1);
    }
    lines_.push_back(std::move(line));
  }
}

QString codeOfField(const QString& fieldText) {
  QString code = fieldText;
  // Removes each capital Latin M wherever it stands, not just a leading one.
  code.remove(u'M');
  return code;
}

QChar priceCellChar(QChar typed, QChar decimalSeparator) {
  // isDigit also accepts digits of other scripts, so the limit of 128 leaves only 0 to 9.
  if (typed.isDigit() && typed.unicode() < 128) return typed;
  if (typed == u'\b' || typed == u',') return typed;
  if (typed == u'.') return decimalSeparator;
  return QChar();
}

}  // namespace stock
