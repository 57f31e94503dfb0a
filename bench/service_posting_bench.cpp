// Times posting a five-line service sale beside a raw transaction writing the same rows, and the service sale
// window's opening beside a raw read of its lists' first page, on the shop with its services added.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal_context.h"
#include "services/service_posting.h"
#include "services/ui/operusl.h"
#include "services/ui/rows_model.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using shell::Currency;

// Services drawn for a sale, with repetition allowed, so one service can be drawn twice.
constexpr int kLines = 5;
// Rounds of the test run; the full run (DERADO7RE_FULL_BENCH=1) posts 40 and opens the window 15 times.
const int kRounds = benchtiming::rounds(40, 8);
// Rounds posted before the counted ones and left out of both medians: the test run posts 8 + 3 =
// 11 sales each way and keeps 8 figures.
constexpr int kWarmUp = 3;
// One opening more than this is run, and the first is dropped.
const int kOpenings = benchtiming::rounds(15, 3);
// The posting may take 1.5 times the raw writes; the test fails at ten times that.
constexpr double kPostingCeiling = 15.0;
// A person notices an opening above 0.1 s; the test fails at ten times that.
constexpr double kOpeningCeilingSeconds = 1.0;

// Takes a copy because it sorts. For an even count it returns the upper of the two middle values:
// of 8 figures, index 4, the fifth smallest. The vector must not be empty.
double median(std::vector<long long> values) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}

// Needs at least one value, since the found maximum is dereferenced. The result is a double so
// that the callers' division by 1000 keeps the fraction.
double worst(const std::vector<long long>& values) {
  return static_cast<double>(*std::max_element(values.begin(), values.end()));
}

