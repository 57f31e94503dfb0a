// Many cash desks on one Firebird server: 1, 2, 4, 8 and 16 desk processes posting 3-5-line sales with their
// emulated registers, three lines in ten from twenty goods every desk sells. Prints sales per second, posting time
// p50 / p99 / max, refusals, what stayed unposted, the cash book rows left waiting for a next posting (moved, as
// the next start would, before the books are read) and the statements the desks prepared on the server per sale,
// beside one desk's figures, and checks every run's books.
//
//   desks_bench [seconds per level]     (DERADO7RE_DESKS_SECONDS too; 3 by default, 60 for the full run)
//   DERADO7RE_DESKS_RECEIPT_MS: the 16 desks' register time per receipt in the last run (1000 by default, 0 none)
//
// Exits non-zero when a run's books disagree (a broken chain, a kept balance off its rows, a line without its
// ledger row, a sale without its one cash row, a number twice, a register count off its sales) or a sale never
// posted. The times are figures, not conditions.
#include "fiscal/cash_book.h"
#include "fiscal/devices.h"
#include "fiscal/register_emulation.h"
#include "shell/number_locale.h"
#include "support/balance_chains.h"
#include "support/desk_process.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPopular = 20;
constexpr int kOthers = 400;
constexpr int kFirstGoods = 1000;

struct Figures {
  int desks = 0;
  int receiptMs = 0;
  double salesPerSecond = 0;
  qint64 p50 = 0, p99 = 0, max = 0;
  int refusals = 0;         // presses refused to the cashier
  int retried = 0;          // sales posted at one press, in more than one transaction
  int unposted = 0;         // sales still unposted at the end
  int waiting = 0;          // cash book rows left waiting for their balance at the end
  int slow = 0;             // postings of 10 s or more: the server's deadlock timeout
  double prepares = 0;      // statements the desks prepared on the server per sale posted
  double pageWrites = 0;    // pages the server wrote per sale posted
  double transactions = 0;  // transactions the server began per sale posted
  std::string broken;       // what the books disagree on
};

int scalarInt(shell::Db& db, const QString& sql) { return db.scalar(sql).toInt(); }

// The server's page writes and next transaction number for the database, as of now.
std::pair<qint64, qint64> serverCounts(shell::Db& db) {
  if (db.inTransaction()) db.rollback();
  std::pair<qint64, qint64> counts{0, 0};
  {
    shell::PreparedQuery query =
        db.execPrepared(QStringLiteral("select i.MON$PAGE_WRITES, d.MON$NEXT_TRANSACTION from MON$DATABASE d join "
                                       "MON$IO_STATS i on i.MON$STAT_ID = d.MON$STAT_ID"));
    if (query.next()) counts = {query.value(0).toLongLong(), query.value(1).toLongLong()};
  }
  db.rollback();
  return counts;
}

QString goodsList() {
  QStringList goods;
  for (int i = 0; i < kPopular + kOthers; ++i) goods << QString::number(kFirstGoods + i);
  return goods.join(u',');
}

void prepareShop(shell::Db& db) {
  for (int i = 0; i < kPopular + kOthers; ++i) {
    const int goods = kFirstGoods + i;
    testsupport::addGoods(db, testsupport::GoodsRow(goods, QStringLiteral("Товар %1").arg(goods), 50).withCost(30));
    testsupport::addLedgerRow(db, goods, 0, 1, 1000000);
  }
  testsupport::addFirm(db, 7, QStringLiteral("77"), QStringLiteral("Покупатель"));
  fiscal::CashDocument opening;
  opening.amount = shell::Currency::fromInt(1000);
  opening.date = QDate::currentDate();
  opening.time = QTime::currentTime();
  opening.directionWord = QStringLiteral("Приход");
  fiscal::writeCashDocument(db, opening);
  db.commit();
}

int receiptsOf(const QString& home) {
  fiscal::Devices devices(fiscal::DeviceEnvironment{home + QStringLiteral("devices/"), {}, {}});
  return fiscal::RegisterEmulation(devices, QStringLiteral("register2")).state().receiptNumber;
}

