// Times the goods reports by group (all groups ticked) and the hiding of goods never stocktaken beside the raw reads
// and writes of the same rows, on the embedded file (and on a server in the full run).
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "reports/goods_reports.h"
#include "reports/goods_stock_reports.h"
#include "shell/number_locale.h"
#include "shell/posting_unit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <cstdio>

namespace {

// The stated ratio to the raw grouped read; CTest's ceiling is ten times it.
constexpr double kReportRatio = 1.5;

long long rows(QSqlQuery&& query) {
  long long n = 0;
  while (query.next()) ++n;
  return n;
}

struct Line {
  const char* what;
  long long us;
  long long rawUs;
};

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  const bool full = benchtiming::fullRun();
  const int days = full ? 365 : 31;
  const int sales = full ? benchdata::kDocumentSales : benchdata::kDocumentSales / 12;
  const int receipts = full ? benchdata::kDocumentReceipts : benchdata::kDocumentReceipts / 12;
  const QDate first = QDate::currentDate().addDays(-days);
  const reports::Period period{first, first.addDays(days - 1)};
  QElapsedTimer setUp;
  setUp.start();
  benchdata::addDocuments(db, sales, receipts, first, days);
  // Every second goods item (every twentieth in the default run) stocktaken once.
  db.exec(QStringLiteral("insert into TINV (FID, FREG) values (1, 1)"));
  db.exec(QStringLiteral("insert into TINVS (FID, FNUMDOC, FTOVAR, FKOLF) select FID, 1, FID, 1 from TNOMENKL "
                         "where mod(FID, ?) = 0"),
          {full ? 2 : 20});
  db.commit();
  std::printf("[%s] %s run: %d sales, %d receipts over %d days and the stocktaking lines, added in %lld ms\n", run.kind,
              full ? "full" : "default", sales, receipts, days, setUp.elapsed());

  std::vector<int> groups;
  for (const reports::GroupItem& g : reports::liveGroups(db)) groups.push_back(g.key);
  const reports::GroupFilter all(groups);
  const QVariantList span = {period.from, period.to};
  // Each figure is printed as soon as it is taken: a report that runs long shows which it is.
  struct Lines : std::vector<Line> {
    const char* kind;
    void push_back(const Line& l) {
      std::vector<Line>::push_back(l);
      std::printf("[%s] %-44s %10lld us | raw grouped read %10lld us | ratio %5.2f\n", kind, l.what, l.us, l.rawUs,
                  benchtiming::ratio(l.us, l.rawUs));
      std::fflush(stdout);
    }
  } lines;
  lines.kind = run.kind;
  const int once = benchtiming::rounds(3, 1);

