// Times the sales journal listing a month of sales (100,000 in the full run), each figure beside the plain statement
// that reads the same rows (the same page, the same sums, the same row found), the two timed in turns: the median and
// the worst of the rounds' ratios, or of random targets' for the type-ahead.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "bench/shop_fills.h"
#include "sale/sales_journal.h"
#include "sale/ui/jr.h"
#include "shell/number_locale.h"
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

// The test run lists a month of 25,000 sales, which shows the figures' shape
// (the page, the totals, the month before below the newer keys); the full run
// (DERADO7RE_FULL_BENCH=1) the shop's month of 100,000.
const int kMonthSales = benchtiming::rounds(100'000, 25'000);
const int kEarlierSales = benchtiming::rounds(20'000, 5'000);  // the month before, outside the listed period
// Ceilings of more than ten times the figures measured when this benchmark
// was written on a loaded machine (opening 6 ms, 0.47 s since it reads the totals too, the totals 0.32 s, the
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

// A figure beside its raw statement, timed in turns: the medians of each, the median and the worst of the rounds'
// (or the targets') ratios.
void report(const char* what, const benchtiming::Paired& p, const char* raw) {
  std::printf("%-52s %8lld us (slowest %8lld us) | raw %-44s %8lld us  ratio median %5.2f worst %5.2f\n", what, p.us,
              p.worstUs, raw, p.rawUs, p.ratio, p.worst);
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

  // Said once, before the first run's figures.
  static bool said = false;
  if (!said)
    std::printf(
        "raw side: plain statements over the same rows and columns (journal rows joined to their headers): the first "
        "page, select first 100 ... order by date and key descending; the next page, the next 100 below the last row "
        "read by the same key; the totals, sums over the same rows; the type-ahead's row, the first row whose cash "
        "desk number starts with the typed text in the listing's order; each sort's first page, select first 100 ... "
        "order by its column; each figure's ratio the median and the worst of its rounds or random targets\n");
  said = true;
  const int rawRows = db.scalar(QStringLiteral("select count(*)") + kPlainRows, {monthStart, monthEnd}).toInt();
  const auto rawFirst = [&] { readAll(db.exec(plainFirstPage(), {monthStart, monthEnd})); };
  const auto rawTotals = [&] { plainTotals(db, monthStart, monthEnd); };
  const auto rawBefore = [&] {
    readAll(db.exec(plainFirstPage(), {monthStart.addMonths(-1), monthStart.addDays(-1)}));
  };
  // The pages down from the first, each the next 100 below the last row read, as the list scrolls.
  QVariantList last;
  const auto rawFirstKeys = [&] {
    QSqlQuery first = db.exec(QStringLiteral("select first 100 a.FDATE, a.FID") + kPlainRows +
                                  QStringLiteral(" order by a.FDATE desc, a.FID desc"),
                              {monthStart, monthEnd});
    while (first.next()) last = {first.value(0), first.value(0), first.value(1)};
  };
  const auto rawNextPage = [&] {
    QSqlQuery next = db.exec(QStringLiteral("select first 100 a.FDATE, a.FID, ") + kPlainColumns + kPlainRows +
                                 QStringLiteral(" and a.FDATE <= ? and (a.FDATE < ? or a.FID < ?) order by a.FDATE "
                                                "desc, a.FID desc"),
                             QVariantList{monthStart, monthEnd} + last);
    while (next.next()) last = {next.value(0), next.value(0), next.value(1)};
  };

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

  // "Показать": the list shown with its totals, both read in one moment.
  const benchtiming::Paired opened = benchtiming::paired(
      [&] {
        journal.SpeedButton8Click();
        QApplication::processEvents();
      },
      rawFirst, 5);
  const benchtiming::Paired withTotals = benchtiming::paired([&] { journal.SpeedButton8Click(); },
                                                             [&] {
                                                               rawFirst();
                                                               rawTotals();
                                                             },
                                                             5);
  sale::SalesJournalRequest month;
  month.from = monthStart.toString(QStringLiteral("dd.MM.yyyy"));
  month.to = monthEnd.toString(QStringLiteral("dd.MM.yyyy"));
  const benchtiming::Paired totals =
      benchtiming::paired([&] { sale::readSalesJournalTotals(db, month, {}); }, rawTotals, 5);
  // The month before: its rows lie below the month's newer keys.
  sale::SalesJournalRequest before = month;
  before.from = monthStart.addMonths(-1).toString(QStringLiteral("dd.MM.yyyy"));
  before.to = monthStart.addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
  sale::SalesJournalModel older(db);
  const benchtiming::Paired olderOpened = benchtiming::paired([&] { older.open(before); }, rawBefore, 5);
  const qint64 olderFirst = older.key(0);

  journal.SpeedButton8Click();
  // Scrolling down the month, nine pages, each beside the raw next page as deep down.
  rawFirstKeys();
  const benchtiming::Paired nextPage = benchtiming::paired([&] { journal.list()->fetchNext(); }, rawNextPage, 9);
  journal.SpeedButton8Click();
  // Type-ahead on "Касса" (the cash desk number, here the key) to random rows of the month, each beside the first row
  // whose number starts with the typed text, in the listing's order (newest first).
  const quint32 seed = benchtiming::targetSeed();
  QRandomGenerator random(seed);
  std::vector<long long> typeAheads;
  std::vector<long long> rawTypeAheads;
  std::vector<double> typeAheadRatios;
  const QString rawTypeAhead = QStringLiteral("select first 1 ") + kPlainColumns + kPlainRows +
                               QStringLiteral(
                                   " and cast(a.FDOCKASS as varchar(20)) starting with ? order by a.FDATE "
                                   "desc, a.FID desc");
  for (int target = 0; target < 7; ++target) {
    const QString typed = QString::number(kEarlierSales + 1 + random.bounded(kMonthSales));
    const benchtiming::Paired found = benchtiming::paired(
        [&] {
          services.session.typeAheadText.clear();
          journal.DBGrid1->setCurrentIndex(journal.list()->index(0, 5));
          journal.DBGrid1KeyPress(typed, false);
        },
        [&] {
          readAll(db.exec(rawTypeAhead, {monthStart, monthEnd, typed}));
        },
        1);
    typeAheads.push_back(found.us);
    rawTypeAheads.push_back(found.rawUs);
    typeAheadRatios.push_back(found.ratio);
    journal.SpeedButton8Click();
  }
  const benchtiming::Spread typeAheadSpread = benchtiming::spread(typeAheadRatios);
  const benchtiming::Paired typeAhead{benchtiming::median(typeAheads), benchtiming::median(rawTypeAheads),
                                      typeAheadSpread.median, typeAheadSpread.worst,
                                      *std::max_element(typeAheads.begin(), typeAheads.end())};
  journal.SpeedButton8Click();

  // Each title click on the month: its first page beside the same page read
  // by a plain statement ordered by the column, timed in turns round by round.
  struct Click {
    QString title;
    benchtiming::Paired timed;
  };
  std::vector<Click> clicks;
  std::vector<double> clickRatios;
  for (int column = 0; column < static_cast<int>(sale::salesJournalFields().size()); ++column) {
    const QString field = sale::salesJournalFields()[column];
    const QString page = QStringLiteral("select first 100 ") + kPlainColumns + kPlainRows +
                         QStringLiteral(" order by %1%2, a.FID")
                             .arg(field == QStringLiteral("FOSN") ? QStringLiteral("b.") : QStringLiteral("a."), field);
    std::vector<long long> times;
    std::vector<long long> rawTimes;
    std::vector<double> ratios;
    for (int round = 0; round < 5; ++round) {
      journal.SpeedButton8Click();
      const bool rawFirstRound = round % 2 == 1;
      long long rawUs = 0;
      if (rawFirstRound) rawUs = benchtiming::medianMicros([&] { readAll(db.exec(page, {monthStart, monthEnd})); }, 1);
      QElapsedTimer click;
      click.start();
      journal.DBGrid1TitleClick(column);
      QApplication::processEvents();
      times.push_back(click.nsecsElapsed() / 1000);
      if (!rawFirstRound) rawUs = benchtiming::medianMicros([&] { readAll(db.exec(page, {monthStart, monthEnd})); }, 1);
      rawTimes.push_back(rawUs);
      ratios.push_back(benchtiming::ratio(times.back(), rawUs));
    }
    const benchtiming::Spread spread = benchtiming::spread(ratios);
    clickRatios.push_back(spread.median);
    const long long slowest = *std::max_element(times.begin(), times.end());
    clicks.push_back(
        {sale::salesJournalTitles()[column],
         {benchtiming::median(times), benchtiming::median(rawTimes), spread.median, spread.worst, slowest}});
  }
  journal.SpeedButton8Click();

  // Sorted by "Основание", scrolling down nine pages, each beside the plain
  // statement's next 100 after the last row read in the same order ("||''"
  // keeps it the plain sort: beside the join a range of the basis's index is
  // gathered again for every journal row).
  const int basisColumn = static_cast<int>(sale::salesJournalFields().indexOf(QStringLiteral("FOSN")));
  journal.DBGrid1TitleClick(basisColumn);
  QApplication::processEvents();
  QVariantList basisLast;
  {
    QSqlQuery first = db.exec(
        QStringLiteral("select first 100 b.FOSN, a.FID") + kPlainRows + QStringLiteral(" order by b.FOSN, a.FID"),
        {monthStart, monthEnd});
    while (first.next()) basisLast = {first.value(0), first.value(0), first.value(1)};
  }
  const benchtiming::Paired basisNext = benchtiming::paired(
      [&] { journal.list()->fetchNext(); },
      [&] {
        QSqlQuery next =
            db.exec(QStringLiteral("select first 100 b.FOSN, a.FID, ") + kPlainColumns + kPlainRows +
                        QStringLiteral(" and (b.FOSN||'' > ? or b.FOSN||'' = ? and a.FID > ?) order by b.FOSN, a.FID"),
                    QVariantList{monthStart, monthEnd} + basisLast);
        while (next.next()) basisLast = {next.value(0), next.value(0), next.value(1)};
      },
      9);
  journal.SpeedButton8Click();
  // Ctrl+End: the month's last (oldest) page, beside the same page read up by date and key.
  const QString rawLast = QStringLiteral("select first 100 ") + kPlainColumns + kPlainRows +
                          QStringLiteral(" order by a.FDATE asc, a.FID asc");
  const benchtiming::Paired lastPage = benchtiming::paired([&] { journal.list()->toLast(); },
                                                           [&] {
                                                             readAll(db.exec(rawLast, {monthStart, monthEnd}));
                                                           },
                                                           5);
  journal.SpeedButton8Click();

  report("opening the month (\"Показать\", the list shown)", opened, "the first page by date and key");
  report("  with the totals shown too", withTotals, "the first page and the totals' sums");
  report("  the totals alone", totals, "the totals' sums");
  report("the month before (the month's keys above)", olderOpened, "its first page by date and key");
  report("the next page scrolling down, 9 pages", nextPage, "the next 100 below the last row read");
  report("type-ahead to 7 random rows", typeAhead, "the first row starting with the text");
  report("Ctrl+End, the month's last page", lastPage, "its last 100 rows by date and key");
  std::printf("  type-ahead's random rows: seed %u\n", seed);
  report("sorted by \"Сумма (розн)\"", clicks[4].timed, "the first page ordered by it");
  report("sorted by \"Основание\", the next page, 9 pages", basisNext, "the next 100 in that order");
  std::printf(
      "title clicks on the month, 5 rounds each (raw: the first 100 rows with their headers ordered by the "
      "column):\n");
  for (const Click& c : clicks)
    std::printf("  %-20s median %8lld us, worst %8lld us | raw %6lld us | ratio median %6.2f worst %6.2f\n",
                qPrintable(c.title), c.timed.us, c.timed.worstUs, c.timed.rawUs, c.timed.ratio, c.timed.worst);
  const benchtiming::Spread clickSpread = benchtiming::spread(clickRatios);
  std::printf("  over the %zu columns: ratio median %5.2f, worst %5.2f\n", clickRatios.size(), clickSpread.median,
              clickSpread.worst);
  std::printf(
      "rows in the month %d; first row of the month before %lld; sales %s, returns %s, card %s, cash %s, "
      "discounts %s\n",
      rawRows, static_cast<long long>(olderFirst), qPrintable(journal.DBEdit1->text()),
      qPrintable(journal.DBEdit3->text()), qPrintable(journal.E_beznal->text()), qPrintable(journal.E_nal->text()),
      qPrintable(journal.E_skidki->text()));
  const bool ok = rawRows == kMonthSales && journal.list()->rowCount() > 0 && olderFirst == kEarlierSales &&
                  opened.us < kCeilingMicros && withTotals.us < kTotalsCeilingMicros &&
                  olderOpened.us < kCeilingMicros && typeAhead.worstUs < kCeilingMicros &&
                  clicks[4].timed.us < kSortCeilingMicros;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
