#include "stock/ost_balances.h"

#include "shell/db.h"
#include "shell/db_error.h"
#include "stock/stock_on_date.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>

namespace stock {

namespace {

constexpr const char* kFields[] = {"FKOD",   "FDESCR", "FUP",   "FCENAZ", "FCENAR",        "FITOGO",
                                   "FSUMZS", "FSUMRS", "FDATE", "FGROUP", "F_GROUP_DESCR", "FSHKOD2"};

// Columns: FTOVAR, FKOD, FDESCR, FUP, FCENAZ, FCENAR, FITOGO, FSUMZS, FSUMRS, FDATE, FGROUP, then the group's
// name (unless `groupNames` gives it), FSHKOD2, FSCLAD.
BalanceRow rowFrom(const QSqlQuery& query, const QHash<int, QString>* groupNames = nullptr) {
  BalanceRow row;
  row.goods = query.value(0).toInt();
  row.code = query.value(1).toString().trimmed();
  row.name = query.value(2).toString().trimmed();
  row.packs = query.value(3).toInt();
  row.cost = Currency::fromVariant(query.value(4));
  row.price = Currency::fromVariant(query.value(5));
  row.balance = Currency::fromVariant(query.value(6));
  row.costSum = Currency::fromVariant(query.value(7));
  row.priceSum = Currency::fromVariant(query.value(8));
  row.date = query.value(9).toDate();
  row.group = query.value(10).toInt();
  const int next = groupNames ? 11 : 12;
  row.groupName = groupNames ? groupNames->value(row.group) : query.value(11).toString().trimmed();
  row.article = query.value(next).toString().trimmed();
  row.warehouse = query.value(next + 1).toInt();
  return row;
}

// Sum of exact products (eight places) to the kopeck, halves to the even one.
Currency roundedToKopecks(__int128 units8) {
  constexpr __int128 step = 1'000'000;  // one kopeck in eight places
  __int128 whole = units8 / step;
  const __int128 rest = units8 % step;
  const __int128 twice = (rest < 0 ? -rest : rest) * 2;
  if (twice > step || (twice == step && (whole % 2 != 0))) whole += units8 < 0 ? -1 : 1;
  return Currency::fromUnits(static_cast<std::int64_t>(whole * 100));
}

__int128 product(Currency a, Currency b) { return static_cast<__int128>(a.units()) * b.units(); }

// The group names read once and merged here, as a left join would give them
// (goods whose group row is gone stay listed, without a name): a look-up per
// row in the server, and a text per row through the driver, cost more than
// the rest of the read. Rows share each group's text.
QHash<int, QString> readGroupNames(shell::Db& db) {
  QHash<int, QString> groupNames;
  QSqlQuery groupQuery = db.exec(QStringLiteral("select FID, FDESCR from TPGROUP"));
  while (shell::Db::next(groupQuery))
    groupNames.insert(groupQuery.value(0).toInt(), groupQuery.value(1).toString().trimmed());
  return groupNames;
}

// Equal names in the order of goods keys.
void sortByName(std::vector<BalanceRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const BalanceRow& a, const BalanceRow& b) {
    return a.name < b.name || (a.name == b.name && a.goods < b.goods);
  });
}

}  // namespace

std::optional<BalanceColumn> balanceColumn(const QString& field) {
  for (int i = 0; i < static_cast<int>(std::size(kFields)); ++i)
    if (field.compare(QLatin1String(kFields[i]), Qt::CaseInsensitive) == 0) return static_cast<BalanceColumn>(i);
  return std::nullopt;
}

QString selectionProblem(const BalanceSelection& selection) {
  if (!selection.date.isValid()) return QStringLiteral("Неверная дата остатков.");
  if (selection.warehouse < 0) return QStringLiteral("Не выбран склад.");
  return {};
}

BalanceList::BalanceList(std::vector<BalanceRow> rows, BalanceKind kind) : rows_(std::move(rows)), kind_(kind) {
  // A selection comes ordered by name already: its ranks are one pass.
  std::vector<int> byName(rows_.size());
  std::iota(byName.begin(), byName.end(), 0);
  const auto nameLess = [this](int a, int b) {
    return rows_[static_cast<size_t>(a)].name < rows_[static_cast<size_t>(b)].name;
  };
  if (!std::is_sorted(byName.begin(), byName.end(), nameLess)) std::stable_sort(byName.begin(), byName.end(), nameLess);
  nameRank_.assign(rows_.size(), 0);
  int rank = 0;
  for (size_t i = 0; i < byName.size(); ++i) {
    if (i > 0 && nameLess(byName[i - 1], byName[i])) ++rank;
    nameRank_[static_cast<size_t>(byName[i])] = rank;
  }
  refilter();
}

