// ShipmentListModel: the shipment list's six columns for its grid; packs and quantity editable in place.
#pragma once

#include "wholesale/shipment_list.h"

#include <QAbstractTableModel>

namespace shipment {

class ShipmentListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ShipmentListModel(ShipmentList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A refused figure leaves the cell as it was; the list has told why.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The list changed under the model: the grid is told the lines added, or
  // the lines changed in place, so a scan does not make it read every row again.
  void refresh();

 private:
  ShipmentList& list_;
  int shown_ = 0;  // the rows the grid has been told of
};

}  // namespace shipment
