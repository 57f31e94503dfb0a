#include "wholesale/wholesale_journal_model.h"

#include "shell/currency.h"
#include "shell/db_error.h"

#include <QTime>
#include <algorithm>

namespace wholesale {

WholesaleJournalModel::WholesaleJournalModel(shell::Db& db, QObject* parent) : QAbstractTableModel(parent), db_(db) {}

void WholesaleJournalModel::open(const JournalRequest& request) {
  beginResetModel();
  rows_.clear();
  atEnd_ = true;
  try {
    request_ = request;
    const shell::CursorSource source = journalSource(request);
    descending_ = source.order == source.key || source.order.isEmpty();
    cursor_.emplace(db_, source);
    rows_ = descending_ ? cursor_->last(kPage) : cursor_->first(kPage);
    // The cursor gives rows in its ascending order.
    if (descending_) std::reverse(rows_.begin(), rows_.end());
    atEnd_ = static_cast<int>(rows_.size()) < kPage;
  } catch (...) {
    cursor_.reset();
    rows_.clear();
    endResetModel();
    throw;
  }
  endResetModel();
}

void WholesaleJournalModel::close() {
  beginResetModel();
  cursor_.reset();
  rows_.clear();
  atEnd_ = true;
  endResetModel();
}

void WholesaleJournalModel::reopen() {
  if (cursor_) open(request_);
}

std::vector<shell::CursorRow> WholesaleJournalModel::nextPage() {
  const shell::CursorPosition& from = rows_.back().position;
  if (!descending_) return cursor_->after(from, kPage);
  std::vector<shell::CursorRow> page = cursor_->before(from, kPage);
  std::reverse(page.begin(), page.end());
  return page;
}

int WholesaleJournalModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WholesaleJournalModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(journalFields().size());
}

QVariant WholesaleJournalModel::value(int row, const QString& field) const {
  const int column = static_cast<int>(journalRowFields().indexOf(field));
  if (row < 0 || row >= rowCount() || column < 0) return {};
  return rows_[static_cast<size_t>(row)].values.value(column);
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
  return !parent.isValid() && cursor_ && !atEnd_ && !rows_.empty();
}

void WholesaleJournalModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<shell::CursorRow> more;
  try {
    more = nextPage();
  } catch (const shell::DbError& error) {
    atEnd_ = true;
    emit fetchFailed(error.text());
    return;
  }
  atEnd_ = static_cast<int>(more.size()) < kPage;
  if (more.empty()) return;
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  for (shell::CursorRow& row : more) rows_.push_back(std::move(row));
  endInsertRows();
}

}  // namespace wholesale
