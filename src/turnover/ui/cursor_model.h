// CursorModel: a read-only list model over a keyed cursor, read page by page as the grid scrolls.
#pragma once

#include "shell/keyed_cursor.h"
#include "turnover/goods_pages.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace turnover {

class CursorModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kPage = 200;
  // How a column's value shows: the text, and whether it aligns right.
  using Formatter = std::function<QString(int column, const QVariant& value)>;

  explicit CursorModel(QObject* parent = nullptr);

  // Opens the list on the source's first page; throws shell::DbError. With
  // `pages` the pages come from them (the same rows and order as the source's).
  void open(shell::Db& db, const shell::CursorSource& source, const QStringList& titles, Formatter formatter,
            std::unique_ptr<LinePages> pages = nullptr);
  void close();
  bool isOpen() const { return cursor_ != nullptr; }
  const shell::CursorSource& source() const { return source_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // The row's value of a source column (also those the grid does not show).
  QVariant value(int row, int column) const;
  // Reads pages until a row matches or the list ends; -1 when none.
  int findFrom(int start, const std::function<bool(const shell::CursorRow&)>& matches);
  // The first row that meets `condition` (a condition on the source's
  // columns, "?" bound from `values`), asked of the database; the pages up
  // to it are read. -1 when none.
  int findFirst(const QString& condition, const QVariantList& values);
  // Extra look per row for the painting (the code highlight).
  std::function<QVariant(int row, int column, int role)> decorate;

 private:
  std::unique_ptr<shell::KeyedCursor> cursor_;
  std::unique_ptr<LinePages> pages_;
  shell::CursorSource source_;
  QStringList titles_;
  Formatter formatter_;
  std::vector<shell::CursorRow> rows_;
  bool atEnd_ = true;
};

}  // namespace turnover
