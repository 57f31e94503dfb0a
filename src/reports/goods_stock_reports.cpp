#include "reports/goods_stock_reports.h"

#include "reports/period_report.h"
#include "shell/posting_unit.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace reports {

using shell::Currency;

// ---- Stock by extra property ----------------------------------------------

QStringList propertyCaptions() {
  return {QStringLiteral("код"),          QStringLiteral("Наименование"), QStringLiteral("Артикул"),
          QStringLiteral("Свойство"),     QStringLiteral("Остаток"),      QStringLiteral("Мин.ост"),
          QStringLiteral("Изготовитель"), QStringLiteral("Примечание"),   QStringLiteral("Цена закуп.")};
}

std::optional<QString> propertyValue(const QString& extra, const QString& prefix) {
  const QString text = extra.trimmed();
  const QString mark = prefix.trimmed();
  if (text.isEmpty() || mark.isEmpty()) return std::nullopt;
  const qsizetype at = text.indexOf(mark);
  if (at < 0) return std::nullopt;
  // The value starts right behind the prefix, whatever its length.
  const QString value = text.mid(at + mark.size()).trimmed();
  if (value.isEmpty()) return std::nullopt;
  return value;
}

namespace {

struct KeptRow {
  qint64 fid = -1;
  QVariant balance;
  QVariant cost;
};

// Lists so long that one read of the kept rows beats a look-up per goods item.
constexpr std::size_t kWholeReadFrom = 1000;

// The kept rows (the newest ledger row of each warehouse) of the goods, by
// goods key and warehouse.
QHash<int, QHash<int, KeptRow>> keptRows(shell::Db& db, const std::vector<PropertyRow>& goods) {
  QHash<int, QHash<int, KeptRow>> rows;
  const auto take = [&rows](const QSqlQuery& query, int goodsKey, int offset) {
    rows[goodsKey][query.value(offset).toInt()] = {query.value(offset + 1).toLongLong(), query.value(offset + 2),
                                                   query.value(offset + 3)};
  };
  if (goods.size() >= kWholeReadFrom) {
    QSqlQuery query = db.exec(QStringLiteral("select FTOVAR, FSCLAD, FID, FITOGO, FCENAZ from TOSTATOK_LAST"));
    while (shell::Db::next(query)) take(query, query.value(0).toInt(), 1);
    return rows;
  }
  for (const PropertyRow& row : goods) {
    shell::PreparedQuery query = db.execPrepared(
        QStringLiteral("select FSCLAD, FID, FITOGO, FCENAZ from TOSTATOK_LAST where FTOVAR = ?"), {row.goods});
    while (query.next()) take(query.query(), row.goods, 0);
  }
  return rows;
}

// A figure as kept in a row: NaN for none, as numberText shows it empty.
double propertyFigure(const QVariant& value) {
  return value.isNull() || !value.isValid() ? PropertyRow::kNone : value.toDouble();
}

// Fills the stock (column 4) and the cost (column 8) of the listed goods.
std::vector<PropertyRow> withStock(shell::Db& db, std::vector<PropertyRow> goods, const PropertyRequest& request) {
  const auto kept = keptRows(db, goods);
  for (PropertyRow& row : goods) {
    const QHash<int, KeptRow> byWarehouse = kept.value(row.goods);
    double cost = PropertyRow::kNone;
    if (request.warehouse) {
      const auto found = byWarehouse.constFind(*request.warehouse);
      if (found != byWarehouse.constEnd()) {
        row.balance = propertyFigure(found->balance);
        cost = propertyFigure(found->cost);
      }
    } else {
      Currency total;
      for (int warehouse : request.warehouses)
        if (const auto found = byWarehouse.constFind(warehouse); found != byWarehouse.constEnd())
          total += roundedSum(found->balance);
      row.summed = total;
      const KeptRow* newest = nullptr;
      for (const KeptRow& candidate : byWarehouse)
        if (!newest || candidate.fid > newest->fid) newest = &candidate;
      if (newest) cost = propertyFigure(newest->cost);
    }
    row.cost = request.withCost ? cost : PropertyRow::kNone;
  }
  return goods;
}

constexpr auto kGoodsColumns = "select FID, FDESCR, FSHKOD2, FSROK, FMINOST, FIZGOT, FCOMMENT, FGROUP from TNOMENKL ";

// The listed goods of a goods query in kGoodsColumns' order: those with a
// property value and of a ticked group.
std::vector<PropertyRow> listedGoods(QSqlQuery& query, const PropertyRequest& request) {
  std::vector<PropertyRow> goods;
  while (shell::Db::next(query)) {
    if (!request.groups.accepts(query.value(7))) continue;
    auto value = propertyValue(query.value(3).toString(), request.prefix);
    if (!value) continue;
    PropertyRow row;
    row.goods = query.value(0).toInt();
    row.name = query.value(1).toString().trimmed();
    row.article = query.value(2).toString().trimmed();
    row.value = std::move(*value);
    row.minimum = propertyFigure(query.value(4));
    row.maker = query.value(5).toString().trimmed();
    row.remarks = query.value(6).toString().trimmed();
    goods.push_back(std::move(row));
  }
  return goods;
}

}  // namespace

