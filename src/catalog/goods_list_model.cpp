#include "catalog/goods_list_model.h"

#include "shell/db.h"

#include <QSqlRecord>
#include <cmath>

namespace catalog {

namespace {

QString rightTrimmed(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

QVariant shown(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return QString();
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return gridNumber(value.toDouble());
    case QMetaType::QString:
      return rightTrimmed(value.toString());
    default:
      return value.toString();
  }
}

}  // namespace

const std::vector<GridColumn>& goodsGridColumns() {
  static const std::vector<GridColumn> columns = {
      {QStringLiteral("Цена"), QStringLiteral("FCENAR")},
      {QStringLiteral("Код"), QStringLiteral("FKOD")},
      {QStringLiteral("Наименование товара"), QStringLiteral("FDESCR")},
      {QStringLiteral("Цена зак."), QStringLiteral("FCENAZ")},
      {QStringLiteral("В уп."), QStringLiteral("FKOLUP")},
      {QStringLiteral("Изм."), QStringLiteral("FIZM")},
      {QStringLiteral("Ш. код"), QStringLiteral("FSHKOD")},
      {QStringLiteral("Изготовитель"), QStringLiteral("FIZGOT")},
      {QStringLiteral("Код скл."), QStringLiteral("FSKLAD")},
      {QStringLiteral("Артикул"), QStringLiteral("FSHKOD2")},
      {QStringLiteral("Дата в."), QStringLiteral("FDATAV")},
      {QStringLiteral("Страна"), QStringLiteral("FSTRANA")},
      {QStringLiteral("Доп.св-во"), QStringLiteral("FSROK")},
      {QStringLiteral("Грп."), QStringLiteral("FGROUP")},
      {QStringLiteral("Заметки"), QStringLiteral("FCOMMENT")},
      {QStringLiteral("Мин.ост."), QStringLiteral("FMINOST")},
  };
  return columns;
}

const std::vector<GridColumn>& groupGridColumns() {
  static const std::vector<GridColumn> columns = {
      {QStringLiteral("Код"), QStringLiteral("FID")},
      {QStringLiteral("Группа"), QStringLiteral("FDESCR")},
  };
  return columns;
}

QString gridNumber(double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  QString text = QString::number(rounded, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// ---- goods ------------------------------------------------------------------

namespace {

QStringList titlesOf(const std::vector<GridColumn>& columns) {
  QStringList titles;
  for (const GridColumn& column : columns) titles << column.title;
  return titles;
}

// A grid's title as its language file names it.
bool setTitle(QAbstractItemModel& model, QStringList& titles, int section, Qt::Orientation orientation,
              const QVariant& value) {
  if (orientation != Qt::Horizontal || section < 0 || section >= titles.size()) return false;
  titles[section] = value.toString();
  emit model.headerDataChanged(orientation, section, section);
  return true;
}

}  // namespace

GoodsListModel::GoodsListModel(shell::Db& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db), titles_(titlesOf(goodsGridColumns())) {
  connect(&db_, &shell::Db::datasetsClosed, this, [this] {
    cursor_ = QSqlQuery();
    cursorLive_ = false;
  });
}

void GoodsListModel::execute() {
  cursor_ = db_.exec(query_.sql(), query_.values());  // forward only
  cursorLive_ = true;
}

void GoodsListModel::open(const GoodsListQuery& query) {
  const GoodsListQuery previous = query_;
  query_ = query;
  try {
    execute();
  } catch (...) {
    query_ = previous;
    throw;
  }
  beginResetModel();
  rows_.clear();
  fields_.clear();
  const QSqlRecord record = cursor_.record();
  for (int i = 0; i < record.count(); ++i) fields_ << record.fieldName(i).trimmed().toUpper();
  shownAt_.clear();
  for (const GridColumn& column : goodsGridColumns())
    shownAt_.push_back(static_cast<int>(fields_.indexOf(column.field)));
  fidAt_ = static_cast<int>(fields_.indexOf(QStringLiteral("FID")));
  groupAt_ = static_cast<int>(fields_.indexOf(QStringLiteral("FGROUP")));
  open_ = true;
  complete_ = false;
  readRows(kPage, rows_);
  endResetModel();
}

void GoodsListModel::close() {
  beginResetModel();
  rows_.clear();
  cursor_ = QSqlQuery();
  cursorLive_ = false;
  open_ = false;
  complete_ = true;
  endResetModel();
}

void GoodsListModel::readRows(int rows, std::vector<QVariantList>& into) {
  if (complete_) return;
  if (!cursorLive_) {
    // The transaction ended under the cursor: the same rows again, past the held ones.
    execute();
    for (size_t skipped = 0; skipped < rows_.size(); ++skipped)
      if (!shell::Db::next(cursor_)) break;
  }
  const int columns = static_cast<int>(fields_.size());
  for (int i = 0; i < rows; ++i) {
    if (!shell::Db::next(cursor_)) {
      complete_ = true;
      cursor_ = QSqlQuery();
      cursorLive_ = false;
      return;
    }
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) row << cursor_.value(c);
    into.push_back(std::move(row));
  }
}

bool GoodsListModel::fetchRows(int rows) {
  if (complete_) return false;
  std::vector<QVariantList> more;
  readRows(rows, more);
  if (!more.empty()) {
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (QVariantList& row : more) rows_.push_back(std::move(row));
    endInsertRows();
  }
  return !complete_;
}

int GoodsListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GoodsListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(goodsGridColumns().size());
}

QVariant GoodsListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const int at = shownAt_[static_cast<size_t>(index.column())];
  if (role == Qt::TextAlignmentRole && index.column() == 0) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole || at < 0) return {};
  return shown(rows_[static_cast<size_t>(index.row())][at]);
}

