// TransferLinesModel: the purchase or sales lines chosen for a transfer file, as the exchange window's grids show them.
#pragma once

#include "admin/store_exchange.h"

#include <QAbstractTableModel>

namespace admin {

class TransferLinesModel : public QAbstractTableModel {
 public:
  explicit TransferLinesModel(TransferKind kind, QObject* parent = nullptr);

  const TransferBuffer& buffer() const { return buffer_; }
  void setBuffer(TransferBuffer buffer);
  bool removeLine(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  TransferBuffer buffer_;
  std::vector<int> shown_;  // the buffer's column of each grid column
};

}  // namespace admin
