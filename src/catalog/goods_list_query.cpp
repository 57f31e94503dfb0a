#include "catalog/goods_list_query.h"

#include "catalog/goods_record.h"
#include "shell/db.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace catalog {

namespace {

const QString kGoodsGenerator = QStringLiteral("GEN_TNOMENKL_ID");

// A typed text longer than its column would make the server refuse the
// statement; as a wider text it simply matches nothing.
const QString kText = QStringLiteral("cast(? as varchar(1000))");

struct Where {
  QStringList conditions;
  QVariantList values;

  QString text() const {
    return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
  }
};

Where goodsWhere(const GoodsListQuery& q) {
  Where w;
  switch (q.rows) {
    case GoodsRows::NotDeleted:
      w.conditions << QStringLiteral("FUD<>1");
      break;
    case GoodsRows::Deleted:
      w.conditions << QStringLiteral("FUD=1");
      break;
    case GoodsRows::Live:
      w.conditions << QStringLiteral("FUD=0");
      break;
    case GoodsRows::Property:
      // CONTAINING would ignore case; the list has always matched case as typed.
      w.conditions << QStringLiteral("FUD=0") << QStringLiteral("FSROK like ") + kText;
      w.values << QStringLiteral("%") + q.text + QStringLiteral("%");
      break;
    case GoodsRows::Group:
      w.conditions << QStringLiteral("FUD=0") << QStringLiteral("FGROUP=?");
      w.values << q.key;
      if (q.unitToo) {
        w.conditions << QStringLiteral("FIZM=") + kText;
        w.values << q.text;
      }
      break;
    case GoodsRows::Warehouse:
      w.conditions << QStringLiteral("FUD<>1") << QStringLiteral("FSKLAD=?");
      w.values << q.key;
      break;
    case GoodsRows::Unit:
      w.conditions << QStringLiteral("FIZM=") + kText;
      w.values << q.text;
      break;
    case GoodsRows::All:
      break;
    case GoodsRows::NotDeletedGroup:
    case GoodsRows::NotDeletedGroupProperty:
      w.conditions << QStringLiteral("FUD<>1") << QStringLiteral("FGROUP=?");
      w.values << q.key;
      if (q.rows == GoodsRows::NotDeletedGroupProperty) {
        w.conditions << QStringLiteral("FSROK like ") + kText;
        w.values << QStringLiteral("%") + q.text + QStringLiteral("%");
      }
      break;
    case GoodsRows::NotDeletedProperty:
      w.conditions << QStringLiteral("FUD<>1") << QStringLiteral("FSROK like ") + kText;
      w.values << QStringLiteral("%") + q.text + QStringLiteral("%");
      break;
    case GoodsRows::OnSale:
    case GoodsRows::OnSaleGroup:
      w.conditions << QStringLiteral("FUD=0") << QStringLiteral("FDEL<>1");
      if (q.rows == GoodsRows::OnSaleGroup) {
        w.conditions << QStringLiteral("FGROUP=?");
        w.values << q.key;
      }
      break;
  }
  switch (q.stock) {
    case GoodsStock::Any:
      break;
    case GoodsStock::Kept:
      w.conditions << goodsStockExpression(q.stockWarehouse) + QStringLiteral(" is not null");
      break;
    case GoodsStock::AboveZero:
      w.conditions << goodsStockExpression(q.stockWarehouse) + QStringLiteral(" > 0");
      break;
  }
  return w;
}

}  // namespace

bool isGroupRows(GoodsRows rows) {
  return rows == GoodsRows::Group || rows == GoodsRows::NotDeletedGroup || rows == GoodsRows::NotDeletedGroupProperty ||
         rows == GoodsRows::OnSaleGroup;
}

