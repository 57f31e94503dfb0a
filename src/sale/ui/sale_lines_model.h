// SaleLinesModel: the sale's line grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "sale/sale_document.h"

#include <QAbstractTableModel>
#include <functional>

namespace sale {

// Rows are the document's lines (its title row is the header); only the
// quantity and the marking take typing. An edit lands in the cell and then
// `edited` runs, which recalculates the line.
class SaleLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit SaleLinesModel(SaleDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The document changed under the model: every line is shown anew.
  void refresh();

  std::function<void(int row)> edited;  // document row of the edited line

 private:
  SaleDocument& document_;
};

}  // namespace sale
