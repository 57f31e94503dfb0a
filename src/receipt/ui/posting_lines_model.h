// PostingLinesModel: the posting window's line grid StringGrid2 as a table model over the document's 14 columns.
#pragma once

#include "receipt/posting_document.h"

#include <QAbstractTableModel>

namespace receipt {

// Rows are the document's lines; the row count is that of the last refresh,
// so the view hears of every line added or removed.
class PostingLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit PostingLinesModel(PostingDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The document changed under the model.
  void refresh();

 private:
  PostingDocument& document_;
  int shownRows_ = 0;
};

}  // namespace receipt