namespace {

const QString kFid = QStringLiteral("FID");
const QString kStock = QStringLiteral("FITOGO");

bool isNumberColumn(const QString& field) {
  static const QStringList numbers{QStringLiteral("FKOLUP"),  QStringLiteral("FCENAR"),  QStringLiteral("FCENAZ"),
                                   QStringLiteral("FSKIDKA"), QStringLiteral("FMINOST"), QStringLiteral("FEMK"),
                                   QStringLiteral("FOST"),    QStringLiteral("FCENAO"),  kStock};
  return numbers.contains(field);
}

bool isIntegerColumn(const QString& field) {
  static const QStringList integers{QStringLiteral("FID"),    QStringLiteral("FGROUP"), QStringLiteral("FUD"),
                                    QStringLiteral("FSKLAD"), QStringLiteral("FDEL"),   QStringLiteral("FIDIM")};
  return integers.contains(field);
}

// The order through an expression no index matches: the server sorts the
// rows the conditions found instead of walking the order's index.
QString unindexedOrder(const QString& order, const QString& field) {
  const QString name = field.isEmpty() ? kFid : field;
  return order + (isNumberColumn(name) || isIntegerColumn(name) ? QStringLiteral("+0") : QStringLiteral("||''"));
}

}  // namespace

QString goodsOrderExpression(const QString& field) {
  // Must match the expression indexes of db/create.sql letter for letter.
  if (field == QStringLiteral("FDESCR") || field == QStringLiteral("FCOMMENT"))
    return QStringLiteral("cast(coalesce(substring(%1 from 1 for 400), '') as char(400)) || lpad(FID, 10, '0')")
        .arg(field);
  if (field == kStock) return goodsStockExpression();
  return field;
}

namespace {

// The balance today of one kept row K of TOSTATOK_LAST: its own when it is
// dated up to today, else the newest ledger row of its pair dated up to
// today, NULL when there is none.
const QString kKeptRowBalance = QStringLiteral(
    "iif(K.FDATE <= current_date, K.FITOGO, "
    "(select first 1 O.FITOGO from TOSTATOK O where O.FTOVAR = K.FTOVAR and O.FSCLAD = K.FSCLAD "
    "and O.FDATE + 0 <= current_date order by O.FTOVAR desc, O.FSCLAD desc, O.FID desc))");

}  // namespace

// One look-up of the goods' kept rows by IDX_TOSTATOK_LAST_TOVAR: the
// ledger is walked only for a pair posted ahead of today, down from its
// newest row to the first one dated up to today (as SP_OSTATOK_ID finds it).
QString goodsStockExpression(std::optional<int> warehouse) {
  // The warehouse is a key of our own, an integer: written as a number it
  // lets the expression stand in the columns, where no value is bound.
  const QString oneWarehouse = !warehouse ? QString() : QStringLiteral(" and K.FSCLAD = %1").arg(*warehouse);
  return QStringLiteral("(select sum(") + kKeptRowBalance +
         QStringLiteral(") from TOSTATOK_LAST K where K.FTOVAR = TNOMENKL.FID") + oneWarehouse + QLatin1Char(')');
}

namespace {

// What a row keeps of a field: the stock and the picker's FTOVAR (the goods
// key of a stock row) are no columns of TNOMENKL.
QString goodsColumnExpression(const GoodsListQuery& query, const QString& field) {
  if (field == kStock)
    return query.stock == GoodsStock::Any ? QStringLiteral("cast(null as double precision)")
                                          : goodsStockExpression(query.stockWarehouse);
  if (field == QStringLiteral("FTOVAR")) return kFid;
  return field;
}

}  // namespace

shell::CursorSource goodsCursorSource(const GoodsListQuery& query, const QStringList& columns) {
  const Where w = goodsWhere(query);
  shell::CursorSource source;
  source.table = QStringLiteral("TNOMENKL");
  source.conditions = w.conditions;
  source.values = w.values;
  for (const QString& column : columns) source.columns << goodsColumnExpression(query, column);
  // A list without an order has no defined storage order to keep: it is
  // read in key order, which the primary key walks both ways.
  const QString field = query.orderField.isEmpty() ? kFid : query.orderField;
  source.order = field == kStock ? goodsStockExpression(query.stockWarehouse) : goodsOrderExpression(field);
  // The name orders hold the key; the stock does not.
  source.orderIsUnique = field == kFid || (source.order != field && field != kStock);
  if (isNumberColumn(field))
    source.lowest = -1.0e308;
  else if (isIntegerColumn(field))
    source.lowest = std::numeric_limits<int>::min();
  else
    source.lowest = QString(QChar(0));
  // A group's goods are few: sorting them is cheaper than walking the whole
  // order index to find them, so the order goes through an expression there.
  if (isGroupRows(query.rows) && field != kFid) source.sortedOrder = unindexedOrder(source.order, field);
  return source;
}

