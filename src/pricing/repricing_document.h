// RepricingDocument: the repricing list (lines with their new prices), its columns, editing, and its CSV file.
#pragma once

#include "shell/message_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace stock {

// Grid columns of the list.
enum RepricingColumn {
  RepricingCode = 0,
  RepricingName = 1,
  RepricingRetail = 2,
  RepricingPurchase = 3,
  RepricingMaker = 4
};

// The repricing list as the window's grid holds it: lines in the order they
// were added, each cell a text; no header row. The list is not stored: the
// CSV file is the way to keep and reload it.
class RepricingDocument {
 public:
  // 4 columns, or 5 with the manufacturer's price (`cenap`).
  explicit RepricingDocument(bool withMakerPrice = false) { reset(withMakerPrice); }

  // Opening from the menu: no lines, the column count set anew.
  void reset(bool withMakerPrice);
  int columnCount() const { return columns_; }
  bool hasMakerPrice() const { return columns_ == 5; }

  int lineCount() const { return static_cast<int>(lines_.size()); }
  bool isEmpty() const { return lines_.empty(); }
  // Line `line` from 0; an empty text outside the list.
  QString cell(int line, int column) const;
  void setCell(int line, int column, const QString& text);
  const QStringList& line(int index) const { return lines_.at(static_cast<std::size_t>(index)); }

  // AddStroka: one line at the end. The manufacturer's price counts only when
  // the grid shows that column; the prices are texts as given.
  void appendLine(const QString& code, const QString& name, const QString& retail, const QString& purchase,
                  const QString& maker = QStringLiteral("0"));
  bool removeLine(int line);  // "Удалить строку"; false outside the list
  void clear();               // "Очистить", "Очистить таблицу"

  // Set by a successful posting and cleared by any change of the lines, so
  // the same list is not posted twice by a second press.
  bool posted() const { return posted_; }
  void markPosted() { posted_ = true; }
  // The list's stored header (TPCNDOC.FID), reserved by its first posting
  // attempt and marked by the posting that succeeds: a window that missed
  // that success (a lost answer, a second desk with the same list) cannot
  // post the list again. 0 until reserved; any change of the lines makes a
  // new list without one.
  int header() const { return header_; }
  void setHeader(int key) { header_ = key; }

  // The column titles, from the message table (page 1), blanks kept.
  QStringList columnTitles(const shell::MessageTable& messages) const;

  // CSV export: every line as each cell in Windows-1251 followed by ";",
  // lines ended by CR LF; characters the code page lacks become "?".
  QByteArray toCsv() const;
  // CSV import: the lines replaced by the file's, one per text line (an
  // empty one too); a field is taken only when ";" follows it, fields past
  // the column count are dropped.
  void fromCsv(const QByteArray& bytes);

 private:
  std::vector<QStringList> lines_;
  int columns_ = 4;
  bool posted_ = false;
  int header_ = 0;
};

// The code looked up for the text of the code field: what the field shows
// without the capital Latin "M" some scanners send.
QString codeOfField(const QString& fieldText);

// A key typed into a price cell: digits, Backspace and "," pass, "." becomes
// the decimal separator, anything else (Enter too) is dropped: a null char.
QChar priceCellChar(QChar typed, QChar decimalSeparator);

}  // namespace stock
