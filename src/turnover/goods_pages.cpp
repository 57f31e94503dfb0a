#include "turnover/goods_pages.h"

#include "shell/db.h"

#include <algorithm>
#include <map>

namespace turnover {

namespace {

// Documents read per step, and the numbers one look-up of lines takes (the
// same statement text every time: a short step repeats its last number).
constexpr int kDocuments = 50;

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
      documents_(db, documentSource(request)),
      columns_(goodsSource(request).columns) {}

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
      for (const QString& column : columns_) {
        const qsizetype d = documentColumns.indexOf(column);
        row.values << (d >= 0 ? document.values.value(d) : values.value(lineColumns.indexOf(column)));
      }
      row.position.order = document.position.order;
      row.position.key = key;
      result.push_back(std::move(row));
    }
  }
}

void GoodsPages::readOn(std::optional<shell::CursorPosition> from, int rows, std::vector<shell::CursorRow>& result) {
  // As many documents as the lines still wanted need at the lines per
  // document seen so far (one at first), so that a page reads few beyond it.
  qint64 documentsRead = 0;
  qint64 linesRead = 0;
  while (static_cast<int>(result.size()) < rows) {
    const qint64 wanted = rows - static_cast<qint64>(result.size());
    const qint64 perDocument = documentsRead > 0 && linesRead > 0 ? (linesRead + documentsRead - 1) / documentsRead : 1;
    const int step = static_cast<int>(std::clamp<qint64>(wanted / perDocument + 1, 1, kDocuments));
    const std::vector<shell::CursorRow> documents = from ? documents_.after(*from, step) : documents_.first(step);
    if (documents.empty()) return;
    const std::size_t before = result.size();
    appendLines(documents, -1, rows, result);
    documentsRead += static_cast<qint64>(documents.size());
    linesRead += static_cast<qint64>(result.size() - before);
    if (static_cast<int>(documents.size()) < step) return;
    from = documents.back().position;
  }
}

std::vector<shell::CursorRow> GoodsPages::first(int rows) {
  std::vector<shell::CursorRow> result;
  if (rows > 0) readOn(std::nullopt, rows, result);
  return result;
}

std::vector<shell::CursorRow> GoodsPages::after(const shell::CursorPosition& from, int rows) {
  std::vector<shell::CursorRow> result;
  if (rows <= 0) return result;
  // The rest of the position's own document, then the documents after it.
  const shell::KeyedCursor::Around self = documents_.around(from.order.toLongLong(), 0, 0);
  if (self.at >= 0) appendLines({self.rows[static_cast<std::size_t>(self.at)]}, from.key, rows, result);
  shell::CursorPosition document;
  document.order = from.order;
  document.key = from.order.toLongLong();
  readOn(document, rows, result);
  return result;
}

}  // namespace turnover