// The same rows the posting writes, by hand: the header, the lines, the cash
// lock, the book's last balance, the order and book rows, the client card;
// one transaction, committed retaining.
void rawPosting(shell::Db& db, const services::ServicePostingInput& in, Currency amount) {
  // Taken once, so the header, the lines, the order and the book row carry the same moment.
  const QDate date = QDate::currentDate();
  const QTime time = QTime::currentTime();
  // Drawn before the inserts because the lines refer to the header by this number in fnumdoc.
  const qint64 number = db.idCounter(QStringLiteral("GEN_TJUSLUGA_ID"));
  db.execPrepared(QStringLiteral("insert into tjusluga (fid, fsum, fdate, ftime, fclient, fko, ffirm, fmast) "
                                 "values (?, ?, ?, ?, ?, 1, 1, 1)"),
                  {number, amount.toVariant(), date, time, in.client});
  for (const services::ServiceLine& l : in.lines)
    db.execPrepared(
        QStringLiteral("insert into tddusluga (fid, fnumdoc, fusluga, fdate, ftime, fdescr, fshkod, "
                       "fcomment, fdopf, fcena, fgroup, fmaxskidka, ffirm, fclient, fmast) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
        {db.idCounter(QStringLiteral("GEN_TDDUSLUGA_ID")), number, l.service, date, time, l.name, l.barcode, l.comment,
         l.properties, l.price.toVariant(), l.group, l.maxDiscount.toVariant(), l.firm, in.client});
  // Must come before the balance is read: the updated row stays locked until the transaction ends,
  // so two postings that both start here cannot work from the same last balance.
  db.execPrepared(QStringLiteral("update tkassa_lock set fcount = fcount + 1 where fid = 1"));
  // The last balance is that of the highest fid, not of the latest date. A last balance of 1000.00
  // and a sale of 250.50 give 1250.50, which goes into both rows below.
  const Currency balance =
      Currency::fromVariant(db.scalarPrepared(QStringLiteral("select first 1 fitogo from tkassa order by fid desc"))) +
      amount;
  const qint64 order = db.idCounter(QStringLiteral("GEN_TKASSAP_ID"));
  db.execPrepared(QStringLiteral("insert into tkassap (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                                 "fpost, fsclad, favtor, ffio, fud, fz) values "
                                 "(?, 0, ?, ?, ?, ?, ?, 'Моя фирма', 'Клиент', 1, 'Кассир', ' ', 0, 0)"),
                  {order, QString::number(order), balance.toVariant(), amount.toVariant(), date, time});
  db.execPrepared(QStringLiteral("insert into tkassa (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                                 "fsclad, favtor, fud, fpost, ffio, foborot) values "
                                 "(?, 0, ?, ?, ?, ?, ?, '1', 1, 'Кассир', 0, 'V1', ' ', 'Приход')"),
                  {db.idCounter(QStringLiteral("GEN_TKASSA_ID")), QString::number(order), balance.toVariant(),
                   amount.toVariant(), date, time});
  // Null plus a number is null in SQL, hence the coalesce. The client's row is written again
  // whatever the amount added.
  db.execPrepared(QStringLiteral("update tvip set fskidkam = coalesce(fskidkam, 0) + ? where fid = ?"),
                  {Currency().toVariant(), in.client});
  // Lies inside the caller's timed span, so the raw figure includes the cost of the commit.
  db.commitRetaining();
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QElapsedTimer loading;
  loading.start();
  // Must run before the first sale is drawn: randomSale picks keys from 1 to kServices and
  // dereferences the service it reads without a check.
  benchdata::addServices(db);
  std::printf("%s: services, clients and %d documents added in %.1f s\n", run.kind, benchdata::kServiceDocuments,
              loading.nsecsElapsed() / 1e9);

  // Holds the logs and the devices' files. Declared before the objects given its path, so it is
  // removed only after they are destroyed.
  QTemporaryDir folder;
  shell::ShellServices services(db);
  services.logs = shell::Logs(folder.path());
  services.session.user_name = QStringLiteral("Кассир");
  services.session.rights = 7;
  shell::Settings& s = services.settings;
  s.nowar = true;
  s.checkfr = false;  // the register off: its share is the emulator's, apart
  s.firm_u = QStringLiteral("1");
  s.oclientu = QStringLiteral("1");
  s.mydelimitter = u'.';
  // Gathers the messages of the sale context, the fiscal context and the window, and is printed
  // when a posting fails. They hold it by reference, so it has to outlive them.
  QStringList said;
  sale::SaleContext context{services, [&said](const QString& t) { said << t; }, {}};
  fiscal::Devices devices{fiscal::DeviceEnvironment{folder.path() + QStringLiteral("/devices/"), {}, {}}};
  fiscal::DeviceState state;
  fiscal::FiscalContext fiscal{services, devices, state, [&said](const QString& t) { said << t; }, {}};

  // The fixed seed repeats the same clients and services on each run with the same standard
  // library.
  std::mt19937 random(20261213);
  // Builds a sale's input outside the timed spans, so reading the services counts for neither
  // side.
  const auto randomSale = [&] {
    services::ServiceSale sale;
    const int client = std::uniform_int_distribution<int>(1, benchdata::kServiceClients)(random);
    for (int i = 0; i < kLines; ++i) {
      const int key = std::uniform_int_distribution<int>(1, benchdata::kServices)(random);
      sale.add(db, *services::readService(db, key), 1, client);
    }
    services::ServicePostingInput in;
    in.lines = sale.lines();
    in.amountText = sale.sum().toString();
    in.client = client;
    in.firm = 1;
    in.master = 1;
    // Ends the transaction of the reads above, so the timed work does not inherit it.
    db.commit();
    return in;
  };

  bool failed = false;
  std::vector<long long> posted;
  std::vector<long long> raw;
  // The posting and the raw writes take turns within a round, each with a sale of its own, so both
  // meet tables that have grown about equally.
  for (int round = 0; round < kRounds + kWarmUp; ++round) {
    const services::ServicePostingInput in = randomSale();
    QElapsedTimer timer;
    timer.start();
    const services::ServicePostingResult result = services::postServiceSale(context, fiscal, in);
    const long long postingUs = timer.nsecsElapsed() / 1000;
    // A failed posting does not stop the loop but makes measure return false at the end. The check
    // stands before the warm-up test, so a failure in a warm-up round counts too.
    if (result.status != services::ServicePostingStatus::Posted) {
      std::printf("posting failed: %s\n", qUtf8Printable(said.join(u'\n')));
      failed = true;
    }
    const services::ServicePostingInput same = randomSale();
    timer.restart();
    rawPosting(db, same, Currency::parse(same.amountText).value_or(Currency()));
    const long long rawUs = timer.nsecsElapsed() / 1000;
    if (round < kWarmUp) continue;
    posted.push_back(postingUs);
    raw.push_back(rawUs);
  }
  // Medians of 3 ms and 2 ms, for example, give 1.5, well under the ceiling of 15.
  const double postingRatio = median(posted) / median(raw);
  std::printf(
      "%s: a %d-line service sale posted: median %.2f ms, worst %.2f ms; raw writes median %.2f ms, worst "
      "%.2f ms; ratio %.2f (ceiling %.1f)\n",
      run.kind, kLines, median(posted) / 1000, worst(posted) / 1000, median(raw) / 1000, worst(raw) / 1000,
      postingRatio, kPostingCeiling);

  // The window's opening (every list read) beside the first page of its two big lists.
  services::Tf_operusl window(shell::FormEnvironment{false, [&said](const QString& t) { said << t; }}, services);
  std::vector<long long> openings;
  std::vector<long long> pages;
  for (int round = 0; round < kOpenings + 1; ++round) {
    QElapsedTimer timer;
    timer.start();
    window.openFromMenu(QPoint(0, 0), 7);
    // Handles the events the opening has queued, so that work falls within the timed span.
    QApplication::processEvents();
    const long long openingUs = timer.nsecsElapsed() / 1000;
    // Hidden and committed outside both spans, so the next round opens the window anew and the raw
    // reads start without the window's transaction.
    window.hide();
    db.commit();
    timer.restart();
    int rows = 0;
    for (const char* sql : {"select first 100 fid, fdescr, fcena from tusluga where fud <> 1 and ffirm = 1 "
                            "order by fdescr asc, fid asc",
                            "select first 100 fid, fschet, fshortname, fskidka from tvip where fud <> 1 "
                            "order by fshortname asc, fid asc"}) {
      QSqlQuery q = db.exec(QString::fromLatin1(sql));
      while (shell::Db::next(q)) ++rows;
    }
    const long long pageUs = timer.nsecsElapsed() / 1000;
    db.commit();
    // Drops the first opening, and a round whose raw reads found nothing to compare with.
    if (round == 0 || rows == 0) continue;
    openings.push_back(openingUs);
    pages.push_back(pageUs);
  }
  const double openingSeconds = median(openings) / 1e6;
  std::printf(
      "%s: the service sale window opened: median %.1f ms, worst %.1f ms; raw first page median %.2f ms; "
      "ratio %.1f (a person notices above 100 ms; ceiling %.0f ms)\n",
      run.kind, median(openings) / 1000, worst(openings) / 1000, median(pages) / 1000, median(openings) / median(pages),
      kOpeningCeilingSeconds * 1000);
  // The whole list is fetched before counting, as a model that loads in portions counts only what
  // it has loaded. The services are written with FFIRM 1 and FUD 0, so the full number is
  // expected.
  window.catalogueModel()->fetchAll();
  if (window.catalogueModel()->rowCount() != benchdata::kServices) {
    std::printf("the window listed %d services\n", window.catalogueModel()->rowCount());
    failed = true;
  }
  return !failed && postingRatio <= kPostingCeiling && openingSeconds <= kOpeningCeilingSeconds;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to exist before measure builds the window, as Qt widgets need a QApplication.
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
