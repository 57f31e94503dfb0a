// AssemblyLinesModel: the assembly's component grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "receipt/assembly_document.h"

#include <QAbstractTableModel>

namespace receipt {

// Rows are the document's lines (its title row is the header); the row count
// is that of the last refresh, so the view hears of every line added or removed.
class AssemblyLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit AssemblyLinesModel(AssemblyDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void refresh();

 private:
  AssemblyDocument& document_;
  int shownRows_ = 0;
};

}  // namespace receipt
