// Times a 500-line purchase saved and posted with the supplier's cash order (ProvedPrichod) beside a raw transaction
// writing the same rows with the same commits, and the balance repair over 10 days beside a raw select of the same
// rows and the same updates.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "receipt/receipt_posting.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"
#include "stock/balance_repair.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Both writers must produce exactly this many lines, because complete() counts the document lines
// and the ledger rows against it.
constexpr int kLines = 500;
// Rounds of the test run; the full run (DERADO7RE_FULL_BENCH=1) takes five postings and three repairs.
const int kRounds = benchtiming::rounds(5, 3);
const int kRepairRounds = benchtiming::rounds(3, 1);
constexpr int kSpoilt = 200;  // ledger rows spoilt before each repair
// The ceiling of the ratios to the raw operations: ten times the 1.5 the
// posting and the repair are to stay within.
constexpr double kCeiling = 15.0;

using shell::Currency;

// One purchased item in the form both writers take, so the program and the raw statements get the
// same kind of data.
struct Line {
  int goods = 0;
  Currency quantity;
  Currency purchase;
  Currency retail;
};

// Draws goods at random, repeats allowed, and derives the rest: quantities run 1 to 7 in turn, and
// goods 5 costs 7 + 5 = 12.25 and sells at 10 + 5 = 15.5. The caller's generator moves on, so each
// purchase differs from the last.
std::vector<Line> randomPurchase(std::mt19937& random) {
  std::vector<Line> lines;
  for (int i = 0; i < kLines; ++i) {
    const int goods = std::uniform_int_distribution<int>(1, benchdata::kGoods)(random);
    // The parsed prices are dereferenced without a test, which relies on the texts being plain
    // decimals with a point.
    lines.push_back({goods, Currency::fromInt(1 + i % 7),
                     *Currency::parse(QString::number(7 + goods % 990) + QStringLiteral(".25")),
                     *Currency::parse(QString::number(10 + goods % 990) + QStringLiteral(".5"))});
  }
  return lines;
}

