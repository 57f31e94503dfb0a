// OfficeDocument: a text document for the office word processor kept as the calls that build it, in their order.
#pragma once

#include <QString>
#include <variant>
#include <vector>

namespace reports {

// Each step is one call of the writer's cursor or table, as values, so that
// a test reads what a document holds without an office suite and a writer
// turns the same steps into a file.
namespace office {

struct CharHeight {
  double points = 12;
  friend bool operator==(const CharHeight&, const CharHeight&) = default;
};
struct CharWeight {
  int weight = 100;  // 150 bold
  friend bool operator==(const CharWeight&, const CharWeight&) = default;
};
enum class Adjust { Left = 0, Right = 1, Block = 2, Center = 3 };
struct ParaAdjust {
  Adjust adjust = Adjust::Left;
  friend bool operator==(const ParaAdjust&, const ParaAdjust&) = default;
};
struct Text {
  QString text;
  friend bool operator==(const Text&, const Text&) = default;
};
struct ParagraphBreak {
  friend bool operator==(const ParagraphBreak&, const ParagraphBreak&) = default;
};
struct LineBreak {
  friend bool operator==(const LineBreak&, const LineBreak&) = default;
};
// A table inserted at the cursor; the cursor goes on after it. The cells and
// separators that follow belong to the last table inserted.
struct Table {
  int rows = 1;
  int columns = 1;
  int leftMargin = 0;  // 1/100 mm
  int rightMargin = 0;
  friend bool operator==(const Table&, const Table&) = default;
};
// Column borders in 1/10000 of the table's width, one fewer than columns.
struct ColumnSeparators {
  std::vector<int> positions;
  friend bool operator==(const ColumnSeparators&, const ColumnSeparators&) = default;
};
// A cell's text; column and row count from 0.
struct Cell {
  int column = 0;
  int row = 0;
  QString text;
  friend bool operator==(const Cell&, const Cell&) = default;
};
// Cells from (firstColumn, firstRow) to (lastColumn, lastRow) centred.
struct CentredRange {
  int firstColumn = 0;
  int firstRow = 0;
  int lastColumn = 0;
  int lastRow = 0;
  friend bool operator==(const CentredRange&, const CentredRange&) = default;
};

using Step = std::variant<CharHeight, CharWeight, ParaAdjust, Text, ParagraphBreak, LineBreak, Table, ColumnSeparators,
                          Cell, CentredRange>;

// "A1" → column 0, row 0; "AB12" → column 27, row 11. False for a name that is no cell.
bool cellOfName(const QString& name, int* column, int* row);

}  // namespace office

class OfficeDocument {
 public:
  // The format of the text inserted after it.
  void setCharHeight(double points) { steps_.push_back(office::CharHeight{points}); }
  void setCharWeight(int weight) { steps_.push_back(office::CharWeight{weight}); }
  void setParaAdjust(office::Adjust adjust) { steps_.push_back(office::ParaAdjust{adjust}); }
  // height, weight and alignment at once.
  void setFormat(double points, int weight, office::Adjust adjust);
  void insertString(const QString& text) { steps_.push_back(office::Text{text}); }
  void paragraphBreak() { steps_.push_back(office::ParagraphBreak{}); }
  void lineBreak() { steps_.push_back(office::LineBreak{}); }

  void insertTable(int rows, int columns, int leftMargin, int rightMargin);
  void setColumnSeparators(std::vector<int> positions);
  // By name ("B1") or position; false, with nothing added, for a name that is no cell.
  bool setCellByName(const QString& name, const QString& text);
  void setCellByPosition(int column, int row, const QString& text);
  // A range "C1:F3" centred; false for a range that names no cells.
  bool centreRange(const QString& range);

  const std::vector<office::Step>& steps() const { return steps_; }
  // The document's texts in order, tables' cells included, for a quick look.
  QString plainText() const;

 private:
  std::vector<office::Step> steps_;
};

}  // namespace reports
