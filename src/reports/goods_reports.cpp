#include "reports/goods_reports.h"

#include "reports/kept_totals.h"
#include "shell/shared_routines.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace reports {

using shell::Currency;

namespace {

double number(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

}  // namespace

// ---- Margin ---------------------------------------------------------------

namespace {

struct LineKey {
  QVariant goods;  // NULL apart from 0
  QString name;
  bool nameNull = false;
  bool operator==(const LineKey& o) const {
    return goods.isNull() == o.goods.isNull() && goods.toInt() == o.goods.toInt() && nameNull == o.nameNull &&
           name == o.name;
  }
};
size_t qHash(const LineKey& key, size_t seed = 0) { return qHashMulti(seed, key.goods.toInt(), key.name); }

// The catalogue group of each goods key: for many keys, one plain read of
// the catalogue (an index look-up costs about six records read in a row);
// for few, sorted batches of bound keys.
QHash<int, QVariant> goodsGroups(shell::Db& db, std::vector<int> keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  QHash<int, QVariant> groups;
  groups.reserve(static_cast<qsizetype>(keys.size()));
  if (keys.empty()) return groups;
  constexpr int kLookUpCost = 6;
  if (static_cast<qint64>(keys.size()) * kLookUpCost >=
      db.scalar(QStringLiteral("select max(FID) from TNOMENKL")).toLongLong()) {
    QSqlQuery query = db.exec(QStringLiteral("select FID, FGROUP from TNOMENKL"));
    while (shell::Db::next(query)) groups.insert(query.value(0).toInt(), query.value(1));
    return groups;
  }
  constexpr int kBatch = 50;
  QStringList marks(kBatch, QStringLiteral("?"));
  const QString sql = QStringLiteral("select FID, FGROUP from TNOMENKL where FID in (%1)").arg(marks.join(u','));
  for (std::size_t from = 0; from < keys.size(); from += kBatch) {
    QVariantList values;
    // The last batch repeats its last key, so that every batch binds the one statement.
    for (std::size_t i = 0; i < kBatch; ++i) values << keys[std::min(from + i, keys.size() - 1)];
    shell::PreparedQuery query = db.execPrepared(sql, values);
    while (query.next()) groups.insert(query.query().value(0).toInt(), query.query().value(1));
  }
  return groups;
}

}  // namespace

MarginReport marginReport(shell::Db& db, int warehouse, const Period& period, const GroupFilter& groups,
                          RowCounter* counter) {
  // The period's journal rows come first, by their date, and each one's lines
  // by number ("|| ''" and "+ 0" keep the number and state indexes out):
  // left to itself the engine read every sale line and, for each, combined
  // the journal's number, date and state indexes, minutes on a shop's month.
  // The lines are summed here per goods item and name: grouped by the
  // engine, every line was sorted with its long name twice over, the most of
  // the report's time. Names come unpadded by the engine: converting the
  // padding of a CHAR(420) cost more than reading the rows.
  // A buyer's return (FREG2 1) counts against the sales: its lines take away
  // what they carry, as the turnover report nets them.
  QSqlQuery query = db.exec(QStringLiteral("select a.FTOVAR, trim(trailing from a.FDESCR), a.FKOL, a.FSUMRS, "
                                           "a.FSUMZS, b.FREG2 from TJRASCHOD b join TDDRASCHOD a on a.FNUMDOC = "
                                           "b.FNUMDOC || '' where b.FSKLAD = ? and b.FREG1 + 0 = 1 and b.FDATE "
                                           "between ? and ?"),
                            {warehouse, period.from, period.to});
  struct Sums {
    MarginRow row;
    bool goodsNull = false;
  };
  std::vector<Sums> sums;
  QHash<LineKey, std::size_t> index;
  while (shell::Db::next(query)) {
    if (counter) counter->add();
    const QVariant name = query.value(1);
    LineKey key{query.value(0), name.isNull() ? QString() : name.toString(), name.isNull()};
    auto found = index.constFind(key);
    if (found == index.constEnd()) {
      found = index.insert(key, sums.size());
      Sums fresh;
      fresh.row.goods = key.goods.toInt();
      fresh.row.name = key.name;
      fresh.goodsNull = key.goods.isNull();
      sums.push_back(std::move(fresh));
    }
    MarginRow& row = sums[*found].row;
    const QVariant sales = query.value(3);
    const QVariant cost = query.value(4);
    const double sign = query.value(5).toInt() == 1 ? -1.0 : 1.0;
    row.quantity += sign * number(query.value(2));
    row.sales += sign * number(sales);
    row.cost += sign * number(cost);
    if (!sales.isNull() && !cost.isNull()) row.margin += sign * (sales.toDouble() - cost.toDouble());
  }
  // A line whose goods left the catalogue (or names none) has no group.
  if (groups.isOn()) {
    std::vector<int> keys;
    for (const Sums& s : sums)
      if (!s.goodsNull) keys.push_back(s.row.goods);
    const QHash<int, QVariant> groupOf = goodsGroups(db, std::move(keys));
    std::erase_if(sums, [&](const Sums& s) {
      const auto group = groupOf.constFind(s.row.goods);
      return s.goodsNull || group == groupOf.constEnd() || !groups.accepts(*group);
    });
  }
  // Smallest margin first, then as the engine grouped them.
  std::sort(sums.begin(), sums.end(), [](const Sums& x, const Sums& y) {
    const MarginRow& a = x.row;
    const MarginRow& b = y.row;
    if (a.margin != b.margin) return a.margin < b.margin;
    if (x.goodsNull != y.goodsNull) return x.goodsNull;  // the engine puts NULL first
    if (a.goods != b.goods) return a.goods < b.goods;
    return charOrder(a.name, b.name) < 0;
  });
  MarginReport report;
  report.rows.reserve(sums.size());
  for (Sums& s : sums) {
    report.salesTotal += roundedSum(s.row.sales);
    report.costTotal += roundedSum(s.row.cost);
    // The engine's trim takes leading spaces too.
    qsizetype lead = 0;
    while (lead < s.row.name.size() && s.row.name.at(lead) == u' ') ++lead;
    s.row.name.remove(0, lead);
    report.rows.push_back(std::move(s.row));
  }
  return report;
}

QStringList marginCsvLines(const MarginReport& report, const QString& from, const QString& to,
                           const QString& warehouseName) {
  QStringList lines;
  lines << QStringLiteral("Маржа за период с ") + from + QStringLiteral(" по ") + to + QStringLiteral(", склад ") +
               warehouseName;
  lines << QString();
  lines << QStringLiteral("Итого: ;") + amountText(report.salesTotal) + QStringLiteral("; В закупке: ;") +
               amountText(report.costTotal) + QStringLiteral("; Маржа: ;") + amountText(report.marginTotal()) + u';';
  lines << QString() << QString();
  lines << QStringLiteral("Код ; Наименование ; Количество ;Продажа;Закупка;Маржа;");
  for (const MarginRow& row : report.rows)
    lines << csvLine({QString::number(row.goods), row.name.trimmed(), numberText(row.quantity), numberText(row.sales),
                      numberText(row.cost), numberText(row.margin)});
  return lines;
}

// ---- Goods report by movement kind --------------------------------------

MovementCodes movementCodes(MovementKind kind) {
  switch (kind) {
    case MovementKind::Sales:
      return {2, 2};
    case MovementKind::Purchases:
      return {1, 1};
    case MovementKind::WriteOffs:
      return {2, 1};
    case MovementKind::BuyerReturns:
      return {1, 2};
  }
  return {2, 2};
}

QStringList movementKindCaptions() {
  return {QStringLiteral("Продажа "), QStringLiteral("Закупка "), QStringLiteral("Списание/Возврат "),
          QStringLiteral("Возврат покупателя ")};
}

QString movementTitle(MovementKind kind) {
  switch (kind) {
    case MovementKind::Sales:
      return QStringLiteral("Продажи по группе(ам) с кодом: ");
    case MovementKind::Purchases:
      return QStringLiteral("Закупки по группе(ам) с кодом: ");
    case MovementKind::WriteOffs:
      return QStringLiteral("Списание/Возврат по группе(ам) с кодом: ");
    case MovementKind::BuyerReturns:
      return QStringLiteral("Возврат покупателя по группе(ам) с кодом: ");
  }
  return {};
}

MovementReport movementReport(shell::Db& db, MovementKind kind, int warehouse, const Period& period,
                              const GroupFilter& groups, RowCounter* counter) {
  const MovementCodes codes = movementCodes(kind);
  // The ledger rows are summed per goods item first and the catalogue read
  // once per item: joined row by row, the engine looked the card up for each
  // ledger row, several times the grouped read of the period.
  QSqlQuery query =
      db.exec(QStringLiteral("select b.FGROUP, s.FTOVAR, trim(b.FDESCR), s.SUMKOL, s.SUMSUM, s.SUM_Z from "
                             "(select a.FTOVAR, sum(a.FKOL) as SUMKOL, sum(a.FKOL * a.FCENAR) as SUMSUM, "
                             "sum(a.FKOL * a.FCENAZ) as SUM_Z from TOSTATOK a where a.FSCLAD = ? and a.FDATE "
                             "between ? and ? and a.FKODOB = ? and a.FCODEDOC = ? group by a.FTOVAR) s "
                             "join TNOMENKL b on b.FID = s.FTOVAR"),
              {warehouse, period.from, period.to, codes.direction, codes.document});
  MovementReport report;
  report.hasMargin = kind == MovementKind::Sales;
  while (shell::Db::next(query)) {
    if (counter) counter->add();
    if (!groups.accepts(query.value(0))) continue;
    MovementRow row;
    row.group = query.value(0).toInt();
    row.goods = query.value(1).toInt();
    row.name = query.value(2).toString();
    row.quantity = number(query.value(3));
    row.retail = number(query.value(4));
    row.cost = number(query.value(5));
    report.retailTotal += roundedSum(query.value(4));
    report.costTotal += roundedSum(query.value(5));
    report.rows.push_back(std::move(row));
  }
  // Largest quantity first, ordered here: the engine sorted the names along.
  std::stable_sort(report.rows.begin(), report.rows.end(), [](const MovementRow& a, const MovementRow& b) {
    return a.quantity != b.quantity ? a.quantity > b.quantity : a.goods < b.goods;
  });
  return report;
}

QStringList movementCsvLines(const MovementReport& report, MovementKind titleKind, const QString& keys,
                             const QString& from, const QString& to) {
  QStringList lines;
  lines << movementTitle(titleKind) + keys + QStringLiteral(" за период с ") + from + QStringLiteral(" по ") + to;
  lines << QStringLiteral("Код ; Наименование ; Количество ;Сумма;");
  for (const MovementRow& row : report.rows)
    lines << csvLine(
        {QString::number(row.goods), row.name.trimmed(), numberText(row.quantity), numberText(row.retail)});
  lines << QStringLiteral("Итого: ;") + amountText(report.retailTotal) + QStringLiteral("; В закупке: ;") +
               amountText(report.costTotal) + QStringLiteral("; Маржа: ;") + amountText(report.marginTotal()) + u';';
  return lines;
}

// ---- Consolidated report ----------------------------------------------

QStringList consolidatedCaptions() {
  return {QStringLiteral("Код товара"),     QStringLiteral("Наименование"), QStringLiteral("Закуплено"),
          QStringLiteral("Продано"),        QStringLiteral("Остаток"),      QStringLiteral("Оптовая цена"),
          QStringLiteral("Розничная цена"), QStringLiteral("Опт.сумма"),    QStringLiteral("Розн.сумма"),
          QStringLiteral("Примечания")};
}

namespace {

// One figure per goods item from a grouped statement "goods, value".
QHash<int, QVariant> perGoods(shell::Db& db, const QString& sql, const QVariantList& values) {
  QHash<int, QVariant> result;
  QSqlQuery query = db.exec(sql, values);
  while (shell::Db::next(query)) result.insert(query.value(0).toInt(), query.value(1));
  return result;
}

struct LatestRow {
  qint64 fid = -1;
  QVariant balance;
  QVariant cost;
  QVariant price;
};

// A figure as kept in a row: NaN for none, as numberText shows it empty.
double figure(const QVariant& value) {
  return value.isNull() || !value.isValid() ? ConsolidatedRow::kNone : value.toDouble();
}

}  // namespace

QString consolidatedCell(const ConsolidatedRow& row, int column) {
  // Columns 2 to 8, in the captions' order.
  static constexpr double ConsolidatedRow::*kFigures[] = {
      &ConsolidatedRow::received, &ConsolidatedRow::sold,        &ConsolidatedRow::balance, &ConsolidatedRow::cost,
      &ConsolidatedRow::price,    &ConsolidatedRow::purchaseSum, &ConsolidatedRow::saleSum};
  if (column == 0) return QString::number(row.goods);
  if (column == 1) return row.name;
  if (column >= 2 && column < 9) return numberText(row.*kFigures[column - 2]);
  if (column == 9) return row.remarks;
  return {};
}

QStringList consolidatedCells(const ConsolidatedRow& row) {
  QStringList cells;
  for (int column = 0; column < kConsolidatedColumns; ++column) cells << consolidatedCell(row, column);
  return cells;
}

ConsolidatedReport consolidatedReport(shell::Db& db, const ConsolidatedRequest& request,
                                      const std::function<void(int, int)>& progress) {
  const GroupFilter groups(request.groups);
  struct Goods {
    int fid;
    bool unnamed;  // a NULL name, first as the engine orders it
    QString name;
  };
  std::vector<Goods> goods;
  {
    // Sorted here by name and key, as the engine would order the catalogue:
    // its sort of 200,000 CHAR(420) names went through temporary files.
    // Trailing blanks only are cut, which the engine's comparison ignores.
    QSqlQuery query =
        db.exec(QStringLiteral("select FID, trim(trailing from FDESCR), FGROUP from TNOMENKL where FUD <> 1"));
    while (shell::Db::next(query))
      if (groups.accepts(query.value(2)))
        goods.push_back({query.value(0).toInt(), query.value(1).isNull(), query.value(1).toString()});
    std::sort(goods.begin(), goods.end(), [](const Goods& a, const Goods& b) {
      if (a.unnamed != b.unnamed) return a.unnamed;
      if (const int c = a.name.compare(b.name); c != 0) return c < 0;
      return a.fid < b.fid;
    });
  }
  ConsolidatedReport report;
  if (goods.empty()) return report;

  const QVariantList period = {request.period.from, request.period.to};
  // Receipts and sales of the period: its whole months from the goods' year
  // totals, the days around them from the ledger's rows.
  const QHash<int, KeptMovement> movements = keptMovements(db, request.period);
  // The purchase sum: the lines of the period's posted purchases only, not
  // those of write-offs, assemblies, transfers or returns to the supplier,
  // nor of a purchase not yet posted. The sale sum: every line of every
  // document dated in the period, whatever its state. The documents are
  // named once each, however many journal rows or headers share a number.
  const QHash<int, QVariant> purchaseSums = perGoods(
      db,
      QStringLiteral("select d.FTOVAR, sum(d.FSUMZS) from TDDPRICHOD d join (select distinct FNUMDOC from TJPRICHOD "
                     "where FDATE between ? and ? and FREG2 = 0 and FREG1 = 1 and FUD = 0) h "
                     "on h.FNUMDOC = d.FNUMDOC group by d.FTOVAR"),
      period);
  const QHash<int, QVariant> saleSums = perGoods(
      db,
      QStringLiteral("select d.FTOVAR, sum(d.FSUMRS) from TDDRASCHOD d join (select distinct FNUMDOC from TDRASCHOD "
                     "where FDATE between ? and ?) h on h.FNUMDOC = d.FNUMDOC group by d.FTOVAR"),
      period);
  // A buyer's return counts against the sales: the posted returns' quantities
  // come off the quantity sold, and every return line of the period comes off
  // the sale sum, which otherwise counts it among the lines.
  struct Returned {
    QVariant sum;
    double posted = 0;
    qint64 postedLines = 0;
  };
  QHash<int, Returned> returned;
  {
    QSqlQuery query = db.exec(
        QStringLiteral("select d.FTOVAR, sum(d.FSUMRS), sum(iif(r.POSTED = 1, d.FKOL, 0)), "
                       "sum(iif(r.POSTED = 1, 1, 0)) from TDDRASCHOD d join (select FNUMDOC, max(FREG1) as POSTED "
                       "from TJRASCHOD where FDATE between ? and ? and FREG2 = 1 group by FNUMDOC) r "
                       "on r.FNUMDOC = d.FNUMDOC group by d.FTOVAR"),
        period);
    while (shell::Db::next(query))
      returned.insert(query.value(0).toInt(), {query.value(1), number(query.value(2)), query.value(3).toLongLong()});
  }
  // The goods item's latest ledger row of any warehouse: the newest of its
  // kept rows.
  QHash<int, LatestRow> latest;
  {
    QSqlQuery query = db.exec(QStringLiteral("select FTOVAR, FID, FITOGO, FCENAZ, FCENAR from TOSTATOK_LAST"));
    while (shell::Db::next(query)) {
      LatestRow& row = latest[query.value(0).toInt()];
      const qint64 fid = query.value(1).toLongLong();
      if (fid > row.fid) row = {fid, query.value(2), query.value(3), query.value(4)};
    }
  }
  QHash<int, QStringList> barcodes;
  if (request.sizes) {
    QSqlQuery query = db.exec(QStringLiteral("select FKOD, FSHKOD from TSHKOD order by FID"));
    while (shell::Db::next(query)) {
      bool ok = false;
      const int owner = query.value(0).toString().trimmed().toInt(&ok);
      if (ok) barcodes[owner] << query.value(1).toString().trimmed();
    }
  }

  const int total = static_cast<int>(goods.size());
  report.rows.reserve(goods.size());
  for (int i = 0; i < total; ++i) {
    const Goods& item = goods[static_cast<std::size_t>(i)];
    ConsolidatedRow row;
    row.goods = item.fid;
    row.name = item.name.trimmed();
    const auto back = returned.constFind(item.fid);
    const bool postedReturns = back != returned.constEnd() && back->postedLines > 0;
    Currency sold;
    bool soldRows = false;
    if (const auto moved = movements.constFind(item.fid); moved != movements.constEnd()) {
      // A goods item without rows of a kind has no sum of it: an empty cell.
      if (moved->receivedRows > 0) row.received = moved->received.toDouble();
      sold = moved->sold;
      soldRows = moved->soldRows > 0;
      report.received += moved->received;
    }
    if (postedReturns) sold -= roundedSum(back->posted);
    if (soldRows || postedReturns) row.sold = sold.toDouble();
    report.sold += sold;
    if (const auto found = latest.constFind(item.fid); found != latest.constEnd()) {
      row.balance = figure(found->balance);
      row.cost = figure(found->cost);
      row.price = figure(found->price);
      report.stock += roundedSum(found->balance);
    }
    const QVariant purchase = purchaseSums.value(item.fid);
    QVariant sale = saleSums.value(item.fid);
    if (back != returned.constEnd() && !back->sum.isNull() && !sale.isNull())
      sale = sale.toDouble() - 2 * back->sum.toDouble();  // counted once among the lines, once taken away
    row.purchaseSum = figure(purchase);
    row.saleSum = figure(sale);
    report.purchaseSum += roundedSum(purchase);
    report.saleSum += roundedSum(sale);
    for (const QString& code : barcodes.value(item.fid)) {
      const int count = shell::count_shkods(db, item.fid, request.warehouse, code);
      if (count > 0) row.remarks += code.mid(10, 2) + u'-' + QString::number(count) + u',';
    }
    report.rows.push_back(std::move(row));
    if (progress) progress(i + 1, total);
  }
  return report;
}

QStringList consolidatedCsvLines(const ConsolidatedReport& report) {
  QStringList lines;
  const auto line = [](const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells) quoted << quotedCell(cell);
    return quoted.join(u';');
  };
  lines << line(consolidatedCaptions());
  for (const ConsolidatedRow& row : report.rows) lines << line(consolidatedCells(row));
  return lines;
}

}  // namespace reports
