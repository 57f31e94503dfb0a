/*
 * Presents the journal listing to a Qt view on top of the paging base class. open() turns a
 * request into a cursor source and hands it to openPages(); the request is kept so that reopen()
 * can repeat it. Cells are read through value(), which finds a field by its position in the row,
 * then formatted by cellText(), and data() replaces the status number with a mark text where there
 * is one.
 */
#include "receipt/receipt_journal_model.h"

#include "shell/number_text.h"

#include <QTime>
#include <algorithm>

namespace receipt {

ReceiptJournalModel::ReceiptJournalModel(shell::Db& db, QObject* parent)
    : JournalPagesModel(db, kPage, parent), titles_(receiptJournalTitles()) {}

void ReceiptJournalModel::open(const ReceiptJournalRequest& request) {
  // The source is built inside the callback, so a bad date throws while openPages() is running.
  // request_ is already replaced by then, and request() returns the refused request.
  openPages([&] {
    request_ = request;
    shell::CursorSource source = receiptJournalSource(request);
    // Has to be read before the source is moved into the Listing, as a moved-from order can no
    // longer be relied on.
    const bool newestFirst = source.order.isEmpty();
    return Listing{std::move(source), newestFirst};
  });
}

void ReceiptJournalModel::reopen() {
  // A closed model stays closed. Otherwise open() receives a reference to request_ itself, so its
  // assignment is a harmless self-assignment.
  if (isOpen()) open(request_);
}

std::optional<int> ReceiptJournalModel::locate(int column, const QString& text) {
  if (text.isEmpty() || column < 0 || column >= columnCount()) return std::nullopt;
  int row = 0;
  // Rows already held are searched before another page is fetched. The row counter lives outside
  // the loop, so with 100 rows held and no match the search goes on at row 100 instead of starting
  // over.
  do {
    for (; row < rowCount(); ++row)
      if (cellText(row, column).startsWith(text)) return row;
  } while (fetchNext());
  return std::nullopt;
}

int ReceiptJournalModel::columnCount(const QModelIndex& parent) const {
  // A flat table: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(receiptJournalFields().size());
}

QVariant ReceiptJournalModel::value(int row, const QString& field) const {
  // The position comes from the list that receiptJournalSource() also uses as its columns; the two
  // must stay the same or values shift between fields.
  return rowValue(row, static_cast<int>(receiptJournalRowFields().indexOf(field)));
}

qint64 ReceiptJournalModel::key(int row) const { return value(row, QStringLiteral("FID")).toLongLong(); }

QString ReceiptJournalModel::cellText(int row, int column) const {
  const QString field = receiptJournalFields().value(column);
  const QVariant cell = value(row, field);
  // Checked before formatting, so a null sum shows as a blank and not as a zero amount.
  if (cell.isNull() || !cell.isValid()) return {};
  if (field == QStringLiteral("FDATE")) return cell.toDate().toString(QStringLiteral("dd.MM.yyyy"));
  if (field == QStringLiteral("FTIME")) return cell.toTime().toString(QStringLiteral("hh:mm:ss"));
  // The regional separator, as the grid paints it: a screen reader, a copy and the type-ahead take the same text.
  if (field == QStringLiteral("FSUMZ") || field == QStringLiteral("FSUMR"))
    return shell::shownAmount(shell::Currency::fromVariant(cell).rounded(2));
  return cell.toString().trimmed();
}

QVariant ReceiptJournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == kMarkRole && index.column() == kReceiptStatusColumn)
    return static_cast<int>(receiptMark(value(index.row(), QStringLiteral("FREG1")).toInt(),
                                        value(index.row(), QStringLiteral("FREG2")).toInt()));
  if (role != Qt::DisplayRole) return {};
  if (index.column() == kReceiptStatusColumn) {
    const QString mark = receiptMarkText(receiptMark(value(index.row(), QStringLiteral("FREG1")).toInt(),
                                                     value(index.row(), QStringLiteral("FREG2")).toInt()));
    // A posted row of kind 3 shows "Возврат". With no mark the FREG1 number shows instead: 0 for
    // an unposted row, 1 for a posted row of kind 6.
    if (!mark.isEmpty()) return mark;
  }
  return cellText(index.row(), index.column());
}

QVariant ReceiptJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  return titles_.value(section);
}

bool ReceiptJournalModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  // Only existing horizontal titles can be changed, and only in the edit role; headerData() then
  // returns the new text for display.
  if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size() || role != Qt::EditRole) return false;
  titles_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

}  // namespace receipt
