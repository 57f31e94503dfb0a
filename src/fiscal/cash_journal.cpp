#include "fiscal/cash_journal.h"

#include "shell/number_text.h"

#include "shell/db.h"

#include <QTime>
#include <algorithm>
#include <cmath>

namespace fiscal {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString tableOf(CashJournalList list) {
  switch (list) {
    case CashJournalList::Outflows:
      return QStringLiteral("TKASSAR");
    case CashJournalList::Receipts:
      return QStringLiteral("TKASSAP");
    case CashJournalList::Book:
      return QStringLiteral("TKASSA");
  }
  return {};
}

QDate dateOf(const QString& text) {
  const QDate date = QDate::fromString(text.trimmed(), kDateFormat);
  if (!date.isValid()) throw CashJournalError(QStringLiteral("Неверная дата: \"%1\"").arg(text));
  return date;
}

}  // namespace

CashJournalRequest applyCashJournalRights(CashJournalRequest request, int rights, const QDate& today) {
  if (rights >= 4) return request;
  request.from = today.toString(kDateFormat);
  request.to = request.from;
  if (request.list == CashJournalList::Outflows) request.list = CashJournalList::Receipts;
  return request;
}

QStringList cashJournalFields(CashJournalList list) {
  switch (list) {
    case CashJournalList::Receipts:
      return {"FID", "FPOST", "FSUMDOC", "FTIME", "FDATE", "FDOCSCLAD", "FFIO", "FFIRM", "FZ", "FBEZNAL"};
    case CashJournalList::Outflows:
      return {"FNUMDOC", "FDOCSCLAD", "FSUMDOC", "FDATE", "FFIRM", "FPOST", "FSCLAD", "FAVTOR", "FFIO", "FBEZNAL"};
    case CashJournalList::Book:
      return {"FITOGO", "FNUMDOC", "FSUMDOC", "FTIME", "FDATE", "FDOCSCLAD", "FOBOROT", "FAVTOR"};
  }
  return {};
}

CashJournalSource cashJournalSource(const CashJournalRequest& request) {
  CashJournalSource source;
  shell::CursorSource& cursor = source.cursor;
  cursor.table = tableOf(request.list);
  cursor.columns = cashJournalFields(request.list);
  const bool period = !request.from.isEmpty();
  if (period) {
    // The dates are bound, never pasted into the statement.
    cursor.conditions << QStringLiteral("FDATE >= ?") << QStringLiteral("FDATE <= ?");
    cursor.values << dateOf(request.from) << dateOf(request.to);
  }
  if (request.list == CashJournalList::Book) {
    // A period lists the booked rows (those with a firm code), newest first;
    // no period lists the whole book in its own order.
    if (period) cursor.conditions.prepend(QStringLiteral("FFIRM <> ''"));
    source.descending = period;
    if (!request.bookSortField.isEmpty()) {
      if (!cashJournalFields(CashJournalList::Book).contains(request.bookSortField))
        throw CashJournalError(QStringLiteral("Неизвестная колонка: ") + request.bookSortField);
      cursor.order = request.bookSortField;
      source.descending = false;
    }
  } else {
    // An order list without a start date would run without a period
    // condition; it is refused here rather than sent to the database.
    if (!period) throw CashJournalError(QStringLiteral("Не задана начальная дата периода"));
    source.descending = true;
  }
  return source;
}

QString cashJournalText(const QVariant& value) {
  if (value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double rounded = std::round(value.toDouble() * 100.0) / 100.0;
      QString text = QString::number(rounded, 'f', 2);
      while (text.endsWith(u'0')) text.chop(1);
      if (text.endsWith(u'.')) text.chop(1);
      if (text == QStringLiteral("-0")) text = QStringLiteral("0");
      return text.replace(u'.', shell::regionalDecimalPoint());
    }
    case QMetaType::QDate:
      return value.toDate().toString(kDateFormat);
    case QMetaType::QTime:
      return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
      return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
      return value.toString().trimmed();
  }
}

