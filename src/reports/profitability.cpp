#include "reports/profitability.h"

#include "reports/group_report.h"
#include "shell/keyed_cursor.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace reports {

using shell::Currency;

namespace {

// The journal conditions shared by every sum: the period and, when chosen,
// the firm and the warehouse. Purchases and sales are kind 0, write-offs
// are receipts of kind 1 and a buyer's returns sales of kind 1; all posted
// and not deleted.
QString movementJournalWhere(const ProfitFilter& filter, QVariantList* values) {
  *values << filter.period.from << filter.period.to;
  return QStringLiteral(" b.FDATE between ? and ? and b.FUD = 0 and b.FREG1 = 1 and b.FREG2 in (0, 1)");
}

QString movementFilterTail(const ProfitFilter& filter, QVariantList* values) {
  QString tail;
  if (!filter.firm.trimmed().isEmpty()) {
    tail += QStringLiteral(" and b.FPFIRM = ?");
    *values << filter.firm.trimmed();
  }
  if (filter.warehouse) {
    tail += QStringLiteral(" and b.FSKLAD = ?");
    *values << *filter.warehouse;
  }
  return tail;
}

struct MovementStatement {
  QString sql;
  QVariantList values;
};

// The sales less the returns, or the receipts of both kinds (purchases and
// write-offs) in one statement, grouped by goods and kind. With `goods`, that item only.
MovementStatement movementStatement(bool sales, const ProfitFilter& filter, std::optional<int> goods) {
  const QString lines = sales ? QStringLiteral("TDDRASCHOD") : QStringLiteral("TDDPRICHOD");
  const QString journal = sales ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
  MovementStatement s;
  // A buyer's return counts against the sales, as in every other report:
  // its lines take away what they carry.
  const QString sums = sales ? QStringLiteral(
                                   "0, sum(iif(b.FREG2 = 1, -a.FKOL, a.FKOL)), sum(iif(b.FREG2 = 1, -a.FSUMRS, "
                                   "a.FSUMRS)), sum(iif(b.FREG2 = 1, -a.FSUMZS, a.FSUMZS))")
                             : QStringLiteral(
                                   "b.FREG2, sum(a.FKOL), cast(null as double precision), "
                                   "cast(null as double precision)");
  // A group's lines are found from its goods, the journal row of each by
  // its number.
  s.sql = filter.group ? QStringLiteral(
                             "select a.FTOVAR, %1 from TNOMENKL n join %2 a on a.FTOVAR = n.FID join %3 b on "
                             "b.FNUMDOC = a.FNUMDOC where n.FGROUP = ? and")
                             .arg(sums, lines, journal)
                       : QStringLiteral("select a.FTOVAR, %1 from %2 a join %3 b on a.FNUMDOC = b.FNUMDOC where")
                             .arg(sums, lines, journal);
  if (filter.group) s.values << *filter.group;
  s.sql += movementJournalWhere(filter, &s.values);
  s.sql += movementFilterTail(filter, &s.values);
  if (goods) {
    s.sql += QStringLiteral(" and a.FTOVAR = ?");
    s.values << *goods;
  }
  s.sql += sales ? QStringLiteral(" group by a.FTOVAR") : QStringLiteral(" group by a.FTOVAR, b.FREG2");
  // The optimiser would walk the period's journal rows whatever the group;
  // a group's lines over every period are far fewer than a year's.
  if (filter.group)
    s.sql += QStringLiteral(
                 " plan sort (join (N index (IDX_TNOMENKL_GROUP_ID), A index (IDX_%1_TOVAR), B index "
                 "(IDX_%2_NUMDOC)))")
                 .arg(lines, journal);
  return s;
}

void readMovements(shell::Db& db, bool sales, const ProfitFilter& filter, std::optional<int> goods,
                   QHash<int, GoodsMovement>* movements, RowCounter* counter) {
  const MovementStatement s = movementStatement(sales, filter, goods);
  QSqlQuery query = db.exec(s.sql, s.values);
  while (shell::Db::next(query)) {
    GoodsMovement& m = (*movements)[query.value(0).toInt()];
    const std::optional<double> quantity =
        query.value(2).isNull() ? std::nullopt : std::optional<double>(query.value(2).toDouble());
    if (sales) {
      m.sold = quantity;
      m.saleSum = roundedSum(query.value(3));
      m.saleCost = roundedSum(query.value(4));
    } else if (query.value(1).toInt() == 0) {
      m.bought = quantity;
    } else {
      m.writtenOff = quantity;
    }
    if (counter) counter->add();
  }
}

QString movedQuantityText(const std::optional<double>& quantity) {
  return quantity ? numberText(*quantity) : QString();
}

Currency movedQuantity(const std::optional<double>& quantity) { return quantity ? roundedSum(*quantity) : Currency(); }

// "quantity=R(price × quantity)".
QString movedText(const std::optional<double>& quantity, Currency price) {
  return movedQuantityText(quantity) + u'=' + amountText((price * movedQuantity(quantity)).rounded(2));
}

}  // namespace

