// Times the turnover grid, the period totals, the reference balance, the register and the services in a period
// beside the raw reads that answer the same question.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "shell/number_locale.h"
#include "shell/transaction_options.h"
#include "turnover/goods_pages.h"
#include "turnover/operations_register.h"
#include "turnover/period_totals.h"
#include "turnover/reference_balance.h"
#include "turnover/register_orders.h"
#include "turnover/services_report.h"
#include "turnover/turnover_grid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Ceilings of ten times the figures measured when this benchmark was written.
constexpr double kGridRatio = 1.5;
// Each ratio is a routine's time over the time of its raw read, so 1.3 lets the balance take
// thirty percent longer than the two ledger reads. The final loop of main multiplies it by ten, so
// the run fails once the balance reaches 13.
constexpr double kBalanceRatio = 1.3;
constexpr double kRegisterRatio = 1.5;
constexpr double kRegisterSortRatio = 3.0;
// Below one: the item's turnover is expected in half the time of reading its lines. With the
// tenfold margin a measured 4.9 passes and 5.0 fails.
constexpr double kItemRatio = 0.5;

// Fetches to the end because the server can produce a select's rows while they are being fetched;
// timing the execution alone would leave part of the read out. The rvalue parameter takes the
// temporary that db.exec returns, and the callers here drop the count.
long long rows(QSqlQuery&& query) {
  long long n = 0;
  while (query.next()) ++n;
  return n;
}

// The sums the grid shows, read plainly: each journal's posted documents summed by column and kind, and the sale
// lines' discounts by column; with a group, the lines of the group's goods joined to their journals, by the goods'
// indexes (the optimiser would otherwise walk the period's journal and test each line's goods). A month column
// covers its whole month, as the grid's does.
void plainGrid(shell::Db& db, const reports::Period& period, const turnover::GridFilter& filter) {
  const bool months = filter.unit == turnover::ColumnUnit::Months;
  QDate from = period.from;
  QDate to = period.to;
  // The widening keeps both sides summing the same days. A period from 10 March to 5 May is read
  // here from 1 March to 31 May.
  if (months) {
    from = QDate(from.year(), from.month(), 1);
    // Going to the next month's first day and back by one gives the last day for any month length:
    // 10 February 2024 becomes 1 February, then 1 March, then 29 February.
    to = QDate(to.year(), to.month(), 1).addMonths(1).addDays(-1);
  }
  // Year times 100 plus month gives 202403 for March 2024, so the same month of two years stays in
  // two groups.
  const QString key = months ? QStringLiteral("extract(year from b.FDATE) * 100 + extract(month from b.FDATE)")
                             : QStringLiteral("b.FDATE");
  const QString warehouse = filter.byWarehouse ? QStringLiteral(" and b.FSKLAD = ?") : QString();
  // Values bind by position, so this order must follow the question marks in the statements below:
  // the group first when there is one, then the two dates. The warehouse condition ends the where
  // clause, so its value is appended last.
  QVariantList values = filter.byGroup ? QVariantList{filter.group, from, to} : QVariantList{from, to};
  if (filter.byWarehouse) values << filter.warehouse;
  for (bool receipts : {true, false}) {
    const QString journal = receipts ? QStringLiteral("TJPRICHOD") : QStringLiteral("TJRASCHOD");
    // Receipts count one kind more than sales, kind 3. These lists decide which documents enter
    // the sums and must agree with the grid's, or the two sides would add up different rows.
    const QString kinds = receipts ? QStringLiteral("(0, 1, 3)") : QStringLiteral("(0, 1)");
    // All markers are filled by one arg call, so inserted text is not searched for markers again.
    // In the group's statement %4 and %5 serve twice, as table and inside an index name:
    // TDDRASCHOD also gives IDX_TDDRASCHOD_TOVAR. A renamed index therefore makes the explicit
    // plan fail.
    QString sql;
    // Without a group the journal's own document sums are enough. With one they are not, since a
    // document can hold goods of several groups, so the lines are summed instead.
    if (!filter.byGroup)
      sql = QStringLiteral(
                "select %1, b.FREG2, sum(b.%2) from %3 b where b.FDATE between ? and ? and b.FREG1 = 1 "
                "and b.FREG2 in %4%5 group by 1, 2")
                .arg(key, receipts ? QStringLiteral("FSUMZ") : QStringLiteral("FSUMR"), journal, kinds, warehouse);
    else
      sql = QStringLiteral(
                "select %1, b.FREG2, sum(a.%2)%3 from TNOMENKL c join %4 a on a.FTOVAR = c.FID join %5 b "
                "on b.FNUMDOC = a.FNUMDOC where c.FGROUP = ? and b.FDATE between ? and ? and b.FREG1 = 1 "
                "and b.FREG2 in %6%7 group by 1, 2 plan sort (join (c index (IDX_TNOMENKL_GROUP_ID), a index "
                "(IDX_%4_TOVAR), b index (IDX_%5_NUMDOC)))")
                .arg(key, receipts ? QStringLiteral("FSUMZS") : QStringLiteral("FSUMRS"),
                     receipts ? QString() : QStringLiteral(", sum(iif(b.FUD <> 1 and b.FREG2 = 0, a.FSKIDKAD, 0))"),
                     receipts ? QStringLiteral("TDDPRICHOD") : QStringLiteral("TDDRASCHOD"), journal, kinds, warehouse);
    rows(db.exec(sql, values));
  }
  // With a group, the sales statement has already summed the discounts through its iif, under the
  // same conditions as the read below, so a second read would count that work twice.
  if (filter.byGroup) return;
  // The journal read above does not touch the sale lines, where the discounts are, so they need
  // this join. It takes the same values, as its question marks come in the same order: two dates,
  // then the warehouse if any.
  rows(
      db.exec(QStringLiteral("select %1, sum(a.FSKIDKAD) from TJRASCHOD b join TDDRASCHOD a on a.FNUMDOC = "
                             "b.FNUMDOC where b.FDATE between ? and ? and b.FREG1 = 1 and b.FUD <> 1 and b.FREG2 = 0%2 "
                             "group by 1")
                  .arg(key, warehouse),
              values));
}

