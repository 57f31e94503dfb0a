// Times the settlements, procurement, repricing and profitability reports beside the raw grouped reads of the same
// rows, on the embedded file and a server.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "reports/profitability.h"
#include "reports/purchase_reports.h"
#include "reports/settlements.h"
#include "shell/number_locale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kRatio = 1.5;       // each report against its raw grouped read
constexpr double kGroupRatio = 3.0;  // the list and its three grouped statements, beside the same reads
constexpr int kGroupGoods = 2'000;
constexpr int kGroup = 999'999;
const QString kBuyer = QStringLiteral("Розничный покупатель");

// A read of a millisecond or two is timed over more rounds: one round of it
// is as long as a hiccup of the machine.
long long warmMicros(const std::function<void()>& work, int rounds) {
  QElapsedTimer warm;
  warm.start();
  work();
  return benchtiming::medianMicros(work, warm.elapsed() < 5 ? std::max(rounds, 9) : rounds);
}

long long rows(QSqlQuery&& query) {
  long long n = 0;
  while (query.next()) ++n;
  return n;
}

// A cash receipt order paying every tenth sale, a repricing log row a day,
// and a group of kGroupGoods goods for "Рассчитать для группы".
void addReportRows(shell::Db& db, const QDate& first, int days) {
  db.exec(QStringLiteral(
      "execute block as declare k integer; begin "
      "for select FID from TDRASCHOD where mod(FID, 10) = 0 into :k do "
      "  insert into TKASSAP (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FPOST, FSCLAD, FAVTOR, "
      "  FFIO, FUD) select gen_id(GEN_TKASSAP_ID, 1), FID, FNUMDOC, 0, FSUMR, FDATE, '12:00:00', '1', "
      "  'Розничный покупатель', FSCLAD, 'ivan', '', 0 from TDRASCHOD where FID = :k; end"));
  for (int d = 0; d < days; ++d)
    db.exec(QStringLiteral("insert into TPCN (FID, FTOVAR, FCENARO, FCENAZO, FCENARN, FCENAZN, FKOL, FSUMZN, FSUMRN, "
                           "FSUMZO, FSUMRO, FDATE, FTIME, FDESCR, FOSN) values (gen_id(GEN_TPCN_ID, 1), ?, 10, 6, 12, "
                           "6, 3, 18, 36, 18, 30, ?, '10:00:00', 'Товар', 'Переоценка')"),
            {d + 1, first.addDays(d)});
  db.exec(QStringLiteral("update TNOMENKL set FGROUP = ? where FID <= ?"), {kGroup, kGroupGoods});
  db.commit();
}

struct Line {
  QString what;
  long long us;
  long long rawUs;
  double ceiling;
};

