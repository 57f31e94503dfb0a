// ShipmentListModel: the shipment list's six columns for its grid; packs and quantity editable in place.
#pragma once

#include "shell/ui/lines_table_model.h"
#include "wholesale/shipment_list.h"

namespace shipment {

class ShipmentListModel : public shell::LinesTableModel {
  Q_OBJECT

 public:
  explicit ShipmentListModel(ShipmentList& list, QObject* parent = nullptr);

  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // A refused figure leaves the cell as it was; the list has told why.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The list changed under the model: the grid is told the lines added, or
  // the lines changed in place, so a scan does not make it read every row again.
  void refresh();

 protected:
  int lineCount() const override { return list_.rowCount(); }
  QString text(int row, int column) const override;

 private:
  ShipmentList& list_;
};

}  // namespace shipment
