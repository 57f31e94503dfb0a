#include "turnover/register_orders.h"

#include "shell/db.h"

#include <algorithm>
#include <climits>
#include <map>

namespace turnover {

namespace {

// Below this share of the journal's keys in the period a walk of a column's
// index passes twenty other rows for each one listed: the period's lines are
// sorted instead (as the sales journal decides).
constexpr double kWalkedFromShare = 1.0 / 20;
// Documents one read of the journal's order takes, and numbers one look-up
// of their lines takes (a short list repeats its last number, so the text
// stays the same).
constexpr int kDocumentStep = 64;
constexpr int kNumbersAtOnce = 50;
constexpr int kMostDocumentsAtOnce = 250;
// Before the lines per document are known: a few documents, so that a
// receipt of many lines does not bring a page's worth of lines per document.
constexpr int kFirstDocuments = 16;

const RegisterColumn* goodsColumnOf(const QString& field) {
  for (const RegisterColumn& column : goodsColumns())
    if (column.field.compare(field, Qt::CaseInsensitive) == 0) return &column;
  return nullptr;
}

bool ofDocument(const RegisterColumn& column) { return column.expression.startsWith(QStringLiteral("b.")); }

// The index of a column's order: IDX_<table>_<column without its F>_ID.
QString orderIndex(const QString& table, const RegisterColumn& column) {
  return QStringLiteral("IDX_%1_%2_ID").arg(table, column.expression.mid(3));
}

// Equal order values: one run. Nulls make one run of their own.
bool sameOrder(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return a == b;
}

// A CHAR number as the join compares it: trailing blanks do not count.
QString numberKey(const QVariant& number) {
  QString text = number.toString();
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  text.truncate(end);
  return text;
}

QString lineTable(bool sales) { return sales ? QStringLiteral("TDDRASCHOD") : QStringLiteral("TDDPRICHOD"); }
QString journalTable(bool sales) { return sales ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD"); }

// One value of the order's column (null: the null section).
struct RunValue {
  QString expression;
  QVariant value;
  QString condition() const {
    return expression + (value.isNull() ? QStringLiteral(" is null") : QStringLiteral(" = ?"));
  }
};

// Appends the list's rows of one run, after `afterKey`, in key order, until
// `result` holds `rows`; true when the run ended first. `plan` is the way to
// the lines: their key order (a long run, the other rows passed over), or the
// order column's index (a shorter run, sorted by key). `keysSorted`: only the
// keys are sorted, and the page's rows read by them (a sort of the list's
// whole rows would carry every line's wide texts).
bool appendRun(shell::Db& db, const shell::CursorSource& list, bool sales, const RunValue& run,
               std::optional<qint64> afterKey, const QString& plan, int rows, std::vector<shell::CursorRow>& result,
               bool keysSorted = false) {
  const QString from = lineTable(sales) + QStringLiteral(" a join ") + journalTable(sales) +
                       QStringLiteral(" b on b.FNUMDOC = a.FNUMDOC where a.FID > ?");
  QString sql = keysSorted
                    ? QStringLiteral("select a.FID as LINE_KEY, b.FID as DOCUMENT_KEY from ") + from
                    : QStringLiteral("select ") + list.columns.join(u',') + QStringLiteral(", a.FID from ") + from;
  for (const QString& condition : list.conditions) sql += QStringLiteral(" and (") + condition + u')';
  sql += QStringLiteral(" and ") + run.condition();
  sql += u' ' + plan + QStringLiteral(" order by a.FID rows ?");
  // A line two documents share a number with is listed with each, as the join lists it.
  if (keysSorted)
    sql = QStringLiteral("select ") + list.columns.join(u',') + QStringLiteral(", a.FID from (") + sql +
          QStringLiteral(") r join ") + lineTable(sales) + QStringLiteral(" a on a.FID = r.LINE_KEY join ") +
          journalTable(sales) + QStringLiteral(" b on b.FID = r.DOCUMENT_KEY order by r.LINE_KEY, r.DOCUMENT_KEY");
  const int columns = static_cast<int>(list.columns.size());
  const int wanted = rows - static_cast<int>(result.size());
  if (wanted <= 0) return false;
  // Keys are the tables' INTEGER FIDs.
  QVariantList values{afterKey.value_or(INT_MIN)};
  values << list.values;
  if (!run.value.isNull()) values << run.value;
  values << wanted;
  shell::PreparedQuery query = db.execPrepared(sql, values);
  int got = 0;
  while (query.next()) {
    shell::CursorRow row;
    row.values.reserve(columns);
    for (int c = 0; c < columns; ++c) row.values << query.value(c);
    row.position.order = run.value;
    row.position.key = query.value(columns).toLongLong();
    result.push_back(std::move(row));
    ++got;
  }
  return got < wanted;
}

}  // namespace

GoodsOrder goodsOrder(shell::Db& db, const RegisterRequest& request, const QString& field) {
  GoodsOrder order;
  order.source = goodsSource(request, field);
  const RegisterColumn* column = goodsColumnOf(field);
  if (!column) {
    order.pages = std::make_unique<GoodsPages>(db, request);
    return order;
  }
  // One counterparty's documents are few: sorted.
  if (request.byCounterparty) return order;
  const bool sales = request.kind == RegisterKind::Sales;
  const QString journal = sales ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
  // The date's walk is the period's own range; the others pass every date.
  if (column->field != QStringLiteral("F_D_FDATE")) {
    const std::optional<double> share = shell::datedKeyShare(db, journal, request.period.from, request.period.to);
    if (!share || *share < kWalkedFromShare) return order;
  }
  if (ofDocument(*column)) {
    order.pages = std::make_unique<DocumentOrderPages>(db, request, *column);
    return order;
  }
  // The name: a UTF8 CHAR(420) with the key exceeds an index key, so the
  // name's own index is walked in runs of one name.
  if (column->field == QStringLiteral("FDESCR")) {
    order.pages = std::make_unique<LineNameOrderPages>(db, request, *column);
    return order;
  }
  // The line's column: its index walked, each line's document looked up by
  // number and its conditions checked there.
  const QString lines = sales ? QStringLiteral("TDDRASCHOD") : QStringLiteral("TDDPRICHOD");
  order.source.table = lines + QStringLiteral(" a join ") + journal + QStringLiteral(" b on b.FNUMDOC = a.FNUMDOC");
  order.source.plan =
      QStringLiteral("plan join (a order %1, b index (IDX_%2_NUMDOC))").arg(orderIndex(lines, *column), journal);
  return order;
}

DocumentOrderPages::DocumentOrderPages(shell::Db& db, const RegisterRequest& request, const RegisterColumn& column,
                                       int longRun, int askAt)
    : db_(db),
      sales_(request.kind == RegisterKind::Sales),
      longRun_(std::max(longRun, 1)),
      askAt_(std::clamp(askAt, 2, longRun_ + 1)),
      columnExpression_(column.expression),
      documentsIndex_(orderIndex(journalTable(request.kind == RegisterKind::Sales), column)),
      lines_(goodsSource(request, column.field)),
      documents_(db, [&] {
        const shell::CursorSource goods = goodsSource(request, column.field);
        const QString journal =
            request.kind == RegisterKind::Sales ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
        shell::CursorSource source;
        source.table = journal + QStringLiteral(" b");
        source.conditions = goods.conditions;
        source.values = goods.values;
        source.order = column.expression;
        source.key = QStringLiteral("b.FID");
        source.plan = QStringLiteral("plan (b order %1)").arg(orderIndex(journal, column));
        for (const QString& expression : goods.columns)
          if (expression.startsWith(QStringLiteral("b."))) source.columns << expression;
        return source;
      }()) {
  const QStringList& documentColumns = documents_.source().columns;
  const QStringList columns = goodsSource(request).columns;
  for (const QString& expression : columns)
    if (!documentColumns.contains(expression)) lineColumns_ << expression;
  for (const QString& expression : columns) {
    const qsizetype d = documentColumns.indexOf(expression);
    sourceOf_.push_back(d >= 0 ? static_cast<int>(d) : -1 - static_cast<int>(lineColumns_.indexOf(expression)));
  }
}

bool DocumentOrderPages::nextDocument(shell::CursorRow& document) {
  if (next_ >= ahead_.size()) {
    ahead_.clear();
    next_ = 0;
    if (documentsEnd_) return false;
    ahead_ = readTo_ ? documents_.after(*readTo_, kDocumentStep) : documents_.first(kDocumentStep);
    documentsEnd_ = static_cast<int>(ahead_.size()) < kDocumentStep;
    if (ahead_.empty()) return false;
    readTo_ = ahead_.back().position;
  }
  document = ahead_[next_++];
  return true;
}

std::vector<std::vector<shell::CursorRow>> DocumentOrderPages::linesOf(
    const std::vector<const shell::CursorRow*>& documents) {
  const int numberColumn = static_cast<int>(documents_.source().columns.indexOf(QStringLiteral("b.FNUMDOC")));
  QVariantList numbers;
  for (const shell::CursorRow* document : documents) {
    const QVariant number = document->values.value(numberColumn);
    if (!number.isNull() && !numbers.contains(number)) numbers << number;
  }
  // The lines of every number, by number: a number two documents share
  // gives its lines to each, as the join does.
  std::map<QString, std::vector<std::pair<qint64, QVariantList>>> byNumber;
  QStringList marks;
  for (int i = 0; i < kNumbersAtOnce; ++i) marks << QStringLiteral("?");
  const QString sql = QStringLiteral("select ") + lineColumns_.join(u',') + QStringLiteral(", a.FID, a.FNUMDOC from ") +
                      (sales_ ? QStringLiteral("TDDRASCHOD a") : QStringLiteral("TDDPRICHOD a")) +
                      QStringLiteral(" where a.FNUMDOC in (") + marks.join(u',') + u')';
  const int kept = static_cast<int>(lineColumns_.size());
  for (qsizetype from = 0; from < numbers.size(); from += kNumbersAtOnce) {
    QVariantList values = numbers.mid(from, kNumbersAtOnce);
    while (values.size() < kNumbersAtOnce) values << values.back();
    shell::PreparedQuery query = db_.execPrepared(sql, values);
    while (query.next()) {
      QVariantList line;
      line.reserve(kept);
      for (int c = 0; c < kept; ++c) line << query.value(c);
      byNumber[numberKey(query.value(kept + 1))].emplace_back(query.value(kept).toLongLong(), std::move(line));
    }
  }
  std::vector<std::vector<shell::CursorRow>> result;
  result.reserve(documents.size());
  for (const shell::CursorRow* document : documents) {
    std::vector<shell::CursorRow>& rows = result.emplace_back();
    const QVariant number = document->values.value(numberColumn);
    if (number.isNull()) continue;
    const auto found = byNumber.find(numberKey(number));
    if (found == byNumber.end()) continue;
    for (const auto& [key, values] : found->second) {
      shell::CursorRow row;
      row.values.reserve(static_cast<qsizetype>(sourceOf_.size()));
      for (const int from : sourceOf_)
        row.values << (from >= 0 ? document->values.value(from) : values.value(-1 - from));
      row.position.order = document->position.order;
      row.position.key = key;
      rows.push_back(std::move(row));
    }
  }
  return result;
}

bool DocumentOrderPages::readRunLines(const QVariant& value, bool walked, std::optional<qint64> afterKey, int rows,
                                      std::vector<shell::CursorRow>& result) {
  // A long run's documents are most of those the line table's key order
  // passes; a shorter one's lines are gathered through its documents and
  // sorted by the server, a page of them sent.
  const QString plan = walked ? QStringLiteral("plan join (a order PK_%1, b index (IDX_%2_NUMDOC))")
                                    .arg(lineTable(sales_), journalTable(sales_))
                              : QStringLiteral("plan sort (join (b index (%1), a index (IDX_%2_NUMDOC)))")
                                    .arg(documentsIndex_, lineTable(sales_));
  return appendRun(db_, lines_, sales_, {columnExpression_, value}, afterKey, plan, rows, result, !walked);
}

int DocumentOrderPages::runLength(const QVariant& value) {
  const shell::CursorSource& documents = documents_.source();
  const RunValue run{columnExpression_, value};
  QString sql = QStringLiteral("select count(*) from (select first %1 1 as ONE from %2 where %3")
                    .arg(longRun_ + 1)
                    .arg(documents.table, run.condition());
  for (const QString& condition : documents.conditions) sql += QStringLiteral(" and (") + condition + u')';
  // The run is one value of the column's index: a range of it.
  sql += QStringLiteral(" plan (b index (%1)))").arg(documentsIndex_);
  QVariantList values;
  if (!value.isNull()) values << value;
  values << documents.values;
  return db_.scalar(sql, values).toInt();
}

void DocumentOrderPages::restartAt(std::optional<shell::CursorPosition> from) {
  ahead_.clear();
  next_ = 0;
  documentsEnd_ = false;
  readTo_ = std::move(from);
}

void DocumentOrderPages::read(const std::optional<shell::CursorPosition>& from, int rows,
                              std::vector<shell::CursorRow>& result) {
  // From the start of the position's run: its lines up to the position are skipped.
  restartAt(from ? std::optional(shell::CursorPosition{from->order, INT_MIN}) : std::nullopt);
  qint64 documentsRead = 0;
  qint64 linesRead = 0;
  std::optional<shell::CursorRow> held;  // the first document of the next run
  while (static_cast<int>(result.size()) < rows) {
    // Whole runs, about as many documents as the lines still wanted need.
    const qint64 wanted = rows - static_cast<qint64>(result.size());
    const qint64 perDocument = documentsRead > 0 && linesRead > 0 ? (linesRead + documentsRead - 1) / documentsRead : 1;
    const qint64 target = documentsRead == 0 ? std::min<qint64>(wanted + 1, kFirstDocuments)
                                             : std::clamp<qint64>(wanted / perDocument + 1, 1, kMostDocumentsAtOnce);
    std::vector<Run> runs;
    std::optional<QVariant> longRun;  // the value of a run too long to read whole
    bool walked = true;               // that run walked by line key, or sorted
    qint64 documents = 0;
    shell::CursorRow document;
    while (documents < target && !longRun) {
      if (held) {
        document = std::move(*held);
        held.reset();
      } else if (!nextDocument(document)) {
        break;
      }
      Run run{std::move(document)};
      shell::CursorRow another;
      while (nextDocument(another)) {
        if (!sameOrder(another.position.order, run.front().position.order)) {
          held = std::move(another);
          break;
        }
        run.push_back(std::move(another));
        const int length = static_cast<int>(run.size());
        if (length > longRun_) {
          longRun = run.front().position.order;
          break;
        }
        // A run this long is counted at once: read whole, its documents and
        // then all their lines would come to the client for a page of them.
        if (length == askAt_) {
          const int all = runLength(run.front().position.order);
          if (all > askAt_) {
            longRun = run.front().position.order;
            walked = all > longRun_;
            break;
          }
        }
      }
      if (longRun) break;
      documents += static_cast<qint64>(run.size());
      runs.push_back(std::move(run));
    }
    if (runs.empty() && !longRun) return;
    std::vector<const shell::CursorRow*> all;
    for (const Run& run : runs)
      for (const shell::CursorRow& d : run) all.push_back(&d);
    std::vector<std::vector<shell::CursorRow>> lines = linesOf(all);
    std::size_t at = 0;
    for (const Run& run : runs) {
      std::vector<shell::CursorRow> ofRun;
      for (std::size_t d = 0; d < run.size(); ++d, ++at)
        for (shell::CursorRow& line : lines[at]) ofRun.push_back(std::move(line));
      documentsRead += static_cast<qint64>(run.size());
      linesRead += static_cast<qint64>(ofRun.size());
      // Within a run the statement orders by the line's key.
      std::stable_sort(ofRun.begin(), ofRun.end(), [](const shell::CursorRow& a, const shell::CursorRow& b) {
        return a.position.key < b.position.key;
      });
      const bool resumed = from && sameOrder(run.front().position.order, from->order);
      for (shell::CursorRow& line : ofRun) {
        if (resumed && line.position.key <= from->key) continue;
        if (static_cast<int>(result.size()) >= rows) return;
        result.push_back(std::move(line));
      }
    }
    if (longRun) {
      const bool resumed = from && sameOrder(*longRun, from->order);
      if (!readRunLines(*longRun, walked, resumed ? std::optional<qint64>(from->key) : std::nullopt, rows, result))
        return;
      // The documents after the run (keys are the journal's INTEGER FIDs).
      restartAt(shell::CursorPosition{*longRun, INT_MAX});
      continue;
    }
    if (!held && documentsEnd_ && next_ >= ahead_.size()) return;
  }
}

LineNameOrderPages::LineNameOrderPages(shell::Db& db, const RegisterRequest& request, const RegisterColumn& column,
                                       int longRun, int step)
    : db_(db),
      sales_(request.kind == RegisterKind::Sales),
      longRun_(std::max(longRun, 1)),
      step_(std::max(step, 2)),
      expression_(column.expression),
      lines_(goodsSource(request, column.field)) {}

bool LineNameOrderPages::readRun(const QVariant& value, std::optional<qint64> afterKey, int rows,
                                 std::vector<shell::CursorRow>& result) {
  const RunValue run{expression_, value};
  const QString lines = lineTable(sales_);
  // A short run is read by the name's index and sorted by key; a long one
  // walks the lines' key order. The probe stops one past the long mark.
  QVariantList probeValues;
  if (!value.isNull()) probeValues << value;
  const int length = db_.scalar(QStringLiteral("select count(*) from (select first %1 1 as ONE from %2 a where %3)")
                                    .arg(longRun_ + 1)
                                    .arg(lines, run.condition()),
                                probeValues)
                         .toInt();
  const QString access = length > longRun_ ? QStringLiteral("order PK_") + lines
                                           : QStringLiteral("index (IDX_%1_%2)").arg(lines, expression_.mid(3));
  return appendRun(db_, lines_, sales_, run, afterKey,
                   QStringLiteral("plan join (a %1, b index (IDX_%2_NUMDOC))").arg(access, journalTable(sales_)), rows,
                   result);
}

void LineNameOrderPages::read(const std::optional<shell::CursorPosition>& from, int rows,
                              std::vector<shell::CursorRow>& result) {
  // The run the position is in, after it; then the runs after that value.
  std::optional<QVariant> last;
  if (from) {
    if (!readRun(from->order, from->key, rows, result)) return;
    last = from->order;
  }
  const QString lines = lineTable(sales_);
  const QString journal = journalTable(sales_);
  const int columns = static_cast<int>(lines_.columns.size());
  // The steps grow from a small one: where the first names are one long run
  // (a shop that names its lines alike), a full step would be read only to be
  // read again by the run's value.
  int step = std::min(kFirstStep, step_);
  for (; static_cast<int>(result.size()) < rows; step = std::min(step * 2, step_)) {
    // The next lines in the name's order, equal names in no order of key.
    QString sql = QStringLiteral("select ") + lines_.columns.join(u',') + QStringLiteral(", a.FID, ") + expression_ +
                  QStringLiteral(" from ") + lines + QStringLiteral(" a join ") + journal +
                  QStringLiteral(" b on b.FNUMDOC = a.FNUMDOC where 1 = 1");
    for (const QString& condition : lines_.conditions) sql += QStringLiteral(" and (") + condition + u')';
    QVariantList values = lines_.values;
    if (last && last->isNull()) {
      sql += QStringLiteral(" and ") + expression_ + QStringLiteral(" is not null");
    } else if (last) {
      sql += QStringLiteral(" and ") + expression_ + QStringLiteral(" > ?");
      values << *last;
    }
    sql += QStringLiteral(" plan join (a order IDX_%1_%2, b index (IDX_%3_NUMDOC)) order by %4 rows ?")
               .arg(lines, expression_.mid(3), journal, expression_);
    values << step;
    struct Line {
      QVariant value;
      shell::CursorRow row;
    };
    std::vector<Line> read;
    {
      shell::PreparedQuery query = db_.execPrepared(sql, values);
      while (query.next()) {
        Line line;
        line.row.values.reserve(columns);
        for (int c = 0; c < columns; ++c) line.row.values << query.value(c);
        line.value = query.value(columns + 1);
        line.row.position.order = line.value;
        line.row.position.key = query.value(columns).toLongLong();
        read.push_back(std::move(line));
      }
    }
    if (read.empty()) return;
    const bool more = static_cast<int>(read.size()) == step;
    for (std::size_t begin = 0; begin < read.size();) {
      std::size_t end = begin + 1;
      while (end < read.size() && sameOrder(read[end].value, read[begin].value)) ++end;
      const QVariant value = read[begin].value;
      if (end == read.size() && more) {
        // The step's last run may go on past it: read whole by its value.
        if (!readRun(value, std::nullopt, rows, result)) return;
      } else {
        std::vector<shell::CursorRow> run;
        for (std::size_t i = begin; i < end; ++i) run.push_back(std::move(read[i].row));
        std::stable_sort(run.begin(), run.end(), [](const shell::CursorRow& a, const shell::CursorRow& b) {
          return a.position.key < b.position.key;
        });
        for (shell::CursorRow& row : run) {
          if (static_cast<int>(result.size()) >= rows) return;
          result.push_back(std::move(row));
        }
      }
      last = value;
      begin = end;
    }
    if (!more) return;
  }
}

}  // namespace turnover