shell::CursorSource goodsListSource(shell::Db& db, const GoodsListQuery& query, const QStringList& columns) {
  if (query.orderField != kStock || query.stock == GoodsStock::Any || query.stockWarehouse || isGroupRows(query.rows))
    return goodsCursorSource(query, columns);
  // A goods item with a kept row dated ahead (or undated) counts that row
  // by an older one today: its total is not its stock. One probe.
  const QVariant ahead =
      db.scalar(QStringLiteral("select first 1 1 from TOSTATOK_GOODS where STOCK_AHEAD > current_date"));
  if (ahead.isValid() && !ahead.isNull()) return goodsCursorSource(query, columns);

  GoodsListQuery goodsOnly = query;
  goodsOnly.stock = GoodsStock::Any;
  const Where w = goodsWhere(goodsOnly);
  shell::CursorSource source;
  // Joined on the left, the totals come first, in their index's order, and
  // each one's goods row by its key; the list's conditions name the goods'
  // columns, which the totals' own names leave alone.
  source.table = QStringLiteral("TOSTATOK_GOODS G left join TNOMENKL on TNOMENKL.FID = G.STOCK_TOVAR");
  source.conditions = w.conditions;
  source.values = w.values;
  source.conditions << QStringLiteral("TNOMENKL.FID is not null")
                    << (query.stock == GoodsStock::AboveZero ? QStringLiteral("G.STOCK_SUM > 0")
                                                             : QStringLiteral("G.STOCK_SUM is not null"));
  for (const QString& column : columns)
    source.columns << (column == kStock ? QStringLiteral("G.STOCK_SUM") : goodsColumnExpression(query, column));
  source.order = QStringLiteral("G.STOCK_SUM");
  source.key = QStringLiteral("G.STOCK_TOVAR");
  source.lowest = -1.0e308;
  return source;
}

namespace {

// What goodsOrderExpression makes of a name on the server: its first 400
// characters padded with blanks to 400, then the key in ten digits.
QString nameOrderValue(const QVariant& name, qint64 fid) {
  const QString text = name.isNull() ? QString() : name.toString();
  constexpr int kHead = 400;
  qsizetype end = 0;
  int characters = 0;
  while (end < text.size() && characters < kHead) {
    end += QChar::isHighSurrogate(text.at(end).unicode()) && end + 1 < text.size() ? 2 : 1;
    ++characters;
  }
  return text.left(end) + QString(kHead - characters, u' ') + QString::number(fid).rightJustified(10, u'0');
}

enum class OrderKind { Key, Number, Name };

std::optional<OrderKind> orderKindOf(const QString& field) {
  if (field.isEmpty() || field == kFid) return OrderKind::Key;
  if (field == QStringLiteral("FDESCR") || field == QStringLiteral("FCOMMENT")) return OrderKind::Name;
  if (isNumberColumn(field) || isIntegerColumn(field)) return OrderKind::Number;
  return std::nullopt;
}

struct StockRow {
  shell::CursorRow row;
  QVariant orderValue;  // the order's column as read, for Number and Name
  double stock = 0;
  bool hasStock = false;
  QByteArray nameKey;  // Name: the order value's bytes, which the server compares
};

}  // namespace

