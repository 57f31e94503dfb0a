// OptLinesModel: the wholesale line grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "shell/db.h"
#include "shell/ui/lines_table_model.h"
#include "wholesale/wholesale_document.h"

#include <functional>

namespace wholesale {

// Rows are the document's lines; the quantity column is the only one that
// can be edited, and an edit recalculates the line (OnCalcDS).
class OptLinesModel : public shell::LinesTableModel {
  Q_OBJECT

 public:
  OptLinesModel(WholesaleDocument& document, std::function<void(int row)> recalculate, QObject* parent = nullptr);

  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The document changed under the model.
  void refresh();

 protected:
  int lineCount() const override { return document_.rowCount() - 1; }
  QString text(int row, int column) const override { return document_.cell(row + 1, column); }
  bool editing() const override { return !document_.opt_posted; }

 private:
  WholesaleDocument& document_;
  std::function<void(int row)> recalculate_;
};

}  // namespace wholesale
