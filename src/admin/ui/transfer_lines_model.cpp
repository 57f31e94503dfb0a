/*
 * Presents a TransferBuffer to Qt views as a flat table. The constructor turns a fixed list of
 * fields into buffer column positions, and data() reaches each cell through them. Replacing the
 * buffer or removing a line goes between the model's begin and end notices, so attached views stay
 * in step.
 */
#include "admin/ui/transfer_lines_model.h"

#include "catalog/goods_list_model.h"

namespace admin {

namespace {

// The grid's column order. The titles in headerData() follow it one for one, so a change here
// needs the same change there.
const char* const kShownFields[] = {"FNUMDOC", "FKOD", "FDESCR", "FKOL", "FCENAZ", "FCENAR", "FSUMZS", "FSUMRS"};

// Texts trimmed, numbers as the window's float fields show them ("0.##").
QString shownValue(const QVariant& value) {
  if (value.isNull()) return {};
  if (value.typeId() != QMetaType::Double) return value.toString().trimmed();
  return catalog::gridNumber(value.toDouble());
}

}  // namespace

TransferLinesModel::TransferLinesModel(TransferKind kind, QObject* parent) : QAbstractTableModel(parent) {
  buffer_.kind = kind;
  // Looked up once; setBuffer() does not repeat it, so a buffer set later must keep these fields
  // at the same positions.
  for (const char* field : kShownFields) shown_.push_back(buffer_.column(QLatin1String(field)));
}

void TransferLinesModel::setBuffer(TransferBuffer buffer) {
  beginResetModel();
  buffer_ = std::move(buffer);
  endResetModel();
}

bool TransferLinesModel::removeLine(int row) {
  // With three lines, rows 0 to 2 are accepted; -1 and 3 return false before any notice reaches
  // the views.
  if (row < 0 || row >= rowCount()) return false;
  beginRemoveRows({}, row, row);
  buffer_.removeRow(row);
  endRemoveRows();
  return true;
}

int TransferLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(buffer_.rows.size());
}

int TransferLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant TransferLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const QVariantList& row = buffer_.rows.at(static_cast<std::size_t>(index.row()));
  // value() gives an invalid QVariant for a position the row lacks, and shownValue() makes that an
  // empty cell.
  return shownValue(row.value(shown_.at(static_cast<std::size_t>(index.column()))));
}

QVariant TransferLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const bool purchases = buffer_.kind == TransferKind::Purchases;
  const QStringList titles = {purchases ? QStringLiteral("N докум.") : QStringLiteral("N док"),
                              QStringLiteral("Код"),
                              QStringLiteral("Наименование"),
                              QStringLiteral("Кол."),
                              purchases ? QStringLiteral("Цена з.") : QStringLiteral("Цена з"),
                              QStringLiteral("Цена р."),
                              QStringLiteral("Сумма з."),
                              QStringLiteral("Сумма р.")};
  return titles.value(section);
}

}  // namespace admin
