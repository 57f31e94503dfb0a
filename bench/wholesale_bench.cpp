// Times the wholesale document: a scanned barcode to its line and totals (SHKOD_V, vibor2, Itogo) beside the raw
// indexed look-ups of the same goods, and a 50-line shipment saved and posted (ProvedRaschod_opt) beside a raw
// transaction of the same statements and generator reads.
#include "bench/connection_kinds.h"
#include "bench/scan_timing.h"
#include "bench/shop_data.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"
#include "wholesale/wholesale_entry.h"
#include "wholesale/wholesale_opening.h"
#include "wholesale/wholesale_posting.h"
#include "wholesale/wholesale_totals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using benchscan::Figures;
using shell::Currency;

// randomGoods draws until it has this many different keys, so benchdata::kGoods must offer at
// least 50 keys that are not multiples of 50, or its loop would not end.
constexpr int kLines = 50;
// One round by default; DERADO7RE_FULL_BENCH=1 takes five.
int rounds() { return qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1 ? 5 : 1; }
// The verdict at the end of measure expects 2 * kScanCodes additions, that is 1,000, so it passes
// only while timeEach calls the scan twice for each code.
constexpr int kScanCodes = 500;
// Ten times the 1.5 the posting is to stay within.
constexpr double kCeiling = 15.0;
constexpr int kClient = 1;

// Draws by rejection: a multiple of 50 or a key already held is thrown away and drawn again, so
// the result has no duplicates and keeps the order of drawing. The generator comes by reference,
// so each call goes on from the last and gives another set.
std::vector<int> randomGoods(std::mt19937& random) {
  std::vector<int> goods;
  while (goods.size() < static_cast<size_t>(kLines)) {
    const int key = std::uniform_int_distribution<int>(1, benchdata::kGoods)(random);
    if (key % 50 != 0 && std::find(goods.begin(), goods.end(), key) == goods.end()) goods.push_back(key);
  }
  return goods;
}

// The figures follow from the key, so a set of goods always gives the same shipment. Key 7 becomes
// quantity 1 + 7 % 5 = 3, price 17.5, retail price 19 and cost 15.
void fill(shell::Db& db, wholesale::WholesaleDocument& document, const std::vector<int>& goods) {
  for (const int key : goods) {
    const int row = document.appendLine();
    document.setCell(row, wholesale::ColGoods, QString::number(key));
    document.setCell(row, wholesale::ColName, QStringLiteral("Товар ") + QString::number(key));
    document.setCell(row, wholesale::ColQuantity, QString::number(1 + key % 5));
    document.setCell(row, wholesale::ColPrice, QString::number(10 + key % 900) + QStringLiteral(".5"));
    document.setCell(row, wholesale::ColRetailPrice, QString::number(12 + key % 900));
    document.setCell(row, wholesale::ColCost, QString::number(8 + key % 900));
    // Runs once the row's quantity and prices are in place. The sum cells are not filled here,
    // though rawShipment reads ColSum, ColCostSum and ColRetailSum from the document.
    wholesale::OnCalcDS(db, document, row);
  }
}