std::optional<ProfitGoods> profitGoods(shell::Db& db, int fid) {
  QSqlQuery query =
      db.exec(QStringLiteral("select FID, FKOD, FDESCR, FCENAZ, FCENAR from TNOMENKL where FID = ?"), {fid});
  if (!shell::Db::next(query)) return std::nullopt;
  return ProfitGoods{query.value(0).toInt(), query.value(1).toString().trimmed(), query.value(2).toString().trimmed(),
                     roundedSum(query.value(3)), roundedSum(query.value(4))};
}

std::vector<ProfitGoods> profitGoodsList(shell::Db& db, const catalog::GoodsListQuery& list, RowCounter* counter) {
  const shell::CursorSource source =
      catalog::goodsCursorSource(list, {QStringLiteral("FID"), QStringLiteral("FKOD"), QStringLiteral("FDESCR"),
                                        QStringLiteral("FCENAZ"), QStringLiteral("FCENAR")});
  const auto goodsOf = [](const QVariantList& v) {
    return ProfitGoods{v[0].toInt(), v[1].toString().trimmed(), v[2].toString().trimmed(), roundedSum(v[3]),
                       roundedSum(v[4])};
  };
  std::vector<ProfitGoods> goods;
  if (source.sortedOrder.isEmpty()) {
    // The rows and order of the list as the picker shows them.
    shell::KeyedCursor cursor(db, source);
    for (const shell::CursorRow& row : cursor.first(std::numeric_limits<int>::max())) {
      goods.push_back(goodsOf(row.values));
      if (counter) counter->add();
    }
    return goods;
  }
  // A group's goods are few: read by the group's index and put in the
  // list's order here (its value, then the key; no value first), where the
  // server's sort of the long name keys costs more than the read itself.
  // A name's order is its first 400 characters padded, then the key (the
  // catalogue's name index): compared here on the column itself, which
  // spares the server building and sending the long key of each row.
  const bool byName = list.orderField == QStringLiteral("FDESCR") || list.orderField == QStringLiteral("FCOMMENT");
  // The name is a column read already: no second copy of it.
  const bool byGoodsName = list.orderField == QStringLiteral("FDESCR");
  QString sql = QStringLiteral("select %1, %2 from %3")
                    .arg(source.columns.join(u','),
                         byGoodsName ? QStringLiteral("''") : (byName ? list.orderField : source.order), source.table);
  if (!source.conditions.isEmpty())
    sql += QStringLiteral(" where (") + source.conditions.join(QStringLiteral(") and (")) + u')';
  QSqlQuery query = db.exec(sql, source.values);
  struct Keyed {
    QVariant order;
    ProfitGoods goods;
  };
  std::vector<Keyed> rows;
  const int orderColumn = static_cast<int>(source.columns.size());
  while (shell::Db::next(query)) {
    QVariantList values;
    for (int c = 0; c < orderColumn; ++c) values << query.value(c);
    QVariant order = byGoodsName ? values[2] : query.value(orderColumn);
    if (byName) order = order.toString().left(400).leftJustified(400, u' ');
    rows.push_back({order, goodsOf(values)});
    if (counter) counter->add();
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Keyed& x, const Keyed& y) {
    if (x.order.isNull() != y.order.isNull()) return x.order.isNull();
    if (x.order.typeId() == QMetaType::QString && y.order.typeId() == QMetaType::QString) {
      const int text = QString::compare(x.order.toString(), y.order.toString());
      return text != 0 ? text < 0 : x.goods.fid < y.goods.fid;
    }
    const QPartialOrdering order = QVariant::compare(x.order, y.order);
    if (order == QPartialOrdering::Less) return true;
    if (order == QPartialOrdering::Greater) return false;
    return x.goods.fid < y.goods.fid;
  });
  goods.reserve(rows.size());
  for (Keyed& row : rows) goods.push_back(std::move(row.goods));
  return goods;
}