void BalanceList::setHideZero(bool hide) {
  hideZero_ = hide;
  refilter();
}

void BalanceList::refilter() {
  shown_.clear();
  shown_.reserve(rows_.size());
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
    if (!hideZero_ || !rows_[static_cast<size_t>(i)].balance.isZero()) shown_.push_back(i);
}

void BalanceList::sortBy(BalanceColumn column) {
  // Rows are reordered in place so the filter's view follows them.
  const auto less = [column](const BalanceRow& a, const BalanceRow& b) {
    switch (column) {
      case BalanceColumn::Code:
        return a.code < b.code;
      case BalanceColumn::Name:
        return a.name < b.name;
      case BalanceColumn::Packs:
        return a.packs < b.packs;
      case BalanceColumn::Cost:
        return a.cost < b.cost;
      case BalanceColumn::Price:
        return a.price < b.price;
      case BalanceColumn::Balance:
        return a.balance < b.balance;
      case BalanceColumn::CostSum:
        return a.costSum < b.costSum;
      case BalanceColumn::PriceSum:
        return a.priceSum < b.priceSum;
      case BalanceColumn::Date:
        return a.date < b.date;
      case BalanceColumn::Group:
        return a.group < b.group;
      case BalanceColumn::GroupName:
        return a.groupName < b.groupName;
      case BalanceColumn::Article:
        return a.article < b.article;
    }
    return false;
  };
  // A list in name order already (as every selection comes) stays as it is:
  // the stable sort would give the same order.
  if (column == BalanceColumn::Name && std::is_sorted(nameRank_.begin(), nameRank_.end())) return;
  // The rows' places are sorted, and each row moved once after: moving rows
  // with their texts at every step of the sort cost most of its time.
  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  if (column == BalanceColumn::Name)
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
      return nameRank_[static_cast<size_t>(a)] < nameRank_[static_cast<size_t>(b)];
    });
  else
    std::stable_sort(order.begin(), order.end(), [this, &less](int a, int b) {
      return less(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(b)]);
    });
  std::vector<BalanceRow> sorted;
  sorted.reserve(rows_.size());
  std::vector<int> ranks;
  ranks.reserve(rows_.size());
  for (const int from : order) {
    sorted.push_back(std::move(rows_[static_cast<size_t>(from)]));
    ranks.push_back(nameRank_[static_cast<size_t>(from)]);
  }
  rows_ = std::move(sorted);
  nameRank_ = std::move(ranks);
  refilter();
}

void BalanceList::sortForPrint() {
  sortBy(BalanceColumn::Name);
  sortBy(BalanceColumn::Group);
}

void BalanceList::sortForPriceList() { sortBy(BalanceColumn::Group); }

BalanceTotals BalanceList::totals() const {
  __int128 purchase = 0;
  __int128 retail = 0;
  constexpr std::int64_t scale = Currency::kScale;
  for (int index : shown_) {
    const BalanceRow& row = rows_[static_cast<size_t>(index)];
    if (kind_ == BalanceKind::Negative) {
      purchase += static_cast<__int128>(row.costSum.units()) * scale;
      retail += static_cast<__int128>(row.priceSum.units()) * scale;
    } else {
      purchase += product(row.cost, row.balance);
      retail += product(row.price, row.balance);
    }
  }
  return {roundedToKopecks(purchase), roundedToKopecks(retail)};
}

std::optional<int> BalanceList::findTyped(BalanceColumn column, const QString& text) const {
  if (text.isEmpty()) return std::nullopt;
  const Currency BalanceRow::*number = nullptr;
  switch (column) {
    case BalanceColumn::Cost:
      number = &BalanceRow::cost;
      break;
    case BalanceColumn::Price:
      number = &BalanceRow::price;
      break;
    case BalanceColumn::Balance:
      number = &BalanceRow::balance;
      break;
    case BalanceColumn::CostSum:
      number = &BalanceRow::costSum;
      break;
    case BalanceColumn::PriceSum:
      number = &BalanceRow::priceSum;
      break;
    case BalanceColumn::Date:
      return std::nullopt;
    default:
      break;
  }
  std::optional<Currency> wanted;
  if (number) {
    wanted = Currency::parse(text);
    if (!wanted) return std::nullopt;
  }
  for (int i = 0; i < size(); ++i) {
    const BalanceRow& row = at(i);
    if (number) {
      if (row.*number == *wanted) return i;
      continue;
    }
    QString value;
    switch (column) {
      case BalanceColumn::Code:
        value = row.code;
        break;
      case BalanceColumn::Name:
        value = row.name;
        break;
      case BalanceColumn::Packs:
        value = QString::number(row.packs);
        break;
      case BalanceColumn::Group:
        value = QString::number(row.group);
        break;
      case BalanceColumn::GroupName:
        value = row.groupName;
        break;
      case BalanceColumn::Article:
        value = row.article;
        break;
      default:
        break;
    }
    if (value.startsWith(text)) return i;
  }
  return std::nullopt;
}