QString propertyCell(const PropertyRow& row, int column) {
  switch (column) {
    case 0:
      return QString::number(row.goods);
    case 1:
      return row.name;
    case 2:
      return row.article;
    case 3:
      return row.value;
    case 4:
      return row.summed ? amountText(*row.summed) : numberText(row.balance);
    case 5:
      return numberText(row.minimum);
    case 6:
      return row.maker;
    case 7:
      return row.remarks;
    case 8:
      return numberText(row.cost);
    default:
      return {};
  }
}

QStringList propertyCells(const PropertyRow& row) {
  QStringList cells;
  for (int column = 0; column < kPropertyColumns; ++column) cells << propertyCell(row, column);
  return cells;
}

std::vector<PropertyRow> propertyStock(shell::Db& db, const PropertyRequest& request) {
  const QString prefix = request.prefix.trimmed();
  if (prefix.isEmpty()) return {};
  // CONTAINING (any case) narrows the read; the exact match is the value's.
  QSqlQuery query = db.exec(
      QString::fromLatin1(kGoodsColumns) + QStringLiteral("where FUD <> 1 and FSROK containing ? order by FSROK, FID"),
      {prefix});
  return withStock(db, listedGoods(query, request), request);
}

std::vector<PropertyRow> propertyStockByScan(shell::Db& db, PropertyRequest request, ScanField field,
                                             const QString& code, QString* value) {
  if (value) value->clear();
  const QString column = field == ScanField::Barcode ? QStringLiteral("FSHKOD") : QStringLiteral("FSHKOD2");
  const QVariant extra =
      db.scalar(QStringLiteral("select first 1 FSROK from TNOMENKL where %1 = ? order by FID").arg(column), {code});
  const QString text = extra.toString().trimmed();
  const auto scanned = propertyValue(text, request.prefix);
  if (!scanned) return {};
  if (value) *value = *scanned;
  request.groups = GroupFilter();
  request.withCost = false;
  QSqlQuery query =
      db.exec(QString::fromLatin1(kGoodsColumns) + QStringLiteral("where FSROK = ? order by FID"), {text});
  return withStock(db, listedGoods(query, request), request);
}

Currency propertyTotal(const std::vector<PropertyRow>& rows, const QString& value) {
  Currency total;
  const QString wanted = value.trimmed();
  for (const PropertyRow& row : rows) {
    if (row.value.trimmed() != wanted) continue;
    QString cell = propertyCell(row, 4).trimmed();
    cell.replace(u',', u'.');
    if (const auto amount = Currency::parse(cell)) total += *amount;
  }
  return total;
}

std::vector<int> stockWarehouses(shell::Db& db, bool severalWarehouses, int configured) {
  if (!severalWarehouses) return {configured};
  std::vector<int> keys;
  QSqlQuery query = db.exec(QStringLiteral("select FID from TSKLAD order by FID"));
  while (shell::Db::next(query)) keys.push_back(query.value(0).toInt());
  return keys;
}

QStringList propertyCsvLines(const std::vector<PropertyRow>& rows, const QString& prefix, const QString& when,
                             const QString& warehouseName) {
  QStringList lines;
  lines << QStringLiteral("Остатки по ") + prefix.trimmed() + QStringLiteral("  на ") + when +
               QStringLiteral(", склад ") + warehouseName;
  lines << QString() << QString();
  lines << QStringLiteral("Код ; Наименование ; Артикул;") + prefix.trimmed() +
               QStringLiteral(" ;Остаток;Мин.ост.;Иготовитель;Примечание;Цена зак.;");
  for (const PropertyRow& row : rows) lines << csvLine(propertyCells(row));
  return lines;
}

