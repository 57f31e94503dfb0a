// ReceiptLinesModel: the receipt's line grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "receipt/receipt_document.h"

#include <QAbstractTableModel>
#include <QColor>

namespace receipt {

// Rows are the document's lines (its title row is the header); the cells are
// shown as the document holds them. The row count is that of the last
// refresh, so the view hears of every line added or removed.
class ReceiptLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ReceiptLinesModel(ReceiptDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The document changed under the model.
  void refresh();

 private:
  ReceiptDocument& document_;
  int shownRows_ = 0;
};

}  // namespace receipt
