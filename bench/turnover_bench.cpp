// Times the turnover grid, the period totals, the reference balance, the register and the services in a period
// beside the raw reads that answer the same question.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "turnover/goods_pages.h"
#include "turnover/operations_register.h"
#include "turnover/period_totals.h"
#include "turnover/reference_balance.h"
#include "turnover/services_report.h"
#include "turnover/turnover_grid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

namespace {

// Ceilings of ten times the figures measured when this benchmark was written.
constexpr double kGridRatio = 1.5;
constexpr double kBalanceRatio = 1.3;
constexpr double kRegisterRatio = 1.5;
constexpr double kItemRatio = 0.5;

long long rows(QSqlQuery&& query) {
  long long n = 0;
  while (query.next()) ++n;
  return n;
}

struct Line {
  QString what;
  long long us;
  QString raw;
  long long rawUs;
  double ceiling;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // The default run: a month of the shop's documents. DERADO7RE_FULL_BENCH=1:
  // the year of 150,000 sales and 20,000 receipts.
  const bool full = qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1;
  const int days = full ? 365 : 31;
  const int sales = full ? benchdata::kDocumentSales : benchdata::kDocumentSales / 12;
  const int receipts = full ? benchdata::kDocumentReceipts : benchdata::kDocumentReceipts / 12;
  benchdata::ShopDatabase shop;
  shell::Db& db = shop.db();
  const QDate first = QDate::currentDate().addDays(-days);
  const reports::Period period{first, first.addDays(days - 1)};
  QElapsedTimer generation;
  generation.start();
  benchdata::addDocuments(db, sales, receipts, first, days);
  std::printf("%s run: %d sales, %d receipts over %d days, written in %lld ms\n", full ? "full" : "default", sales,
              receipts, days, generation.elapsed());

  std::vector<Line> lines;
  // The raw reads: every journal row of the period, and every line with the
  // group filter's goods.
  const long long rawJournals = benchtiming::medianMicros(
      [&] {
        rows(db.exec(QStringLiteral("select FDATE, FREG2, FSUMZ from TJPRICHOD where FDATE between ? and ?"),
                     {period.from, period.to}));
        rows(db.exec(QStringLiteral("select FDATE, FREG2, FSUMR from TJRASCHOD where FDATE between ? and ?"),
                     {period.from, period.to}));
      },
      3);
  const int group = db.scalar(QStringLiteral("select first 1 FGROUP from TNOMENKL where FGROUP > 0")).toInt();
  const long long rawLines = benchtiming::medianMicros(
      [&] {
        rows(db.exec(QStringLiteral("select b.FDATE, a.FSUMZS from TDDPRICHOD a join TJPRICHOD b on a.FNUMDOC = "
                                    "b.FNUMDOC where b.FDATE between ? and ? and a.FTOVAR in (select c.FID from "
                                    "TNOMENKL c where c.FGROUP = ?)"),
                     {period.from, period.to, group}));
        rows(db.exec(QStringLiteral("select b.FDATE, a.FSUMRS, a.FSKIDKAD from TDDRASCHOD a join TJRASCHOD b on "
                                    "a.FNUMDOC = b.FNUMDOC where b.FDATE between ? and ? and a.FTOVAR in (select c.FID "
                                    "from TNOMENKL c where c.FGROUP = ?)"),
                     {period.from, period.to, group}));
      },
      3);
  const long long rawDiscounts = benchtiming::medianMicros(
      [&] {
        rows(db.exec(QStringLiteral("select b.FDATE, a.FSKIDKAD from TJRASCHOD b join TDDRASCHOD a on a.FNUMDOC = "
                                    "b.FNUMDOC where b.FDATE between ? and ?"),
                     {period.from, period.to}));
      },
      3);
  int statements = 0;
  for (bool byGroup : {false, true})
    for (bool byWarehouse : {true, false})
      for (turnover::ColumnUnit unit : {turnover::ColumnUnit::Days, turnover::ColumnUnit::Months}) {
        turnover::GridFilter filter;
        filter.byWarehouse = byWarehouse;
        filter.warehouse = 1;
        filter.byGroup = byGroup;
        filter.group = group;
        filter.unit = unit;
        const long long us =
            benchtiming::medianMicros([&] { statements = turnover::turnoverGrid(db, period, filter).statements; }, 3);
        lines.push_back({turnover::gridRoutineName(filter), us,
                         byGroup ? QStringLiteral("the period's lines of the group") : QStringLiteral("journals+lines"),
                         byGroup ? rawLines : rawJournals + rawDiscounts, kGridRatio});
      }
  std::printf("grid statements per run: %d (any number of days)\n", statements);

  turnover::TotalsRequest totals;
  totals.period = period;
  totals.warehouse = 1;
  lines.push_back({QStringLiteral("period totals"),
                   benchtiming::medianMicros([&] { turnover::periodTotals(db, totals); }, 3),
                   QStringLiteral("journals+lines"), rawJournals + rawDiscounts, kGridRatio});

  turnover::BalanceRequest balance;
  balance.period = period;
  balance.warehouse = 1;
  balance.firmCode = QStringLiteral("1");
  const long long rawStock = benchtiming::medianMicros(
      [&] {
        for (const QDate& day : {period.from.addDays(-1), period.to})
          rows(db.exec(QStringLiteral("select FITOGO, FCENAR from SP_GETOSTATOK_A('1', 1, ?)"), {day}));
      },
      3);
  lines.push_back({QStringLiteral("reference balance, messages answered at once"),
                   benchtiming::medianMicros([&] { turnover::referenceBalance(db, balance); }, 3),
                   QStringLiteral("two stock procedure reads"), rawStock, kBalanceRatio});

  turnover::RegisterRequest reg;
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
  lines.push_back({QStringLiteral("register, the month's first page"), benchtiming::medianMicros([&] {
                     turnover::GoodsPages pages(db, reg);
                     pages.first(200);
                   }),
                   QStringLiteral("200 lines of the month"), rawMonth, kRegisterRatio});
  reg.period = period;
  const int item = db.scalar(QStringLiteral("select first 1 FTOVAR from TDDRASCHOD")).toInt();
  const long long rawItem = benchtiming::medianMicros([&] {
    rows(db.exec(QStringLiteral("select a.FKOL from TDDRASCHOD a where a.FTOVAR = ?"), {item}));
    rows(db.exec(QStringLiteral("select a.FKOL from TDDPRICHOD a where a.FTOVAR = ?"), {item}));
  });
  lines.push_back({QStringLiteral("one item's turnover over the period"),
                   benchtiming::medianMicros([&] { turnover::itemTurnover(db, reg, item); }),
                   QStringLiteral("the item's lines by its index"), rawItem, kItemRatio});

  bool ok = true;
  for (const Line& l : lines) {
    const double r = benchtiming::ratio(l.us, l.rawUs);
    std::printf("%-48s %9lld us | raw %-34s %9lld us | ratio %5.2f\n", qPrintable(l.what), l.us, qPrintable(l.raw),
                l.rawUs, r);
    // The CTest ceiling: ten times the stated ratio, so a loaded machine passes.
    ok = ok && r < l.ceiling * 10;
  }
  ok = ok && statements <= 3;
  return ok ? 0 : 1;
}
