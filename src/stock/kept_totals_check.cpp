/*
 * Compares the kept totals (balances, month closings, stock over the warehouses, year totals and
 * journal day totals) with the rows they are derived from, and repairs what differs.
 * checkKeptTotals collects the keys that are off; keptTotalsProblem and keptTotalsMended turn such
 * a result into text. mendKeptTotals runs the check and then rebuilds the found keys, each step in
 * a short posting unit, while rebuildEveryKeptTotal redoes the totals in one unit. Several
 * comparisons share a pattern: source rows count positive, kept rows negative, and a sum other
 * than zero marks a difference.
 */
#include "stock/kept_totals_check.h"

#include "reports/kept_totals.h"
#include "shell/posting_unit.h"

#include <QSqlQuery>
#include <QStringList>
#include <set>

namespace stock {

namespace {

// A read that must see what the other desks committed: the caller's
// transaction ends first when no unit of its own is open.
void endKeptCheckTransaction(shell::Db& db) {
  if (db.inTransaction() && db.openPostingUnits() == 0) db.commit();
}

std::vector<std::pair<int, int>> keptPairsOf(shell::Db& db, const QString& sql, const QVariantList& values) {
  std::vector<std::pair<int, int>> pairs;
  QSqlQuery query = db.exec(sql, values);
  while (shell::Db::next(query)) pairs.emplace_back(query.value(0).toInt(), query.value(1).toInt());
  return pairs;
}

std::vector<int> keptKeysOf(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  std::vector<int> keys;
  QSqlQuery query = db.exec(sql, values);
  while (shell::Db::next(query)) keys.push_back(query.value(0).toInt());
  return keys;
}

// A ledger row's part of the year totals, as SP_YEAR_REBUILD and the
// ledger's trigger count it: quantities and sums in ten-thousandths.
const char* const kYearParts =
    "iif(O.FKODOB = 1 and O.FCODEDOC = 1, coalesce(cast(round(O.FKOL * 10000, 0) as bigint), 0), 0), "
    "iif(O.FKODOB = 1 and O.FCODEDOC = 1 and O.FKOL is not null, 1, 0), "
    "iif(O.FKODOB = 2 and O.FCODEDOC = 2, coalesce(cast(round(O.FKOL * 10000, 0) as bigint), 0), 0), "
    "iif(O.FKODOB = 2 and O.FCODEDOC = 2 and O.FKOL is not null, 1, 0), "
    "iif(O.FKODOB = 2, coalesce(cast(round(O.FSUMRS * 10000, 0) as bigint), 0), 0)";
// Direction 2 is let in with any document code, because the last part sums FSUMRS over all
// outgoing rows. A row with direction 2 and code 5 thus adds to SOUT and to the row count, but not
// to QOUT.
const char* const kYearCounted =
    "O.FTOVAR is not null and O.FDATE is not null and ((O.FKODOB = 1 and O.FCODEDOC = 1) or O.FKODOB = 2)";
const QStringList kYearKinds{QStringLiteral("QIN"), QStringLiteral("CIN"), QStringLiteral("QOUT"),
                             QStringLiteral("COUT"), QStringLiteral("SOUT")};

// Goods whose year totals of month `m` of `year` (the month's column less
// the one before it) differ from the month's ledger rows.
std::vector<int> yearGoodsOff(shell::Db& db, int year, int month) {
  const QDate first(year, month, 1);
  QString kept;
  // The year columns are running sums, so a month is its column less the one before: month 3 gives
  // "-(Y.QIN3 - Y.QIN2)", month 1 just "-(Y.QIN1)".
  for (const QString& kind : kYearKinds) {
    kept += QStringLiteral(", -(Y.%1%2").arg(kind).arg(month);
    if (month > 1) kept += QStringLiteral(" - Y.%1%2").arg(kind).arg(month - 1);
    kept += u')';
  }
  const QString parts = QString::fromLatin1(kYearParts);
  // The month's ledger rows and the negated kept month are added per goods item. Goods present on
  // one side alone are found too, since nothing cancels them. For February 2024 the range is 1 to
  // 29 February.
  return keptKeysOf(
      db,
      QStringLiteral("select T from (select R.T, sum(R.QI), sum(R.CI), sum(R.QO), sum(R.CO), sum(R.SO) "
                     "from (select O.FTOVAR, %1 from TOSTATOK O where O.FDATE between ? and ? and %2) "
                     "R (T, QI, CI, QO, CO, SO) group by R.T "
                     "union all select Y.FTOVAR%3 from TOSTATOK_YEAR Y where Y.FYEAR = ?) "
                     "X (T, QI, CI, QO, CO, SO) group by T "
                     "having sum(QI) <> 0 or sum(CI) <> 0 or sum(QO) <> 0 or sum(CO) <> 0 or sum(SO) <> 0")
          .arg(parts, QString::fromLatin1(kYearCounted), kept),
      {first, first.addMonths(1).addDays(-1), year});
}

// Every pair's kept row, the number of its closing years and every goods
// item's year totals (their rows, and each year's sums to its end) against the
// whole ledger, in one grouped pass over it: the goods item, then the
// warehouses (comma-separated, or NULL) whose kept row or closing years are
// off; only goods with something off come out. A pair's months from its first
// dated one to the one before its latest have closings, one row a year. The
// kept rows and closings of pairs without ledger rows, and year totals of goods
// without them, come out too (anti-joins on the keys' indexes).
QString wholeKeptDifference() {
  const QString counted = QString::fromLatin1(kYearCounted);
  // Splitting at ", iif" leaves the commas inside each expression alone, but eats the "iif" of
  // every part after the first; the next line puts it back.
  QStringList parts = QString::fromLatin1(kYearParts).split(QStringLiteral(", iif"));
  for (qsizetype k = 1; k < parts.size(); ++k) parts[k].prepend(QStringLiteral("iif"));
  QString sums;
  // The condition sits inside each sum and not in a WHERE, as the same pass needs the uncounted
  // rows for each pair's highest key and its first and last date.
  for (const QString& part : parts) sums += QStringLiteral(", sum(iif(%1, %2, 0))").arg(counted, part);
  // Each counted ledger row adds 1 to N, and the kept rows bring FROWS and their month 12 columns
  // negated. An item's years are added together before the comparison with zero.
  const QString yearOff = QStringLiteral(
      "(sum(X.N) <> 0 or sum(X.QI) <> 0 or sum(X.CI) <> 0 or sum(X.QO) <> 0 or sum(X.CO) <> 0 or sum(X.SO) <> 0)");
  // The first day of a date's month: for 17 March it adds 1 - 17 = -16 days and gives 1 March.
  const QString monthOf = QStringLiteral("dateadd(1 - extract(day from G.%1) day to G.%1)");
  // BL names the warehouse when the kept row is missing, is not the pair's highest key, or has
  // another balance, date or month than the ledger gives; BC names it when the number of closing
  // rows is wrong. With a first date in November 2022 and a latest one in January 2024 the
  // closings run to December 2023, so 2023 - 2022 + 1 = 2 rows are expected; a pair with a single
  // month expects 0. Ledger rows without a warehouse have S NULL: they count for the year totals
  // but for no balance.
  return QStringLiteral(
             "select X.T, list(X.BL), list(X.BC), iif(%5, 1, 0) from ("
             "select G.T, iif(G.S is not null and (K.FID is null or K.FID <> G.M or O.FID is null "
             "or K.FITOGO is distinct from O.FITOGO or K.FDATE is distinct from O.FDATE "
             "or K.FMONTH is distinct from %1), G.S, null), "
             "iif(G.S is not null and (select count(*) from TOSTATOK_CLOSE C where C.FTOVAR = G.T and C.FSCLAD = G.S) "
             "<> iif(G.D is null or %1 = %2, 0, extract(year from dateadd(-1 month to G.D)) - extract(year from G.F) "
             "+ 1), G.S, null), G.N, G.QI, G.CI, G.QO, G.CO, G.SO "
             "from (select O.FSCLAD, O.FTOVAR, max(O.FID), max(O.FDATE), min(O.FDATE), sum(iif(%3, 1, 0))%4 "
             "from TOSTATOK O where O.FTOVAR is not null group by O.FSCLAD, O.FTOVAR) "
             "G (S, T, M, D, F, N, QI, CI, QO, CO, SO) "
             "left join TOSTATOK_LAST K on K.FSCLAD = G.S and K.FTOVAR = G.T left join TOSTATOK O on O.FID = K.FID "
             "union all select Y.FTOVAR, null, null, -Y.FROWS, -Y.QIN12, -Y.CIN12, -Y.QOUT12, -Y.COUT12, -Y.SOUT12 "
             "from TOSTATOK_YEAR Y "
             "union all select K.FTOVAR, K.FSCLAD, null, 0, 0, 0, 0, 0, 0 from TOSTATOK_LAST K where not exists "
             "(select 1 from TOSTATOK O where O.FTOVAR = K.FTOVAR and O.FSCLAD = K.FSCLAD) "
             "union all select C.FTOVAR, null, C.FSCLAD, 0, 0, 0, 0, 0, 0 from TOSTATOK_CLOSE C where not exists "
             "(select 1 from TOSTATOK_LAST K where K.FSCLAD = C.FSCLAD and K.FTOVAR = C.FTOVAR)"
             ") X (T, BL, BC, N, QI, CI, QO, CO, SO) group by X.T "
             "having count(X.BL) > 0 or count(X.BC) > 0 or %5")
      .arg(monthOf.arg(QStringLiteral("D")), monthOf.arg(QStringLiteral("F")), counted, sums, yearOff);
}

// The warehouses of a LIST() column.
std::vector<int> listedKeys(const QVariant& value) {
  std::vector<int> keys;
  if (value.isNull()) return keys;
  const QString text =
      value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray()) : value.toString();
  for (const QString& key : text.split(u',', Qt::SkipEmptyParts)) keys.push_back(key.trimmed().toInt());
  return keys;
}

// The journals' rows summed per day key less the day totals kept for it:
// the keys whose sums differ, with the difference.
QString journalDaysDifference(bool fromDate) {
  // Each date condition adds a placeholder, three in the whole query, and journalDaysValues must
  // supply as many. Without a date, undated rows take part too.
  const QString journalWhere = fromDate ? QStringLiteral(" where FDATE >= ?") : QString();
  const QString daysWhere = fromDate ? QStringLiteral(" where JDAY_DATE >= ?") : QString();
  const QString journal = QStringLiteral(
      "select %1, FDATE, FSKLAD, FREG1, FREG2, FUD, count(*), sum(coalesce(cast(FSUMZ * 10000 as bigint), 0)), "
      "sum(coalesce(cast(FSUMR * 10000 as bigint), 0)) from %2%3 group by 2, 3, 4, 5, 6");
  // A key's kept total may be spread over several stripes, which are summed here. Five journal
  // rows against kept counts of 3 and 1 give N = 1, the amount to add; too much kept gives a
  // negative one. GROUP BY puts NULLs together, so keys with NULL parts compare as well.
  return QStringLiteral(
             "select S, D, K, A, B, U, sum(N), sum(Z), sum(R) from (%1 union all %2 union all "
             "select JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD, -JDAY_COUNT, -JDAY_SUMZ, "
             "-JDAY_SUMR from TJOURNAL_DAYS%3) X (S, D, K, A, B, U, N, Z, R) group by 1, 2, 3, 4, 5, 6 "
             "having sum(N) <> 0 or sum(Z) <> 0 or sum(R) <> 0")
      .arg(journal.arg(QStringLiteral("1"), QStringLiteral("TJPRICHOD"), journalWhere),
           journal.arg(QStringLiteral("2"), QStringLiteral("TJRASCHOD"), journalWhere), daysWhere);
}

// Adds to a day key's row of the rebuild's stripe 0, made when missing.
void addToRebuildStripe(shell::Db& db, const QVariantList& key, qint64 count, qint64 sumz, qint64 sumr) {
  QVariantList values{count, sumz, sumr};
  values += key;
  // With "=" a NULL in the key would never match, and each call would insert another row for the
  // same key. The amounts may be negative, so this stripe can fall below zero while the sum over
  // the stripes is right.
  const int changed =
      db.execPrepared(QStringLiteral("update TJOURNAL_DAYS set JDAY_COUNT = JDAY_COUNT + ?, JDAY_SUMZ = JDAY_SUMZ + "
                                     "?, JDAY_SUMR = JDAY_SUMR + ? where JDAY_SIDE = ? and JDAY_DATE is not "
                                     "distinct from ? and JDAY_SKLAD is not distinct from ? and JDAY_REG1 is not "
                                     "distinct from ? and JDAY_REG2 is not distinct from ? and JDAY_UD is not "
                                     "distinct from ? and JDAY_STRIPE = 0"),
                      values)
          .query()
          .numRowsAffected();
  if (changed > 0) return;
  QVariantList row = key;
  row << count << sumz << sumr;
  db.execPrepared(QStringLiteral("insert into TJOURNAL_DAYS (JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, "
                                 "JDAY_REG2, JDAY_UD, JDAY_STRIPE, JDAY_COUNT, JDAY_SUMZ, JDAY_SUMR) "
                                 "values (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                  row);
}

QVariantList journalDaysValues(const QDate& from) {
  if (!from.isValid()) return {};
  return {from, from, from};
}

QString keptCountLine(const QString& what, qint64 count) { return QStringLiteral("  – %1: %2").arg(what).arg(count); }

QStringList keptTableLines(const KeptTotalsCheck& check) {
  QStringList lines;
  if (!check.balances.empty())
    lines << keptCountLine(QStringLiteral("остатки товаров на складах (товар и склад)"),
                           static_cast<qint64>(check.balances.size()));
  if (!check.closings.empty())
    lines << keptCountLine(QStringLiteral("закрытия месяцев (товар и склад)"),
                           static_cast<qint64>(check.closings.size()));
  if (!check.goodsStock.empty())
    lines << keptCountLine(QStringLiteral("остатки товаров по всем складам (товаров)"),
                           static_cast<qint64>(check.goodsStock.size()));
  if (!check.yearTotals.empty())
    lines << keptCountLine(QStringLiteral("годовые итоги закупок и продаж (товаров)"),
                           static_cast<qint64>(check.yearTotals.size()));
  if (check.journalDays != 0)
    lines << keptCountLine(QStringLiteral("дневные итоги журналов закупок и продаж (дней по складам)"),
                           check.journalDays);
  return lines;
}

}  // namespace

// On 15 January 2024 this gives 1 December 2023.
QDate latestPeriodStart(const QDate& today) { return QDate(today.year(), today.month(), 1).addMonths(-1); }

// The closings' values are compared for last month only, the year totals by month for last month
// and this one, and the day totals from `from` on; the other comparisons span all dates. Stock
// sums up to 0.00005 apart count as equal.
KeptTotalsCheck checkKeptTotals(shell::Db& db, const QDate& today) {
  endKeptCheckTransaction(db);
  KeptTotalsCheck check;
  const QDate from = latestPeriodStart(today);
  check.from = from;
  const QDate monthStart(today.year(), today.month(), 1);
  // In January this is 31 December, so the closing's month and year below must both come from it
  // and not from today.
  const QDate lastMonthEnd = monthStart.addDays(-1);

  // The current balances and the closings' and year totals' rows, whole.
  std::set<std::pair<int, int>> pairs, closingPairs;
  std::set<int> yearGoods;
  {
    QSqlQuery whole = db.exec(wholeKeptDifference());
    while (shell::Db::next(whole)) {
      const int goods = whole.value(0).toInt();
      const std::vector<int> kept = listedKeys(whole.value(1));
      const std::vector<int> closed = listedKeys(whole.value(2));
      // LIST can name a warehouse more than once, for example once for each closing year of a pair
      // without a kept row; the sets drop the repeats.
      for (int warehouse : kept) pairs.emplace(warehouse, goods);
      for (int warehouse : closed) closingPairs.emplace(warehouse, goods);
      if (whole.value(3).toInt() != 0) yearGoods.insert(goods);
    }
  }
  check.balances.assign(pairs.begin(), pairs.end());

  // The closing of last month of each pair moved this month: the pair's
  // highest key dated up to the month's end, and its balance.
  const QString month = QString::number(lastMonthEnd.month());
  // Only pairs whose latest month is this one or later are read, since a pair's latest month has
  // no closing. A pair first moved this month has no earlier key: P.M is NULL, equals the NULL
  // closing and passes. A missing closing row also reads as NULL and is caught when P.M has a key.
  // The month goes into the column names, F2 and Q2 for February, because a name cannot be a
  // parameter.
  for (const auto& pair :
       keptPairsOf(db,
                   QStringLiteral(
                       "select P.FSCLAD, P.FTOVAR from (select K.FSCLAD, K.FTOVAR, (select max(O.FID) from TOSTATOK O "
                       "where O.FTOVAR = K.FTOVAR and O.FSCLAD = K.FSCLAD and O.FDATE <= ?) as M "
                       "from TOSTATOK_LAST K where K.FMONTH >= ?) P "
                       "left join TOSTATOK_CLOSE C on C.FSCLAD = P.FSCLAD and C.FTOVAR = P.FTOVAR and C.FYEAR = ? "
                       "left join TOSTATOK R on R.FID = P.M "
                       "where P.M is distinct from C.F%1 or (P.M is not null and R.FITOGO is distinct from C.Q%1) "
                       "order by 1, 2")
                       .arg(month),
                   {lastMonthEnd, monthStart, lastMonthEnd.year()}))
    closingPairs.insert(pair);
  check.closings.assign(closingPairs.begin(), closingPairs.end());

  // Every goods item's stock over the warehouses against its kept rows.
  check.goodsStock = keptKeysOf(
      db, QStringLiteral("select G.T from (select FTOVAR as T, sum(FITOGO) as S, "
                         "max(coalesce(FDATE, date '9999-12-31')) as A from TOSTATOK_LAST group by FTOVAR) G "
                         "left join TOSTATOK_GOODS S on S.STOCK_TOVAR = G.T "
                         "where S.STOCK_TOVAR is null or abs(coalesce(S.STOCK_SUM, 0) - coalesce(G.S, 0)) > 0.00005 "
                         "or S.STOCK_AHEAD <> G.A "
                         "union select S.STOCK_TOVAR from TOSTATOK_GOODS S "
                         "where not exists (select 1 from TOSTATOK_LAST K where K.FTOVAR = S.STOCK_TOVAR)"));

  // The whole pass sees only year-end sums, so an amount kept in the wrong month of the right year
  // shows up only here.
  for (const QDate& first : {from, monthStart})
    for (int goods : yearGoodsOff(db, first.year(), first.month())) yearGoods.insert(goods);
  check.yearTotals.assign(yearGoods.begin(), yearGoods.end());

  QSqlQuery days = db.exec(journalDaysDifference(true), journalDaysValues(from));
  while (shell::Db::next(days)) ++check.journalDays;
  // Releases the result set before the transaction it was read in is ended.
  days = QSqlQuery();
  endKeptCheckTransaction(db);
  return check;
}

QString keptTotalsProblem(const KeptTotalsCheck& check) {
  if (check.clean()) return {};
  return QStringLiteral(
             "Хранимые итоги не сходятся с документами (остатки и строки итогов проверены целиком, итоги по "
             "месяцам — с %1):\n%2\n"
             "Остатки на дату, списки остатков и отчеты за период по ним будут неверны. Исправьте их: "
             "Сервис → Система → «Полный перерасчет остатков» (пересчитывает все итоги); итоги этого периода "
             "исправляет и резервное копирование (Сервис → Резервное копирование БД).")
      .arg(check.from.toString(QStringLiteral("dd.MM.yyyy")), keptTableLines(check).join(u'\n'));
}

QString keptTotalsMended(const KeptTotalsCheck& mended) {
  if (mended.clean()) return {};
  const QString from = mended.from.toString(QStringLiteral("dd.MM.yyyy"));
  return QStringLiteral(
             "Исправлены хранимые итоги, которые не сходились с документами (остатки и строки итогов "
             "целиком, итоги по месяцам — с %1):\n%2\n"
             "Итоги по месяцам до %1 здесь не сверялись: их пересчитывает Сервис → Система → «Полный "
             "перерасчет остатков».")
      .arg(from, keptTableLines(mended).join(u'\n'));
}

// An invalid `from` takes in every date. No posting unit is opened here; the callers below hold
// one. The result is the number of keys the first read found off, so 4 keys and then none returns
// 4.
qint64 mendJournalDays(shell::Db& db, const QDate& from) {
  struct Difference {
    QVariantList key;
    qint64 count, sumz, sumr;
  };
  // Read again after each correction: a transaction that reads what others
  // committed at each statement may have seen a desk's journal row without
  // its day total (or the other way round) when the desk committed in the
  // middle of the read; the next read sees both, and puts the rest right.
  qint64 keys = -1;
  // Ends early once a read finds nothing; the corrections of a third round are not read again.
  for (int round = 0; round < 3; ++round) {
    std::vector<Difference> differences;
    {
      QSqlQuery query = db.exec(journalDaysDifference(from.isValid()), journalDaysValues(from));
      while (shell::Db::next(query))
        differences.push_back(
            {{query.value(0), query.value(1), query.value(2), query.value(3), query.value(4), query.value(5)},
             query.value(6).toLongLong(),
             query.value(7).toLongLong(),
             query.value(8).toLongLong()});
    }
    if (keys < 0) keys = static_cast<qint64>(differences.size());
    if (differences.empty()) break;
    for (const Difference& d : differences) addToRebuildStripe(db, d.key, d.count, d.sumz, d.sumr);
  }
  return keys;
}

// Writes one row for each year with counted rows; the delete also clears years that no longer have
// any. The caller must hold a unit so that delete and insert stand or fall together.
void rebuildGoodsYearRows(shell::Db& db, int goods) {
  db.execPrepared(QStringLiteral("delete from TOSTATOK_YEAR where FTOVAR = ?"), {goods});
  QString columns, sums;
  const QStringList parts{QStringLiteral("QI"), QStringLiteral("CI"), QStringLiteral("QO"), QStringLiteral("CO"),
                          QStringLiteral("SO")};
  for (qsizetype k = 0; k < kYearKinds.size(); ++k)
    for (int m = 1; m <= 12; ++m) {
      columns += QStringLiteral(", %1%2").arg(kYearKinds[k]).arg(m);
      // A column sums the months up to its own: 2 pieces bought in January and 3 in March give
      // QIN1 = QIN2 = 20000 and QIN3 to QIN12 = 50000. yearGoodsOff relies on these running sums.
      sums += QStringLiteral(", sum(iif(R.M <= %1, R.%2, 0))").arg(m).arg(parts[k]);
    }
  // The inner query first brings the ledger down to at most twelve rows a year, so the 60 sums run
  // over those and not over every ledger row.
  db.execPrepared(QStringLiteral("insert into TOSTATOK_YEAR (FYEAR, FTOVAR, FROWS%1) select R.Y, R.T, sum(R.N)%2 "
                                 "from (select P.T, P.Y, P.M, count(*), sum(P.QI), sum(P.CI), sum(P.QO), sum(P.CO), "
                                 "sum(P.SO) from (select O.FTOVAR, extract(year from O.FDATE), "
                                 "extract(month from O.FDATE), %3 from TOSTATOK O where O.FTOVAR = ? and %4) "
                                 "P (T, Y, M, QI, CI, QO, CO, SO) group by P.T, P.Y, P.M) "
                                 "R (T, Y, M, N, QI, CI, QO, CO, SO) group by R.Y, R.T")
                      .arg(columns, sums, QString::fromLatin1(kYearParts), QString::fromLatin1(kYearCounted)),
                  {goods});
}

// Runs `work` up to three times, so it must be repeatable after a rollback. Only DbError is
// retried.
void inShortUnit(shell::Db& db, const std::function<void()>& work) {
  for (int attempt = 1;; ++attempt) {
    try {
      shell::PostingUnit unit(db);
      work();
      unit.commit();
      return;
    } catch (const shell::DbError&) {
      // The unit above was destroyed on leaving the try block, so one still open is an outer one.
      // A rollback here would lose its earlier work, so the error goes to its owner instead.
      if (attempt >= 3 || db.openPostingUnits() != 0) throw;
      if (db.inTransaction()) db.rollback();
      shell::pauseBeforeRetry(attempt);
    }
  }
}

// With no outer unit open, each repair commits by itself: when a later one fails for good, the
// earlier ones stay. betweenUnits may be empty; otherwise it runs after each repair.
KeptTotalsCheck mendKeptTotals(shell::Db& db, const QDate& today, const std::function<void()>& betweenUnits) {
  KeptTotalsCheck found = checkKeptTotals(db, today);
  const auto inUnit = [&](const std::function<void()>& work) {
    inShortUnit(db, work);
    if (betweenUnits) betweenUnits();
  };
  // One set for both lists, because rebuildPairBalances renews a pair's kept row and closings
  // together.
  std::set<std::pair<int, int>> pairs(found.balances.begin(), found.balances.end());
  pairs.insert(found.closings.begin(), found.closings.end());
  // rebuildPairBalances also renews the item's stock over the warehouses, so the goodsStock loop
  // skips items done there.
  std::set<int> goodsDone;
  for (const auto& [warehouse, goods] : pairs) {
    inUnit([&] { rebuildPairBalances(db, warehouse, goods); });
    goodsDone.insert(goods);
  }
  for (int goods : found.goodsStock)
    if (!goodsDone.count(goods))
      inUnit([&] { db.execPrepared(QStringLiteral("execute procedure SP_KEPT_GOODS(?)"), {goods}); });
  for (int goods : found.yearTotals) inUnit([&] { rebuildGoodsYearRows(db, goods); });
  if (found.journalDays != 0) inUnit([&] { mendJournalDays(db, found.from); });
  // These are the findings from before the repair, which keptTotalsMended lists as put right; no
  // second check is made.
  return found;
}

KeptBalanceCounts rebuildEveryKeptTotal(shell::Db& db) {
  // Holds the steps together: the unit rebuildKeptBalances opens is nested in this one, so its
  // rows wait for the commit below, and an error in a later step undoes them too.
  shell::PostingUnit unit(db);
  const KeptBalanceCounts counts = rebuildKeptBalances(db);
  reports::rebuildGoodsYearTotals(db);
  // Brought to the rows' sums in the rebuild's own stripe: the same totals
  // as a rebuild, without taking the desks' stripes from under them.
  mendJournalDays(db);
  unit.commit();
  return counts;
}

}  // namespace stock