// The same writes raw: the lines and the journal row committed, then the
// header and lines read back, the ledger rows, the flags, committed.
void rawShipment(shell::Db& db, const wholesale::WholesaleDocument& document) {
  // The raw document takes a key of its own, so it stands in the tables beside the one the program
  // posted. Its lines carry the key with a minus in front: key 123 has lines under "-123".
  const qint64 key = db.idCounter(QStringLiteral("GEN_TJOPT_ID"));
  const QString lines = u'-' + QString::number(key);
  for (int row = 1; row < document.rowCount(); ++row) {
    // Each line asks the generator separately, 50 calls for 50 lines, unlike the ledger below,
    // which reserves its whole range in one call.
    const qint64 lineKey = db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID"));
    db.execPrepared(
        QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FSHKOD, FTOVAR, FKOD, FDESCR, FKOL, FIZM, "
                       "FKOLUP, FCENAR, FCENAZ, FSUMZS, FSUMRS, FUP, FNS, FSKIDKAD, FSUMOS, FCENAO) values "
                       "(?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
        {lineKey, lines, document.cell(row, wholesale::ColGoods).toInt(), document.cell(row, wholesale::ColGoods),
         document.cell(row, wholesale::ColName), document.amount(row, wholesale::ColQuantity).toVariant(),
         QStringLiteral("шт."), 0.0, document.amount(row, wholesale::ColRetailPrice).toVariant(),
         document.amount(row, wholesale::ColCost).toVariant(), document.amount(row, wholesale::ColCostSum).toVariant(),
         document.amount(row, wholesale::ColRetailSum).toVariant(), 0, row,
         document.amount(row, wholesale::ColSum).toVariant(), document.amount(row, wholesale::ColPrice).toVariant()});
  }
  // The row goes in with FREG1 at 0, which the last update turns to 1 once the ledger rows are
  // written.
  db.exec(
      QStringLiteral("insert into TJOPT (FID, FNUMDOC, FSUMO, FDATE, FTIME, FREG1, FCODEDOC, FPCN, FUD, FCLIENT, "
                     "FSKLAD, FFIRM, FOSN, FAVTOR, FREG2, FREG3) values (?, ?, ?, current_date, current_time, 0, 1, "
                     "' ', 0, ?, 1, 1, 'Отгрузка', 'Менеджер', 0, 0)"),
      {key, QString::number(key), document.opt_total.toVariant(), kClient});
  db.commit();
  // The date and time were set by the server in the insert, so they are read back to give the
  // ledger rows the same values as the journal row.
  QSqlQuery header = db.exec(QStringLiteral("select FDATE, FTIME from TJOPT where FID = ?"), {key});
  shell::Db::next(header);
  const QVariant date = header.value(0);
  const QVariant time = header.value(1);
  // The ledger insert picks these columns by position, so their order must not change alone:
  // row[3] is FCENAZ and row[9] the retail price. That price comes from TNOMENKL, not from the
  // line, and the left join keeps a line whose goods row is absent, with a null price.
  QSqlQuery read = db.exec(QStringLiteral("select a.FTOVAR, a.FKOL, a.FUP, a.FCENAZ, a.FSUMZS, a.FSUMRS, a.FNS, "
                                          "a.FCENAO, a.FSUMOS, b.FCENAR from TDDRASCHOD a left join TNOMENKL b on "
                                          "b.FID = a.FTOVAR where a.FNUMDOC = ? order by a.FID"),
                           {lines});
  std::vector<QVariantList> rows;
  while (shell::Db::next(read)) {
    QVariantList row;
    for (int i = 0; i < 10; ++i) row << read.value(i);
    rows.push_back(row);
  }
  // gen_id returns the value after the step. With the generator at 1000 and 50 rows it gives 1050,
  // less 50 is 1000, and the ++ly raised key below then runs from 1001 to 1050.
  qint64 ledgerKey = db.scalar(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from RDB$DATABASE"),
                               {qint64(rows.size())})
                         .toLongLong() -
                     static_cast<qint64>(rows.size());
  for (const QVariantList& row : rows)
    db.execPrepared(QStringLiteral("insert into TOSTATOK (FID, FSUMZS, FSUMRS, FCENAR, FCENAZ, FNUMDOC, FNS, FDATE, "
                                   "FTIME, FTOVAR, FCODEDOC, FSCLAD, FPFIRM, FKODOB, FKOL, FUP, FCENAO, FSUMOS) values "
                                   "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 5, 1, '1', 2, ?, ?, ?, ?)"),
                    {++ledgerKey, row[4], row[5], row[9], row[3], QString::number(key), row[6], date, time, row[0],
                     row[1], row[2], row[7], row[8]});
  db.exec(QStringLiteral("update TJOPT set FREG1 = 1 where FID = ? and FREG1 = 0 and FUD = 0"), {key});
  db.commit();
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QTemporaryDir logs;
  shell::ShellServices services(db);
  // The logs go to a temporary folder that is deleted when measure returns. It is declared before
  // the services, so it outlives them.
  services.logs = shell::Logs(logs.path());
  services.session.user_name = QStringLiteral("Менеджер-1");
  shell::Settings& s = services.settings;
  s.firm = QStringLiteral("1");
  s.sklad = QStringLiteral("1");
  s.okrug = 2;
  s.nowar = true;
  s.nomess = true;
  if (db.scalar(QStringLiteral("select count(*) from TCLIOPT where FID = ?"), {kClient}).toInt() == 0)
    db.exec(QStringLiteral("insert into TCLIOPT (FID, FSHORTNAME, FUD) values (?, 'Оптовик', 0)"), {kClient});
  db.commit();
  sale::SaleContext context{services, [](const QString&) {}, [](const QString&) { return false; }};
  wholesale::WholesaleDocument document;
  wholesale::openNewDocument(context, document);
  document.clientId = kClient;
  document.clientName = QStringLiteral("Оптовик");
  wholesale::WholesaleEntry entry(context, document);

  // A scan: the code to its line and the totals.
  const std::vector<QString> codes = benchscan::plainCodes(kScanCodes);
  benchscan::RawScan raw(db);
  const Figures rawScan = benchscan::timeEach(codes, [&](const QString& c) { raw.goodsRow(c); });
  int added = 0;
  const Figures scan = benchscan::timeEach(codes, [&](const QString& c) {
    // Every scan starts from an empty document, so the cost does not grow with the lines of
    // earlier scans. The clearing itself is part of the time measured.
    document.clearLines();
    if (entry.SHKOD_V(c).outcome == wholesale::AddOutcome::Added) ++added;
  });
  std::printf("[%s] scan to line and totals, %d codes: median %.1f us (x%.1f raw %.1f), p99 %.1f us (x%.1f raw %.1f)\n",
              run.kind, kScanCodes, scan.medianUs, scan.medianUs / rawScan.medianUs, rawScan.medianUs, scan.p99Us,
              scan.p99Us / rawScan.p99Us, rawScan.p99Us);
  // Ends a transaction the scans may have left open, so that the shipments do not start inside it.
  if (db.inTransaction()) db.commit();

  // A 50-line shipment, the program's posting and the raw writes taking turns.
  std::mt19937 random(20261213);
  // The seed is fixed, so repeated runs of the same build draw the same goods in the same order.
  std::vector<double> posted, rawPosted;
  bool allPosted = true;
  // The first round warms the pages both roads read and is not counted.
  for (int round = -1; round < rounds(); ++round) {
    const std::vector<int> goods = randomGoods(random);
    document.clearLines();
    // One document object serves all rounds. Without resetting both flags it would enter the next
    // round still marked by the posting before.
    document.opt_posted = false;
    document.opt_saved = false;
    fill(db, document, goods);
    if (db.inTransaction()) db.commit();
    QElapsedTimer timer;
    timer.start();
    // The call stands to the left of && on purpose: with allPosted first, one failure would skip
    // the posting in the later rounds and their times would measure nothing.
    allPosted = wholesale::ProvedRaschod_opt(context, document).status == wholesale::PostingStatus::Posted && allPosted;
    if (round >= 0) posted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    // Falls between the two timings: the posting's time is already taken and the timer restarts
    // below, so this commit is charged to neither.
    if (db.inTransaction()) db.commit();
    timer.restart();
    rawShipment(db, document);
    if (round >= 0) rawPosted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(posted.begin(), posted.end());
  std::sort(rawPosted.begin(), rawPosted.end());
  const double ratio = posted[posted.size() / 2] / rawPosted[rawPosted.size() / 2];
  std::printf("[%s] %d-line shipment saved and posted: median %.1f ms, worst %.1f ms, x%.2f raw (median %.1f ms)\n",
              run.kind, kLines, posted[posted.size() / 2], posted.back(), ratio, rawPosted[rawPosted.size() / 2]);
  // Every posting must succeed and every scan must add its line, so a quick failure cannot pass as
  // a good time. The scan limit has a flat 50 ms on top of ten times the raw figure: a raw p99 of
  // 200 us allows 52,000 us.
  return allPosted && added == 2 * kScanCodes && ratio <= kCeiling && scan.p99Us <= rawScan.p99Us * 10 + 50000.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
