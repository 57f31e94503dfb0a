#include "turnover/goods_pages.h"

#include "shell/db.h"

#include <algorithm>
#include <map>

namespace turnover {

namespace {

// The numbers one look-up of the rest of a document's lines takes (the same
// statement text every time: a short list repeats its last number).
constexpr int kDocuments = 50;
// The most documents one step asks for: the lines are read only until the
// page is full, so asking for more than are read costs little.
constexpr int kStepDocuments = 250;

const QString kPeriodCondition = QStringLiteral("b.FDATE between ? and ?");

shell::CursorSource documentSource(const RegisterRequest& request) {
  const shell::CursorSource goods = goodsSource(request);
  shell::CursorSource source;
  source.table = request.kind == RegisterKind::Sales ? QStringLiteral("TJRASCHOD b") : QStringLiteral("TJPRICHOD b");
  source.conditions = goods.conditions;
  source.values = goods.values;
  source.key = QStringLiteral("b.FID");
  for (const QString& column : goods.columns)
    if (column.startsWith(QStringLiteral("b."))) source.columns << column;
  return source;
}

}  // namespace

GoodsPages::GoodsPages(shell::Db& db, const RegisterRequest& request)
    : db_(db),
      sales_(request.kind == RegisterKind::Sales),
      period_(request.period),
      documents_(db, documentSource(request)),
      columns_(goodsSource(request).columns) {
  for (const QString& column : columns_)
    if (!documents_.source().columns.contains(column)) lineColumns_ << column;
  for (const QString& column : columns_) {
    const qsizetype d = documents_.source().columns.indexOf(column);
    sourceOf_.push_back(d >= 0 ? static_cast<int>(d) : -1 - static_cast<int>(lineColumns_.indexOf(column)));
  }
}

std::optional<std::pair<qint64, qint64>> GoodsPages::keyRange() {
  // The lowest and highest document key of each day of the period, one probe
  // of the (date, key) order each: the period's documents lie between them,
  // so a step walks the key index from there instead of sorting the period.
  const QString table = sales_ ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
  shell::PreparedQuery query = db_.execPrepared(
      QStringLiteral("execute block (d0 date = ?, d1 date = ?) returns (lo integer, hi integer) as "
                     "declare d date; declare k integer; "
                     "begin "
                     "  d = d0; "
                     "  while (d <= d1) do begin "
                     "    k = null; "
                     "    select first 1 FID from %1 where FDATE = :d order by FDATE, FID into :k; "
                     "    if (k is not null and (lo is null or k < lo)) then lo = k; "
                     "    k = null; "
                     "    select first 1 FID from %1 where FDATE = :d order by FDATE desc, FID desc into :k; "
                     "    if (k is not null and (hi is null or k > hi)) then hi = k; "
                     "    d = d + 1; "
                     "  end "
                     "  suspend; "
                     "end")
          .arg(table),
      {period_.from, period_.to});
  if (!query.next() || query.value(0).isNull() || query.value(1).isNull()) return std::nullopt;
  return std::make_pair(query.value(0).toLongLong(), query.value(1).toLongLong());
}

std::vector<GoodsPages::StepDocument> GoodsPages::readStep(std::optional<qint64> after, int step, qint64 need,
                                                           std::pair<qint64, qint64> keys, bool& exhausted) {
  // The step's documents as a derived table in key order, their lines
  // joined by number through its index: one statement a step. A document
  // without lines still comes (left join), so the step knows where it ends.
  const shell::CursorSource& documents = documents_.source();
  QStringList inner;
  QStringList outer;
  for (qsizetype c = 0; c < documents.columns.size(); ++c) {
    inner << documents.columns[c] + QStringLiteral(" as D%1").arg(c);
    outer << QStringLiteral("d.D%1").arg(c);
  }
  const int numberColumn = static_cast<int>(documents.columns.indexOf(QStringLiteral("b.FNUMDOC")));
  // The date kept off its index: the key's bounds and order walk the key
  // index, and the period's documents are not gathered and sorted first.
  QStringList conditions;
  for (const QString& condition : documents.conditions)
    conditions << u'(' + (condition == kPeriodCondition ? QStringLiteral("b.FDATE + 0 between ? and ?") : condition) +
                      u')';
  conditions << QStringLiteral("b.FID between ? and ?");
  QVariantList values{step};
  values += documents.values;
  values << keys.first << keys.second;
  if (after) {
    conditions << QStringLiteral("b.FID > ?");
    values << *after;
  }
  const QString sql = QStringLiteral("select ") + outer.join(u',') + QStringLiteral(", d.DKEY, ") +
                      lineColumns_.join(u',') + QStringLiteral(", a.FID from (select first ? ") + inner.join(u',') +
                      QStringLiteral(", b.FID as DKEY from ") + documents.table + QStringLiteral(" where ") +
                      conditions.join(QStringLiteral(" and ")) + QStringLiteral(" order by b.FID) d left join ") +
                      (sales_ ? QStringLiteral("TDDRASCHOD a") : QStringLiteral("TDDPRICHOD a")) +
                      QStringLiteral(" on a.FNUMDOC = d.D%1").arg(numberColumn);
  shell::PreparedQuery query = db_.execPrepared(sql, values);
  const int documentCount = static_cast<int>(documents.columns.size());
  const int lineCount = static_cast<int>(lineColumns_.size());
  std::vector<StepDocument> result;
  // The join hands the documents over in their order, each one's lines
  // together: reading stops at the first document after the one that fills
  // the page. Should a document come out of order, the step is read whole.
  qint64 lines = 0;
  bool ordered = true;
  exhausted = true;
  while (query.next()) {
    const qint64 key = query.value(documentCount).toLongLong();
    if (result.empty() || result.back().key != key) {
      if (!result.empty() && key < result.back().key) ordered = false;
      if (ordered && lines >= need) {
        exhausted = false;
        break;
      }
      StepDocument document;
      document.key = key;
      document.order = query.value(documentCount);
      for (int c = 0; c < documentCount; ++c) document.values << query.value(c);
      result.push_back(std::move(document));
    }
    const QVariant lineKey = query.value(documentCount + 1 + lineCount);
    if (lineKey.isNull()) continue;
    QVariantList line;
    for (int c = 0; c < lineCount; ++c) line << query.value(documentCount + 1 + c);
    result.back().lines.emplace_back(lineKey.toLongLong(), std::move(line));
    ++lines;
  }
  if (!ordered)
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  // A document's lines come in the number index's order.
  for (StepDocument& document : result)
    std::sort(document.lines.begin(), document.lines.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  return result;
}

void GoodsPages::appendLines(const std::vector<shell::CursorRow>& documents, qint64 afterKey, int rows,
                             std::vector<shell::CursorRow>& result) {
  const QStringList& documentColumns = documents_.source().columns;
  QStringList lineColumns;
  for (const QString& column : columns_)
    if (!documentColumns.contains(column)) lineColumns << column;
  const int numberColumn = static_cast<int>(documentColumns.indexOf(QStringLiteral("b.FNUMDOC")));
  QVariantList numbers;
  for (const shell::CursorRow& document : documents) {
    const QVariant number = document.values.value(numberColumn);
    if (!number.isNull()) numbers << number;
  }
  if (numbers.isEmpty()) return;
  // The lines of every number of the step, by number and key.
  std::map<QString, std::vector<std::pair<qint64, QVariantList>>> lines;
  for (qsizetype from = 0; from < numbers.size(); from += kDocuments) {
    QVariantList values = numbers.mid(from, kDocuments);
    while (values.size() < kDocuments) values << values.back();
    QStringList marks;
    for (int i = 0; i < kDocuments; ++i) marks << QStringLiteral("?");
    shell::PreparedQuery query = db_.execPrepared(
        QStringLiteral("select ") + lineColumns.join(u',') + QStringLiteral(", a.FID, a.FNUMDOC from ") +
            (sales_ ? QStringLiteral("TDDRASCHOD a") : QStringLiteral("TDDPRICHOD a")) +
            QStringLiteral(" where a.FNUMDOC in (") + marks.join(u',') + u')',
        values);
    const int kept = static_cast<int>(lineColumns.size());
    while (query.next()) {
      QVariantList row;
      for (int c = 0; c < kept; ++c) row << query.value(c);
      lines[query.value(kept + 1).toString().trimmed()].emplace_back(query.value(kept).toLongLong(), row);
    }
  }
  for (auto& [number, ofNumber] : lines)
    std::sort(ofNumber.begin(), ofNumber.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  bool firstDocument = true;
  for (const shell::CursorRow& document : documents) {
    const auto found = lines.find(document.values.value(numberColumn).toString().trimmed());
    const bool skipping = firstDocument;
    firstDocument = false;
    if (document.values.value(numberColumn).isNull() || found == lines.end()) continue;
    for (const auto& [key, values] : found->second) {
      if (skipping && key <= afterKey) continue;
      if (static_cast<int>(result.size()) >= rows) return;
      shell::CursorRow row;
      for (const int from : sourceOf_)
        row.values << (from >= 0 ? document.values.value(from) : values.value(-1 - from));
      row.position.order = document.position.order;
      row.position.key = key;
      result.push_back(std::move(row));
    }
  }
}

void GoodsPages::readOn(std::optional<shell::CursorPosition> from, int rows, std::vector<shell::CursorRow>& result) {
  // As many documents as the lines still wanted need at the lines per
  // document seen so far (one at first), so that a page reads few beyond it.
  const std::optional<std::pair<qint64, qint64>> keys = keyRange();
  if (!keys) return;
  qint64 documentsRead = 0;
  qint64 linesRead = 0;
  std::optional<qint64> after;
  if (from) after = from->key;
  while (static_cast<int>(result.size()) < rows) {
    const qint64 wanted = rows - static_cast<qint64>(result.size());
    const qint64 perDocument = documentsRead > 0 && linesRead > 0 ? (linesRead + documentsRead - 1) / documentsRead : 1;
    const int step = static_cast<int>(std::clamp<qint64>(wanted / perDocument + 1, 1, kStepDocuments));
    bool exhausted = true;
    const std::vector<StepDocument> documents = readStep(after, step, wanted, *keys, exhausted);
    if (documents.empty()) return;
    for (const StepDocument& document : documents) {
      ++documentsRead;
      for (const auto& [key, values] : document.lines) {
        if (static_cast<int>(result.size()) >= rows) return;
        shell::CursorRow row;
        row.values.reserve(static_cast<qsizetype>(sourceOf_.size()));
        for (const int from : sourceOf_)
          row.values << (from >= 0 ? document.values.value(from) : values.value(-1 - from));
        row.position.order = document.order;
        row.position.key = key;
        result.push_back(std::move(row));
        ++linesRead;
      }
    }
    if (exhausted && static_cast<int>(documents.size()) < step) return;
    after = documents.back().key;
  }
}

void GoodsPages::read(const std::optional<shell::CursorPosition>& from, int rows,
                      std::vector<shell::CursorRow>& result) {
  if (!from) {
    readOn(std::nullopt, rows, result);
    return;
  }
  // The rest of the position's own document, then the documents after it.
  const shell::KeyedCursor::Around self = documents_.around(from->order.toLongLong(), 0, 0);
  if (self.at >= 0) appendLines({self.rows[static_cast<std::size_t>(self.at)]}, from->key, rows, result);
  shell::CursorPosition document;
  document.order = from->order;
  document.key = from->order.toLongLong();
  readOn(document, rows, result);
}

}  // namespace turnover
