// RepricingLinesModel: the repricing window's grid StringGrid1 as an editable table model over the list's cells.
#pragma once

#include "pricing/repricing_document.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace stock {

class RepricingLinesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RepricingLinesModel(RepricingDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void setTitles(const QStringList& titles);
  // After the list changed under the model (a line added, removed, cleared, read).
  void reload();

 private:
  RepricingDocument& document_;
  QStringList titles_;
};

}  // namespace stock