namespace {

// A sorted cash book walks its column's (column, FID) index, the period
// checked row by row on the way ("+ 0": the date's index would first gather
// the whole period); a period that is a small part of the book has its rows
// sorted instead, where the walk would pass most of the index for one page.
void sortedBookReads(shell::Db& db, const CashJournalRequest& request, shell::CursorSource& cursor) {
  constexpr double kWalkedFromShare = 1.0 / 20;
  if (request.list != CashJournalList::Book || request.bookSortField.isEmpty() || request.from.isEmpty()) return;
  const std::optional<double> share =
      shell::datedKeyShare(db, QStringLiteral("TKASSA"), dateOf(request.from), dateOf(request.to));
  if (!share || *share < kWalkedFromShare) {
    static const QStringList texts{QStringLiteral("FNUMDOC"), QStringLiteral("FOBOROT"), QStringLiteral("FAVTOR")};
    cursor.sortedOrder = cursor.order + (texts.contains(cursor.order) ? QStringLiteral("||''") : QStringLiteral("+0"));
    return;
  }
  // By the date the period is the index's own range.
  if (cursor.order == QStringLiteral("FDATE")) return;
  for (QString& condition : cursor.conditions)
    if (condition.startsWith(QStringLiteral("FDATE "))) condition.insert(5, QStringLiteral(" + 0"));
}

}  // namespace

shell::CursorSource cashJournalCursor(shell::Db& db, const CashJournalRequest& request) {
  shell::CursorSource cursor = cashJournalSource(request).cursor;
  sortedBookReads(db, request, cursor);
  return cursor;
}

CashJournalModel::CashJournalModel(shell::Db& db, CashJournalList list, QObject* parent)
    : JournalPagesModel(db, kPage, parent), list_(list), fields_(cashJournalFields(list)) {
  request_.list = list;
}

void CashJournalModel::open(const CashJournalRequest& request) {
  openPages([&] {
    CashJournalRequest own = request;
    own.list = list_;
    const bool descending = cashJournalSource(own).descending;
    request_ = own;
    // The cursor hands rows in its ascending order; a descending listing shows them from the end.
    return Listing{cashJournalCursor(db_, own), descending};
  });
}

std::optional<int> CashJournalModel::locate(const QString& field, const QString& text) {
  const int column = static_cast<int>(fields_.indexOf(field));
  if (!isOpen() || column < 0) return std::nullopt;
  const QChar point = shell::regionalDecimalPoint();
  const QString typedNumber = QString(text).replace(u',', point).replace(u'.', point);
  // Reads on page by page as far as the match, as scrolling to it would.
  for (int row = 0;; ++row) {
    if (row >= rowCount()) {
      if (!canFetchMore()) return std::nullopt;
      const int held = rowCount();
      fetchMore();
      if (rowCount() == held) return std::nullopt;
    }
    // A number typed with either separator reads as the grid shows it.
    const QVariant value = rowValue(row, column);
    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
    if (cashJournalText(value).startsWith(number ? typedNumber : text)) return row;
  }
}

int CashJournalModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant CashJournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const QVariant value = rowValue(index.row(), index.column());
  if (role == Qt::DisplayRole) return cashJournalText(value);
  if (role == Qt::TextAlignmentRole && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant CashJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size() &&
      !titles_[section].isEmpty())
    return titles_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool CashJournalModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0) return false;
  if (titles_.size() <= section) titles_.resize(section + 1);
  titles_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

QVariant CashJournalModel::value(int row, const QString& field) const {
  return rowValue(row, static_cast<int>(fields_.indexOf(field)));
}

qint64 CashJournalModel::key(int row) const {
  if (row < 0 || row >= rowCount()) return 0;
  return rows()[static_cast<size_t>(row)].position.key;
}

QString firmShortName(shell::Db& db, const QString& code) {
  return db.scalar(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT = ?"), {code}).toString().trimmed();
}

}  // namespace fiscal
