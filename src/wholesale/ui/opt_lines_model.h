// OptLinesModel: the wholesale line grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "shell/db.h"
#include "wholesale/wholesale_document.h"

#include <QAbstractTableModel>
#include <functional>

namespace wholesale {

// Rows are the document's lines; the quantity column is the only one that
// can be edited, and an edit recalculates the line (OnCalcDS).
class OptLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  OptLinesModel(WholesaleDocument& document, std::function<void(int row)> recalculate, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The document changed under the model.
  void refresh();

 private:
  WholesaleDocument& document_;
  std::function<void(int row)> recalculate_;
  int shownRows_ = 0;
};

}  // namespace wholesale