// What the books say after the run; empty when they all agree.
std::string checkBooks(shell::Db& db, int receipts) {
  std::string broken = testsupport::brokenChains(db);
  const auto expect = [&](const char* what, int found, int wanted) {
    if (found != wanted)
      broken += std::string(what) + " " + std::to_string(found) + "/" + std::to_string(wanted) + "; ";
  };
  const int posted = scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1"));
  expect("kept balances off their rows",
         scalarInt(db, QStringLiteral("select count(*) from TOSTATOK_LAST k where k.FITOGO <> (select sum(iif(t.FKODOB "
                                      "= 1, t.FKOL, -t.FKOL)) from TOSTATOK t where t.FSCLAD = k.FSCLAD and t.FTOVAR "
                                      "= k.FTOVAR) or k.FID <> (select max(t.FID) from TOSTATOK t where t.FSCLAD = "
                                      "k.FSCLAD and t.FTOVAR = k.FTOVAR)")),
         0);
  expect("ledger rows of posted lines",
         scalarInt(db, QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 2")),
         scalarInt(db, QStringLiteral("select count(*) from TDDRASCHOD d join TJRASCHOD j on j.FNUMDOC = d.FNUMDOC "
                                      "where j.FREG1 = 1")));
  expect("cash rows of sales", scalarInt(db, QStringLiteral("select count(*) from TKASSA where FDOCSCLAD <> 0")),
         posted);
  expect("sales with one cash row",
         scalarInt(db, QStringLiteral("select count(distinct FDOCSCLAD) from TKASSA where FDOCSCLAD <> 0")), posted);
  expect("numbers twice",
         scalarInt(db, QStringLiteral("select count(*) from (select FNUMDOC from TJRASCHOD group by FNUMDOC having "
                                      "count(*) > 1)")),
         0);
  expect("cash book balance", scalarInt(db, QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc")),
         1000 + scalarInt(db, QStringLiteral("select coalesce(sum(FSUMR), 0) from TJRASCHOD where FREG1 = 1")));
  expect("register receipts", receipts, posted);
  return broken;
}

Figures runLevel(testsupport::FirebirdServer& server, int desks, int seconds, int receiptMs) {
  Figures figures;
  figures.desks = desks;
  figures.receiptMs = receiptMs;
  const QString path = server.copyDatabase(QStringLiteral("desks_%1_%2.fdb").arg(desks).arg(receiptMs),
                                           testsupport::templateDatabasePath());
  shell::Db db;
  db.open(server.params(path));
  prepareShop(db);

  std::vector<std::unique_ptr<testsupport::TemporaryProgramFolder>> homes;
  std::vector<QProcess*> processes;
  const QString goods = goodsList();
  for (int i = 0; i < desks; ++i) homes.push_back(std::make_unique<testsupport::TemporaryProgramFolder>(false));
  const QString flag = homes.front()->path() + QStringLiteral("go");
  for (const auto& home : homes) {
    if (receiptMs > 0) {
      QDir().mkpath(home->path() + QStringLiteral("devices"));
      QFile script(home->path() + QStringLiteral("devices/script.txt"));
      if (script.open(QIODevice::WriteOnly)) script.write(QByteArray("receipt delay ") + QByteArray::number(receiptMs));
    }
    processes.push_back(testsupport::startDesk(
        QStringLiteral(DESK_DRILL), {QStringLiteral("post"),
                                     QStringLiteral("--home"),
                                     home->path(),
                                     QStringLiteral("--database"),
                                     path,
                                     QStringLiteral("--host"),
                                     server.host(),
                                     QStringLiteral("--password"),
                                     testsupport::FirebirdServer::password(),
                                     QStringLiteral("--seconds"),
                                     QString::number(seconds),
                                     QStringLiteral("--lines"),
                                     QStringLiteral("3-5"),
                                     QStringLiteral("--goods"),
                                     goods,
                                     QStringLiteral("--popular"),
                                     QString::number(kPopular),
                                     QStringLiteral("--wait-for"),
                                     flag,
                                     QStringLiteral("--register"),
                                     qEnvironmentVariable("DERADO7RE_DESKS_REGISTER", QStringLiteral("newer"))}));
  }
  // Every desk connected and at its start line, then all at once.
  for (QProcess* process : processes) {
    while (process->state() != QProcess::NotRunning && !process->canReadLine()) process->waitForReadyRead(1000);
    process->readLine();
  }
  const auto before = serverCounts(db);
  QFile(flag).open(QIODevice::WriteOnly);

  std::vector<qint64> times;
  int posted = 0;
  qint64 prepares = 0;
  for (QProcess* process : processes) {
    const testsupport::DeskRun run = testsupport::finish(process, (seconds + 300) * 1000);
    for (const QString& line : run.lines) {
      if (line.startsWith(QStringLiteral("posted "))) {
        ++posted;
        times.push_back(line.section(u' ', 4, 4).toLongLong());
        if (line.section(u' ', 3, 3).toInt() > 1) ++figures.retried;
      } else if (line.startsWith(QStringLiteral("failed "))) {
        ++figures.refusals;
      } else if (line.startsWith(QStringLiteral("prepares "))) {
        prepares += line.section(u' ', 1, 1).toLongLong();
      }
    }
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    figures.p50 = times[times.size() / 2];
    figures.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    figures.max = times.back();
    figures.slow = int(std::count_if(times.begin(), times.end(), [](qint64 ms) { return ms >= 10000; }));
  }
  figures.salesPerSecond = double(posted) / seconds;
  if (posted > 0) figures.prepares = double(prepares) / posted;
  const auto after = serverCounts(db);
  if (posted > 0) {
    figures.pageWrites = double(after.first - before.first) / posted;
    figures.transactions = double(after.second - before.second) / posted;
  }
  figures.unposted = scalarInt(db, QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 0"));
  // Rows the last movers left to a next posting that never came: the next
  // start of a desk moves them, and so does this, before the books are read.
  figures.waiting = scalarInt(db, QStringLiteral("select count(*) from TKASSA_PENDING"));
  fiscal::settleCashBook(db);
  int receipts = 0;
  for (const auto& home : homes) receipts += receiptsOf(home->path());
  figures.broken = checkBooks(db, receipts);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  int seconds = qEnvironmentVariableIntValue("DERADO7RE_DESKS_SECONDS");
  if (argc > 1) seconds = QString::fromLocal8Bit(argv[1]).toInt();
  if (seconds <= 0) seconds = 3;
  bool set = false;
  int receiptMs = qEnvironmentVariableIntValue("DERADO7RE_DESKS_RECEIPT_MS", &set);
  if (!set) receiptMs = 1000;

  testsupport::FirebirdServer server;
  if (!server.start()) {
    std::printf("no server: %s\n", server.error().toUtf8().constData());
    return 1;
  }
  // DERADO7RE_DESKS_LEVELS: other numbers of desks, "1,4" say.
  std::vector<int> levels{1, 2, 4, 8, 16};
  if (const QString given = qEnvironmentVariable("DERADO7RE_DESKS_LEVELS"); !given.isEmpty()) {
    levels.clear();
    for (const QString& level : given.split(u',')) levels.push_back(std::max(1, level.toInt()));
  }
  std::vector<Figures> all;
  for (const int desks : levels) all.push_back(runLevel(server, desks, seconds, 0));
  if (receiptMs > 0) all.push_back(runLevel(server, levels.back(), seconds, receiptMs));

  std::printf("desks on one server, %d s a level, 3-5 lines a sale, 3 lines in 10 from %d goods every desk sells\n",
              seconds, kPopular);
  std::printf("%6s %8s %10s %8s %8s %8s %9s %9s %8s %8s %8s %9s %10s %8s %s\n", "desks", "receipt", "sales/s",
              "x1 desk", "p50 ms", "p99 ms", "max ms", "refused", "retried", "unposted", "waiting", "prep/sale",
              "pages/sale", "tra/sale", "books");
  bool fine = true;
  const double one = all.front().salesPerSecond;
  for (const Figures& f : all) {
    std::printf("%6d %6d ms %10.1f %8.2f %8lld %8lld %9lld %9d %8d %8d %8d %9.1f %10.1f %8.1f %s\n", f.desks,
                f.receiptMs, f.salesPerSecond, one > 0 ? f.salesPerSecond / one : 0.0, static_cast<long long>(f.p50),
                static_cast<long long>(f.p99), static_cast<long long>(f.max), f.refusals, f.retried, f.unposted,
                f.waiting, f.prepares, f.pageWrites, f.transactions, f.broken.empty() ? "right" : f.broken.c_str());
    if (f.slow > 0) std::printf("       %d postings took 10 s or more (a deadlock timeout)\n", f.slow);
    fine = fine && f.broken.empty() && f.unposted == 0;
  }
  return fine ? 0 : 1;
}
