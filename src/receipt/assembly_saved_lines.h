// AssemblySavedLines: the assembly's saved lines as its hidden grid shows them (read, sorted, searched).
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace receipt {

// The grid's columns: title and field, in the grid's order.
struct SavedLineColumn {
  const char* title;
  const char* field;
};

namespace saved {
enum Column { Ns, Kod, Descr, Izm, Up, Kol, CenaZ, Proz, CenaR, SumZs, SumRs, ColumnCount };
}  // namespace saved

extern const std::array<SavedLineColumn, saved::ColumnCount> kSavedLineColumns;

struct AssemblySavedLine {
  qint64 fid = 0;
  std::array<QString, saved::ColumnCount> cells;  // as shown: numbers "0.##"
};

// The saved lines of one document. Sorting and the type-ahead follow the
// grid's rules; what the grid changes in a line (a weight) stays on screen.
class AssemblySavedLines {
 public:
  // The lines of `number` in the order of `orderColumn` (none: as stored).
  // Throws shell::DbError.
  void load(shell::Db& db, const QString& number, std::optional<saved::Column> orderColumn = std::nullopt);
  void clear();

  // A title click: reread in the column's order, only while the document is
  // posted and lines are shown. Whether it sorted. Throws shell::DbError.
  bool sortBy(shell::Db& db, saved::Column column, bool posted);

  // The first line whose cell in `column` begins with `text` (case kept);
  // only the code and name columns search. -1 when none.
  int findPrefix(saved::Column column, const QString& text) const;

  void removeAt(int row);
  void setCell(int row, saved::Column column, const QString& text);

  int size() const { return static_cast<int>(lines_.size()); }
  bool isEmpty() const { return lines_.empty(); }
  const AssemblySavedLine& at(int row) const { return lines_[static_cast<size_t>(row)]; }
  const QString& number() const { return number_; }
  std::optional<saved::Column> order() const { return order_; }

 private:
  QString number_;
  std::optional<saved::Column> order_;
  std::vector<AssemblySavedLine> lines_;
};

}  // namespace receipt