std::optional<int> BalanceList::rowOfGoods(int goods) const {
  for (int i = 0; i < size(); ++i)
    if (at(i).goods == goods) return i;
  return std::nullopt;
}

BalanceList selectBalances(shell::Db& db, const BalanceSelection& selection) {
  if (!selectionProblem(selection).isEmpty()) return {};
  const StockStatement stock = stockOnDate(db, selection.warehouse, selection.date);
  QString sql = QStringLiteral(
                    "select o.FTOVAR, o.FKOD, o.FDESCR, o.FUP, o.FCENAZ, o.FCENAR, o.FITOGO, o.FSUMZS, o.FSUMRS, "
                    "o.FDATE, o.FGROUP, o.FSHKOD2, o.FSCLAD from (%1) o")
                    .arg(stock.sql);
  if (selection.negativeOnly) sql += QStringLiteral(" where o.FITOGO < 0");
  // Ordered by name here, not by the server: its sort would carry every
  // row's long texts whole, and took most of the selection's time.
  std::optional<QSet<int>> groups;
  if (selection.groups) groups = QSet<int>(selection.groups->begin(), selection.groups->end());
  if (groups && groups->isEmpty())
    return BalanceList({}, selection.negativeOnly ? BalanceKind::Negative : BalanceKind::All);
  const QHash<int, QString> groupNames = readGroupNames(db);
  QSqlQuery query = db.exec(sql, stock.values);
  std::vector<BalanceRow> rows;
  while (shell::Db::next(query)) {
    if (groups && !groups->contains(query.value(10).toInt())) continue;
    rows.push_back(rowFrom(query, &groupNames));
  }
  sortByName(rows);
  return BalanceList(std::move(rows), selection.negativeOnly ? BalanceKind::Negative : BalanceKind::All);
}

bool pageServes(const BalanceSelection& selection) { return !selection.negativeOnly && !selection.groups; }

namespace {

// The columns rowFrom reads, of the ledger row `O` and the kept row `K`.
QString listColumns(QChar row) {
  return QStringLiteral(
             "%1.FTOVAR, K.FKOD, trim(trailing from K.FDESCR), %1.FUP, %1.FCENAZ, %1.FCENAR, %1.FITOGO, "
             "coalesce(%1.FITOGO, 0) * coalesce(%1.FCENAZ, 0), coalesce(%1.FITOGO, 0) * coalesce(%1.FCENAR, 0), "
             "%1.FDATE, K.FGROUP, trim(trailing from K.FSHKOD2), %1.FSCLAD")
      .arg(row);
}

// The selection's totals as sums over its rows in the database, each price
// and balance taken to four places as the list takes them (Currency), their
// exact products summed in eight; none when a sum leaves the integers.
std::optional<BalanceTotals> summedTotals(shell::Db& db, const BalanceSelection& selection, bool newest) {
  const StockStatement values = stockValuesOnDate(selection.warehouse, selection.date, newest);
  const auto units = [](const char* column) {
    return QStringLiteral("cast(coalesce(o.%1, 0) * 10000 as bigint)").arg(QLatin1String(column));
  };
  const QString sql = QStringLiteral("select sum(%1 * %2), sum(%3 * %2) from (%4) o")
                          .arg(units("FCENAZ"), units("FITOGO"), units("FCENAR"), values.sql);
  // An integer overflow shows at the execution or at the fetch of the row.
  try {
    QSqlQuery query = db.exec(sql, values.values);
    if (!shell::Db::next(query)) return BalanceTotals{};
    return BalanceTotals{roundedToKopecks(query.value(0).toLongLong()), roundedToKopecks(query.value(1).toLongLong())};
  } catch (const shell::DbError&) {
    return std::nullopt;  // the list's own totals, when it is read whole
  }
}

}  // namespace