// Fills a new document as if it had been entered by hand. Firm 1, supplier 17 and warehouse 2 are
// the values rawPurchase writes as literals; change them in both places or the two sides no longer
// write the same purchase.
void fillDocument(receipt::ReceiptDocument& document, const std::vector<Line>& lines) {
  document.setVle(receipt::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
  document.setVle(receipt::VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
  document.setVle(receipt::VleSupplierCode, QStringLiteral("Postav"), QStringLiteral("17"));
  document.setVle(receipt::VleSupplierName, QStringLiteral("Namepostav"), QStringLiteral("Поставщик"));
  document.ed_firm = QStringLiteral("Моя фирма");
  document.ed_post = QStringLiteral("Поставщик");
  document.ed_osn = QStringLiteral("Поставка");
  document.warehouse = 2;
  for (const Line& line : lines) {
    const int row = document.appendLine();
    document.setCell(row, receipt::ColGoods, QString::number(line.goods));
    document.setCell(row, receipt::ColName, QStringLiteral("Товар ") + QString::number(line.goods));
    document.setCell(row, receipt::ColUnit, QStringLiteral("шт."));
    document.setCell(row, receipt::ColQuantity, line.quantity.toString());
    document.setCell(row, receipt::ColPurchasePrice, line.purchase.toString());
    document.setCell(row, receipt::ColRetailPrice, line.retail.toString());
    // The sums are set here as well as the prices, since cells hold text: 3 pieces at 12.25 give
    // 36.75.
    document.setCell(row, receipt::ColPurchaseSum, line.quantity.multiplied(line.purchase).toString());
    document.setCell(row, receipt::ColRetailSum, line.quantity.multiplied(line.retail).toString());
    document.setCell(row, receipt::ColPackages, QStringLiteral("1"));
    document.setCell(row, receipt::ColPackSize, QStringLiteral("1"));
  }
}

// The raw writes of the same purchase: header, lines and journal row,
// committed; then the journal's mark, the ledger rows, the cash order with
// its lock, links and book row, committed. Statements prepared once.
QString rawPurchase(shell::Db& db, const std::vector<Line>& lines) {
  // The header's key also serves as the document number, as text. complete() turns the number back
  // into the key to find the cash rows.
  const qint64 key = db.idCounter(QStringLiteral("GEN_TDPRICHOD_ID"));
  const QString number = QString::number(key);
  const QDate date = QDate::currentDate();
  const QTime time = QTime::currentTime();
  Currency purchase, retail;
  int lineNumber = 0;
  // Totals add up the unrounded line sums and are rounded to two places once, after the loop, so
  // rounding errors do not pile up over the lines.
  for (const Line& line : lines) {
    const Currency purchaseSum = line.quantity.multiplied(line.purchase);
    const Currency retailSum = line.quantity.multiplied(line.retail);
    db.execPrepared(
        QStringLiteral("insert into TDDPRICHOD (FID, FTOVAR, FKOLUP, FNUMDOC, FDESCR, FCENAR, FCENAZ, FPROZ, FIZM, "
                       "FSHKOD, FKOD, FKOL, FNS, FSUMZS, FSUMRS, FUP) values "
                       "(?, ?, 1, ?, ?, ?, ?, 0, 'шт.', '', ?, ?, ?, ?, ?, 1)"),
        {db.idCounter(QStringLiteral("GEN_TDDPRICHOD_ID")), line.goods, number,
         QStringLiteral("Товар ") + QString::number(line.goods), line.retail.toVariant(), line.purchase.toVariant(),
         QString::number(line.goods), line.quantity.toVariant(), ++lineNumber, purchaseSum.toVariant(),
         retailSum.toVariant()});
    purchase += purchaseSum;
    retail += retailSum;
  }
  purchase = purchase.rounded(2);
  retail = retail.rounded(2);
  db.execPrepared(QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, "
                                 "FRORDER, FOSN, FAVTOR, FPFIRM, FUD) values "
                                 "(?, ?, ?, ?, ?, ?, '17', 2, 0, 'Поставка', 'Кладовщик', '1', 0)"),
                  {key, number, purchase.toVariant(), retail.toVariant(), date, time});
  db.execPrepared(
      QStringLiteral("insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FUD, FREG1, FREG2, FREG3, "
                     "FREG4, FPFIRM, FSKLAD) values (?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, '1', 2)"),
      {db.idCounter(QStringLiteral("GEN_TJPRICHOD_ID")), number, purchase.toVariant(), retail.toVariant(), date, time});
  // The saved but unposted purchase ends here as a transaction of its own; the posting below is
  // the second one.
  db.commit();

  db.execPrepared(QStringLiteral("update TJPRICHOD set FREG1 = 1 where FNUMDOC = ? and FREG1 = 0"), {number});
  // One call moves the generator on by the number of lines and returns the last key of the block,
  // which saves a round trip for each ledger row.
  const qint64 last = db.scalarPrepared(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from "
                                                       "RDB$DATABASE"),
                                        {static_cast<int>(lines.size())})
                          .toLongLong();
  // Start one below the block, as the key is incremented before use: if the call returned 1500 for
  // 500 lines, this is 1000 and the rows get 1001 to 1500.
  qint64 ledgerKey = last - static_cast<qint64>(lines.size());
  lineNumber = 0;
  for (const Line& line : lines)
    db.execPrepared(
        QStringLiteral("insert into TOSTATOK (FID, FSUMZS, FSUMRS, FCENAR, FCENAZ, FNUMDOC, FNS, FDATE, FTIME, FTOVAR, "
                       "FCODEDOC, FSCLAD, FPFIRM, FKODOB, FKOL, FUP) values "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 2, '1', 1, ?, 1)"),
        {++ledgerKey, line.quantity.multiplied(line.purchase).toVariant(),
         line.quantity.multiplied(line.retail).toVariant(), line.retail.toVariant(), line.purchase.toVariant(), number,
         ++lineNumber, date, time, line.goods, line.quantity.toVariant()});
  // Updating this row holds its lock until the commit. It has to come before the last balance is
  // read, or two transactions could both work from the same balance.
  db.execPrepared(QStringLiteral("update tkassa_lock set fcount = fcount + 1 where fid = 1"));
  // The newest book row carries the running balance, and the purchase is paid out of it: 1000.00
  // before and 36.75 paid leave 963.25.
  const Currency balance =
      Currency::fromVariant(db.scalarPrepared(QStringLiteral("select first 1 fitogo from tkassa order by fid desc"))) -
      purchase;
  const qint64 order = db.idCounter(QStringLiteral("GEN_TKASSAR_ID"));
  db.execPrepared(QStringLiteral("insert into TKASSAR (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                                 "fpost, fsclad, favtor, ffio, fud, fz) values "
                                 "(?, ?, ?, ?, ?, ?, ?, 'Моя фирма', 'Поставщик', 2, 'Кладовщик', ' ', 0, 0)"),
                  {order, key, QString::number(order), balance.toVariant(), purchase.toVariant(), date, time});
  // The header and the journal row both point to the order, one by its key and one by its number.
  // These are the same value, and complete() checks that they match.
  db.execPrepared(QStringLiteral("update TDPRICHOD set FRORDER = ? where FID = ?"), {order, key});
  db.execPrepared(QStringLiteral("update TJPRICHOD set FDOCKASS = ? where FNUMDOC = ?"), {order, number});
  // The book row repeats the order's number, balance and sum under a key of its own, and names the
  // firm and supplier by code where the order has their names.
  db.execPrepared(QStringLiteral("insert into TKASSA (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                                 "fsclad, favtor, fud, fpost, ffio, foborot) values "
                                 "(?, ?, ?, ?, ?, ?, ?, '1', 2, 'Кладовщик', 0, '17', ' ', 'Расход')"),
                  {db.idCounter(QStringLiteral("GEN_TKASSA_ID")), key, QString::number(order), balance.toVariant(),
                   purchase.toVariant(), date, time});
  // The journal mark, ledger rows, cash order, links and book row become visible together, or not
  // at all if the transaction fails before this.
  db.commit();
  return number;
}

