// Times the sales journal listing a month of 100,000 sales, each figure beside the plain statement that reads the same
// rows (the same page, the same sums, the same row found).
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "bench/shop_fills.h"
#include "sale/sales_journal.h"
#include "sale/ui/jr.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMonthSales = 100'000;
constexpr int kEarlierSales = 20'000;  // the month before, outside the listed period
// Ceilings of more than ten times the figures measured when this benchmark
// was written on a loaded machine (opening 6 ms, the totals 0.32 s, the
// month before 0.15 s, the type-ahead 0.11 s, a sort 0.5 s); through the
// server under load the month before took up to 0.46 s, the rest about the same.
constexpr long long kCeilingMicros = 5'000'000;
constexpr long long kTotalsCeilingMicros = 6'000'000;
constexpr long long kSortCeilingMicros = 10'000'000;

// The sales of the two months, one header, one journal row and one line each,
// keys in date order: one statement, one transaction. Every tenth is a
// return, every third paid by card, every fiftieth saved but not posted.
const QString kWriteSales = QStringLiteral(
    "execute block (first_key integer = ?, n integer = ?, first_day date = ?, days integer = ?) as "
    "declare i integer = 0; declare k integer; declare num char(9); declare dt date; "
    "declare sumr double precision; begin "
    "while (i < n) do begin "
    "  k = first_key + i; num = k; dt = first_day + (i * days) / n; sumr = 100 + mod(k, 900) + 0.5; "
    "  insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPORDER, FOSN, "
    "    FAVTOR, FPFIRM, FUD) values (:k, :num, :sumr - 30, :sumr, :dt, '12:00:00', '0', 1, 0, "
    "    'Продажа-' || :k, 'продавец', '1', 0); "
    "  insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, FREG4, FPFIRM, "
    "    FUD, FDOCKASS, FSKLAD, FNUMFR, FBEZNAL) values (:k, :num, :sumr - 30, :sumr, :dt, '12:00:00', "
    "    iif(mod(:k, 50) = 0, 0, 1), iif(mod(:k, 10) = 0, 1, 0), 0, 0, '1', 0, :k, 1, '', "
    "    iif(mod(:k, 3) = 0, 1, 0)); "
    "  insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FIZM, FUP, FKOL, FCENAR, FSUMRS, FCENAZ, "
    "    FSUMZS, FSKIDKAD) values (:k, :num, 1, mod(:k, 200000) + 1, 'Товар', 'шт.', 0, 1, :sumr, :sumr, "
    "    :sumr - 30, :sumr - 30, mod(:k, 5)); "
    "  i = i + 1; end end");

void writeSales(shell::Db& db, const QDate& first, int days, int count, int firstKey) {
  db.exec(kWriteSales, {firstKey, count, first, days});
}

void readAll(QSqlQuery&& query) {
  while (query.next()) {
  }
}

void report(const char* what, long long us, const char* raw, long long rawUs) {
  std::printf("%-52s %8lld us  | raw %-44s %8lld us  ratio %5.2f\n", what, us, raw, rawUs,
              benchtiming::ratio(us, rawUs));
}

// The plain statements of the journal's rows: the grid's columns of the journal rows of a period joined to their
// headers, the listed ones (a selling firm, not warehouse 1100, not deleted).
const QString kPlainColumns = QStringLiteral(
    "a.FNUMDOC, a.FDATE, a.FTIME, a.FSUMZ, a.FSUMR, a.FDOCKASS, a.FREG1, a.FNUMFR, a.FREG2, a.FREG3, a.FBEZNAL, "
    "b.FOSN, (select first 1 FSHORTNAME from TFIRM where FOBJECT = b.FFIRM)");
const QString kPlainRows = QStringLiteral(
    " from TJRASCHOD a join TDRASCHOD b on a.FNUMDOC = b.FNUMDOC where a.FDATE between ? and ? and a.FPFIRM <> '' "
    "and a.FSKLAD <> 1100 and a.FUD <> 1");

