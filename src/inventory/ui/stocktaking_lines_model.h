// StocktakingLinesModel: the stocktaking window's 11-column grid as a model over the document's lines.
#pragma once

#include "inventory/stocktaking_document.h"

#include <QAbstractTableModel>
#include <functional>

namespace stock {

// The grid's columns, in the grid's order.
enum StocktakingColumn {
  ColNs,             // "N стр."
  ColGoods,          // "Код"
  ColName,           // "Наименование"
  ColBook,           // "Остаток"
  ColCounted,        // "Факт", editable
  ColDifference,     // "+/-"
  ColRetailPrice,    // "ЦенаР."
  ColRetailSum,      // "Сумма р."
  ColRetailDiff,     // "Разница"
  ColPurchasePrice,  // "ЦенаЗ", editable
  ColPurchaseSum,    // "Сумма З", editable
  StocktakingColumnCount
};

QStringList stocktakingColumnTitles();

// Reads and edits the document's lines in place; no widget per cell. A typed
// value that is no number, is negative or leaves the money limit is refused
// with the reason told through `refused`; an edit that is taken runs `edited`.
class StocktakingLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit StocktakingLinesModel(StocktakingDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The lines were replaced (fill, file, clear, copy).
  void reload();
  // Line `row` changed in place, or was appended.
  void lineChanged(int row);
  void lineAppended();
  void removeLine(int row);
  // After Itogo: every number may have changed.
  void valuesChanged();

  std::function<void(const QString&)> refused;
  std::function<void()> edited;

 private:
  StocktakingDocument& document_;
};

// "0.##": two places at most, no trailing zeros.
QString shortNumber(Currency value);

}  // namespace stock
