// Times the repricing posting (postRepricing) of a long list beside raw statements writing the same TPCN rows, price
// updates and kind-13 ledger rows with their generator reads in one transaction, and the stock and catalogue reads;
// then the repricing and assembly goods pickers: opening and a group's stock beside the raw reads, and a batch of
// checked goods into the repricing list beside a raw select of them.
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "catalog/goods_list_query.h"
#include "pricing/repricing_posting.h"
#include "pricing/ui/pereocenka.h"
#include "pricing/ui/podbor3.h"
#include "receipt/ui/podbor.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// 200 lines by default; DERADO7RE_FULL_BENCH=1 posts 10,000.
int lineCount() { return qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1 ? 10'000 : 200; }
// Ten times the 3 the posting is to stay within.
constexpr double kCeiling = 30.0;

// Draws keys until enough different ones are collected, skipping repeats and multiples of 50. The
// count must not exceed the keys that remain after that exclusion, or the loop would not end.
std::vector<int> randomGoods(std::mt19937& random, int count) {
  std::vector<int> goods;
  // One slot more than there are goods, so that keys starting at 1 index it directly.
  std::vector<bool> taken(benchdata::kGoods + 1);
  while (goods.size() < static_cast<std::size_t>(count)) {
    const int key = std::uniform_int_distribution<int>(1, benchdata::kGoods)(random);
    if (key % 50 == 0 || taken[static_cast<std::size_t>(key)]) continue;
    taken[static_cast<std::size_t>(key)] = true;
    goods.push_back(key);
  }
  return goods;
}

// The same rows raw: the old prices read by key, the stock read by pair,
// and per line a TPCN row, the price update and a ledger row.
void rawPosting(shell::Db& db, const std::vector<int>& goods, int round) {
  // One timestamp serves all the lines of the round.
  const QDateTime now = QDateTime::currentDateTime();
  for (const int key : goods) {
    shell::PreparedQuery old =
        db.execPrepared(QStringLiteral("select FCENAR, FCENAZ, FDESCR from TNOMENKL where FID = ?"), {key});
    old.next();
    // The old values are kept for the TPCN row, because the update below overwrites the prices.
    const QVariant oldRetail = old.value(0), oldPurchase = old.value(1), name = old.value(2);
    shell::PreparedQuery stock =
        db.execPrepared(QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = 1 and FTOVAR = ?"), {key});
    // An item without a balance row in warehouse 1 counts as zero stock, which makes its four sums
    // zero.
    const double quantity = stock.next() ? stock.value(0).toDouble() : 0.0;
    // The key is read by a statement of its own because it is used twice: as the TPCN row's key
    // and as the document number of the ledger row.
    const qint64 log = db.idCounter(QStringLiteral("GEN_TPCN_ID"));
    // Key 123 in round 0 gets 100 + 0 + 4 = 104 retail and 50 + 3 = 53 purchase. The round shifts
    // the retail price by one.
    const double retail = 100 + round + key % 7, purchase = 50 + key % 5;
    db.execPrepared(
        QStringLiteral("insert into TPCN (FID, FTOVAR, FCENARO, FCENAZO, FCENARN, FCENAZN, FKOL, FSUMZN, "
                       "FSUMRN, FSUMZO, FSUMRO, FDATE, FTIME, FDESCR, FOSN) values (?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?)"),
        {log, key, oldRetail, oldPurchase, retail, purchase, quantity, quantity * purchase, quantity * retail,
         quantity * oldPurchase.toDouble(), quantity * oldRetail.toDouble(), now.date(), now.time(), name,
         QStringLiteral("raw")});
    // Finds the item by its code, so this relies on the code being the key written as text, as the
    // repricing document's lines do too.
    db.execPrepared(QStringLiteral("update TNOMENKL set FCENAR = ?, FCENAZ = ? where FKOD = ?"),
                    {retail, purchase, QString::number(key)});
    // The ledger row carries the new prices with zero quantity and zero sums, and draws its own
    // key within the insert.
    db.execPrepared(QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FNS, FDATE, FTIME, FTOVAR, FCODEDOC, FKODOB, "
                                   "FKOL, FUP, FCENAR, FCENAZ, FSUMZS, FSUMRS, FSCLAD, FPFIRM) values "
                                   "(gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, ?, ?, 13, 0, 0, "
                                   "0, ?, ?, 0, 0, 1, '1')"),
                    {QString::number(log), 1, now.date(), now.time(), key, retail, purchase});
  }
  // A single commit for all lines, so the whole list is one transaction.
  db.commit();
}

// Works from nanoseconds to keep the fraction: 1,500,000 ns gives 1.5 ms, where whole milliseconds
// would make short raw reads too coarse to divide by.
double msSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

void readAll(QSqlQuery&& query) {
  while (query.next()) {
  }
}

// 200 checked goods by default; DERADO7RE_FULL_BENCH=1 10,000.
int batchCount() { return qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1 ? 10'000 : 200; }

// The pickers: one round of each figure. Ceilings ten times the measured time.
bool measurePickers(benchdata::ShopRun& run, shell::ShellServices& services) {
  shell::Db& db = run.db;
  // Ends whatever transaction the posting rounds left open, so that the first figure does not
  // start inside it.
  if (db.inTransaction()) db.commit();
  // Rights and settings are filled in before the windows are created on these services.
  services.session.rights = 7;
  services.settings.firm = QStringLiteral("1");
  services.settings.sklad = QStringLiteral("1");
  shell::FormEnvironment quiet;
  // Messages are swallowed, as a message box would wait for a person and stop the run.
  quiet.showMessage = [](const QString&) {};
  const QRect documentWindow(0, 0, 900, 700);
  bool ok = true;
  QElapsedTimer timer;

  timer.start();
  readAll(db.exec(QStringLiteral("select FKOD, FCENAZ, FCENAR, FDESCR, FSROK, FGROUP, FID from TNOMENKL where FUD=0 "
                                 "order by ") +
                  catalog::goodsOrderExpression(QStringLiteral("FDESCR")) + QStringLiteral(" rows 100")));
  // This one raw page is the yardstick for the opening of both pickers.
  const double rawPage = msSince(timer);

  receipt::Tf_spodbor assembly(quiet, services);
  // Restarted after the window is constructed, so the figure covers opening it and handling the
  // events that follow, not building its controls.
  timer.restart();
  assembly.openFor(documentWindow, 1920);
  QApplication::processEvents();
  const double assemblyOpening = msSince(timer);
  std::printf("[%s] Tf_spodbor opening: %.1f ms, x%.2f the raw first page (%.1f ms)\n", run.kind, assemblyOpening,
              assemblyOpening / rawPage, rawPage);

  // The group with the most live goods, to make the stock view work on the largest case.
  const int group = db.scalar(QStringLiteral("select first 1 FGROUP from TNOMENKL where FUD = 0 and FGROUP > 0 "
                                             "group by FGROUP order by count(*) desc"))
                        .toInt();
  // The assembly's warehouse: the one with the most kept balances.
  const int warehouse = db.scalar(QStringLiteral("select first 1 FSCLAD from TOSTATOK_LAST group by FSCLAD "
                                                 "order by count(*) desc"))
                            .toInt();
  // Set before the group is clicked, so that the window can ask for the same warehouse the raw
  // query is given.
  assembly.hooks.documentWarehouse = [warehouse] { return warehouse; };
  timer.restart();
  readAll(db.exec(QStringLiteral("select a.FID, a.FDESCR, a.FCENAR, s.FITOGO from TNOMENKL a join "
                                 "TOSTATOK_LAST s on s.FTOVAR = a.FID and s.FSCLAD = ? where a.FGROUP = ? and "
                                 "a.FUD <> 1"),
                  {warehouse, group}));
  const double rawGroup = msSince(timer);
  // The row is looked up before the timer restarts and stays out of the figure.
  const int groupRow = assembly.groups().rowOfFid(group);
  timer.restart();
  assembly.DBGrid2RightClick(groupRow);
  QApplication::processEvents();
  const double groupStock = msSince(timer);
  // A quick answer is not enough: the window must have switched to its stock view and show rows.
  ok = ok && assembly.stockView() && assembly.shown().rowCount() > 0;
  std::printf("[%s] Tf_spodbor stock of a group: %.1f ms, x%.2f the raw query (%.1f ms)\n", run.kind, groupStock,
              groupStock / rawGroup, rawGroup);

  stock::Tf_pereocenka repricing(quiet, services);
  repricing.openFromMenu(7, QPoint(0, 0));
  stock::Tf_podbor3 picker(quiet, services);
  // The hook refers to the repricing window, which is declared before the picker and so is
  // destroyed after it.
  picker.hooks.repricing = [&repricing] { return &repricing; };
  timer.restart();
  picker.openFor(repricing.frameGeometry(), 1920, 1);
  QApplication::processEvents();
  const double repricingOpening = msSince(timer);
  std::printf("[%s] Tf_podbor3 opening: %.1f ms, x%.2f the raw first page (%.1f ms)\n", run.kind, repricingOpening,
              repricingOpening / rawPage, rawPage);

  // Whole groups into the batch until it holds enough goods.
  std::vector<int> groups;
  // Groups go in whole, so the batch may overshoot: 150 goods plus a group of 90 make 240 for a
  // target of 200. It may also fall short if the groups run out.
  for (int row = 0; row < picker.groups().rowCount() && static_cast<int>(picker.batch().size()) < batchCount(); ++row) {
    picker.selectGroupRow(row);
    picker.MenuItem3Click();
    groups.push_back(picker.groups().row(row).fid);
  }
  // Taken from the batch before the transfer, since the target count need not match; the
  // document's line count is compared with it afterwards.
  const int collected = static_cast<int>(picker.batch().size());
  picker.SpeedButton5Click();
  picker.RadioGroup1->setItemIndex(1);
  picker.SpinEdit1->setValue(10);
  picker.SpinEdit2->setValue(2);
  timer.restart();
  // One select for each collected group, so the raw side reads the goods of the same groups.
  for (const int fid : groups)
    readAll(db.exec(QStringLiteral("select FKOD, FCENAR, FCENAZ, FDESCR from TNOMENKL where FUD <> 1 and FGROUP = ?"),
                    {fid}));
  const double rawBatch = msSince(timer);
  timer.restart();
  picker.SpeedButton4Click();
  QApplication::processEvents();
  const double filled = msSince(timer);
  // Equality shows that no checked item was lost on the way into the list or entered twice.
  ok = ok && repricing.document().lineCount() == collected;
  std::printf("[%s] %d checked goods into the repricing list: %.1f ms, x%.2f a raw select of them (%.1f ms)\n",
              run.kind, collected, filled, filled / rawBatch, rawBatch);
  // These limits are in milliseconds, 10 and 20 seconds; the printed ratios do not decide the
  // result here.
  ok = ok && assemblyOpening < 10000 && groupStock < 20000 && repricingOpening < 10000 && filled < 20000;
  return ok;
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  shell::ShellServices services(db);
  // The callbacks show nothing: the first ignores its text and the second answers false.
  sale::SaleContext context{services, [](const QString&) {}, [](const QString&) { return false; }};
  const int lines = lineCount();
  // The seed is fixed and the generator is made anew in each call, so every connection kind gets
  // the same goods in the same order.
  std::mt19937 random(20261213);
  bool allPosted = true;
  std::vector<double> posted, raw;
  // The first round warms the pages both roads read and is not counted.
  for (int round = -1; round < 1; ++round) {
    const std::vector<int> goods = randomGoods(random, lines);
    stock::RepricingDocument document;
    // Key 123 in round 0 is repriced to 110 + 0 + 4 = 114 retail and 55 + 3 = 58 purchase; the
    // warm-up round asks for 113.
    for (const int key : goods)
      document.appendLine(QString::number(key), QStringLiteral("Товар"), QString::number(110 + round + key % 7),
                          QString::number(55 + key % 5));
    // Committed before the timer starts, so earlier work is not charged to the posting.
    if (db.inTransaction()) db.commit();
    QElapsedTimer timer;
    timer.start();
    const stock::RepricingResult result = stock::postRepricing(
        context, document, {QDate::currentDate(), 1, QStringLiteral("1"), QStringLiteral("bench")});
    // Committed while the timer still runs, because the raw road's time includes its commit too.
    if (db.inTransaction()) db.commit();
    if (round >= 0) posted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    // The warm-up round is checked as well: each round must report success and as many rows as
    // there were lines.
    allPosted = allPosted && result.status == stock::RepricingStatus::Posted && result.rows == lines;
    timer.restart();
    rawPosting(db, randomGoods(random, lines), round);
    if (round >= 0) raw.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  // Each list holds one figure, that of round 0: 90 ms against 40 ms would give 2.25.
  const double ratio = posted.front() / raw.front();
  std::printf("[%s] %d-line repricing posted: %.0f ms, x%.2f raw statements of the same rows (%.0f ms)\n", run.kind,
              lines, posted.front(), ratio, raw.front());
  // The pickers are measured only after the posting has succeeded within its ceiling, as the
  // conditions are evaluated from left to right.
  return allPosted && ratio <= kCeiling && measurePickers(run, services);
}

}  // namespace

// A full QApplication is needed because the pickers and the repricing list are real windows. A
// failed measurement becomes exit status 1.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
