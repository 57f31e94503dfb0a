// BalanceTableModel: the stock balances list as the grid of Tf_ost shows it, twelve columns over the rows held.
#pragma once

#include "stock/ost_balances.h"

#include <QAbstractTableModel>
#include <QHash>

namespace stock {

class BalanceTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit BalanceTableModel(QObject* parent = nullptr);

  // The grid's columns in design order, by field.
  static const QStringList& fields();
  static int columnOf(const QString& field);

  // `complete`: the list holds every row of its selection; otherwise its
  // first rows, and the grid's scroll past them asks for the rest (restWanted).
  void setList(BalanceList list, bool complete = true);
  bool isComplete() const { return complete_; }
  BalanceList& list() { return list_; }
  const BalanceList& list() const { return list_; }
  // Shows the list again after its filter or order changed.
  void refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The grid lays its titles over the columns.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  // The cell's text as the grid shows it: the regional separator, sums to the kopeck.
  QString text(int row, int column) const;
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  void fetchMore(const QModelIndex& parent = {}) override;

 signals:
  void restWanted();

 private:
  BalanceList list_;
  bool complete_ = true;
  QHash<int, QVariant> titles_;
};

}  // namespace stock