BalancePage selectFirstBalances(shell::Db& db, const BalanceSelection& selection, bool hideZero, int rows) {
  BalancePage page;
  if (!selectionProblem(selection).isEmpty() || !pageServes(selection)) return page;
  const bool newest = newestRowsServe(db, selection.warehouse, selection.date);
  page.totals = summedTotals(db, selection, newest);
  const QHash<int, QString> groupNames = readGroupNames(db);
  const QString order = keptNameOrder(u'K');
  const QString end = keptNameOrderStart(selection.warehouse + 1);
  QString from = keptNameOrderStart(selection.warehouse);
  std::vector<BalanceRow> read;
  int shown = 0;
  // The warehouse's kept rows walked in name order, a chunk at a time, until
  // enough are shown: a pair's row on the date is the kept one itself today,
  // or the ledger row of its key on the date (none: not in the list).
  // A chunk takes a quarter more than the rows still wanted, for the zero
  // rows among them, so that one chunk mostly does.
  for (int chunk = rows + rows / 4 + 1;; chunk = (rows - shown) * 2 + 16) {
    int walked = 0;
    if (newest) {
      QSqlQuery query = db.exec(QStringLiteral("select first %1 %2, %3 from TOSTATOK_LAST K "
                                               "where %3 > ? and %3 < ? order by %3")
                                    .arg(chunk)
                                    .arg(listColumns(u'K'), order),
                                {from, end});
      while (shell::Db::next(query)) {
        ++walked;
        read.push_back(rowFrom(query, &groupNames));
        from = query.value(13).toString();
        if (!hideZero || !read.back().balance.isZero()) ++shown;
      }
    } else {
      QVariantList values;
      const QString key = keyOnDate(u'K', selection.date, &values);
      values << from << end;
      QSqlQuery query = db.exec(QStringLiteral("select first %1 K.FTOVAR, %2, %3 from TOSTATOK_LAST K "
                                               "where %3 > ? and %3 < ? order by %3")
                                    .arg(chunk)
                                    .arg(key, order),
                                values);
      std::vector<std::pair<int, QVariant>> keys;  // goods, ledger key on the date
      while (shell::Db::next(query)) {
        ++walked;
        keys.emplace_back(query.value(0).toInt(), query.value(1));
        from = query.value(2).toString();
      }
      // The ledger rows of the keys, a bounded number of values at a time.
      QHash<int, BalanceRow> byGoods;
      constexpr int kKeysAtOnce = 200;
      for (size_t first = 0; first < keys.size(); first += kKeysAtOnce) {
        QVariantList ledgerKeys;
        for (size_t i = first; i < std::min(keys.size(), first + kKeysAtOnce); ++i)
          if (!keys[i].second.isNull()) ledgerKeys << keys[i].second;
        if (ledgerKeys.isEmpty()) continue;
        QString marks = QStringLiteral("?");
        for (qsizetype i = 1; i < ledgerKeys.size(); ++i) marks += QStringLiteral(", ?");
        QVariantList rowValues{selection.warehouse};
        rowValues << ledgerKeys;
        QSqlQuery ledger = db.exec(QStringLiteral("select %1 from TOSTATOK O join TOSTATOK_LAST K on K.FSCLAD = ? "
                                                  "and K.FTOVAR = O.FTOVAR where O.FID in (%2)")
                                       .arg(listColumns(u'O'), marks),
                                   rowValues);
        while (shell::Db::next(ledger)) {
          BalanceRow row = rowFrom(ledger, &groupNames);
          const int goods = row.goods;
          byGoods.insert(goods, std::move(row));
        }
      }
      for (const auto& [goods, ledgerKey] : keys) {
        const auto found = byGoods.find(goods);
        if (ledgerKey.isNull() || found == byGoods.end()) continue;
        read.push_back(std::move(*found));
        if (!hideZero || !read.back().balance.isZero()) ++shown;
      }
    }
    if (walked < chunk) {
      page.complete = true;
      break;
    }
    if (shown >= rows) break;
  }
  if (page.complete) sortByName(read);
  page.list = BalanceList(std::move(read), BalanceKind::All);
  return page;
}