// The first page newest first, through the index of date and key, descending.
QString plainFirstPage() {
  return QStringLiteral("select first 100 ") + kPlainColumns + kPlainRows +
         QStringLiteral(" order by a.FDATE desc, a.FID desc");
}

// The totals as sums: the posted sales and returns, their card parts, and the lines' discounts.
void plainTotals(shell::Db& db, const QDate& from, const QDate& to) {
  readAll(db.exec(QStringLiteral("select sum(iif(a.FREG2 = 0, a.FSUMR, null)), sum(iif(a.FREG2 = 1, a.FSUMR, null)), "
                                 "sum(iif(a.FREG2 = 0 and a.FBEZNAL = 1, a.FSUMR, 0)), "
                                 "sum(iif(a.FREG2 = 1 and a.FBEZNAL = 1, a.FSUMR, 0)) from TJRASCHOD a where a.FDATE "
                                 "between ? and ? and a.FPFIRM <> '' and a.FSKLAD <> 1100 and a.FUD <> 1 and "
                                 "a.FREG1 = 1"),
                  {from, to}));
  readAll(db.exec(QStringLiteral("select sum(a.FSKIDKAD) from TDDRASCHOD a join TDRASCHOD b on a.FNUMDOC = b.FNUMDOC "
                                 "where b.FDATE between ? and ?"),
                  {from, to}));
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;

  const QDate monthStart = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
  const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
  QElapsedTimer generation;
  generation.start();
  // The server run copies the embedded run's rows, as do later runs of this build folder.
  const QByteArray recipe = QStringLiteral("sales journal %1 %2 %3 ")
                                .arg(monthStart.toString(Qt::ISODate))
                                .arg(kEarlierSales)
                                .arg(kMonthSales)
                                .toUtf8() +
                            kWriteSales.toUtf8();
  benchdata::fillOnce(db, recipe, [&](shell::Db& filled) {
    writeSales(filled, monthStart.addMonths(-1), monthStart.addMonths(-1).daysTo(monthStart), kEarlierSales, 1);
    writeSales(filled, monthStart, monthStart.daysTo(monthEnd) + 1, kMonthSales, kEarlierSales + 1);
    for (const char* generator : {"GEN_TJRASCHOD_ID", "GEN_TDRASCHOD_ID", "GEN_TDDRASCHOD_ID"})
      filled.exec(
          QStringLiteral("set generator %1 to %2").arg(QLatin1String(generator)).arg(kEarlierSales + kMonthSales));
    filled.commit();
  });
  std::printf("generated %d sales (%d in %s) in %lld ms\n", kEarlierSales + kMonthSales, kMonthSales,
              qPrintable(monthStart.toString(QStringLiteral("MM.yyyy"))), generation.elapsed());

  std::printf(
      "raw side: plain statements over the same rows and columns (journal rows joined to their headers): the first "
      "page of 100 by the index of date and key descending, the next page below the last row read through the same "
      "index, the totals as sums, the type-ahead's row as the first matching row by the cash desk's index, each sort's "
      "first page by its column's index\n");
  int rawRows = db.scalar(QStringLiteral("select count(*)") + kPlainRows, {monthStart, monthEnd}).toInt();
  const long long rawFirstUs = benchtiming::medianMicros([&] {
    readAll(db.exec(plainFirstPage(), {monthStart, monthEnd}));
  });
  const long long rawTotalsUs = benchtiming::medianMicros([&] { plainTotals(db, monthStart, monthEnd); });
  const long long rawBeforeUs = benchtiming::medianMicros([&] {
    readAll(db.exec(plainFirstPage(), {monthStart.addMonths(-1), monthStart.addDays(-1)}));
  });
  // Nine pages down from the first, each below the last row read, as the list scrolls.
  std::vector<long long> rawPages;
  {
    QVariantList last;
    QSqlQuery first = db.exec(QStringLiteral("select first 100 a.FDATE, a.FID") + kPlainRows +
                                  QStringLiteral(" order by a.FDATE desc, a.FID desc"),
                              {monthStart, monthEnd});
    while (first.next()) last = {first.value(0), first.value(0), first.value(1)};
    for (int page = 0; page < 9; ++page) {
      QElapsedTimer timer;
      timer.start();
      QSqlQuery next = db.exec(QStringLiteral("select first 100 a.FDATE, a.FID, ") + kPlainColumns + kPlainRows +
                                   QStringLiteral(" and a.FDATE <= ? and (a.FDATE < ? or a.FID < ?) order by a.FDATE "
                                                  "desc, a.FID desc"),
                               QVariantList{monthStart, monthEnd} + last);
      while (next.next()) last = {next.value(0), next.value(0), next.value(1)};
      rawPages.push_back(timer.nsecsElapsed() / 1000);
    }
  }
  const long long rawPageUs = benchtiming::median(rawPages);

  shell::ShellServices services(db);
  services.session.rights = 7;
  services.settings.firm = QStringLiteral("1");
  services.settings.sklad = QStringLiteral("1");
  sale::Tf_jr journal(
      shell::FormEnvironment{false, [](const QString& text) { std::printf("message: %s\n", qPrintable(text)); }},
      services);
  journal.resize(1024, 700);
  journal.openFromMenu(7, QPoint(0, 0), {QStringLiteral("ivan-Кассир")}, QDate::currentDate());
  journal.DateEdit1->setDate(monthStart);
  journal.DateEdit2->setDate(monthEnd);

  // "Показать": the list shown with its keys working; the totals follow
  // from their own connection.
  const long long openUs = benchtiming::medianMicros([&] {
    journal.SpeedButton8Click();
    QApplication::processEvents();
  });
  journal.waitForTotals();
  const long long withTotalsUs = benchtiming::medianMicros([&] {
    journal.SpeedButton8Click();
    journal.waitForTotals();
  });
  sale::SalesJournalRequest month;
  month.from = monthStart.toString(QStringLiteral("dd.MM.yyyy"));
  month.to = monthEnd.toString(QStringLiteral("dd.MM.yyyy"));
  const long long totalsUs = benchtiming::medianMicros([&] { sale::readSalesJournalTotals(db, month, {}); });
  // The month before: its rows lie below the 100,000 newer keys.
  sale::SalesJournalRequest before = month;
  before.from = monthStart.addMonths(-1).toString(QStringLiteral("dd.MM.yyyy"));
  before.to = monthStart.addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
  sale::SalesJournalModel older(db);
  const long long olderUs = benchtiming::medianMicros([&] { older.open(before); });
  const qint64 olderFirst = older.key(0);

  journal.SpeedButton8Click();
  journal.waitForTotals();
  // Scrolling down the month, page by page.
  const long long pageUs = benchtiming::medianMicros([&] { journal.list()->fetchNext(); }, 9);
  journal.SpeedButton8Click();
  // Type-ahead on "Касса" (the cash desk number, here the key) to random rows of the month, each beside the first
  // matching row read by the cash desk's index.
  const quint32 seed = benchtiming::targetSeed();
  QRandomGenerator random(seed);
  std::vector<long long> typeAheads;
  std::vector<long long> rawTypeAheads;
  std::vector<double> typeAheadRatios;
  for (int target = 0; target < 7; ++target) {
    const int key = kEarlierSales + 1 + random.bounded(kMonthSales);
    const long long us = benchtiming::medianMicros(
        [&] {
          services.session.typeAheadText.clear();
          journal.DBGrid1->setCurrentIndex(journal.list()->index(0, 5));
          journal.DBGrid1KeyPress(QString::number(key), false);
        },
        1);
    const long long rawUs = benchtiming::medianMicros(
        [&] {
          readAll(db.exec(
              QStringLiteral("select first 1 ") + kPlainColumns + kPlainRows + QStringLiteral(" and a.FDOCKASS = ?"),
              {monthStart, monthEnd, key}));
        },
        1);
    typeAheads.push_back(us);
    rawTypeAheads.push_back(rawUs);
    typeAheadRatios.push_back(benchtiming::ratio(us, rawUs));
    journal.SpeedButton8Click();
  }
  const long long typeAheadUs = benchtiming::median(typeAheads);
  const benchtiming::Spread typeAheadSpread = benchtiming::spread(typeAheadRatios);
  const long long sortUs = benchtiming::medianMicros([&] { journal.DBGrid1TitleClick(4); });  // "Сумма (розн)"
  journal.SpeedButton8Click();
  journal.waitForTotals();

  // Each title click on the month: its first page against the same page
  // read by a plain statement through the column's index (the header's
  // reason, which no index orders, sorted).
  struct Click {
    QString title;
    long long listUs;
    long long worstUs;
    long long rawUs;
  };
  std::vector<Click> clicks;
  for (int column = 0; column < static_cast<int>(sale::salesJournalFields().size()); ++column) {
    sale::SalesJournalRequest sorted = month;
    sorted.sortField = sale::salesJournalFields()[column];
    const QString field = sale::salesJournalFields()[column];
    const QString page = QStringLiteral("select first 100 ") + kPlainColumns + kPlainRows +
                         QStringLiteral(" order by %1%2, a.FID")
                             .arg(field == QStringLiteral("FOSN") ? QStringLiteral("b.") : QStringLiteral("a."), field);
    const long long pageUs = benchtiming::medianMicros([&] { readAll(db.exec(page, {monthStart, monthEnd})); });
    std::vector<long long> times;
    for (int round = 0; round < 5; ++round) {
      journal.SpeedButton8Click();
      QElapsedTimer click;
      click.start();
      journal.DBGrid1TitleClick(column);
      QApplication::processEvents();
      times.push_back(click.nsecsElapsed() / 1000);
    }
    std::sort(times.begin(), times.end());
    clicks.push_back({sale::salesJournalTitles()[column], times[times.size() / 2], times.back(), pageUs});
  }
  journal.SpeedButton8Click();
  journal.waitForTotals();

  const long long rawSortUs = clicks[4].rawUs;
  report("opening the month (\"Показать\", the list shown)", openUs, "the first page by date and key", rawFirstUs);
  report("  with the totals shown too", withTotalsUs, "the first page and the totals' sums", rawFirstUs + rawTotalsUs);
  report("  the totals alone", totalsUs, "the totals' sums", rawTotalsUs);
  report("the month before (100,000 newer keys above)", olderUs, "its first page by date and key", rawBeforeUs);
  report("the next page scrolling down", pageUs, "the page below the last row read", rawPageUs);
  report("type-ahead to a random row, median of 7", typeAheadUs, "its row by the cash desk's index, median",
         benchtiming::median(rawTypeAheads));
  std::printf("  type-ahead beside its raw row, 7 random rows (seed %u): ratio median %5.2f, worst %5.2f\n", seed,
              typeAheadSpread.median, typeAheadSpread.worst);
  report("sorted by \"Сумма (розн)\"", sortUs, "the first page by its index", rawSortUs);
  std::printf("title clicks on the month, 5 each (raw: the first 100 rows with their headers by a plain statement):\n");
  for (const Click& c : clicks)
    std::printf("  %-20s p50 %8lld us max %8lld us | raw %6lld us | ratio p50 %6.2f max %6.2f\n", qPrintable(c.title),
                c.listUs, c.worstUs, c.rawUs, benchtiming::ratio(c.listUs, c.rawUs),
                benchtiming::ratio(c.worstUs, c.rawUs));
  std::printf(
      "rows in the month %d; first row of the month before %lld; sales %s, returns %s, card %s, cash %s, "
      "discounts %s\n",
      rawRows, static_cast<long long>(olderFirst), qPrintable(journal.DBEdit1->text()),
      qPrintable(journal.DBEdit3->text()), qPrintable(journal.E_beznal->text()), qPrintable(journal.E_nal->text()),
      qPrintable(journal.E_skidki->text()));
  const bool ok = rawRows == kMonthSales && journal.list()->rowCount() > 0 && olderFirst == kEarlierSales &&
                  openUs < kCeilingMicros && withTotalsUs < kTotalsCeilingMicros && olderUs < kCeilingMicros &&
                  *std::max_element(typeAheads.begin(), typeAheads.end()) < kCeilingMicros &&
                  sortUs < kSortCeilingMicros;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
