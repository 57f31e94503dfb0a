// Times the sales charts' data, the summaries, the seller and debts reports beside the raw grouped reads of the
// same rows, on the embedded file and a server; and the bar chart's paint beside plain rectangles on an image.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "reports/sales_charts.h"
#include "reports/sales_summary.h"
#include "reports/seller_debts.h"
#include "reports/ui/bar_chart.h"
#include "shell/number_locale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kRatio = 1.5;        // each report against its raw grouped read
constexpr double kPaintRatio = 10.0;  // the chart against as many plain rectangles

// A figure after one untimed run, so that neither side pays for a cold cache.
long long warmMicros(const std::function<void()>& work, int rounds) {
  work();
  return benchtiming::medianMicros(work, rounds);
}

long long rows(QSqlQuery&& query) {
  long long n = 0;
  while (query.next()) ++n;
  return n;
}

// A cash order in and one out for every day, each with its cash book row.
void addCashDays(shell::Db& db, const QDate& first, int days) {
  double balance = 0;
  int key = 1'000'000;
  for (int d = 0; d < days; ++d) {
    const QDate day = first.addDays(d);
    for (const char* table : {"TKASSAP", "TKASSAR"}) {
      const bool in = QLatin1String(table) == QLatin1String("TKASSAP");
      const double amount = in ? 1000 + d % 7 * 10 : 400 + d % 5 * 10;
      balance += in ? amount : -amount;
      ++key;
      db.exec(QStringLiteral("insert into %1 (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FPOST, "
                             "FSCLAD, FAVTOR, FFIO, FUD) values (?, 0, ?, ?, ?, ?, '12:00:00', '1', '0', 1, 'ivan', "
                             "'', 0)")
                  .arg(QLatin1String(table)),
              {key, QString::number(key), balance, amount, day});
      db.exec(QStringLiteral("insert into TKASSA (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, "
                             "FSCLAD, FAVTOR, FUD) values (?, 0, ?, ?, ?, ?, '12:00:00', '1', 1, 'ivan', 0)"),
              {key, QString::number(key), balance, in ? amount : -amount, day});
    }
  }
  db.commit();
}

struct Line {
  QString what;
  long long us;
  long long rawUs;
  double ceiling;
  // Where the sides were timed in turns: the median and the worst of the rounds' ratios.
  double roundsMedian = 0;
  double worst = 0;
};