// A posted purchase, whoever wrote it: its lines, as many ledger rows, a
// linked cash order and its book row, a posted journal row.
bool complete(shell::Db& db, const QString& number, qint64 ledgerTop) {
  const auto count = [&db](const QString& sql, const QVariantList& values) { return db.scalar(sql, values).toInt(); };
  // The cash rows are sought by the header's key, so this check holds only while a document's
  // number is its key written as text.
  const qint64 key = number.toLongLong();
  // Ledger rows count only above ledgerTop, the highest key before the run, so older rows that
  // happen to bear the same number are left out.
  return count(QStringLiteral("select count(*) from TDDPRICHOD where FNUMDOC = ?"), {number}) == kLines &&
         count(QStringLiteral("select count(*) from TOSTATOK where FNUMDOC = ? and FID > ?"), {number, ledgerTop}) ==
             kLines &&
         count(QStringLiteral("select count(*) from TKASSAR where FDOCSCLAD = ?"), {key}) == 1 &&
         count(QStringLiteral("select count(*) from TKASSA where FDOCSCLAD = ?"), {key}) == 1 &&
         count(QStringLiteral("select count(*) from TJPRICHOD j join TDPRICHOD d on d.FNUMDOC = j.FNUMDOC "
                              "where j.FNUMDOC = ? and j.FREG1 = 1 and j.FDOCKASS = d.FRORDER and d.FRORDER > 0"),
               {number}) == 1;
}

// Sorts its own copy, so the caller's times keep their order. The list must not be empty; an even
// count gives the upper of the two middle values.
double median(std::vector<long long> values) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}

// Spoils the balances of `count` ledger rows of the period (not stocktaking
// rows, not a pair's first) and commits: the repair has rows to mend.
std::vector<qint64> spoil(shell::Db& db, std::mt19937& random, const QDate& from, const QDate& to) {
  std::vector<qint64> keys;
  QSqlQuery query = db.exec(QStringLiteral("select FID, FSCLAD, FTOVAR, FCODEDOC from TOSTATOK where FDATE between ? "
                                           "and ? order by FSCLAD, FTOVAR, FID"),
                            {from, to});
  QString pair;
  while (shell::Db::next(query)) {
    const QString thisPair = query.value(1).toString() + u'/' + query.value(2).toString();
    // A pair's first row and the stocktaking rows are where a repair takes the stored balance as
    // given. Spoiling one would shift the balances after it instead of leaving a single row to
    // mend.
    if (thisPair == pair && query.value(3).toInt() != 3) keys.push_back(query.value(0).toLongLong());
    pair = thisPair;
  }
  // Shuffling and then cutting picks distinct rows at random; if the period has fewer than kSpoilt
  // eligible rows, they are all spoilt.
  std::shuffle(keys.begin(), keys.end(), random);
  keys.resize(std::min<size_t>(keys.size(), kSpoilt));
  for (qint64 key : keys)
    db.execPrepared(QStringLiteral("update TOSTATOK set FITOGO = FITOGO + 0.5 where FID = ?"), {key});
  db.commit();
  return keys;
}