std::optional<std::vector<shell::CursorRow>> readGroupStock(shell::Db& db, const GoodsListQuery& query,
                                                            const QStringList& columns, int mostRows) {
  if (!isGroupRows(query.rows) || query.stock == GoodsStock::Any) return std::nullopt;
  const QString field = query.orderField.isEmpty() ? kFid : query.orderField;
  const std::optional<OrderKind> kind = orderKindOf(field);
  if (!kind) return std::nullopt;

  GoodsListQuery goodsOnly = query;
  goodsOnly.stock = GoodsStock::Any;
  const Where w = goodsWhere(goodsOnly);
  // The kept rows come through a derived table of their own names, so the
  // list's conditions name the goods' columns alone; joined on the left, the
  // group's goods are found first, by their index, and their kept rows by
  // theirs (an inner join lets the optimiser walk every kept row first).
  //
  // A name comes without the blanks that pad it (the list shows names
  // trimmed, and the order pads them again): the engine spends more on
  // handing over a padded CHAR than on reading the row.
  const auto expression = [&](const QString& column) {
    return column == QStringLiteral("FDESCR") ? QStringLiteral("trim(trailing from FDESCR)")
                                              : goodsColumnExpression(query, column);
  };
  QStringList selected;
  for (const QString& column : columns)
    if (column != kStock) selected << expression(column);
  const bool orderIsStock = field == kStock;
  // The order's column, read once when the list shows it too.
  qsizetype orderAt = -1;
  if (*kind != OrderKind::Key && !orderIsStock) {
    orderAt = selected.indexOf(expression(field));
    if (orderAt < 0) {
      orderAt = selected.size();
      selected << expression(field);
    }
  }
  selected << kFid << QStringLiteral("S.STOCK_KEPT");
  const QString sql =
      QStringLiteral("select ") + selected.join(u',') +
      QStringLiteral(" from TNOMENKL left join (select K.FTOVAR as STOCK_TOVAR, ") + kKeptRowBalance +
      QStringLiteral(" as STOCK_KEPT from TOSTATOK_LAST K") +
      (query.stockWarehouse ? QStringLiteral(" where K.FSCLAD = %1").arg(*query.stockWarehouse) : QString()) +
      QStringLiteral(") S on S.STOCK_TOVAR = TNOMENKL.FID") + w.text();

  std::vector<StockRow> rows;
  QHash<qint64, size_t> rowOfKey;
  {
    shell::PreparedQuery read = db.execPrepared(sql, w.values);
    const int fidAt = static_cast<int>(selected.size()) - 2;
    while (read.next()) {
      const qint64 fid = read.value(fidAt).toLongLong();
      auto at = rowOfKey.find(fid);
      if (at == rowOfKey.end()) {
        if (static_cast<int>(rows.size()) >= mostRows) return std::nullopt;
        StockRow added;
        added.row.position.key = fid;
        int c = 0;
        for (const QString& column : columns) added.row.values << (column == kStock ? QVariant() : read.value(c++));
        if (orderAt >= 0) added.orderValue = read.value(static_cast<int>(orderAt));
        at = rowOfKey.insert(fid, rows.size());
        rows.push_back(std::move(added));
      }
      const QVariant kept = read.value(fidAt + 1);
      if (kept.isNull()) continue;
      StockRow& row = rows[*at];
      // Summed in the order the kept rows come, which is the sum's own.
      row.stock = row.hasStock ? row.stock + kept.toDouble() : kept.toDouble();
      row.hasStock = true;
    }
  }

  // The list's stock rule, as the statement's condition would apply it.
  std::erase_if(rows, [&](const StockRow& row) {
    return !row.hasStock || (query.stock == GoodsStock::AboveZero && !(row.stock > 0));
  });
  const qsizetype stockAt = columns.indexOf(kStock);
  for (StockRow& row : rows) {
    const QVariant stock = QVariant(row.stock);
    if (stockAt >= 0) row.row.values[stockAt] = stock;
    const QVariant key = QVariant(static_cast<int>(row.row.position.key));
    switch (*kind) {
      case OrderKind::Key:
        row.row.position.order = key;
        break;
      case OrderKind::Number:
        row.row.position.order = orderIsStock ? stock : row.orderValue;
        break;
      case OrderKind::Name: {
        const QString value = nameOrderValue(row.orderValue, row.row.position.key);
        row.nameKey = value.toUtf8();
        row.row.position.order = value;
        break;
      }
    }
  }
  // The server's order: names by their bytes (UTF-8 in code point order);
  // numbers with NULL first, then by key.
  std::sort(rows.begin(), rows.end(), [&](const StockRow& a, const StockRow& b) {
    switch (*kind) {
      case OrderKind::Key:
        return a.row.position.key < b.row.position.key;
      case OrderKind::Name:
        return a.nameKey < b.nameKey;
      case OrderKind::Number: {
        const QVariant& x = a.row.position.order;
        const QVariant& y = b.row.position.order;
        if (x.isNull() != y.isNull()) return x.isNull();
        if (!x.isNull() && x.toDouble() != y.toDouble()) return x.toDouble() < y.toDouble();
        return a.row.position.key < b.row.position.key;
      }
    }
    return false;
  });
  std::vector<shell::CursorRow> result;
  result.reserve(rows.size());
  for (StockRow& row : rows) result.push_back(std::move(row.row));
  return result;
}

