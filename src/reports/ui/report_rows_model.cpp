/*
 * Feeds a flat table to item views from one of two sources: a function asked for a cell's text on
 * demand, or texts held row by row in one vector, with an optional parallel vector of sort values.
 * The number of captions is the stride of both vectors: a cell lies at row * columns + column.
 * Showing one source drops the other, inside a model reset. Sorting reorders held texts together
 * with their sort values; rows from a function stay in the function's order.
 */
#include "reports/ui/report_rows_model.h"

#include "shell/number_text.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace reports {

ReportRowsModel::ReportRowsModel(const QStringList& captions, QObject* parent)
    : QAbstractTableModel(parent), captions_(captions) {}

// Rows that come from a function survive new captions, because cells_ is empty then and rows_ is
// left alone. Columns that remain keep their alignment; added ones get 0, which data() takes as
// "not set".
void ReportRowsModel::setCaptions(const QStringList& captions) {
  beginResetModel();
  captions_ = captions;
  alignments_.resize(static_cast<std::size_t>(captions_.size()), 0);
  if (!cells_.empty()) {
    // Texts held here were laid out for the old column count.
    cells_.clear();
    rows_ = 0;
  }
  endResetModel();
}

// A negative count shows no rows. The swaps with empty vectors give up the storage too, where
// clear() would keep the capacity.
void ReportRowsModel::showRows(int count, CellText text) {
  beginResetModel();
  std::vector<QString>().swap(cells_);
  std::vector<QVariant>().swap(sortValues_);
  rows_ = std::max(0, count);
  text_ = std::move(text);
  endResetModel();
}

// Lays the rows end to end at the width of the captions. With three captions, a row of two texts
// gets an empty third cell, and a fourth text in a row is dropped.
void ReportRowsModel::showTexts(const std::vector<QStringList>& rows) {
  const std::size_t columns = static_cast<std::size_t>(captions_.size());
  std::vector<QString> cells(rows.size() * columns);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < columns && c < static_cast<std::size_t>(rows[r].size()); ++c)
      cells[r * columns + c] = rows[r][static_cast<qsizetype>(c)];
  showTexts(std::move(cells));
}

void ReportRowsModel::showTexts(std::vector<QString> cells) {
  beginResetModel();
  text_ = nullptr;
  const std::size_t columns = static_cast<std::size_t>(captions_.size());
  if (columns == 0) cells.clear();
  // Rounds up to whole rows, so that text() can index any cell below rows_: 7 cells in 3 columns
  // become (7 + 2) / 3 * 3 = 9, three rows with the last two cells empty. No columns means no
  // cells, which also avoids dividing by zero.
  cells.resize(columns == 0 ? 0 : (cells.size() + columns - 1) / columns * columns);
  cells_ = std::move(cells);
  std::vector<QVariant>().swap(sortValues_);
  rows_ = columns == 0 ? 0 : static_cast<int>(cells_.size() / columns);
  endResetModel();
}

// The order matters: showing the texts empties the sort values, and setSortValues() sizes the new
// ones by the cells already in place.
void ReportRowsModel::showTexts(SortedCells cells, int sortRole) {
  showTexts(std::move(cells.texts));
  setSortValues(sortRole, std::move(cells.values));
}

void ReportRowsModel::clear() {
  beginResetModel();
  rows_ = 0;
  text_ = nullptr;
  std::vector<QString>().swap(cells_);
  std::vector<QVariant>().swap(sortValues_);
  endResetModel();
}

// For rows whose texts changed while their number stayed the same: views ask for the cells again
// without losing selection or scroll position, as a reset would.
void ReportRowsModel::rowsChanged() {
  if (rows_ > 0 && !captions_.isEmpty())
    emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(captions_.size()) - 1));
}

void ReportRowsModel::setAlignment(int column, Qt::Alignment alignment) {
  if (column < 0) return;
  if (static_cast<std::size_t>(column) >= alignments_.size()) alignments_.resize(static_cast<std::size_t>(column) + 1);
  alignments_[static_cast<std::size_t>(column)] = static_cast<int>(alignment);
}

// Cut or padded to one value per cell, which sort() relies on when it moves both vectors by the
// same position. A padded cell has an invalid value, not its text, as its key. While a function
// supplies the rows there are no cells, so no values are kept.
void ReportRowsModel::setSortValues(int role, std::vector<QVariant> values) {
  sortRole_ = role;
  values.resize(cells_.size());
  sortValues_ = std::move(values);
}

QVariant ReportRowsModel::sortValue(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= captions_.size()) return {};
  const std::size_t at =
      static_cast<std::size_t>(row) * static_cast<std::size_t>(captions_.size()) + static_cast<std::size_t>(column);
  // Without sort values the shown text itself is the key.
  if (at < sortValues_.size()) return sortValues_[at];
  return text(row, column);
}