// The raw repair: the same rows read in the same order, and an update for
// each row found wrong, with a commit; then the rows the repair reads to mend
// the kept totals, read plainly.
void rawRepair(shell::Db& db, const QDate& from, const QDate& to) {
  // The corrections are collected first and written after the block has closed the query, so the
  // table is not updated while it is still being read.
  std::vector<std::pair<qint64, double>> updates;
  {
    QSqlQuery query = db.exec(QStringLiteral("select FID, FSCLAD, FTOVAR, FKODOB, FKOL, FITOGO, FCODEDOC from TOSTATOK "
                                             "where FDATE between ? and ? order by FSCLAD, FTOVAR, FID"),
                              {from, to});
    // No pair of keys gives -1, so the first row always starts a new pair.
    qint64 pair = -1;
    double balance = 0;
    while (shell::Db::next(query)) {
      // Joins warehouse and goods into one number: warehouse 2 with goods 17 gives 2000017. Pairs
      // stay distinct as long as goods keys are below 1000000.
      const qint64 thisPair = query.value(1).toLongLong() * 1000000 + query.value(2).toLongLong();
      const double stored = query.value(5).toDouble();
      // A new pair or a stocktaking row restarts the running balance from what is stored, and is
      // itself never corrected.
      if (thisPair != pair || query.value(6).toInt() == 3) {
        pair = thisPair;
        balance = stored;
        continue;
      }
      const int direction = query.value(3).toInt();
      // Direction 1 adds the quantity, 2 takes it off, and another value leaves the balance alone.
      // From 10, an outgoing 3 gives 7; a stored 7.5 is then wrong and is to become 7. The sum
      // goes on from the computed 7, so one spoilt row does not make the next look wrong.
      balance += direction == 1 ? query.value(4).toDouble() : direction == 2 ? -query.value(4).toDouble() : 0.0;
      // Compared as whole ten-thousandths, so the tiny errors of adding doubles do not count as a
      // wrong balance.
      if (std::llrint(balance * 10000) != std::llrint(stored * 10000))
        updates.emplace_back(query.value(0).toLongLong(), balance);
    }
  }
  for (const auto& [key, balance] : updates)
    db.execPrepared(QStringLiteral("update TOSTATOK set FITOGO = ? where FID = ?"), {balance, key});
  db.commit();
  benchdata::readKeptTotalsRowsPlainly(db, to);
  db.commit();
}