bool report(const char* kind, const std::vector<Line>& lines) {
  bool ok = true;
  for (const Line& l : lines) {
    const double r = benchtiming::ratio(l.us, l.rawUs);
    std::printf("%-9s %-40s %9lld us | raw grouped read %9lld us | ratio %5.2f\n", kind, qPrintable(l.what), l.us,
                l.rawUs, r);
    // The CTest ceiling: ten times the stated ratio, so a loaded machine passes.
    ok = ok && r < l.ceiling * 10;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  // The default run: a week of the shop's documents on the embedded file.
  // DERADO7RE_FULL_BENCH=1: the year of 150,000 sales and 20,000 receipts,
  // on the embedded file and on a server.
  const bool full = benchtiming::fullRun();
  const int days = full ? 365 : 7;
  const int sales = full ? benchdata::kDocumentSales : benchdata::kDocumentSales / 52;
  const int receipts = full ? benchdata::kDocumentReceipts : benchdata::kDocumentReceipts / 52;
  const int rounds = benchtiming::rounds(3, 1);
  const QDate first = QDate::currentDate().addDays(-days);
  const reports::Period period{first, first.addDays(days - 1)};

  const auto measure = [&](benchdata::ShopRun& run) {
    shell::Db& db = run.db;
    QElapsedTimer generation;
    generation.start();
    benchdata::addDocuments(db, sales, receipts, first, days);
    addReportRows(db, first, days);
    std::printf("%s %s run: %d sales, %d receipts, written in %lld ms\n", run.kind, full ? "full" : "default", sales,
                receipts, generation.elapsed());
    const auto raw = [&](const QString& sql, const QVariantList& values) {
      return warmMicros([&] { rows(db.exec(sql, values)); }, rounds);
    };
    const QVariantList span{period.from, period.to};
    std::vector<Line> lines;

    reports::SettlementRequest request;
    request.warehouse = 1;
    request.period = period;
    request.counterparty = {QStringLiteral("0"), kBuyer};
    request.goodsByCounterparty = true;
    const long long rawSettlement =
        raw(QStringLiteral("select a.FID, a.FSUMZ, a.FSUMR, a.FPORDER, a.FDATE, a.FTIME, a.FAVTOR, a.FOSN, b.FREG2 "
                           "from TDRASCHOD a left join TJRASCHOD b on a.FNUMDOC = b.FNUMDOC where a.FUD = 0 and "
                           "a.FSCLAD = 1 and a.FDATE between ? and ? and a.FFIRM = '0'"),
            span) +
        raw(QStringLiteral("select FID, FDOCSCLAD, FSUMDOC, FDATE, FTIME, FAVTOR from TKASSAP where FPOST = ? and "
                           "FDATE between ? and ?"),
            {kBuyer, period.from, period.to});
    lines.push_back({QStringLiteral("settlements as buyer"),
                     warmMicros([&] { reports::settlement(db, request); }, rounds), rawSettlement, kRatio});

    lines.push_back(
        {QStringLiteral("procurement, purchases"),
         warmMicros(
             [&] {
               reports::procurement(db, {1, period, reports::ProcurementKind::Purchases, {}});
             },
             rounds),
         // The list's columns, the supplier's name among them.
         raw(QStringLiteral("select a.FID, a.FNUMDOC, a.FOSN, a.FSUMZ, a.FSUMR, a.FDATE, a.FTIME, (select first 1 "
                            "f.FSHORTNAME from TFIRM f where f.FOBJECT = a.FFIRM), a.FAVTOR from TDPRICHOD a join "
                            "TJPRICHOD b on a.FNUMDOC = b.FNUMDOC where a.FSCLAD = 1 and a.FDATE between ? and ? and "
                            "b.FREG2 = 0 and b.FREG1 = 1 and b.FUD = 0"),
             span),
         kRatio});
    lines.push_back({QStringLiteral("repricing by log"),
                     warmMicros([&] { reports::repricingByLog(db, period); }, rounds),
                     raw(QStringLiteral("select * from TPCN where FDATE between ? and ?"), span), kRatio});
    lines.push_back({QStringLiteral("repricing by purchases"),
                     warmMicros([&] { reports::repricingByPurchases(db, period); }, rounds),
                     // Each receipt row with the prices of the goods item's row before it.
                     raw(QStringLiteral("select r.FID, r.FCENAR, r.FCENAZ, p.FCENAR, p.FCENAZ from TOSTATOK r join "
                                        "TOSTATOK p on p.FID = (select first 1 q.FID from TOSTATOK q where q.FTOVAR = "
                                        "r.FTOVAR and q.FID < r.FID order by q.FTOVAR desc, q.FID desc) where "
                                        "r.FDATE between ? and ? and r.FKODOB = 1 and r.FCODEDOC = 1"),
                         span),
                     kRatio});
    // The group computation: the group's list as the picker holds it.
    catalog::GoodsListQuery list;
    list.rows = catalog::GoodsRows::Group;
    list.key = kGroup;
    list.orderField = QStringLiteral("FDESCR");
    const reports::ProfitFilter filter{period, QString(), 0, reports::goodsListGroup(list)};
    // The group's goods, then their posted sale lines and receipt lines
    // (purchases and write-offs) of the period, each found from the goods.
    const QVariantList groupSpan{kGroup, period.from, period.to};
    const QString groupLines = QStringLiteral(
        " from TNOMENKL n join %1 a on a.FTOVAR = n.FID join %2 b on b.FNUMDOC = a.FNUMDOC where n.FGROUP = ? and "
        "b.FDATE between ? and ? and b.FUD = 0 and b.FREG1 = 1 and b.FREG2 %3 group by %4 plan sort (join (N index "
        "(IDX_TNOMENKL_GROUP_ID), A index (IDX_%1_TOVAR), B index (IDX_%2_NUMDOC)))");
    const long long rawGroup =
        raw(QStringLiteral("select FID, FKOD, FDESCR, FCENAZ, FCENAR from TNOMENKL where FUD = 0 and FGROUP = ?"),
            {kGroup}) +
        raw(QStringLiteral("select a.FTOVAR, sum(a.FKOL), sum(a.FSUMRS), sum(a.FSUMZS)") +
                groupLines.arg(QStringLiteral("TDDRASCHOD"), QStringLiteral("TJRASCHOD"), QStringLiteral("= 0"),
                               QStringLiteral("a.FTOVAR")),
            groupSpan) +
        raw(QStringLiteral("select a.FTOVAR, b.FREG2, sum(a.FKOL)") +
                groupLines.arg(QStringLiteral("TDDPRICHOD"), QStringLiteral("TJPRICHOD"), QStringLiteral("in (0, 1)"),
                               QStringLiteral("a.FTOVAR, b.FREG2")),
            groupSpan);
    lines.push_back({QStringLiteral("profitability, 2,000-goods group"),
                     warmMicros([&] { reports::groupProfit(db, reports::profitGoodsList(db, list), filter); }, rounds),
                     rawGroup, kGroupRatio});
    return report(run.kind, lines);
  };
  bool measured = false;
  if (full) {
    measured = benchdata::onEmbeddedAndServer(measure);
  } else {
    benchdata::ShopDatabase shop;
    benchdata::ShopRun run{"embedded", shop.db()};
    measured = measure(run);
  }
  return measured ? 0 : 1;
}
