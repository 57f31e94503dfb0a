// GridLinesModel: a document's line grid StringGrid2 as a read-only table model over its lines' cells.
#pragma once

#include "shell/number_text.h"
#include "shell/ui/snapshot_table_model.h"

#include <QStringList>
#include <vector>

namespace shell {

// What a window's grid shows of its document's lines: the first `count`
// cells of each line under the titles `titles()`; from `blankFrom` on the
// columns are the grid's own and shown empty (-1: none are).
struct GridColumns {
  int count = 0;
  const QStringList& (*titles)() = nullptr;
  int blankFrom = -1;
};

// Rows are the document's lines (its title row is the header); the cells are
// shown as the view last heard of them at a refresh, which tells it only the
// lines added, removed or changed. `lines` is the document's own list and
// outlives the model.
template <class Line>
class GridLinesModel : public SnapshotTableModel {
 public:
  GridLinesModel(const std::vector<Line>& lines, GridColumns columns, QObject* parent = nullptr)
      : SnapshotTableModel(parent), lines_(lines), columns_(columns), shown_(lines) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_.count; }

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= static_cast<int>(shown_.size())) return {};
    if (columns_.blankFrom >= 0 && index.column() >= columns_.blankFrom) return QString();
    // The text a reader, the accessibility bus and a copy take is the one painted.
    return shownNumber(shown_[static_cast<size_t>(index.row())][index.column()]);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
      return QAbstractTableModel::headerData(section, orientation, role);
    return columns_.titles().value(section);
  }

  // The document changed under the model. True when any line changed.
  bool refresh() { return refreshSnapshot(shown_, lines_); }

 private:
  const std::vector<Line>& lines_;
  GridColumns columns_;
  std::vector<Line> shown_;  // the lines as the view last heard of them (shared texts)
};

}  // namespace shell