namespace {

// Numbers as numbers, dates as dates, the rest as texts.
bool sortsBefore(const QVariant& a, const QVariant& b) {
  const auto numeric = [](const QVariant& v) {
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Double:
      case QMetaType::Float:
        return true;
      default:
        return false;
    }
  };
  // Integers and floating-point values compare with each other through double. Keys held as texts
  // do not get here: "10" sorts before "9".
  if (numeric(a) && numeric(b)) return a.toDouble() < b.toDouble();
  if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) return a.toDate() < b.toDate();
  if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) return a.toDateTime() < b.toDateTime();
  return a.toString() < b.toString();
}

}  // namespace

void ReportRowsModel::sort(int column, Qt::SortOrder order) {
  // Rows from a function have no stored order to change.
  if (text_ || rows_ < 2 || column < 0 || column >= captions_.size()) return;
  const std::size_t columns = static_cast<std::size_t>(captions_.size());
  std::vector<int> sequence(static_cast<std::size_t>(rows_));
  std::iota(sequence.begin(), sequence.end(), 0);
  std::vector<QVariant> keys(sequence.size());
  // Keys are gathered once, before any cell moves, rather than on each comparison.
  for (int r = 0; r < rows_; ++r) keys[static_cast<std::size_t>(r)] = sortValue(r, column);
  std::stable_sort(sequence.begin(), sequence.end(), [&](int a, int b) {
    const QVariant& x = keys[static_cast<std::size_t>(a)];
    const QVariant& y = keys[static_cast<std::size_t>(b)];
    // Descending swaps the arguments instead of reversing the result, so rows with equal keys keep
    // their earlier order both ways.
    return order == Qt::AscendingOrder ? sortsBefore(x, y) : sortsBefore(y, x);
  });
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Taken after the signal, since views and proxies may create persistent indexes in answer to it.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> newRow(sequence.size());
  // The inverse of sequence, from old row to new: for sequence {2, 0, 1}, old row 2 is now row 0,
  // so newRow is {1, 2, 0}.
  for (std::size_t i = 0; i < sequence.size(); ++i) newRow[static_cast<std::size_t>(sequence[i])] = static_cast<int>(i);
  std::vector<QString> cells(cells_.size());
  std::vector<QVariant> values(sortValues_.empty() ? 0 : cells_.size());
  for (std::size_t i = 0; i < sequence.size(); ++i)
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t from = static_cast<std::size_t>(sequence[i]) * columns + c;
      // Moving out is possible because each old row occurs in sequence exactly once.
      cells[i * columns + c] = std::move(cells_[from]);
      if (!values.empty()) values[i * columns + c] = std::move(sortValues_[from]);
    }
  cells_ = std::move(cells);
  sortValues_ = std::move(values);
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before)
    after << this->index(newRow[static_cast<std::size_t>(index.row())], index.column());
  // Selections and the current cell follow their rows to the new places; this has to happen before
  // layoutChanged tells views to use them.
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The unformatted text, straight from the function when one is set. Positions outside the table
// give an empty text.
QString ReportRowsModel::text(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= captions_.size()) return {};
  if (text_) return text_(row, column);
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(captions_.size()) +
                static_cast<std::size_t>(column)];
}

// Cells have no children, so a valid parent has no rows; columnCount() answers likewise.
int ReportRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ReportRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant ReportRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Shown, read aloud and copied with the regional separator; the prints take text().
  if (role == Qt::DisplayRole) return shell::shownNumber(text(index.row(), index.column()));
  if (role == Qt::EditRole) return text(index.row(), index.column());
  // A negative sort role matches nothing. Display and edit roles are answered above, so a sort
  // role equal to one of them would yield the text, not the sort value.
  if (role == sortRole_ && sortRole_ >= 0) return sortValue(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    const auto column = static_cast<std::size_t>(index.column());
    // 0 stands for no alignment set; the view then uses its own default.
    if (column < alignments_.size() && alignments_[column] != 0) return alignments_[column];
  }
  return {};
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < captions_.size() ? QVariant(captions_[section]) : QVariant();
  // Rows are numbered from 1 in the vertical header.
  return section + 1;
}

bool ReportRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  // The data grids lay their titles (and their language file's) on the model.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole)) return false;
  if (section < 0 || section >= captions_.size()) return false;
  // Replaces a title in place; the column count, and with it the layout of the held cells, stays
  // as it was.
  captions_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

Qt::ItemFlags ReportRowsModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
  // Freed blocks may stay in the process's heap; this asks glibc to hand them back to the system.
  // With other C libraries the function does nothing.
  malloc_trim(0);
#endif
}

}  // namespace reports
