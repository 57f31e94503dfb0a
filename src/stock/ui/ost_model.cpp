/*
 * Presents a BalanceList to a Qt view as text cells whose columns follow one fixed order of
 * fields. Setting a list also records whether it is complete; while it is not, the view's request
 * for more rows becomes a signal, and the model waits for a new list. Code that changes the held
 * list directly has to call refresh() afterwards, because the model does not notice such changes.
 */
#include "stock/ui/ost_model.h"

#include "shell/number_text.h"

namespace stock {

BalanceTableModel::BalanceTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The order is the column numbering itself: text() switches on these positions and data() aligns
// by them, so a moved or inserted name means changing both.
const QStringList& BalanceTableModel::fields() {
  static const QStringList names{QStringLiteral("FKOD"),   QStringLiteral("FDESCR"),        QStringLiteral("FUP"),
                                 QStringLiteral("FCENAZ"), QStringLiteral("FCENAR"),        QStringLiteral("FITOGO"),
                                 QStringLiteral("FSUMZS"), QStringLiteral("FSUMRS"),        QStringLiteral("FDATE"),
                                 QStringLiteral("FGROUP"), QStringLiteral("F_GROUP_DESCR"), QStringLiteral("FSHKOD2")};
  return names;
}

// An unknown field gives -1, for which text() returns an empty string.
int BalanceTableModel::columnOf(const QString& field) { return static_cast<int>(fields().indexOf(field)); }

void BalanceTableModel::setList(BalanceList list, bool complete) {
  beginResetModel();
  list_ = std::move(list);
  // Set inside the reset, so that a view asking canFetchMore() afterwards sees the flag that
  // belongs to the new rows.
  complete_ = complete;
  endResetModel();
}

bool BalanceTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !complete_; }

void BalanceTableModel::fetchMore(const QModelIndex& parent) {
  // No rows are inserted here and complete_ stays false, so the signal can be emitted again until
  // setList() brings a complete list.
  if (canFetchMore(parent)) emit restWanted();
}

void BalanceTableModel::refresh() {
  beginResetModel();
  endResetModel();
}

// The rows have no children, so a valid parent counts zero, as Qt expects of a table.
int BalanceTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.size(); }

int BalanceTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields().size());
}

QString BalanceTableModel::text(int row, int column) const {
  if (row < 0 || row >= list_.size()) return {};
  const BalanceRow& r = list_.at(row);
  // The screen's separator whatever the shop's setting: the grid, a screen reader, the totals and the print agree.
  const QChar separator = shell::regionalDecimalPoint();
  switch (column) {
    case 0:
      return r.code;
    case 1:
      return r.name;
    case 2:
      return QString::number(r.packs);
    case 3:
      return numberText(r.cost, separator);
    case 4:
      return numberText(r.price, separator);
    case 5:
      return numberText(r.balance, separator);
    case 6:
      return moneyText(r.costSum, separator);
    case 7:
      return moneyText(r.priceSum, separator);
    case 8:
      return r.date.toString(QStringLiteral("dd.MM.yyyy"));
    case 9:
      return QString::number(r.group);
    case 10:
      return r.groupName;
    case 11:
      return r.article;
    default:
      return {};
  }
}

QVariant BalanceTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return text(index.row(), index.column());
  // Columns 2 to 7, FUP to FSUMRS, are amounts and line up on the right; FGROUP in column 9 is a
  // number too but keeps the default alignment.
  if (role == Qt::TextAlignmentRole && index.column() >= 2 && index.column() <= 7)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant BalanceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // A section without a stored title falls through to Qt's default, its number counted from one:
  // section 0 shows 1.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && titles_.contains(section))
    return titles_.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool BalanceTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  // Both roles write the same stored title, which headerData() gives back for the display role
  // only.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole)) return false;
  titles_.insert(section, value);
  emit headerDataChanged(orientation, section, section);
  return true;
}

}  // namespace stock