// ---- Last stocktakings -------------------------------------------------

QStringList lastStocktakingCaptions() {
  return {QStringLiteral("Код тов."), QStringLiteral("Вся номенклатура"), QStringLiteral("Колич."),
          QStringLiteral("№ докум."), QString()};
}

std::vector<LastStocktakingRow> lastStocktakings(shell::Db& db) {
  // Each goods item's newest stocktaking line (the highest key), kept while
  // the lines are read as stored: grouped and joined back by the engine,
  // the lines were sorted and then looked up one by one.
  struct Counted {
    int line = 0;
    QVariant quantity;
    QVariant document;
  };
  QHash<int, Counted> newest;
  {
    QSqlQuery query = db.exec(QStringLiteral("select FTOVAR, FID, FKOLF, FNUMDOC from TINVS where FTOVAR is not null"));
    while (shell::Db::next(query)) {
      const int line = query.value(1).toInt();
      Counted& counted = newest[query.value(0).toInt()];
      if (counted.document.isValid() && counted.line >= line) continue;
      counted = {line, query.value(2), query.value(3)};
    }
  }
  // Sorted here by name as the engine orders the column: the engine sorted
  // every card with its long name twice over, the most of the report's time.
  struct Card {
    LastStocktakingRow row;
    bool noName = false;  // NULL, first as the engine sorts
  };
  std::vector<Card> cards;
  {
    QSqlQuery query = db.exec(QStringLiteral("select FID, trim(trailing from FDESCR) from TNOMENKL where FUD = 0"));
    while (shell::Db::next(query)) {
      Card card;
      card.row.goods = query.value(0).toInt();
      card.row.name = query.value(1).toString();
      card.noName = query.value(1).isNull();
      cards.push_back(std::move(card));
    }
  }
  std::sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) {
    if (a.noName != b.noName) return a.noName;
    const int order = charOrder(a.row.name, b.row.name);
    return order != 0 ? order < 0 : a.row.goods < b.row.goods;
  });
  std::vector<LastStocktakingRow> rows;
  rows.reserve(cards.size());
  for (Card& card : cards) rows.push_back(std::move(card.row));
  for (LastStocktakingRow& row : rows) {
    row.name = row.name.trimmed();
    const auto counted = newest.constFind(row.goods);
    if (counted != newest.constEnd() && !counted->document.isNull()) {
      row.counted = numberText(counted->quantity);
      row.document = counted->document.toString().trimmed();
    }
  }
  return rows;
}

int hideNeverStocktaken(shell::Db& db, const std::function<void(int, int)>& progress) {
  // The goods ever stocktaken are read once and left out here: the engine's
  // anti-join (stocktaking lines have no index by goods) sorted the lines
  // again for every goods item and never ended on a shop's catalogue.
  QSet<int> counted;
  {
    QSqlQuery query = db.exec(QStringLiteral("select distinct FTOVAR from TINVS where FTOVAR is not null"));
    while (shell::Db::next(query)) counted.insert(query.value(0).toInt());
  }
  std::vector<int> keys;
  {
    // Read as stored and sorted here: walked by the key's index, every record was a look-up.
    QSqlQuery query = db.exec(QStringLiteral("select FID from TNOMENKL where FUD = 0"));
    while (shell::Db::next(query))
      if (const int key = query.value(0).toInt(); !counted.contains(key)) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  const int total = static_cast<int>(keys.size());
  if (progress) progress(0, total);
  if (keys.empty()) return 0;
  // One prepared update per key, all in one unit: an IN list of keys cost a
  // fresh plan of many index look-ups per batch.
  constexpr int kProgressStep = 200;
  shell::PostingUnit unit(db);
  for (int done = 0; done < total;) {
    db.execPrepared(QStringLiteral("update TNOMENKL set FUD = 1 where FID = ?"),
                    {keys[static_cast<std::size_t>(done)]});
    ++done;
    if (progress && (done % kProgressStep == 0 || done == total)) progress(done, total);
  }
  unit.commit();
  return total;
}

QStringList lastStocktakingCsvLines(const std::vector<LastStocktakingRow>& rows) {
  const auto line = [](const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells) quoted << quotedCell(cell);
    return quoted.join(u';');
  };
  QStringList lines;
  lines << line(lastStocktakingCaptions());
  for (const LastStocktakingRow& row : rows)
    lines << line({QString::number(row.goods), row.name, row.counted, row.document, QString()});
  return lines;
}

}  // namespace reports