bool report(const char* kind, const std::vector<Line>& lines) {
  bool ok = true;
  for (const Line& l : lines) {
    const double r = benchtiming::ratio(l.us, l.rawUs);
    std::printf("%-9s %-40s %9lld us | raw grouped read %9lld us | ratio %5.2f", kind, qPrintable(l.what), l.us,
                l.rawUs, r);
    if (l.worst > 0) std::printf(" | rounds' ratios: median %5.2f, worst %5.2f", l.roundsMedian, l.worst);
    std::printf("\n");
    // The CTest ceiling: ten times the stated ratio, so a loaded machine passes.
    ok = ok && r < l.ceiling * 10;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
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
    addCashDays(db, first, days);
    std::printf("%s %s run: %d sales, %d receipts, %d cash days, written in %lld ms\n", run.kind,
                full ? "full" : "default", sales, receipts, days, generation.elapsed());
    const auto raw = [&](const QString& sql, const QVariantList& values, int times) {
      return warmMicros([&] { rows(db.exec(sql, values)); }, times);
    };
    // The cash summary takes a millisecond or a few: one pause of a loaded
    // machine in a single round made it look ten times slower, so both of
    // its sides take the median of a few more rounds.
    const int cashRounds = std::max(rounds, 5);
    const QVariantList span{period.from, period.to};
    std::vector<Line> lines;

    lines.push_back(
        {QStringLiteral("sales dynamics"),
         warmMicros([&] { reports::salesDynamics(db, period, reports::DynamicsMode::AverageReceipt); }, rounds),
         raw(QStringLiteral("select FDATE, sum(FSUMR), count(*) from TJRASCHOD where FDATE between ? "
                            "and ? and FUD = 0 group by FDATE"),
             span, rounds),
         kRatio});
    lines.push_back(
        {QStringLiteral("sales structure"), warmMicros([&] { reports::salesStructure(db, period); }, rounds),
         // The sales by goods group: the group is the card's, so the raw read joins the cards too.
         raw(QStringLiteral("select n.FGROUP, sum(t.FSUMRS) from TOSTATOK t join TNOMENKL n on n.FID = t.FTOVAR "
                            "where t.FKODOB = 2 and t.FDATE between ? and ? and n.FUD = 0 group by n.FGROUP"),
             span, rounds),
         kRatio});
    // The posted documents of each page's two kinds: the state and the kind
    // are the journal's, so the raw read joins it, led by the documents.
    const auto rawPage = [&](const char* documents, const char* journal, int returnKind) {
      return raw(QStringLiteral("select j.FREG2, a.FFIRM, a.FSCLAD, sum(a.FSUMR), sum(a.FSUMZ) from %1 a join %2 j "
                                "on j.FNUMDOC = a.FNUMDOC || '' where a.FDATE between ? and ? and a.FSCLAD = 1 "
                                "and j.FREG1 + 0 = 1 and j.FREG2 + 0 in (0, ?) group by j.FREG2, a.FFIRM, a.FSCLAD")
                     .arg(QLatin1String(documents), QLatin1String(journal)),
                 {period.from, period.to, returnKind}, rounds);
    };
    const long long rawSummary = rawPage("TDPRICHOD", "TJPRICHOD", 3) + rawPage("TDRASCHOD", "TJRASCHOD", 1);
    lines.push_back({QStringLiteral("summary, both pages"),
                     warmMicros(
                         [&] {
                           reports::purchasesPage(db, period, 1);
                           reports::salesPage(db, period, 1);
                         },
                         rounds),
                     rawSummary, kRatio});
    long long rawCash = 0;
    for (const char* table : {"TKASSAP", "TKASSAR", "TKASSA"})
      rawCash += raw(QStringLiteral("select FDATE, sum(FSUMDOC) from %1 where FDATE between ? and ? group by FDATE")
                         .arg(QLatin1String(table)),
                     span, cashRounds);
    lines.push_back({QStringLiteral("cash summary"), warmMicros([&] { reports::cashSummary(db, period); }, cashRounds),
                     rawCash, kRatio});
    const QString author =
        db.scalar(QStringLiteral("select first 1 FAVTOR from TDRASCHOD where FDATE between ? and ?"), span).toString();
    // The seller's lines against the same lines read with the sign a return
    // gives them, the journal row joined by number (a document of the shop
    // has one), and against the lines read plainly: a return mark that cost
    // more than its join cannot hide behind either.
    const QVariantList seller{author, period.from, period.to};
    const QString sellerLines = QStringLiteral(
        "from TDRASCHOD b join TJRASCHOD j on j.FNUMDOC = b.FNUMDOC join TDDRASCHOD a on a.FNUMDOC = b.FNUMDOC "
        "where b.FAVTOR = ? and b.FDATE between ? and ?");
    std::size_t sellerRows = 0;
    shell::Currency sellerNet;
    const auto sellerWork = [&] {
      const auto got = reports::sellerSales(db, author, period, reports::SellerFilter::Lines);
      sellerRows = got.size();
      sellerNet = shell::Currency();
      for (const reports::SellerLine& line : got) sellerNet += line.quantity;
    };
    const auto rawWork = [&](const QString& quantity) {
      return [&db, &seller,
              sql = QStringLiteral("select a.FTOVAR, a.FDESCR, %1, a.FNUMDOC, a.FSN ").arg(quantity) + sellerLines] {
        rows(db.exec(sql, seller));
      };
    };
    const auto rawNetted = rawWork(QStringLiteral("iif(j.FREG2 = 1, -a.FKOL, a.FKOL)"));
    // The plain read without the journal, as the lines were read before returns were netted.
    const auto rawPlain = [&] {
      rows(db.exec(QStringLiteral("select a.FTOVAR, a.FDESCR, a.FKOL, a.FNUMDOC, a.FSN from TDDRASCHOD a join "
                                  "TDRASCHOD b on a.FNUMDOC = b.FNUMDOC where b.FAVTOR = ? and b.FDATE between ? "
                                  "and ?"),
                   seller));
    };
    // One untimed run of each side, then the sides in turns round by round.
    sellerWork();
    rawNetted();
    rawPlain();
    const benchtiming::Paired netted = benchtiming::paired(sellerWork, rawNetted, rounds);
    const benchtiming::Paired plain = benchtiming::paired(sellerWork, rawPlain, rounds);
    QSqlQuery check =
        db.exec(QStringLiteral("select count(*), sum(iif(j.FREG2 = 1, -a.FKOL, a.FKOL)) ") + sellerLines, seller);
    check.next();
    const bool sameLines =
        check.value(0).toULongLong() == sellerRows && reports::roundedSum(check.value(1)) == sellerNet;
    std::printf("%s seller \"%s\": %zu lines, net quantity %s%s\n", run.kind, qPrintable(author.trimmed()), sellerRows,
                qPrintable(sellerNet.toString()), sameLines ? "" : " -- the raw read nets them otherwise");
    lines.push_back(
        {QStringLiteral("seller sales, returns netted"), netted.us, netted.rawUs, kRatio, netted.ratio, netted.worst});
    lines.push_back(
        {QStringLiteral("seller sales, plain lines"), plain.us, plain.rawUs, kRatio, plain.ratio, plain.worst});
    lines.push_back({QStringLiteral("debts, not posted"),
                     warmMicros(
                         [&] {
                           reports::debts(db, {period, reports::DebtKind::NotPosted, {}});
                         },
                         rounds),
                     raw(QStringLiteral("select a.FID, a.FSUMR from TDRASCHOD a join TJRASCHOD b on a.FNUMDOC = "
                                        "b.FNUMDOC where a.FDATE between ? and ? and b.FREG1 = 0"),
                         span, rounds),
                     kRatio});
    return report(run.kind, lines) && sameLines;
  };
  bool measured = false;
  if (full) {
    measured = benchdata::onEmbeddedAndServer(measure);
  } else {
    benchdata::ShopDatabase shop;
    benchdata::ShopRun run{"embedded", shop.db()};
    measured = measure(run);
  }

  // The structure chart's paint: 30 bars on the window's chart size, beside
  // an image of the same size painted with as many rectangles.
  reports::BarChart chart;
  chart.resize(870, 568);
  for (int i = 0; i < reports::kStructureGroups; ++i)
    chart.AddBar(QStringLiteral("Группа %1").arg(i), 1000 + 97 * i, QColor::fromRgb(reports::structureColor(i)));
  QImage image(chart.size(), QImage::Format_RGB32);
  const long long paintUs = warmMicros(
      [&] {
        QPainter painter(&image);
        chart.paintChart(painter);
      },
      benchtiming::rounds(20, 5));
  const long long rectanglesUs = warmMicros(
      [&] {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::lightGray);
        for (int i = 0; i < reports::kStructureGroups; ++i) {
          painter.setBrush(QColor::fromRgb(reports::structureColor(i)));
          painter.drawRect(60, 10 + 18 * i, 20 * i + 40, 12);
        }
      },
      benchtiming::rounds(20, 5));
  const bool painted =
      report("image", {{QStringLiteral("bar chart paint, 30 bars"), paintUs, rectanglesUs, kPaintRatio}});
  return measured && painted ? 0 : 1;
}