  // The two short figures read their period's pages once, untimed, before
  // either side: otherwise the report, timed first, pays alone for reading
  // them from the disk.
  const auto marginRaw = [&] {
    rows(db.exec(QStringLiteral("select a.FTOVAR, a.FDESCR, sum(a.FKOL), sum(a.FSUMRS), sum(a.FSUMZS) from "
                                "TJRASCHOD b join TDDRASCHOD a on a.FNUMDOC = b.FNUMDOC || '' where b.FSKLAD = 1 "
                                "and b.FREG1 + 0 = 1 and b.FDATE between ? and ? group by a.FTOVAR, a.FDESCR"),
                 span));
  };
  marginRaw();
  lines.push_back({"margin, warehouse 1",
                   benchtiming::medianMicros([&] { reports::marginReport(db, 1, period, all); }, once),
                   benchtiming::medianMicros(marginRaw, once)});
  // The report lists each item's group and name beside its sums and keeps the
  // ticked groups' items: the card is part of the question, so the raw read
  // joins it to the item's sums.
  const auto movementRaw = [&] {
    rows(db.exec(
        QStringLiteral("select b.FGROUP, trim(b.FDESCR), s.* from (select a.FTOVAR, sum(a.FKOL) as K, "
                       "sum(a.FKOL * a.FCENAR) as R, sum(a.FKOL * a.FCENAZ) as Z from TOSTATOK a where a.FSCLAD = 1 "
                       "and a.FDATE between ? and ? and a.FKODOB = 2 and a.FCODEDOC = 2 group by a.FTOVAR) "
                       "s join TNOMENKL b on b.FID = s.FTOVAR"),
        span));
  };
  movementRaw();
  lines.push_back({"goods report, sales of warehouse 1",
                   benchtiming::medianMicros(
                       [&] { reports::movementReport(db, reports::MovementKind::Sales, 1, period, all); }, once),
                   benchtiming::medianMicros(movementRaw, once)});
  reports::ConsolidatedRequest consolidated{period, 1, groups, false};
  int progressCalls = 0;
  lines.push_back(
      {"consolidated report, progress shown",
       benchtiming::medianMicros(
           [&] { reports::consolidatedReport(db, consolidated, [&progressCalls](int, int) { ++progressCalls; }); },
           once),
       benchtiming::medianMicros(
           [&] {
             rows(db.exec(QStringLiteral("select FID, FDESCR, FGROUP from TNOMENKL where FUD <> 1 order by FDESCR")));
             rows(db.exec(QStringLiteral("select FTOVAR, FKODOB, sum(FKOL) from TOSTATOK where FDATE between ? "
                                         "and ? and FCODEDOC = FKODOB group by FTOVAR, FKODOB"),
                          span));
             rows(db.exec(QStringLiteral("select d.FTOVAR, sum(d.FSUMZS) from TDDPRICHOD d join TDPRICHOD h on "
                                         "h.FNUMDOC = d.FNUMDOC where h.FDATE between ? and ? group by d.FTOVAR"),
                          span));
             rows(db.exec(QStringLiteral("select d.FTOVAR, sum(d.FSUMRS) from TDDRASCHOD d join TDRASCHOD h on "
                                         "h.FNUMDOC = d.FNUMDOC where h.FDATE between ? and ? group by d.FTOVAR"),
                          span));
             rows(db.exec(QStringLiteral("select FTOVAR, FID, FITOGO, FCENAZ, FCENAR from TOSTATOK_LAST")));
           },
           once)});
  reports::PropertyRequest property;
  property.prefix = QStringLiteral("1");  // a text most extra properties hold
  property.warehouses = {1, 2, 3};
  lines.push_back({"stock by extra property, warehouses summed",
                   benchtiming::medianMicros([&] { reports::propertyStock(db, property); }, once),
                   benchtiming::medianMicros(
                       [&] {
                         rows(db.exec(QStringLiteral(
                             "select FID, FDESCR, FSHKOD2, FSROK, FMINOST, FIZGOT, FCOMMENT, FGROUP from "
                             "TNOMENKL where FUD <> 1 and FSROK containing '1' order by FSROK")));
                         rows(db.exec(QStringLiteral("select FTOVAR, FSCLAD, FID, FITOGO, FCENAZ from TOSTATOK_LAST")));
                       },
                       once)});
  lines.push_back({"last stocktakings", benchtiming::medianMicros([&] { reports::lastStocktakings(db); }, once),
                   benchtiming::medianMicros(
                       [&] {
                         rows(
                             db.exec(QStringLiteral("select FID, FDESCR from TNOMENKL where FUD = 0 order by FDESCR")));
                         rows(db.exec(QStringLiteral("select FTOVAR, max(FID) from TINVS group by FTOVAR")));
                       },
                       once)});

  bool ok = progressCalls > 0;
  for (const Line& l : lines) ok = ok && benchtiming::ratio(l.us, l.rawUs) < kReportRatio * 10;

  if (full) {
    // The hiding beside the raw bound update of the same goods.
    // The keys come from two plain reads, as the hiding takes them: the
    // engine's anti-join sorted the stocktaking lines again per goods item.
    QSet<int> counted;
    QSqlQuery stocktaken = db.exec(QStringLiteral("select distinct FTOVAR from TINVS where FTOVAR is not null"));
    while (shell::Db::next(stocktaken)) counted.insert(stocktaken.value(0).toInt());
    std::vector<int> keys;
    QSqlQuery live = db.exec(QStringLiteral("select FID from TNOMENKL where FUD = 0 order by FID"));
    while (shell::Db::next(live))
      if (const int key = live.value(0).toInt(); !counted.contains(key)) keys.push_back(key);
    // Both sides commit: the written pages reach the disk at the commit, a
    // good part of the cost. The raw side's marks are taken back and their
    // old versions cleared by a read before the hiding starts.
    QElapsedTimer raw;
    raw.start();
    for (int key : keys) db.execPrepared(QStringLiteral("update TNOMENKL set FUD = 1 where FID = ?"), {key});
    db.commit();
    const long long rawUs = raw.nsecsElapsed() / 1000;
    for (int key : keys) db.execPrepared(QStringLiteral("update TNOMENKL set FUD = 0 where FID = ?"), {key});
    db.commit();
    rows(db.exec(QStringLiteral("select FID, FUD from TNOMENKL")));
    db.commit();
    QElapsedTimer hiding;
    hiding.start();
    int steps = 0;
    const int marked = reports::hideNeverStocktaken(db, [&steps](int, int) { ++steps; });
    const long long us = hiding.nsecsElapsed() / 1000;
    const double r = benchtiming::ratio(us, rawUs);
    std::printf(
        "[%s] hiding %d goods never stocktaken (%d progress steps) %lld us | raw bound updates %lld us | "
        "ratio %5.2f\n",
        run.kind, marked, steps, us, rawUs, r);
    ok = ok && r < kReportRatio * 10;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
