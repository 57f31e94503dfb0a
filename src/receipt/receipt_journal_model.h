// ReceiptJournalModel: the rows of a receipts journal listing, read a page at a time over a keyed cursor.
#pragma once

#include "receipt/receipt_journal.h"
#include "shell/journal_pages.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

namespace receipt {

// Newest first by the key, or ascending by a chosen column; further pages
// are read as the grid scrolls down, never the whole journal at once.
class ReceiptJournalModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kPage = 100;
  // data() of the status column in this role: the ReceiptMark as an int.
  static constexpr int kMarkRole = Qt::UserRole + 1;

  explicit ReceiptJournalModel(shell::Db& db, QObject* parent = nullptr);

  // Throws ReceiptJournalError or shell::DbError; the model is closed then.
  void open(const ReceiptJournalRequest& request);
  void close();
  // The same listing read again from its first row (after a deletion).
  void reopen();
  bool isOpen() const { return pages_.isOpen(); }
  const ReceiptJournalRequest& request() const { return request_; }

  // Type-ahead: the first row, in the listing's order, whose cell in
  // `column` begins with `text` as the grid shows it; pages are read on
  // until it is found. Its row, or nullopt. Throws shell::DbError.
  std::optional<int> locate(int column, const QString& text);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  void fetchMore(const QModelIndex& parent = {}) override;
  // The next page; false at the end. Throws shell::DbError.
  bool fetchNext();

  // A field of receiptJournalRowFields() of a held row; invalid outside.
  QVariant value(int row, const QString& field) const;
  qint64 key(int row) const;
  QString number(int row) const { return value(row, QStringLiteral("FNUMDOC")).toString().trimmed(); }
  QString cellText(int row, int column) const;

 signals:
  void fetchFailed(const QString& error);

 private:
  shell::Db& db_;
  ReceiptJournalRequest request_;
  shell::JournalPages pages_{kPage};
  QStringList titles_;
};

}  // namespace receipt