namespace {

// The statement's text for the print window: the order as the operator chose it.
QString goodsOrder(const GoodsListQuery& q) {
  if (q.orderField.isEmpty()) return {};
  return QStringLiteral(" order by ") + q.orderField + QStringLiteral(" asc");
}

const QStringList& groupColumns() {
  static const QStringList columns{QStringLiteral("FID"), QStringLiteral("FKOD"),   QStringLiteral("FDESCR"),
                                   QStringLiteral("FUD"), QStringLiteral("FSKLAD"), QStringLiteral("FIZM"),
                                   QStringLiteral("F1C"), QStringLiteral("FPARENT")};
  return columns;
}

Where groupWhere(const GroupListQuery& q) {
  Where w;
  switch (q.rows) {
    case GroupRows::NotDeleted:
      w.conditions << QStringLiteral("FUD<>1");
      break;
    case GroupRows::Deleted:
      w.conditions << QStringLiteral("FUD=1");
      break;
    case GroupRows::Warehouse:
      w.conditions << QStringLiteral("FUD<>1") << QStringLiteral("FSKLAD=?");
      w.values << q.key;
      break;
    case GroupRows::Unit:
      w.conditions << QStringLiteral("FIZM=") + kText;
      w.values << q.text;
      break;
    case GroupRows::All:
      break;
    case GroupRows::Live:
      w.conditions << QStringLiteral("FUD=0");
      break;
  }
  return w;
}

GoodsListQuery goods(GoodsRows rows, bool byName) {
  GoodsListQuery q;
  q.rows = rows;
  if (byName) q.orderField = QStringLiteral("FDESCR");
  return q;
}

GroupListQuery groups(GroupRows rows, bool byName) {
  GroupListQuery q;
  q.rows = rows;
  if (byName) q.orderField = QStringLiteral("FDESCR");
  return q;
}

// The first row of `list` in its own order (key last, as the goods list
// reads its rows; a list without an order goes by key) that meets
// `condition`. The rows meeting it are counted first, up to a few hundred,
// without an order: the condition's index finds them. One row is the answer;
// a few are sorted (an order the order's index cannot serve, so the server
// sorts them rather than walking the order's index from its start looking
// for them); only many are read in the order through its index, where one
// lies near its start. Where the condition's index finds one row or none
// nearly always (`usuallyOne`: a barcode, a key), at most two are counted.
// `value` binds the condition's one "?", or a list its several.
std::optional<int> firstListed(shell::Db& db, const GoodsListQuery& list, const QString& condition,
                               const QVariant& value, bool usuallyOne) {
  constexpr int kSortedUpTo = 300;
  Where w = goodsWhere(list);
  w.conditions << QLatin1Char('(') + condition + QLatin1Char(')');
  if (value.typeId() == QMetaType::QVariantList)
    w.values << value.toList();
  else
    w.values << value;
  const int few = usuallyOne ? 2 : kSortedUpTo + 1;
  int found = 0;
  QVariant fid;
  {
    shell::PreparedQuery rows =
        db.execPrepared(QStringLiteral("select first %1 FID from TNOMENKL").arg(few) + w.text(), w.values);
    while (rows.next()) {
      if (found++ == 0) fid = rows.value(0);
    }
  }
  if (found > 1) {
    shell::CursorSource source = goodsCursorSource(list, {});
    if (found < few && source.sortedOrder.isEmpty()) source.sortedOrder = unindexedOrder(source.order, list.orderField);
    const shell::KeyedCursor cursor(db, source);
    fid = db.scalarPrepared(QStringLiteral("select first 1 FID from TNOMENKL") + w.text() + cursor.orderBy(false),
                            w.values);
  }
  if (!fid.isValid() || fid.isNull()) return std::nullopt;
  return fid.toInt();
}

}  // namespace

