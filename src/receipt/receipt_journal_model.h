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
class ReceiptJournalModel : public shell::JournalPagesModel {
  Q_OBJECT

 public:
  static constexpr int kPage = 100;
  // data() of the status column in this role: the ReceiptMark as an int.
  static constexpr int kMarkRole = Qt::UserRole + 1;

  explicit ReceiptJournalModel(shell::Db& db, QObject* parent = nullptr);

  // Throws ReceiptJournalError or shell::DbError; the model is closed then.
  void open(const ReceiptJournalRequest& request);
  // The same listing read again from its first row (after a deletion).
  void reopen();
  const ReceiptJournalRequest& request() const { return request_; }

  // Type-ahead: the first row, in the listing's order, whose cell in
  // `column` begins with `text` as the grid shows it; pages are read on
  // until it is found. Its row, or nullopt. Throws shell::DbError.
  std::optional<int> locate(int column, const QString& text);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

  // A field of receiptJournalRowFields() of a held row; invalid outside.
  QVariant value(int row, const QString& field) const;
  qint64 key(int row) const;
  QString number(int row) const { return value(row, QStringLiteral("FNUMDOC")).toString().trimmed(); }
  QString cellText(int row, int column) const;

 private:
  ReceiptJournalRequest request_;
  QStringList titles_;
};

}  // namespace receipt