QVariant GoodsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::TextAlignmentRole && section == 0) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  return titles_[section];
}

bool GoodsListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  return (role == Qt::EditRole || role == Qt::DisplayRole) && setTitle(*this, titles_, section, orientation, value);
}

bool GoodsListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !complete_; }

void GoodsListModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid()) return;
  try {
    fetchRows(kPage);
  } catch (const shell::DbError& error) {
    // The grid asked while scrolling: the rows held stay, the operator is told.
    complete_ = true;
    emit fetchFailed(error.text());
  }
}

int GoodsListModel::fid(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || fidAt_ < 0) return 0;
  return rows_[static_cast<size_t>(row)][fidAt_].toInt();
}

int GoodsListModel::group(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || groupAt_ < 0) return 0;
  return rows_[static_cast<size_t>(row)][groupAt_].toInt();
}

QVariant GoodsListModel::value(int row, const QString& field) const {
  const int at = static_cast<int>(fields_.indexOf(field.toUpper()));
  if (row < 0 || row >= static_cast<int>(rows_.size()) || at < 0) return {};
  return rows_[static_cast<size_t>(row)][at];
}

int GoodsListModel::locate(int fid) {
  size_t from = 0;
  for (;;) {
    for (size_t row = from; row < rows_.size(); ++row)
      if (fidAt_ >= 0 && rows_[row][fidAt_].toInt() == fid) return static_cast<int>(row);
    from = rows_.size();
    if (complete_) return -1;
    fetchRows(kPage * 16);
  }
}

QList<qint64> GoodsListModel::allKeys() {
  while (fetchRows(kPage * 16)) {
  }
  QList<qint64> keys;
  keys.reserve(static_cast<qsizetype>(rows_.size()));
  for (size_t row = 0; row < rows_.size(); ++row) keys << (fidAt_ >= 0 ? rows_[row][fidAt_].toLongLong() : 0);
  return keys;
}

// ---- groups -----------------------------------------------------------------

GroupListModel::GroupListModel(shell::Db& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db), titles_(titlesOf(groupGridColumns())) {}

void GroupListModel::open(const GroupListQuery& query) {
  std::vector<GroupRow> rows;
  QSqlQuery read = db_.exec(query.sql(), query.values());
  while (shell::Db::next(read)) rows.push_back(groupRowOf(read));
  beginResetModel();
  query_ = query;
  rows_ = std::move(rows);
  open_ = true;
  endResetModel();
}

void GroupListModel::close() {
  beginResetModel();
  rows_.clear();
  open_ = false;
  endResetModel();
}

int GroupListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GroupListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(groupGridColumns().size());
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= static_cast<int>(rows_.size())) return {};
  const GroupRow& group = rows_[static_cast<size_t>(index.row())];
  return index.column() == 0 ? QString::number(group.fid) : group.fdescr;
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  return titles_[section];
}

bool GroupListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  return (role == Qt::EditRole || role == Qt::DisplayRole) && setTitle(*this, titles_, section, orientation, value);
}

int GroupListModel::rowOfFid(int fid) const {
  for (size_t row = 0; row < rows_.size(); ++row)
    if (rows_[row].fid == fid) return static_cast<int>(row);
  return -1;
}

}  // namespace catalog
