// ReportRowsModel: the read-only grid model of the report windows, over rows the window keeps in its own compact form.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace reports {

// Texts with the values a title click sorts them by, gathered row by row.
struct SortedCells {
  std::vector<QString> texts;
  std::vector<QVariant> values;
  void add(const QString& text, const QVariant& value) {
    texts.push_back(text);
    values.push_back(value);
  }
};

// A report grid shows tens of thousands of rows; one item object per cell
// cost the program hundreds of megabytes for a year's report. The rows stay
// where the report keeps them (its row structs) and each cell's text is made
// only when the view paints or asks for it. Windows whose rows are already
// texts hand them over as one flat vector.
class ReportRowsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using CellText = std::function<QString(int row, int column)>;

  explicit ReportRowsModel(const QStringList& captions = {}, QObject* parent = nullptr);

  void setCaptions(const QStringList& captions);
  QStringList captions() const { return captions_; }

  // `count` rows whose cells `text` makes on demand from the caller's rows,
  // which must outlive the model's use of them (until the next show or clear).
  void showRows(int count, CellText text);
  // Rows of ready texts, row by row; a short row leaves its last cells empty.
  void showTexts(const std::vector<QStringList>& rows);
  void showTexts(std::vector<QString> cells);  // row-major, columnCount() a row
  void showTexts(SortedCells cells, int sortRole);
  // Drops the rows and gives their memory back.
  void clear();
  // Tells the views that the caller's rows changed in place (a sort).
  void rowsChanged();

  // A column's alignment for every row (numbers to the right).
  void setAlignment(int column, Qt::Alignment alignment);

  // Values a title click sorts by, one a cell beside the texts (numbers and
  // dates sort as such), answered for `role`; without them rows sort by text.
  void setSortValues(int role, std::vector<QVariant> values);
  QVariant sortValue(int row, int column) const;
  // A stable sort of rows of texts, as a title click asks.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  QString text(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QStringList captions_;
  std::vector<int> alignments_;
  int rows_ = 0;
  CellText text_;
  std::vector<QString> cells_;
  int sortRole_ = -1;
  std::vector<QVariant> sortValues_;
};

// Hands memory freed by a closed report back to the system: the allocator
// otherwise keeps the freed pages of the rows for its next requests.
void releaseFreedMemory();

}  // namespace reports