QString GoodsListQuery::sql() const {
  return QStringLiteral("select * from TNOMENKL") + goodsWhere(*this).text() + goodsOrder(*this);
}

QVariantList GoodsListQuery::values() const { return goodsWhere(*this).values; }

QString GoodsListQuery::printSql() const {
  QStringList selected;
  for (const QString& column : goodsColumns())
    selected << (column == QLatin1String("FOST")
                     ? QStringLiteral("coalesce(%1, 0) as FOST").arg(goodsStockExpression(stockWarehouse))
                     : QStringLiteral("TNOMENKL.") + column);
  return QStringLiteral("select ") + selected.join(u',') + QStringLiteral(" from TNOMENKL") + goodsWhere(*this).text() +
         goodsOrder(*this);
}

GoodsListQuery openingGoodsList() { return goods(GoodsRows::NotDeleted, true); }

GoodsListQuery deletedGoodsView(bool showDeletedGoods) {
  return goods(showDeletedGoods ? GoodsRows::Live : GoodsRows::Deleted, false);
}

GoodsListQuery propertyFilter(bool propertyFilterOn, const QString& typed) {
  if (propertyFilterOn) return goods(GoodsRows::Live, true);
  GoodsListQuery q = goods(GoodsRows::Property, true);
  q.text = typed.trimmed();
  return q;
}

GoodsListQuery groupFilter(bool groupFilterOn, int groupFid, bool unitFilterTicked, const QString& unit) {
  if (groupFilterOn) return goods(GoodsRows::Live, true);
  GoodsListQuery q = goods(GoodsRows::Group, true);
  q.key = groupFid;
  q.unitToo = unitFilterTicked;
  if (unitFilterTicked) q.text = unit;
  return q;
}

std::optional<GoodsListQuery> groupClicked(bool groupFilterOn, int groupFid) {
  if (!groupFilterOn) return std::nullopt;
  return groupFilter(false, groupFid, false, {});
}

GoodsListQuery warehouseFilter(bool ticked, int skladFid) {
  GoodsListQuery q = goods(ticked ? GoodsRows::Warehouse : GoodsRows::NotDeleted, false);
  if (ticked) q.key = skladFid;
  return q;
}

GoodsListQuery unitFilter(bool ticked, const QString& unit) {
  GoodsListQuery q = goods(ticked ? GoodsRows::Unit : GoodsRows::All, false);
  if (ticked) q.text = unit;
  return q;
}

std::optional<GoodsListQuery> sortedBy(const GoodsListQuery& query, const QString& field) {
  const QString name = field.trimmed().toUpper();
  if (!goodsColumns().contains(name)) return std::nullopt;
  GoodsListQuery sorted = query;
  sorted.orderField = name == QStringLiteral("FKOD") ? QStringLiteral("FID") : name;
  return sorted;
}

QString GroupListQuery::sql() const {
  QString order;
  if (!orderField.isEmpty()) order = QStringLiteral(" order by ") + orderField + QStringLiteral(" asc");
  return QStringLiteral("select * from TPGROUP") + groupWhere(*this).text() + order;
}

QVariantList GroupListQuery::values() const { return groupWhere(*this).values; }

GroupListQuery openingGroupList() { return groups(GroupRows::NotDeleted, true); }

GroupListQuery deletedGroupsView(bool showDeletedGroups) {
  return groups(showDeletedGroups ? GroupRows::NotDeleted : GroupRows::Deleted, false);
}

GroupListQuery groupWarehouseFilter(bool ticked, int skladFid) {
  GroupListQuery q = groups(ticked ? GroupRows::Warehouse : GroupRows::NotDeleted, true);
  if (ticked) q.key = skladFid;
  return q;
}

GroupListQuery groupUnitFilter(bool ticked, const QString& unit) {
  GroupListQuery q = groups(ticked ? GroupRows::Unit : GroupRows::All, false);
  if (ticked) q.text = unit.trimmed();
  return q;
}

GroupListQuery groupTreeList() { return groups(GroupRows::Live, true); }

