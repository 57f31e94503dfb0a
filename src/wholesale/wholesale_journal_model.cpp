#include "wholesale/wholesale_journal_model.h"

#include "shell/currency.h"
#include "shell/db_error.h"

#include <QTime>
#include <algorithm>

namespace wholesale {

WholesaleJournalModel::WholesaleJournalModel(shell::Db& db, QObject* parent) : QAbstractTableModel(parent), db_(db) {}

void WholesaleJournalModel::open(const JournalRequest& request) {
  beginResetModel();
  try {
    request_ = request;
    const shell::CursorSource source = journalSource(request);
    pages_.open(db_, source, source.order == source.key || source.order.isEmpty());
  } catch (...) {
    endResetModel();
    throw;
  }
  endResetModel();
}

void WholesaleJournalModel::close() {
  beginResetModel();
  pages_.close();
  endResetModel();
}

void WholesaleJournalModel::reopen() {
  if (pages_.isOpen()) open(request_);
}

int WholesaleJournalModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(pages_.rows().size());
}

int WholesaleJournalModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(journalFields().size());
}

QVariant WholesaleJournalModel::value(int row, const QString& field) const {
  const int column = static_cast<int>(journalRowFields().indexOf(field));
  if (row < 0 || row >= rowCount() || column < 0) return {};
  return pages_.rows()[static_cast<size_t>(row)].values.value(column);
}

qint64 WholesaleJournalModel::key(int row) const { return value(row, QStringLiteral("FID")).toLongLong(); }

QVariant WholesaleJournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const QString field = journalFields().value(index.column());
  const QVariant cell = value(index.row(), field);
  if (role == kMarkRole && index.column() == kJournalStatusColumn)
    return static_cast<int>(
        journalMark(request_.kind, cell.toInt(), value(index.row(), QStringLiteral("FREG2")).toInt()));
  if (role != Qt::DisplayRole) return {};
  if (cell.isNull()) return QString();
  if (field == QStringLiteral("FDATE")) return cell.toDate().toString(QStringLiteral("dd.MM.yyyy"));
  if (field == QStringLiteral("FTIME")) return cell.toTime().toString(QStringLiteral("hh:mm:ss"));
  if (field == QStringLiteral("FSUMO")) return shell::Currency::fromVariant(cell).toString();
  if (index.column() == kJournalStatusColumn) {
    const QString mark =
        journalMarkText(journalMark(request_.kind, cell.toInt(), value(index.row(), QStringLiteral("FREG2")).toInt()));
    return mark.isEmpty() ? cell.toString() : mark;
  }
  return cell.toString().trimmed();
}

QVariant WholesaleJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  return journalTitles().value(section);
}

bool WholesaleJournalModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && pages_.canReadMore();
}

void WholesaleJournalModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<shell::CursorRow> more;
  try {
    more = pages_.next();
  } catch (const shell::DbError& error) {
    pages_.stop();
    emit fetchFailed(error.text());
    return;
  }
  if (more.empty()) return;
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  pages_.append(std::move(more));
  endInsertRows();
}

}  // namespace wholesale