BalanceList selectSingleGoods(shell::Db& db, int goods, const QDate& date) {
  std::vector<BalanceRow> rows;
  if (!date.isValid()) return BalanceList(std::move(rows), BalanceKind::Single);
  // Each warehouse the goods item has moved in, then its last ledger row
  // up to the date: one probe down the ledger's (goods, warehouse, key) index.
  QSqlQuery warehouses =
      db.exec(QStringLiteral("select FSCLAD from TOSTATOK_LAST where FTOVAR = ? order by FSCLAD"), {goods});
  std::vector<int> found;
  while (shell::Db::next(warehouses)) found.push_back(warehouses.value(0).toInt());
  for (int warehouse : found) {
    QSqlQuery query = db.exec(
        QStringLiteral("select first 1 o.FTOVAR, n.FKOD, n.FDESCR, o.FUP, o.FCENAZ, o.FCENAR, o.FITOGO, "
                       "coalesce(o.FITOGO, 0) * coalesce(o.FCENAZ, 0), coalesce(o.FITOGO, 0) * coalesce(o.FCENAR, 0), "
                       "o.FDATE, n.FGROUP, g.FDESCR, n.FSHKOD2, o.FSCLAD from TOSTATOK o "
                       "left join TNOMENKL n on n.FID = o.FTOVAR left join TPGROUP g on g.FID = n.FGROUP "
                       "where o.FTOVAR = ? and o.FSCLAD = ? and o.FDATE + 0 <= ? "
                       "order by o.FTOVAR desc, o.FSCLAD desc, o.FID desc"),
        {goods, warehouse, date});
    if (shell::Db::next(query)) rows.push_back(rowFrom(query));
  }
  return BalanceList(std::move(rows), BalanceKind::Single);
}

QString amountText(Currency value, QChar decimalSeparator) {
  QString text = value.toString();
  return text.replace(u'.', decimalSeparator);
}

QString numberText(Currency value, QChar decimalSeparator) {
  return amountText(value.rounded(3, shell::Rounding::HalfAwayFromZero), decimalSeparator);
}

QString moneyText(Currency value, QChar decimalSeparator) {
  return amountText(value.rounded(2, shell::Rounding::HalfEven), decimalSeparator);
}

QString totalsText(const BalanceTotals& totals, int rightsLevel, QChar decimalSeparator) {
  const QString retail = amountText(totals.retail, decimalSeparator);
  if (rightsLevel < 5) return retail;
  return amountText(totals.purchase, decimalSeparator) + QStringLiteral("  /  ") + retail;
}

namespace {

std::vector<KeyedName> keyedNames(QSqlQuery query) {
  std::vector<KeyedName> names;
  while (shell::Db::next(query)) names.push_back({query.value(0).toInt(), query.value(1).toString().trimmed()});
  return names;
}

}  // namespace

std::vector<KeyedName> balanceWarehouses(shell::Db& db, bool all, int own) {
  if (all) return keyedNames(db.exec(QStringLiteral("select FID, FDESCR from TSKLAD order by FID")));
  return keyedNames(db.exec(QStringLiteral("select FID, FDESCR from TSKLAD where FID = ?"), {own}));
}

std::vector<KeyedName> balanceGroups(shell::Db& db) {
  return keyedNames(db.exec(QStringLiteral("select FID, FDESCR from TPGROUP where FUD <> 1 order by FDESCR")));
}

QString firmShortName(shell::Db& db, const QString& code) {
  return db.scalar(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT = ?"), {code.trimmed()})
      .toString()
      .trimmed();
}

QString withoutScannerPrefix(const QString& code) {
  const qsizetype mark = code.indexOf(u'!');
  return (mark < 0 ? code : code.mid(mark + 1)).trimmed();
}

namespace {

std::optional<int> goodsByExtraCode(shell::Db& db, const QString& code) {
  QSqlQuery query = db.exec(QStringLiteral("select FKOD from TSHKOD where FSHKOD = ?"), {code});
  while (shell::Db::next(query)) {
    bool ok = false;
    const int goods = query.value(0).toString().trimmed().toInt(&ok);
    if (ok) return goods;
  }
  return std::nullopt;
}

std::optional<int> firstGoods(shell::Db& db, const QString& sql, const QString& value) {
  QSqlQuery query = db.exec(sql, {value});
  if (shell::Db::next(query)) return query.value(0).toInt();
  return std::nullopt;
}

}  // namespace

std::optional<int> goodsByArticle(shell::Db& db, const QString& text) {
  const QString code = text.trimmed();
  if (code.isEmpty()) return std::nullopt;
  if (code.contains(QStringLiteral("!!"))) return goodsByExtraCode(db, code);
  return firstGoods(db, QStringLiteral("select FID from TNOMENKL where FSHKOD2 = ?"), code);
}

std::optional<int> goodsByBarcode(shell::Db& db, const QString& text) {
  const QString code = withoutScannerPrefix(text);
  if (code.isEmpty()) return std::nullopt;
  if (const auto goods = goodsByExtraCode(db, code)) return goods;
  return firstGoods(db, QStringLiteral("select FID from TNOMENKL where FSHKOD = ? and FUD <> 1"), code);
}

}  // namespace stock