std::optional<GroupListQuery> sortedBy(const GroupListQuery& query, const QString& field) {
  const QString name = field.trimmed().toUpper();
  if (!groupColumns().contains(name)) return std::nullopt;
  GroupListQuery sorted = query;
  sorted.orderField = name;
  return sorted;
}

qint64 highestGoodsKey(shell::Db& db) { return db.generatorValue(kGoodsGenerator); }

std::optional<int> parseGoodsKey(const QString& typed) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
  const QString text = typed.trimmed();
  if (!digits.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const int key = text.toInt(&ok);
  if (!ok) return std::nullopt;
  return key;
}

std::optional<int> findByBarcode(shell::Db& db, const GoodsListQuery& list, const QString& scanned) {
  const QString extraFrom = QStringLiteral(" FKOD from TSHKOD where FSHKOD=") + kText;
  const QVariant extra =
      db.firstOfFew(QStringLiteral("select first 2") + extraFrom,
                    QStringLiteral("select first 1") + extraFrom + QStringLiteral(" order by FID"), {scanned});
  if (extra.isValid()) {
    // An extra barcode whose goods code is no key names no goods item.
    const std::optional<int> fid = parseGoodsKey(extra.toString());
    if (!fid) return std::nullopt;
    return firstListed(db, list, QStringLiteral("FID=?"), *fid, true);
  }
  return firstListed(db, list, QStringLiteral("FSHKOD starting with ") + kText, scanned, true);
}

std::optional<int> findByTypeAhead(shell::Db& db, const GoodsListQuery& list, const QString& field,
                                   const QString& text) {
  const QString name = field.trimmed().toUpper();
  if (name != QStringLiteral("FKOD") && name != QStringLiteral("FDESCR") && name != QStringLiteral("FSHKOD2"))
    return std::nullopt;
  if (name == list.orderField && !text.isEmpty()) {
    // The rows beginning with the text lie together in the order: the first
    // row at or past the text is the one, when it begins with it.
    shell::KeyedCursor cursor(db, goodsCursorSource(list, {name}));
    const std::optional<shell::CursorRow> row = cursor.firstAtLeast(text);
    if (!row || !row->values.front().toString().startsWith(text)) return std::nullopt;
    return static_cast<int>(row->position.key);
  }
  return firstListed(db, list, name + QStringLiteral(" starting with ") + kText, text, false);
}

std::optional<int> findByKeyPrefix(shell::Db& db, const GoodsListQuery& list, const QString& digits) {
  // The keys whose digits begin with `digits` are ranges of the key: d, d0
  // to d9, d00 to d99 and on up to the largest key, which the primary key
  // finds, where the key's text would be computed row by row.
  static const QRegularExpression number(QStringLiteral("^[0-9]{1,10}$"));
  if (!number.match(digits).hasMatch()) return std::nullopt;
  if (digits.startsWith(u'0')) {
    if (digits != QStringLiteral("0")) return std::nullopt;
    return firstListed(db, list, QStringLiteral("FID = ?"), 0, true);
  }
  constexpr qint64 kLargestKey = std::numeric_limits<qint32>::max();
  QStringList ranges;
  QVariantList bounds;
  for (qint64 low = digits.toLongLong(), width = 1; low <= kLargestKey; low *= 10, width *= 10) {
    ranges << QStringLiteral("FID between ? and ?");
    bounds << low << std::min(kLargestKey, low + width - 1);
  }
  if (ranges.isEmpty()) return std::nullopt;
  return firstListed(db, list, ranges.join(QStringLiteral(" or ")), bounds, false);
}

std::optional<int> findByPrice(shell::Db& db, const GoodsListQuery& list, double price) {
  return firstListed(db, list, QStringLiteral("FCENAR = ?"), price, false);
}

QString typeAheadAppend(const QString& current, const QString& typed) {
  if (current.toUtf8().size() >= 10) return current;
  return current + typed;
}

void readGoodsNameLists(shell::Db& db, GoodsNameLists& into) {
  into = {};
  QSqlQuery goods = db.exec(QStringLiteral("select fid, fdescr from tnomenkl order by fid"));
  while (shell::Db::next(goods)) {
    into.fids << goods.value(0).toString();
    into.names << goods.value(1).toString().trimmed().toUpper();
  }
}

}  // namespace catalog