// Runs on one connection kind and prints its figures. Returns false if a posting fails, a purchase
// is incomplete, the two repairs disagree or a ratio passes kCeiling.
bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QTemporaryDir folder;
  shell::ShellServices services(db);
  // Logs go to a temporary folder that is removed at the end. The folder is declared before the
  // services, so it outlives them.
  services.logs = shell::Logs(folder.path() + u'/');
  services.session.user_name = QStringLiteral("Кладовщик");
  services.session.rights = 7;
  shell::Settings& s = services.settings;
  s.commit_it = true;
  s.velokass = true;
  s.avt_cena = QStringLiteral("0");
  QStringList said;
  // Messages are collected, to be printed if a posting fails, and every question is answered yes,
  // so nothing waits for a person.
  receipt::ReceiptContext context{services, [&said](const QString& text) { said << text; },
                                  [](const receipt::ReceiptQuestion&) { return true; }};

  // Taken before the first purchase is written, so complete() can tell this run's ledger rows from
  // earlier ones.
  const qint64 ledgerTop = db.scalar(QStringLiteral("select max(FID) from TOSTATOK")).toLongLong();
  // The fixed seed gives each connection kind the same series of purchases.
  std::mt19937 random(20261213);
  bool failed = false;
  std::vector<QString> numbers;
  // The document is filled before the timer starts; only the program's own saving and posting is
  // timed.
  const auto post = [&] {
    receipt::ReceiptDocument document;
    fillDocument(document, randomPurchase(random));
    QElapsedTimer timer;
    timer.start();
    const receipt::PostingResult result = receipt::ProvedPrichod(context, document);
    const long long us = timer.nsecsElapsed() / 1000;
    if (result.status != receipt::PostingStatus::Posted) {
      std::printf("posting failed: %s\n", qUtf8Printable(said.join(u'\n')));
      failed = true;
    }
    numbers.push_back(result.number);
    return us;
  };
  const auto raw = [&] {
    const std::vector<Line> lines = randomPurchase(random);
    QElapsedTimer timer;
    timer.start();
    numbers.push_back(rawPurchase(db, lines));
    return timer.nsecsElapsed() / 1000;
  };
  // One untimed purchase on each side first, so that preparing statements and filling caches stays
  // out of the medians. Their numbers are still checked for completeness.
  raw();
  post();
  std::vector<long long> rawUs, postedUs;
  // The two sides take turns, so that a growing ledger or a change in the machine's load affects
  // both alike.
  for (int i = 0; i < kRounds; ++i) {
    rawUs.push_back(raw());
    postedUs.push_back(post());
  }
  // Checked after the timing, so the counting queries do not disturb it.
  for (const QString& number : numbers)
    if (!complete(db, number, ledgerTop)) {
      std::printf("purchase %s: its rows are not complete\n", qUtf8Printable(number));
      failed = true;
    }
  const double rawMedian = median(rawUs);
  const double postedMedian = median(postedUs);
  std::printf("[%s] a %d-line purchase with the supplier's cash order, %d rounds, medians:\n", run.kind, kLines,
              kRounds);
  std::printf("raw writes of the same rows, same commits      %9.0f us\n", rawMedian);
  std::printf("SavePrichod + ProvedPrichod, velokass on       %9.0f us (x%4.2f raw)\n", postedMedian,
              postedMedian / rawMedian);

  // The repair over the last 10 days, with rows to mend each time.
  const QDate to = QDate::currentDate();
  // The period ends today, so the purchases just written belong to the rows that are read and
  // repaired.
  const QDate from = to.addDays(-10);
  std::vector<long long> repairUs, rawRepairUs;
  qint64 rows = 0, mended = 0;
  for (int i = 0; i < kRepairRounds; ++i) {
    // Each side needs its own spoiling: after a repair there would be nothing left for the other
    // to mend.
    spoil(db, random, from, to);
    QElapsedTimer timer;
    timer.start();
    const stock::RepairCounts counts = stock::repairBalances(db, from, to);
    repairUs.push_back(timer.nsecsElapsed() / 1000);
    // The counts printed below are those of the last round.
    rows = counts.rows;
    mended = counts.mended;
    spoil(db, random, from, to);
    timer.restart();
    rawRepair(db, from, to);
    rawRepairUs.push_back(timer.nsecsElapsed() / 1000);
  }
  // What the raw repair left, the program's repair finds sound.
  if (stock::repairBalances(db, from, to).mended != 0) {
    std::printf("the raw repair and the repair disagree\n");
    failed = true;
  }
  const double rawRepairMedian = median(rawRepairUs);
  const double repairMedian = median(repairUs);
  std::printf("[%s] the balance repair over 10 days (%lld rows, %lld mended), %d rounds, medians:\n", run.kind,
              static_cast<long long>(rows), static_cast<long long>(mended), kRepairRounds);
  std::printf("raw select, the same updates, the kept rows    %9.0f us\n", rawRepairMedian);
  std::printf("stock::repairBalances                          %9.0f us (x%4.2f raw)\n", repairMedian,
              repairMedian / rawRepairMedian);
  std::fflush(stdout);
  // Each ratio is judged on its own: with a raw median of 100 ms, the program's may reach 1.5 s.
  return !failed && postedMedian / rawMedian <= kCeiling && repairMedian / rawRepairMedian <= kCeiling;
}

}  // namespace

// The exit code is 0 only when the measurement succeeds, so a run can serve as a test.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
