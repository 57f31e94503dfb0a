// WholesaleJournalModel: the rows of a wholesale journal listing, read a page at a time over a keyed cursor.
#pragma once

#include "shell/journal_pages.h"
#include "wholesale/wholesale_journal.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

namespace wholesale {

// Newest first by the key, or ascending by a chosen column; further pages
// are read as the grid scrolls down, never the whole period at once.
class WholesaleJournalModel : public shell::JournalPagesModel {
  Q_OBJECT

 public:
  static constexpr int kPage = 100;
  // data() of the status column in this role: the JournalMark as an int.
  static constexpr int kMarkRole = Qt::UserRole + 1;

  explicit WholesaleJournalModel(shell::Db& db, QObject* parent = nullptr);

  // Throws shell::DbError; the model is closed then.
  void open(const JournalRequest& request);
  // The same listing read again from its first row (after a deletion).
  void reopen();
  const JournalRequest& request() const { return request_; }

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // A field of journalRowFields() of a held row; invalid outside.
  QVariant value(int row, const QString& field) const;
  qint64 key(int row) const;

 private:
  JournalRequest request_;
};

}  // namespace wholesale
