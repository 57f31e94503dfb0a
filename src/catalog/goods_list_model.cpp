/*
 * Backs the goods and group grids with rows read from the database. The goods side holds a window
 * of rows: opening, jumping and scrolling fetch pages through a keyed cursor, rowOf turns each
 * cursor row into trimmed grid text plus its keys, and the row window base class stores the
 * result. Every reopening goes through reset(), which raises a generation number and may start a
 * count of the window's place in the list. Count answers arrive later and are matched against that
 * generation and corrected by the rows shifted meanwhile. The group side reads its whole list at
 * once and needs none of this.
 */
#include "catalog/goods_list_model.h"

#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/number_text.h"

#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace catalog {

namespace {

// The second pass catches trailing white space other than blanks, such as a tab; leading blanks
// stay.
QString rightTrimmed(const QString& text) {
  // A CHAR column comes padded with hundreds of blanks: those first, plainly.
  const QChar* characters = text.constData();
  qsizetype end = text.size();
  while (end > 0 && characters[end - 1].unicode() == u' ') --end;
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  // With nothing to trim the same string is handed back, which shares its data instead of copying
  // it.
  return end == text.size() ? text : text.left(end);
}

// NULL becomes an empty string, so a missing price shows as blank and not as 0.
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

// Built once on first use and shared by reference. A column's place in this list is its grid
// section and also its index in a held row's texts.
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

// GroupListModel::data() tells the two columns apart by index, so the key must stay first.
const std::vector<GridColumn>& groupGridColumns() {
  static const std::vector<GridColumn> columns = {
      {QStringLiteral("Код"), QStringLiteral("FID")},
      {QStringLiteral("Группа"), QStringLiteral("FDESCR")},
  };
  return columns;
}

// 12.5 becomes "12.50" and then "12.5"; 100 becomes "100.00", "100." and then "100".
QString gridNumber(double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  // Two fixed decimals guarantee a point in the text, and the point stops the loop below before it
  // reaches the zeros of the whole part; without it 100 would shrink to 1.
  QString text = QString::number(rounded, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  // A small negative such as -0.001 rounds to negative zero, which would otherwise show with its
  // sign.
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

GoodsListModel::GoodsListModel(shell::Db& db, QObject* parent) : GoodsListModel(db, goodsGridColumns(), parent) {}

// The titles are taken from the member columns_, because the parameter has been moved from by
// then; this relies on columns_ being declared before titles_.
GoodsListModel::GoodsListModel(shell::Db& db, std::vector<GridColumn> columns, QObject* parent)
    : RowWindowModel(kPage, kCap, parent), db_(db), columns_(std::move(columns)), titles_(titlesOf(columns_)) {
  keep(keptOf());
}

// FID comes with the position.
QStringList GoodsListModel::keptOf() const {
  // The grid's fields come first and in grid order, so one index serves the columns, the values
  // read and the held texts. The two command keys are appended at the end when no column has them;
  // the default columns already include both.
  QStringList kept;
  for (const GridColumn& column : columns_) kept << column.field;
  for (const QString& field : {QStringLiteral("FKOD"), QStringLiteral("FGROUP")})
    if (!kept.contains(field)) kept << field;
  return kept;
}

// rowOf() finds the code and the group by these indexes, so they must change together with the
// cursor that reads the columns.
void GoodsListModel::keep(const QStringList& kept) {
  kept_ = kept;
  kodAt_ = static_cast<int>(kept_.indexOf(QStringLiteral("FKOD")));
  groupAt_ = static_cast<int>(kept_.indexOf(QStringLiteral("FGROUP")));
}

// Leaves kept_ and the cursor alone, so pages read on before the next open() still match the
// indexes in use. A column out of range is ignored.
void GoodsListModel::setColumnField(int column, const QString& field) {
  if (column >= 0 && column < static_cast<int>(columns_.size())) columns_[static_cast<size_t>(column)].field = field;
}

QString GoodsListModel::columnField(int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
  return columns_[static_cast<size_t>(column)].field;
}

// An open list hands out its cursor's own source, since open() may have chosen a different
// statement than goodsCursorSource would build; the counts then walk the same rows in the same
// order.
shell::CursorSource GoodsListModel::source() const {
  return cursor_ ? cursor_->source() : goodsCursorSource(query_, kept_);
}

// Values past the grid's columns are the appended keys and get no shown text. The code is stored
// as read, without trimming.
GoodsListModel::Row GoodsListModel::rowOf(shell::CursorRow&& read) const {
  Row row;
  const qsizetype shownColumns = static_cast<qsizetype>(columns_.size());
  row.shown.reserve(shownColumns);
  for (qsizetype c = 0; c < shownColumns && c < read.values.size(); ++c) row.shown << shown(read.values[c]).toString();
  row.kod = read.values.value(kodAt_).toString();
  row.group = read.values.value(groupAt_).toInt();
  row.fid = static_cast<int>(read.position.key);
  // Moved last, after the key has been taken from it.
  row.position = std::move(read.position);
  return row;
}

std::vector<GoodsListModel::Row> GoodsListModel::rowsOf(std::vector<shell::CursorRow>&& read) const {
  std::vector<Row> rows;
  rows.reserve(read.size());
  for (shell::CursorRow& row : read) rows.push_back(rowOf(std::move(row)));
  return rows;
}

// Everything is read into locals first, and the members change only after the last read. A
// database error therefore leaves the old rows, cursor and query working together. An atFid the
// list lacks falls back to the first page.
void GoodsListModel::open(const GoodsListQuery& query, int atFid) {
  const QStringList kept = keptOf();
  shell::KeyedCursor cursor(db_, goodsListSource(db_, query, kept));
  std::vector<shell::CursorRow> rows;
  bool atStart = true;
  bool atEnd = false;
  // A group's stock is read whole and sorted here, as long as the list
  // holds it all.
  std::optional<std::vector<shell::CursorRow>> group = readGroupStock(db_, query, kept, kCap);
  if (group) {
    rows = std::move(*group);
    atEnd = true;
  } else {
    // Opened at a row, the list reads that row's pages only, not the first
    // page besides.
    shell::KeyedCursor::Around around;
    if (atFid != 0) around = cursor.around(atFid, kPage, kPage);
    if (around.at >= 0) {
      // Fewer rows above than asked for means the top was reached. With the row at index 40 of
      // 141, 40 rows lie above, so this is the start; exactly 100 lie below, so the end stays open
      // and a later read has to settle it.
      atStart = around.at < kPage;
      atEnd = static_cast<int>(around.rows.size()) - around.at - 1 < kPage;
      rows = std::move(around.rows);
    } else {
      rows = cursor.first(kPage);
      atEnd = static_cast<int>(rows.size()) < kPage;
    }
  }
  query_ = query;
  cursor_.emplace(std::move(cursor));
  // Must come before reset(), which converts the rows through the new indexes.
  keep(kept);
  open_ = true;
  total_ = -1;
  // A window that holds both ends is the whole list, so its size is the total and no count is
  // needed.
  if (atStart && atEnd) total_ = static_cast<qint64>(rows.size());
  reset(std::move(rows), atStart, atEnd, atStart ? 0 : -1);
}

// The offset and generation are set before the rows are replaced, so whoever reacts to the model's
// reset does not read the old place. count() follows because it needs the new first row. An offset
// of -1 means unknown.
void GoodsListModel::reset(std::vector<shell::CursorRow>&& rows, bool atStart, bool atEnd, qint64 offset) {
  offset_ = offset;
  ++generation_;
  resetRows(rowsOf(std::move(rows)), atStart, atEnd);
  count();
  emit placeChanged();
}

// The counts walk the list, so they never run on the opening's path.
void GoodsListModel::count() {
  // Both numbers must be known to skip the count; a known total with an unknown offset, as after
  // jumpTo(), still counts.
  if (!counter_ || rows_.empty() || (total_ >= 0 && offset_ >= 0)) return;
  const quint64 generation = generation_;
  shiftSinceCount_ = 0;
  counter_(source(), rows_.front().position, [this, generation](qint64 total, qint64 before) {
    // The window was reopened or closed since the request, so these numbers belong to other rows.
    if (generation != generation_) return;
    total_ = total;
    // The answer refers to the row that was first when the count began. If it had 300 rows before
    // it and 100 were dropped at the top meanwhile, the offset is 400.
    offset_ = before + shiftSinceCount_;
    emit placeChanged();
  });
}

// Raising the generation keeps a count still under way from filling in a place for the closed
// list. The query is kept.
void GoodsListModel::close() {
  cursor_.reset();
  open_ = false;
  offset_ = total_ = -1;
  ++generation_;
  clearRows();
}

// Needs an open cursor, as does readAbove(). It continues from the last row's position, not from a
// row number.
std::vector<GoodsListRow> GoodsListModel::readBelow(const Row& last) {
  return rowsOf(cursor_->after(last.position, kPage));
}

std::vector<GoodsListRow> GoodsListModel::readAbove(const Row& first) {
  // The cursor walks upwards here and yields the nearest row first, so the page is turned round
  // into list order.
  std::vector<shell::CursorRow> read = cursor_->before(first.position, kPage);
  std::reverse(read.begin(), read.end());
  return rowsOf(std::move(read));
}

// A negative delta means rows dropped at the top: at offset 200, a delta of -100 gives 300. The
// shift is recorded even while the offset is unknown, for the count still to come.
void GoodsListModel::shifted(int delta) {
  if (offset_ >= 0) offset_ -= delta;
  shiftSinceCount_ -= delta;
  emit rowsShifted(delta);
  // Rows dropped at the top after a page below: the place is told at once;
  // rows added by a page above, once that page is in (readAboveDone).
  if (delta < 0) emit placeChanged();
}

void GoodsListModel::readAboveDone() {
  // At the top the place is certain, even if no count has arrived.
  if (atStart_) offset_ = 0;
  emit placeChanged();
}

// A row already held costs no database read and leaves the window as it is. After a reopening the
// total stays valid, since the list is the same, and the returned index refers to the new window.
int GoodsListModel::jumpTo(int fid) {
  const int held = rowOfFid(fid);
  if (held >= 0) return held;
  if (!cursor_) return -1;
  shell::KeyedCursor::Around around = cursor_->around(fid, kPage, kPage);
  if (around.at < 0) return -1;
  const int rows = static_cast<int>(around.rows.size());
  const bool atStart = around.at < kPage;
  const bool atEnd = rows - around.at - 1 < kPage;
  reset(std::move(around.rows), atStart, atEnd, atStart ? 0 : -1);
  return rowOfFid(fid);
}

void GoodsListModel::toFirst() {
  if (!cursor_) return;
  // The top is already held, so nothing is read; the empty check lets an empty window be read
  // again.
  if (atStart_ && !rows_.empty()) return;
  std::vector<shell::CursorRow> rows = cursor_->first(kPage);
  const bool atEnd = static_cast<int>(rows.size()) < kPage;
  reset(std::move(rows), true, atEnd, 0);
}

void GoodsListModel::toLast() {
  if (!cursor_) return;
  if (atEnd_ && !rows_.empty()) return;
  std::vector<shell::CursorRow> rows = cursor_->last(kPage);
  const qint64 size = static_cast<qint64>(rows.size());
  const bool atStart = size < kPage;
  // A short page is the whole list and starts at 0. Otherwise the offset follows from the total:
  // 1234 rows with the last 100 held give 1134.
  reset(std::move(rows), atStart, true, atStart ? 0 : (total_ >= 0 ? total_ - size : -1));
}

// A drag of the scroll bar: the skip walks the list, but this is no search
// path, and it lands exactly where the bar points.
void GoodsListModel::toOffset(qint64 offset) {
  if (!cursor_) return;
  if (offset <= 0) return toFirst();
  // With 1000 rows, an offset of 900 or more falls in the last page.
  if (total_ >= 0 && offset + kPage >= total_) return toLast();
  std::vector<shell::CursorRow> rows = cursor_->fromOffset(offset, kPage);
  // Nothing lies at that place, which can happen when the total is unknown or the list has become
  // shorter.
  if (rows.empty()) return toLast();
  const bool atEnd = static_cast<int>(rows.size()) < kPage;
  reset(std::move(rows), false, atEnd, offset);
}

int GoodsListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GoodsListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  if (role == Qt::TextAlignmentRole && index.column() == 0) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  // Held with a point for the commands (value()); shown, and so read aloud and copied, as the grid paints it.
  return shell::shownNumber(rows_[static_cast<size_t>(index.row())].shown.value(index.column()));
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

// Returns 0 when the row is not held, as group() does.
int GoodsListModel::fid(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
  return rows_[static_cast<size_t>(row)].fid;
}

int GoodsListModel::group(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
  return rows_[static_cast<size_t>(row)].group;
}

// Searches the held window, so -1 does not mean that the list lacks the item; jumpTo() asks the
// database as well.
int GoodsListModel::rowOfFid(int fid) const {
  for (size_t row = 0; row < rows_.size(); ++row)
    if (rows_[row].fid == fid) return static_cast<int>(row);
  return -1;
}

QVariant GoodsListModel::value(int row, const QString& field) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  const Row& held = rows_[static_cast<size_t>(row)];
  // Field names match in any letter case. The three keys are answered first because they are held
  // apart from the texts, and FKOD would otherwise come back trimmed.
  const QString name = field.toUpper();
  if (name == QStringLiteral("FID")) return held.fid;
  if (name == QStringLiteral("FGROUP")) return held.group;
  if (name == QStringLiteral("FKOD")) return held.kod;
  const qsizetype at = kept_.indexOf(name);
  // A field kept without a grid column, or not kept at all, gives an invalid value.
  return at < 0 || at >= held.shown.size() ? QVariant() : QVariant(held.shown.value(at));
}

// Reuses the cursor's table, conditions, bound values and order, so the keys follow the same
// sequence as the grid, but selects the key alone. A closed list gives no keys.
QList<qint64> GoodsListModel::allKeys() {
  QList<qint64> keys;
  if (!cursor_) return keys;
  const shell::KeyedCursor& cursor = *cursor_;
  const shell::CursorSource& from = cursor.source();
  QString sql = QStringLiteral("select ") + from.key + QStringLiteral(" from ") + from.table;
  if (!from.conditions.isEmpty()) sql += QStringLiteral(" where ") + from.conditions.join(QStringLiteral(" and "));
  QSqlQuery read = db_.exec(sql + cursor.orderBy(false), from.values);
  while (shell::Db::next(read)) keys << read.value(0).toLongLong();
  return keys;
}

// ---- groups -----------------------------------------------------------------

GroupListModel::GroupListModel(shell::Db& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db), titles_(titlesOf(groupGridColumns())) {}

// The rows are fetched before the reset begins, so a failing query throws while the views still
// have their old rows and no reset is left half done.
void GroupListModel::open(const GroupListQuery& query) {
  QSqlQuery read = db_.exec(query.sql(), query.values());
  std::vector<GroupRow> rows = groupRowsOf(read);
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

// A flat table has no children, so a valid parent gives 0, as Qt expects of table models.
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

// The whole list is held here, so -1 does mean that the group is not in it.
int GroupListModel::rowOfFid(int fid) const {
  for (size_t row = 0; row < rows_.size(); ++row)
    if (rows_[row].fid == fid) return static_cast<int>(row);
  return -1;
}

}  // namespace catalog
