/*
 * Presents the journal listing as a Qt table whose rows are fetched in pages by the base class.
 * open turns a request into a cursor source and keeps the request, because data needs its kind to
 * work out the status of a row. Cells are looked up by field name through value, so hidden fields
 * such as FREG2 are reachable as well.
 */
#include "wholesale/wholesale_journal_model.h"

#include "shell/currency.h"

#include <QTime>
#include <algorithm>

namespace wholesale {

WholesaleJournalModel::WholesaleJournalModel(shell::Db& db, QObject* parent) : JournalPagesModel(db, kPage, parent) {}

void WholesaleJournalModel::open(const JournalRequest& request) {
  openPages([&] {
    request_ = request;
    shell::CursorSource source = journalSource(request);
    // An order that is unset or equal to the key means newest first; a chosen sort field does not.
    const bool newestFirst = source.order == source.key || source.order.isEmpty();
    return Listing{std::move(source), newestFirst};
  });
}

// Does nothing before the first open. Otherwise open receives request_ itself, and its assignment
// just copies the value onto itself.
void WholesaleJournalModel::reopen() {
  if (isOpen()) open(request_);
}

// A table has no child rows, so a valid parent gets no columns.
int WholesaleJournalModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(journalFields().size());
}

// The index in journalRowFields must equal the position in the source's columns; a name outside
// the list is passed on as -1.
QVariant WholesaleJournalModel::value(int row, const QString& field) const {
  return rowValue(row, static_cast<int>(journalRowFields().indexOf(field)));
}

qint64 WholesaleJournalModel::key(int row) const { return value(row, QStringLiteral("FID")).toLongLong(); }

QVariant WholesaleJournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const QString field = journalFields().value(index.column());
  const QVariant cell = value(index.row(), field);
  // Answered before the display test below, which turns away every other role.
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
    // An entry without a mark shows its raw FREG1, so an unposted one reads "0".
    return mark.isEmpty() ? cell.toString() : mark;
  }
  return cell.toString().trimmed();
}

QVariant WholesaleJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  return journalTitles().value(section);
}

}  // namespace wholesale