// One row of the closing table: a routine's time, its raw read's time and the ratio allowed
// between them. Main gathers these as it measures and judges them together at the end; the ceiling
// is stored before the tenfold margin.
struct Line {
  QString what;
  long long us;
  QString raw;
  long long rawUs;
  double ceiling;
};

}  // namespace

// All measurements share one generated database and run in turn: grid, period totals, balance,
// register, one item. The exit code is 0 when each ratio is under its ceiling and the grid's
// statement count is at most three. It is 1 otherwise, and also, at once, when a raw register read
// returns other rows than the page it is compared with.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Comes after the application object, whose construction on Unix sets the C locale from the
  // environment; printf takes its decimal point from that locale.
  shell::keepPointInNumbers();
  // The default run: a month of the shop's documents. DERADO7RE_FULL_BENCH=1:
  // the year of 150,000 sales and 20,000 receipts.
  const bool full = qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1;
  const int days = full ? 365 : 31;
  // A twelfth of the year's documents over 31 days keeps the daily load near the full run's:
  // 12,500 sales over 31 days are about 403 a day, 150,000 over 365 about 411.
  const int sales = full ? benchdata::kDocumentSales : benchdata::kDocumentSales / 12;
  const int receipts = full ? benchdata::kDocumentReceipts : benchdata::kDocumentReceipts / 12;
  benchdata::ShopDatabase shop;
  shell::Db& db = shop.db();
  const QDate first = QDate::currentDate().addDays(-days);
  // Both ends are included, hence the minus one. With 31 days the period runs from 31 days ago to
  // yesterday and leaves today out.
  const reports::Period period{first, first.addDays(days - 1)};
  QElapsedTimer generation;
  generation.start();
  benchdata::addDocuments(db, sales, receipts, first, days);
  std::printf("%s run: %d sales, %d receipts over %d days, written in %lld ms\n", full ? "full" : "default", sales,
              receipts, days, generation.elapsed());

  std::vector<Line> lines;
  // The grid at random targets (a warehouse, a group of goods) for each of its eight kinds, beside the plain
  // grouped reads of the sums it shows.
  const quint32 seed = benchtiming::targetSeed();
  // Every random warehouse and group below comes from this one generator in program order. The
  // printed seed repeats a run's targets only while the number and order of the draws stay the
  // same, so an added draw shifts all the targets after it.
  QRandomGenerator random(seed);
  std::printf(
      "raw side: for the grid, the same grouped rows it shows by plain grouped reads (each journal's posted sums "
      "grouped by column and kind, the sale lines' discounts by column; with a group, the group's goods joined to "
      "their lines and journals, walked from the goods by their indexes as a careful plan would); for the period "
      "totals, the same sums grouped by kind; for the register's sorts, the first 200 lines by one statement walking "
      "the column's index (a line's column: the lines' (column, FID) index, each line's document by number; a "
      "document's: the journal's (column, FID) index, each document's lines by number; the time and the name, one "
      "run of one value over the shop's year: that run's first 200 lines, its value given, the lines by key with "
      "each line's document by number); random warehouses and "
      "groups, seed %u\n",
      seed);
  // Draws a goods item and takes its group, so the group has at least one item and large groups
  // come up more often. The upper bound of bounded is exclusive, hence the plus one to reach the
  // last item.
  const auto randomGroup = [&] {
    return db
        .scalar(QStringLiteral("select FGROUP from TNOMENKL where FID = ?"), {random.bounded(1, benchdata::kGoods + 1)})
        .toInt();
  };
  // Each grid run overwrites this, so the value printed and tested later is that of the last kind
  // in the loops: by group, no warehouse filter, month columns.
  int statements = 0;
  for (bool byGroup : {false, true})
    for (bool byWarehouse : {true, false})
      for (turnover::ColumnUnit unit : {turnover::ColumnUnit::Days, turnover::ColumnUnit::Months}) {
        std::vector<double> ratios;
        // The two times of the target with the highest ratio, which need not be the slowest one:
        // 900 us against 300 (ratio 3) outranks 2000 us against 1000 (ratio 2). A tie goes to the
        // later target.
        std::pair<long long, long long> worst{0, 0};
        std::vector<long long> times;
        std::vector<long long> rawTimes;
        for (int target = 0; target < benchtiming::rounds(5, 3); ++target) {
          turnover::GridFilter filter;
          filter.byWarehouse = byWarehouse;
          // The warehouse and the group are drawn even when their flags are off. plainGrid looks
          // at the flags before using either, and the number of draws per target stays the same
          // for all the kinds.
          filter.warehouse = random.bounded(1, benchdata::kWarehouses + 1);
          filter.byGroup = byGroup;
          filter.group = randomGroup();
          filter.unit = unit;
          const int timesEach = benchtiming::rounds(3, 1);
          const benchtiming::Paired timed =
              benchtiming::paired([&] { statements = turnover::turnoverGrid(db, period, filter).statements; },
                                  [&] { plainGrid(db, period, filter); }, timesEach);
          const long long us = timed.us;
          const long long rawUs = timed.rawUs;
          times.push_back(us);
          rawTimes.push_back(rawUs);
          ratios.push_back(timed.ratio);
          if (ratios.back() >= benchtiming::ratio(worst.first, worst.second)) worst = {us, rawUs};
        }
        // Only the two flags and the unit are set: the name is for the kind of grid, and the
        // warehouses and groups changed from target to target.
        turnover::GridFilter named;
        named.byWarehouse = byWarehouse;
        named.byGroup = byGroup;
        named.unit = unit;
        const benchtiming::Spread spread = benchtiming::spread(ratios);
        std::printf("%-48s median %9lld us, raw %9lld us | ratio median %5.2f worst %5.2f over %zu targets\n",
                    qPrintable(turnover::gridRoutineName(named)), benchtiming::median(times),
                    benchtiming::median(rawTimes), spread.median, spread.worst, ratios.size());
        // The worst target held to the ceiling.
        lines.push_back({turnover::gridRoutineName(named) + QStringLiteral(", worst target"), worst.first,
                         QStringLiteral("its plain grouped reads"), worst.second, kGridRatio});
      }
  std::printf("grid statements per run: %d (any number of days)\n", statements);

  // The period totals at random warehouses, each beside the plain grouped sums of the same rows: each journal's
  // posted, undeleted documents summed by kind, and their sale lines' discounts.
  {
    std::vector<double> ratios;
    std::vector<long long> times;
    std::vector<long long> rawTimes;
    std::pair<long long, long long> worst{0, 0};
    for (int target = 0; target < benchtiming::rounds(5, 3); ++target) {
      turnover::TotalsRequest totals;
      totals.period = period;
      totals.warehouse = random.bounded(1, benchdata::kWarehouses + 1);
      // One list serves all three raw reads, so each must keep its question marks in the order
      // start, end, warehouse.
      const QVariantList values{period.from, period.to, totals.warehouse};
      const benchtiming::Paired timed = benchtiming::paired(
          [&] { turnover::periodTotals(db, totals); },
          [&] {
            rows(db.exec(QStringLiteral("select FREG2, sum(FSUMZ), sum(FSUMR) from TJPRICHOD where FDATE between ? "
                                        "and ? and FUD <> 1 and FREG1 = 1 and FREG2 in (0, 1, 3, 4) and FSKLAD = ? "
                                        "group by FREG2"),
                         values));
            rows(db.exec(QStringLiteral("select FREG2, sum(FSUMZ), sum(FSUMR) from TJRASCHOD where FDATE between ? "
                                        "and ? and FUD <> 1 and FREG1 = 1 and FREG2 in (0, 1) and FSKLAD = ? group by "
                                        "FREG2"),
                         values));
            // The discounts are on the lines, so this read joins them to the journal. Unlike the
            // grid's discount read it takes kinds 0 and 1 and keeps them in separate groups.
            rows(db.exec(QStringLiteral("select b.FREG2, sum(a.FSKIDKAD) from TJRASCHOD b join TDDRASCHOD a on "
                                        "a.FNUMDOC = b.FNUMDOC where b.FDATE between ? and ? and b.FUD <> 1 and "
                                        "b.FREG1 = 1 and b.FREG2 in (0, 1) and b.FSKLAD = ? group by b.FREG2"),
                         values));
          },
          3);
      times.push_back(timed.us);
      rawTimes.push_back(timed.rawUs);
      ratios.push_back(timed.ratio);
      if (timed.ratio >= benchtiming::ratio(worst.first, worst.second)) worst = {timed.us, timed.rawUs};
    }
    const benchtiming::Spread spread = benchtiming::spread(ratios);
    std::printf("%-48s median %9lld us, raw %9lld us | ratio median %5.2f worst %5.2f over %zu targets\n",
                "period totals", benchtiming::median(times), benchtiming::median(rawTimes), spread.median, spread.worst,
                ratios.size());
    lines.push_back({QStringLiteral("period totals, worst target"), worst.first,
                     QStringLiteral("the same sums grouped by kind"), worst.second, kGridRatio});
  }

  turnover::BalanceRequest balance;
  balance.period = period;
  balance.warehouse = 1;
  balance.firmCode = QStringLiteral("1");
  // Each goods item's newest ledger row of the warehouse dated up to the day, by a plain grouped read.
  const long long rawStock = benchtiming::medianMicros(
      [&] {
        // Two stock levels are read: at the close of the day before the period and at the close of
        // its last day. For May that means rows up to 30 April, then up to 31 May. The highest FID
        // per item stands for its newest row, so this relies on ids growing with the ledger.
        for (const QDate& day : {period.from.addDays(-1), period.to})
          rows(db.exec(QStringLiteral("select T.FITOGO, T.FCENAR from (select max(FID) as FID from TOSTATOK where "
                                      "FSCLAD = 1 and FDATE <= ? group by FTOVAR) L join TOSTATOK T on T.FID = L.FID"),
                       {day}));
      },
      benchtiming::rounds(3, 1));
  lines.push_back({QStringLiteral("reference balance, messages answered at once"),
                   benchtiming::medianMicros(
                       [&] {
                         // As its report job reads it: every statement in one read-only snapshot.
                         if (db.inTransaction()) db.commit();
                         // Any open transaction is ended first so that the report starts its own
                         // while this object is in force. The rollback then closes it, so the next
                         // round takes a fresh snapshot instead of reusing this one. Both ends are
                         // inside the measured time.
                         const shell::ReadOnlySnapshots oneMoment;
                         turnover::referenceBalance(db, balance);
                         db.rollback();
                       },
                       benchtiming::rounds(3, 1)),
                   QStringLiteral("two plain grouped ledger reads"), rawStock, kBalanceRatio});

  turnover::RegisterRequest reg;
  // Thirty days back with both ends included makes 31 days. In the default run that is the whole
  // period; in the full run it is the last 31 days of the year.
  reg.period = {period.to.addDays(-30), period.to};
  reg.kind = turnover::RegisterKind::Sales;
  reg.firmCode = QStringLiteral("1");
  reg.warehouse = 1;
  const long long rawMonth = benchtiming::medianMicros(
      [&] {
        // The columns the register shows, of any 200 lines of the month.
        rows(db.exec(QStringLiteral("select b.FNUMDOC, b.FDATE, b.FTIME, a.FKOD, a.FDESCR, a.FKOL, a.FCENAZ, a.FSUMZS, "
                                    "a.FCENAR, a.FSUMRS, a.FTOVAR, b.FSKLAD from TDDRASCHOD a join TJRASCHOD b on "
                                    "a.FNUMDOC = b.FNUMDOC where b.FDATE between ? and ? and b.FSKLAD = 1 rows 200"),
                     {reg.period.from, reg.period.to}));
      },
      3);
  // The pages object is built inside the timed work, so whatever its construction costs counts
  // towards the first page.
  lines.push_back({QStringLiteral("register, the month's first page"), benchtiming::medianMicros([&] {
                     turnover::GoodsPages pages(db, reg);
                     pages.first(200);
                   }),
                   QStringLiteral("200 lines of the month"), rawMonth, kRegisterRatio});
  // From here on the request covers the whole period. The sort loops change only copies of it, so
  // the item's turnover at the end still sees this period, warehouse 1 and the sales kind.
  reg.period = period;
  // The register sorted by each title over the whole period, at random
  // warehouses: the title click's first page beside the raw read that an
  // index walk of the same page is (the column's (column, FID) index with
  // each line's document, or each document's lines, found by number).
  // Either kind: the purchase lines and journal stand for the sale ones.
  for (const turnover::RegisterKind kind : {turnover::RegisterKind::Sales, turnover::RegisterKind::Purchases}) {
    // Hides the outer count of the same name: inside this loop it is a flag for the kind, not a
    // number of documents.
    const bool sales = kind == turnover::RegisterKind::Sales;
    // Turns a statement written for sales into the purchase one by swapping both table names.
    // Index and key names contain the table name, so the plans follow: IDX_TDDRASCHOD_NUMDOC
    // becomes IDX_TDDPRICHOD_NUMDOC. The text is taken by value, so the caller's string is
    // untouched.
    const auto ofKind = [sales](QString sql) {
      if (!sales)
        sql.replace(QStringLiteral("TDDRASCHOD"), QStringLiteral("TDDPRICHOD"))
            .replace(QStringLiteral("TJRASCHOD"), QStringLiteral("TJPRICHOD"));
      return sql;
    };
    for (const turnover::RegisterColumn& column : turnover::goodsColumns()) {
      const bool ofDocument = column.expression.startsWith(QStringLiteral("b."));
      // Drops the alias, the dot and the column's first letter to get the part used in index
      // names: a.FSUMRS gives SUMRS, and so IDX_TDDRASCHOD_SUMRS_ID.
      const QString suffix = column.expression.mid(3);
      std::vector<double> ratios;
      std::vector<long long> times;
      std::vector<long long> rawTimes;
      std::pair<long long, long long> worst{0, 0};
      // Measured for the first target only and printed for comparison; it is not held to a
      // ceiling.
      long long statementBefore = 0;
      for (int target = 0; target < benchtiming::rounds(5, 2); ++target) {
        turnover::RegisterRequest sorted = reg;
        sorted.kind = kind;
        sorted.warehouse = random.bounded(1, benchdata::kWarehouses + 1);
        const shell::CursorSource source = turnover::goodsSource(sorted, column.field);
        QString where;
        // The brackets keep an "or" inside one condition from reaching into the next: conditions x
        // and y become "where (x) and (y)".
        for (const QString& condition : source.conditions)
          where += (where.isEmpty() ? QStringLiteral(" where (") : QStringLiteral(" and (")) + condition + u')';
        // The time and the name are one run of one value in the shop's year: their raw side reads that run's first
        // 200 lines plainly, its value known beforehand, by one statement walking the lines' keys with each line's
        // document by number; the same rows the first page shows, checked below.
        const bool oneRun = column.field == QStringLiteral("FDESCR") || column.field == QStringLiteral("F_D_FTIME");
        QVariantList rawValues = source.values;
        // The smallest value under the same conditions is the one an ascending sort shows first,
        // so its run opens the page. It is looked up outside the timed read, and its value goes
        // last because its question mark follows those of the conditions.
        if (oneRun) {
          const QVariant lowest =
              db.scalar(ofKind(QStringLiteral("select min(%1) from TDDRASCHOD a join TJRASCHOD b on "
                                              "b.FNUMDOC = a.FNUMDOC%2")
                                   .arg(column.expression, where)),
                        source.values);
          rawValues << lowest;
        }
        // Each form forces its plan so that the rows come out of an index already in order and the
        // read can stop after 200. A document's column walks the journal and finds the lines by
        // number; a line's column walks the lines and finds the document. FID ends the order to
        // settle equal values. Within a single run the value is constant, so FID alone orders it.
        const QString raw = ofKind(
            oneRun ? QStringLiteral("select first 200 ") + source.columns.join(u',') +
                         QStringLiteral(" from TDDRASCHOD a join TJRASCHOD b on b.FNUMDOC = a.FNUMDOC") + where +
                         QStringLiteral(" and %1 = ? plan join (a order PK_TDDRASCHOD, b index (IDX_TJRASCHOD_NUMDOC)) "
                                        "order by a.FID")
                             .arg(column.expression)
                   : QStringLiteral("select first 200 ") + source.columns.join(u',') +
                         (ofDocument
                              ? QStringLiteral(
                                    " from TJRASCHOD b join TDDRASCHOD a on a.FNUMDOC = b.FNUMDOC%1 plan join (b order "
                                    "IDX_TJRASCHOD_%2_ID, a index (IDX_TDDRASCHOD_NUMDOC)) order by %3, b.FID")
                              : QStringLiteral(
                                    " from TDDRASCHOD a join TJRASCHOD b on b.FNUMDOC = a.FNUMDOC%1 plan join (a order "
                                    "IDX_TDDRASCHOD_%2_ID, b index (IDX_TJRASCHOD_NUMDOC)) order by %3, a.FID"))
                             .arg(where, suffix, column.expression));
        const int timesEach = benchtiming::rounds(3, 1);
        const long long rawUs = benchtiming::medianMicros([&] { rows(db.exec(raw, rawValues)); }, timesEach);
        std::vector<shell::CursorRow> page;
        const long long us = benchtiming::medianMicros(
            [&] {
              // Choosing the order is timed together with reading the page, since a title click
              // pays for both. Without a pages object, the page is read by a keyed cursor over the
              // source that the order gives. The page of the last round is kept for the comparison
              // below.
              turnover::GoodsOrder order = turnover::goodsOrder(db, sorted, column.field);
              page = order.pages ? order.pages->first(200) : shell::KeyedCursor(db, order.source).first(200);
            },
            timesEach);
        if (oneRun) {
          // A raw side that read other rows would time another question.
          QSqlQuery query = db.exec(raw, rawValues);
          // Runs the raw statement once more, untimed, and compares it cell by cell; both sides
          // list source.columns in the same order. The bound is tested before page[at], so an
          // extra raw row is reported instead of read past the end. With a page of 180 rows, a raw
          // row 181 stops inside the loop, while a raw side of 150 is caught by the count after
          // it.
          std::size_t at = 0;
          while (query.next()) {
            for (int c = 0; c < static_cast<int>(source.columns.size()); ++c)
              if (at >= page.size() || query.value(c) != page[at].values.value(c)) {
                std::printf("register%s by \"%s\": the raw side's row %zu is not the first page's\n",
                            sales ? "" : " (purchases)", qPrintable(column.title), at);
                return 1;
              }
            ++at;
          }
          if (at != page.size()) {
            std::printf("register%s by \"%s\": the raw side read %zu rows, the first page %zu\n",
                        sales ? "" : " (purchases)", qPrintable(column.title), at, page.size());
            return 1;
          }
        }
        // The statement the title click ran before, which sorts the period's lines: once.
        if (target == 0)
          statementBefore = benchtiming::medianMicros([&] { shell::KeyedCursor(db, source).first(200); }, 1);
        times.push_back(us);
        rawTimes.push_back(rawUs);
        // The two sides are timed separately here, so the ratio is formed from their medians; the
        // grid and the totals take theirs from the paired timing.
        ratios.push_back(benchtiming::ratio(us, rawUs));
        if (ratios.back() >= benchtiming::ratio(worst.first, worst.second)) worst = {us, rawUs};
      }
      const benchtiming::Spread spread = benchtiming::spread(ratios);
      // Sorted so that back() is the slowest time. After this, times no longer lines up with
      // rawTimes and ratios by index, so anything that pairs them must come earlier. The worst
      // time and the worst ratio may belong to different targets.
      std::sort(times.begin(), times.end());
      std::printf(
          "register%s sorted by %-12s median %7lld us, worst %7lld us, raw %7lld us | ratio median %5.2f worst "
          "%5.2f over %zu targets; the sorted statement %lld us\n",
          sales ? "" : " (purchases)", qPrintable(u'"' + column.title + u'"'), benchtiming::median(times), times.back(),
          benchtiming::median(rawTimes), spread.median, spread.worst, ratios.size(), statementBefore);
      lines.push_back({QStringLiteral("register%1 by \"%2\", worst target")
                           .arg(sales ? QString() : QStringLiteral(" (purchases)"), column.title),
                       worst.first,
                       column.field == QStringLiteral("FDESCR") || column.field == QStringLiteral("F_D_FTIME")
                           ? QStringLiteral("the first run's lines by key")
                           : QStringLiteral("its first page's index walk"),
                       worst.second, kRegisterSortRatio});
    }
  }
  // Taken from an existing sale line, so the item has at least one line to read.
  const int item = db.scalar(QStringLiteral("select first 1 FTOVAR from TDDRASCHOD")).toInt();
  // Reads the item's lines in both directions without a date or warehouse condition, so the raw
  // side covers all its lines in the database.
  const long long rawItem = benchtiming::medianMicros([&] {
    rows(db.exec(QStringLiteral("select a.FKOL from TDDRASCHOD a where a.FTOVAR = ?"), {item}));
    rows(db.exec(QStringLiteral("select a.FKOL from TDDPRICHOD a where a.FTOVAR = ?"), {item}));
  });
  lines.push_back({QStringLiteral("one item's turnover over the period"),
                   benchtiming::medianMicros([&] { turnover::itemTurnover(db, reg, item); }),
                   QStringLiteral("the item's lines by its index"), rawItem, kItemRatio});

  bool ok = true;
  // Goes on after a failed row, so the whole table is printed whatever the result.
  for (const Line& l : lines) {
    const double r = benchtiming::ratio(l.us, l.rawUs);
    std::printf("%-48s %9lld us | raw %-34s %9lld us | ratio %5.2f\n", qPrintable(l.what), l.us, qPrintable(l.raw),
                l.rawUs, r);
    // The CTest ceiling: ten times the stated ratio, so a loaded machine passes.
    ok = ok && r < l.ceiling * 10;
  }
  // Bounds the work by count as well as by time; unlike the ratios, this limit has no tenfold
  // margin.
  ok = ok && statements <= 3;
  return ok ? 0 : 1;
}
