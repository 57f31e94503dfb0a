// LinesTableModel: a grid's model over lines read where they live (a document's, a list's), the columns that take
// typing given as data.
#pragma once

#include "shell/number_text.h"

#include <QAbstractTableModel>
#include <QString>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace shell {

// The cells are read from the lines as they are at every paint; the model
// keeps only how many lines the view has heard of, so that lines added or
// removed reach the view when the window says so (`appendLines`,
// `removeLines`, `resetLines`). The columns in `editable` take typing while
// `editing()` holds.
class LinesTableModel : public QAbstractTableModel {
 public:
  LinesTableModel(int columns, std::initializer_list<int> editable, int lines, QObject* parent = nullptr)
      : QAbstractTableModel(parent), columns_(columns), editable_(editable), shown_(lines) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }

  // The text of a line still there; nothing for a line gone since the view heard of it. Shown (and so read
  // aloud and copied) with the regional separator; an editor gets the text as the line holds it.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (!index.isValid() || index.row() >= lineCount() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const QString held = text(index.row(), index.column());
    return role == Qt::DisplayRole ? shownNumber(held) : held;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (editing() && std::find(editable_.begin(), editable_.end(), index.column()) != editable_.end())
      flags |= Qt::ItemIsEditable;
    return flags;
  }

 protected:
  // The lines now, and the text of line `row` (0-based) in `column`.
  virtual int lineCount() const = 0;
  virtual QString text(int row, int column) const = 0;
  // Whether the editable columns take typing now.
  virtual bool editing() const { return true; }

  // The lines beyond those the view has heard of, up to `lines`, told as
  // inserted. False when there are none.
  bool appendLines(int lines) {
    if (lines <= shown_) return false;
    beginInsertRows({}, shown_, lines - 1);
    shown_ = lines;
    endInsertRows();
    return true;
  }
  // The last lines the view has heard of beyond `lines`, told as removed.
  void removeLines(int lines) {
    if (lines >= shown_) return;
    beginRemoveRows({}, lines, shown_ - 1);
    shown_ = lines;
    endRemoveRows();
  }
  // Every line read again: the view starts afresh with `lines`.
  void resetLines(int lines) {
    beginResetModel();
    shown_ = lines;
    endResetModel();
  }
  // Lines `first` to `last` repainted, every column; nothing when there are none.
  void repaintLines(int first, int last) {
    if (first <= last) emit dataChanged(index(first, 0), index(last, columns_ - 1));
  }

 private:
  int columns_;
  std::vector<int> editable_;
  int shown_;  // the lines the view has heard of
};

}  // namespace shell
