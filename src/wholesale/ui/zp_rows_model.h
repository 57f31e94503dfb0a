// RequestRowsModel: the supplier request builder's order list, one model under its seven column lists.
#pragma once

#include "wholesale/zp_request.h"

#include <QAbstractTableModel>
#include <vector>

namespace wholesale {

// The seven columns in the window's order: "Остаток", "Минимум", "Заказ",
// "Код", "Наименование", "ЦенаЗ", "ЦенаР". Each list shows one of them, so
// the rows cannot drift apart.
class RequestRowsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Balance, Minimum, Order, Code, Name, Cost, Price, ColumnCount };

  explicit RequestRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  void setRows(std::vector<RequestRow> rows);
  void clear() { setRows({}); }
  const std::vector<RequestRow>& rows() const { return rows_; }
  void setOrder(int row, const QString& text);
  QString text(int row, int column) const;

 private:
  std::vector<RequestRow> rows_;
};

}  // namespace wholesale
