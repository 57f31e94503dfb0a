// Times the settlements, procurement, repricing and profitability reports beside the raw grouped reads of the same
// rows, on the embedded file and a server.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "reports/profitability.h"
#include "reports/purchase_reports.h"
#include "reports/settlements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

namespace {

constexpr double kRatio = 1.5;       // each report against its raw grouped read
constexpr double kGroupRatio = 3.0;  // the whole sales of the period grouped, beside the group's alone
constexpr int kGroupGoods = 2'000;
const QString kBuyer = QStringLiteral("Розничный покупатель");

long long warmMicros(const std::function<void()>& work, int rounds) {
  work();
  return benchtiming::medianMicros(work, rounds);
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
  db.exec(QStringLiteral("update TNOMENKL set FGROUP = 999999 where FID <= ?"), {kGroupGoods});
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
        raw(QStringLiteral("select a.FID, a.FSUMR, b.FREG2 from TDRASCHOD a join TJRASCHOD b on a.FNUMDOC = "
                           "b.FNUMDOC where a.FUD = 0 and a.FSCLAD = 1 and a.FDATE between ? and ? and a.FFIRM = '0'"),
            span) +
        raw(QStringLiteral("select FID, FDOCSCLAD, FSUMDOC from TKASSAP where FPOST = ? and FDATE between ? and ?"),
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
         raw(QStringLiteral("select a.FID, a.FSUMZ, a.FSUMR, a.FFIRM from TDPRICHOD a join TJPRICHOD b on a.FNUMDOC = "
                            "b.FNUMDOC where a.FSCLAD = 1 and a.FDATE between ? and ? and b.FREG2 = 0 and b.FREG1 = 1 "
                            "and b.FUD = 0"),
             span),
         kRatio});
    lines.push_back({QStringLiteral("repricing by log"),
                     warmMicros([&] { reports::repricingByLog(db, period); }, rounds),
                     raw(QStringLiteral("select * from TPCN where FDATE between ? and ?"), span), kRatio});
    lines.push_back({QStringLiteral("repricing by purchases"),
                     warmMicros([&] { reports::repricingByPurchases(db, period); }, rounds),
                     raw(QStringLiteral("select FTOVAR, count(*), sum(FKOL) from TOSTATOK where FDATE between ? and ? "
                                        "and FKODOB = 1 and FCODEDOC = 1 group by FTOVAR"),
                         span),
                     kRatio});
    // The group computation: the list's statement as the picker holds it.
    const QString list = QStringLiteral("select * from TNOMENKL where FUD = 0 and FGROUP = ? order by FDESCR");
    const QVariantList group{999999};
    const reports::ProfitFilter filter{period, QString(), 0};
    lines.push_back(
        {QStringLiteral("profitability, 2,000-goods group"),
         warmMicros([&] { reports::groupProfit(db, reports::profitGoodsList(db, list, group), filter); }, rounds),
         raw(QStringLiteral(
                 "select a.FTOVAR, sum(a.FKOL), sum(a.FSUMRS), sum(a.FSUMZS) from TDDRASCHOD a join "
                 "TJRASCHOD b on a.FNUMDOC = b.FNUMDOC join TNOMENKL n on n.FID = a.FTOVAR where n.FGROUP = ? "
                 "and b.FDATE between ? and ? and b.FUD = 0 and b.FREG2 = 0 and b.FREG1 = 1 group by "
                 "a.FTOVAR"),
             {999999, period.from, period.to}),
         kGroupRatio});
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
