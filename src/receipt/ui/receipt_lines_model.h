// ReceiptLinesModel: the receipt's line grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "receipt/receipt_document.h"

#include "shell/ui/snapshot_table_model.h"

namespace receipt {

// Rows are the document's lines (its title row is the header); the cells are
// shown as the view last heard of them at a refresh, which tells it only the
// lines added, removed or changed.
class ReceiptLinesModel : public shell::SnapshotTableModel {
  Q_OBJECT

 public:
  explicit ReceiptLinesModel(ReceiptDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The document changed under the model. True when any line changed.
  bool refresh();

 private:
  ReceiptDocument& document_;
  std::vector<ReceiptLine> shown_;  // the lines as the view last heard of them (shared texts)
};

}  // namespace receipt