GoodsMovement goodsMovement(shell::Db& db, int goods, const ProfitFilter& filter) {
  QHash<int, GoodsMovement> movements;
  for (bool sales : {false, true}) readMovements(db, sales, filter, goods, &movements, nullptr);
  return movements.value(goods);
}

QHash<int, GoodsMovement> goodsMovements(shell::Db& db, const ProfitFilter& filter, RowCounter* counter) {
  QHash<int, GoodsMovement> movements;
  for (bool sales : {false, true}) readMovements(db, sales, filter, std::nullopt, &movements, counter);
  return movements;
}

ProfitRow profitRow(const ProfitGoods& goods, const GoodsMovement& m) {
  ProfitRow row{goods, m, {}, {}, {}};
  const Currency sold = movedQuantity(m.sold);
  const Currency expectedSum = goods.price * sold;
  row.profit = (m.saleSum - m.saleCost).rounded(2);
  row.expected = (expectedSum - m.saleCost).rounded(2);
  row.shortfall = (expectedSum - m.saleSum).rounded(2);
  return row;
}

QString profitCell(const ProfitRow& row, int column) {
  const ProfitGoods& goods = row.goods;
  const GoodsMovement& m = row.movement;
  switch (column) {
    case 0:
      return goods.name;
    case 1:
      return goods.code;
    case 2:
      return amountText(goods.cost);
    case 3:
      return amountText(goods.price);
    case 4:
      return movedText(m.bought, goods.cost);
    case 5:
      return movedText(m.sold, goods.price);
    case 6:
      return amountText(row.profit);
    case 7:
      return amountText(row.expected);
    case 8:
      return amountText(row.shortfall);
    case 9:
      return movedText(m.writtenOff, goods.price);
    default:
      return {};
  }
}

std::optional<int> goodsListGroup(const catalog::GoodsListQuery& list) {
  return catalog::isGroupRows(list.rows) ? std::optional<int>(list.key) : std::nullopt;
}

std::vector<ProfitRow> groupProfit(shell::Db& db, const std::vector<ProfitGoods>& goods, const ProfitFilter& filter,
                                   RowCounter* counter) {
  const QHash<int, GoodsMovement> movements = goodsMovements(db, filter, counter);
  std::vector<ProfitRow> rows;
  rows.reserve(goods.size());
  for (const ProfitGoods& item : goods) rows.push_back(profitRow(item, movements.value(item.fid)));
  return rows;
}

QStringList profitCsvLines(int rows, int columns, const std::function<QString(int row, int column)>& cell) {
  QStringList lines;
  lines.reserve(std::max(0, rows));
  for (int r = 0; r < rows; ++r) {
    QString line;
    for (int c = 0; c < columns; ++c) {
      if (c > 0) line += u';';
      line += quotedCell(cell(r, c));
    }
    lines << line;
  }
  return lines;
}

}  // namespace reports
