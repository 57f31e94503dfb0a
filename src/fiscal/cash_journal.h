// The cash journal's data: which rows each listing shows, the rights rule, and the rows as a window over a keyed
// cursor.
#pragma once

#include "shell/journal_pages.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace shell {
class Db;
}

namespace fiscal {

// What a listing of the cash journal shows. The first two are the items of
// the choice "Касса" in their order ("Расход" 0, "Приход" 1).
enum class CashJournalList { Outflows = 0, Receipts = 1, Book = 2 };

// A listing as the operator asked for it. The dates are the texts of the
// date fields ("DD.MM.YYYY"); an empty start date means no period.
struct CashJournalRequest {
  CashJournalList list = CashJournalList::Receipts;
  QString from;
  QString to;
  QString bookSortField;  // the cash book sorted by this column ascending; empty: as listed
};

// A listing that cannot run: a period the database would refuse. The text
// is for the operator.
class CashJournalError : public std::runtime_error {
 public:
  explicit CashJournalError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// Below rights level 4 a user sees only today's rows: whatever the window's
// controls say, the period becomes today and the order list the receipts.
// The window disables those controls too; this holds when it does not.
CashJournalRequest applyCashJournalRights(CashJournalRequest request, int rights, const QDate& today);

// The columns each grid shows, in its order, as field names.
QStringList cashJournalFields(CashJournalList list);

// The rows of a listing, as a keyed cursor reads them, and whether the
// listing runs from the highest key down. Throws CashJournalError for an
// order list without a start date and for a date that is no date.
struct CashJournalSource {
  shell::CursorSource cursor;
  bool descending = false;
};
CashJournalSource cashJournalSource(const CashJournalRequest& request);
// What a listing's cursor reads: those rows, the cash book sorted by a
// column through that column's index, or, over a period that is a small
// part of the book, by a sort of the period's rows. Throws CashJournalError
// or shell::DbError.
shell::CursorSource cashJournalCursor(shell::Db& db, const CashJournalRequest& request);

// A cell as the grids show it: numbers as "0.##" with the regional separator,
// dates "DD.MM.YYYY", times "hh:mm:ss", texts without their padding.
QString cashJournalText(const QVariant& value);

// SQL_firm of the journal: the short name of the firm whose code is `code`,
// without its padding; empty when there is none. Throws shell::DbError.
QString firmShortName(shell::Db& db, const QString& code);

// One listing of the cash journal: a few pages of rows over a keyed cursor,
// read further as the grid scrolls, never the whole table.
class CashJournalModel : public shell::JournalPagesModel {
  Q_OBJECT

 public:
  static constexpr int kPage = 100;

  // A model serves one grid: its columns are those of `list`, also while closed.
  CashJournalModel(shell::Db& db, CashJournalList list, QObject* parent = nullptr);

  // Opens the listing (of the model's own list) at its first row. Throws CashJournalError or
  // shell::DbError; the model is closed then.
  void open(const CashJournalRequest& request);
  const CashJournalRequest& request() const { return request_; }

  // Type-ahead: the first row of the listing, in its order, whose cell in
  // `field` begins with `text` (case-sensitive, as the grid shows it). The
  // model reopens around that row and returns its place; nullopt when no
  // row begins so. Throws shell::DbError.
  std::optional<int> locate(const QString& field, const QString& text);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The grid's column titles (its own, from the language file) live here.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

  QString fieldAt(int column) const { return fields_.value(column); }
  QVariant value(int row, const QString& field) const;
  qint64 key(int row) const;

 private:
  CashJournalList list_;
  CashJournalRequest request_;
  QStringList fields_;
  QStringList titles_;
};

}  // namespace fiscal
