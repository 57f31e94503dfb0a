// Times posting a five-line, a 50-line and a 1,000-line sale (the save and ProvedRaschod) beside a raw transaction
// writing the same rows: on the embedded file, on a server, and on the embedded file on a RAM disk. Prints the
// statements prepared on the server per sale beside the times.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal_context.h"
#include "sale/sale_posting.h"
#include "sale/sale_totals.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <random>
#include <vector>

namespace {

// A sale at the desk, a big one, and a long one (a shipment list read into
// the sale): the longer ones show what grows with the lines, the register's
// share above all.
// Rounds of the full run (DERADO7RE_FULL_BENCH=1) and of the default one.
struct Size {
  int lines;
  int fullRounds;
  int quickRounds;
  int warmUp;
};
constexpr Size kShort{5, 60, 5, 2};
constexpr Size kBig{50, 20, 3, 1};
constexpr Size kLong{1000, 5, 1, 1};
constexpr int kVatNone = 4;  // "6 - Не облагается"
// The ceiling of the posting's ratios to the raw writes: more than ten times
// those measured when this benchmark was written (about 1.05 with the
// register off, 1.4 to 1.6 with the emulated register on; on 1,000 lines
// about 0.8 and 1.1).
constexpr double kCeiling = 20.0;

using shell::Currency;

// One line of the sale; the same figures go to the posting and to the raw writes.
struct Line {
  int goods = 0;
  Currency quantity;
  Currency price;
  Currency cost;
};

// Goods of warehouse 2, neither marked nor deleted, as the shop's data makes them.
std::vector<Line> randomSale(std::mt19937& random, int count) {
  std::vector<Line> lines;
  while (lines.size() < static_cast<size_t>(count)) {
    const int goods = 3 * std::uniform_int_distribution<int>(0, benchdata::kGoods / 3 - 1)(random) + 1;
    if (goods % 50 == 0) continue;
    const int quantity = 1 + static_cast<int>(lines.size() % 3);
    const Currency price = *Currency::parse(QString::number(10 + goods % 990) + QStringLiteral(".5"));
    const Currency cost = *Currency::parse(QString::number(7 + goods % 990) + QStringLiteral(".25"));
    lines.push_back({goods, Currency::fromInt(quantity), price, cost});
  }
  return lines;
}

// The sale window's document with the lines as the add-line routine leaves them.
void fillDocument(const sale::SaleContext& context, sale::SaleDocument& document, const std::vector<Line>& lines) {
  document.setVle(sale::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
  document.setVle(sale::VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
  document.setVle(sale::VleWarehouseKey, QStringLiteral("sklad1"), QStringLiteral("2"));
  document.setVle(sale::VleWarehouseName, QStringLiteral("Namesklad1"), QStringLiteral("Склад 2"));
  document.setVle(sale::VleBuyerCode, QStringLiteral("pokup"), QStringLiteral("77"));
  document.setVle(sale::VleBuyerName, QStringLiteral("Namepokup"), QStringLiteral("Покупатель"));
  for (const Line& line : lines) {
    const int row = document.appendLine();
    document.setCell(row, sale::ColGoods, QString::number(line.goods));
    document.setCell(row, sale::ColName, QStringLiteral("Товар ") + QString::number(line.goods));
    document.setCell(row, sale::ColUnit, QStringLiteral("шт."));
    document.setAmount(row, sale::ColQuantity, line.quantity);
    document.setAmount(row, sale::ColPrice, line.price);
    document.setAmount(row, sale::ColCost, line.cost);
    document.setCell(row, sale::ColCodes,
                     QStringLiteral("46") + QStringLiteral("%1").arg(line.goods, 11, 10, QChar('0')));
    document.currentRow = row;
    sale::recalculateLine(context, document, row, kVatNone);
  }
}

// The raw writes of the same sale: the header, the lines and the journal row,
// committed; then the ledger rows, the cash order and its book row with the
// links and the journal's flags, committed retaining and then fully, as the
// posting with commit_it does. Every statement is prepared once on the
// connection, through Db's cache. Returns the sale's number.
QString rawSale(shell::Db& db, const std::vector<Line>& lines) {
  const qint64 key = db.idCounter(QStringLiteral("GEN_TDRASCHOD_ID"));
  const QString number = QString::number(key);
  const QDate date = QDate::currentDate();
  const QTime time = QTime::currentTime();
  Currency retail;
  Currency cost;
  for (const Line& line : lines) {
    const Currency retailSum = line.quantity.multiplied(line.price);
    const Currency costSum = line.quantity.multiplied(line.cost);
    db.execPrepared(
        QStringLiteral(
            "insert into TDDRASCHOD (FID, FNUMDOC, FSHKOD, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FKOLUP, FCENAR, "
            "FCENAZ, FSUMZS, FSUMRS, FUP, FNS, FSKIDKAD, FMARKA) values "
            "(?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, ?, 0, 'is not set')"),
        {db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID")), number,
         QStringLiteral("46") + QStringLiteral("%1").arg(line.goods, 11, 10, QChar('0')), line.goods,
         QString::number(line.goods), QStringLiteral("Товар ") + QString::number(line.goods), line.quantity.toVariant(),
         QStringLiteral("шт."), line.price.toVariant(), line.cost.toVariant(), costSum.toVariant(),
         retailSum.toVariant(), static_cast<int>(&line - lines.data()) + 1});
    retail += retailSum;
    cost += costSum;
  }
  db.execPrepared(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, "
                                 "FPORDER, FOSN, FAVTOR, FPFIRM, FUD) values "
                                 "(?, ?, ?, ?, current_date, current_time, '77', 2, 0, '-', 'продавец', '1', 0)"),
                  {key, number, cost.toVariant(), retail.toVariant()});
  db.execPrepared(
      QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FUD, FREG1, FREG2, "
                     "FREG3, FREG4, FPFIRM, FSKLAD) values (?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, '1', 2)"),
      {db.idCounter(QStringLiteral("GEN_TJRASCHOD_ID")), number, cost.toVariant(), retail.toVariant(), date, time});
  db.commit();

  const qint64 last = db.scalarPrepared(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from "
                                                       "RDB$DATABASE"),
                                        {static_cast<int>(lines.size())})
                          .toLongLong();
  qint64 ledgerKey = last - static_cast<qint64>(lines.size());
  int lineNumber = 0;
  for (const Line& line : lines) {
    db.execPrepared(
        QStringLiteral("insert into TOSTATOK (FID, FSUMZS, FSUMRS, FCENAR, FCENAZ, FNUMDOC, FNS, FDATE, FTIME, FTOVAR, "
                       "FCODEDOC, FSCLAD, FPFIRM, FKODOB, FKOL, FUP) values "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 2, '1', 2, ?, 0)"),
        {++ledgerKey, line.quantity.multiplied(line.cost).toVariant(), line.quantity.multiplied(line.price).toVariant(),
         line.price.toVariant(), line.cost.toVariant(), number, ++lineNumber, date, time, line.goods,
         line.quantity.toVariant()});
  }
  const Currency balance =
      Currency::fromVariant(db.scalarPrepared(QStringLiteral("select first 1 fitogo from tkassa order by fid desc"))) +
      retail;
  const qint64 order = db.idCounter(QStringLiteral("GEN_TKASSAP_ID"));
  db.execPrepared(QStringLiteral("insert into TKASSAP (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                                 "fpost, fsclad, favtor, ffio, fud, fz) values "
                                 "(?, ?, ?, ?, ?, ?, ?, 'Моя фирма', 'Покупатель', 2, 'Кассир', ' ', 0, 0)"),
                  {order, key, QString::number(order), balance.toVariant(), retail.toVariant(), date, time});
  db.execPrepared(QStringLiteral("insert into TKASSA (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                                 "fsclad, favtor, fud, fpost, ffio, foborot) values "
                                 "(?, ?, ?, ?, ?, ?, ?, '1', 2, 'Кассир', 0, '77', ' ', 'Приход')"),
                  {db.idCounter(QStringLiteral("GEN_TKASSA_ID")), key, QString::number(order), balance.toVariant(),
                   retail.toVariant(), date, time});
  db.execPrepared(QStringLiteral("update TDRASCHOD set FPORDER = ? where FID = ?"), {order, key});
  db.execPrepared(QStringLiteral("update TJRASCHOD set FREG1 = 1, FDOCKASS = ?, FNUMFR = ? where FNUMDOC = ?"),
                  {order, QStringLiteral("напечатан"), number});
  db.commitRetaining();
  db.commit();
  return number;
}

// What one posted sale left, whoever wrote it: its lines, as many ledger
// rows, one cash order and one book row linked to it, a posted journal row.
// The shop's own ledger rows reuse small document numbers: only rows above
// `ledgerTop` belong to the benchmark's sales.
bool complete(shell::Db& db, const QString& number, int lines, qint64 ledgerTop) {
  const auto count = [&db](const QString& sql, const QVariant& value) { return db.scalar(sql, {value}).toInt(); };
  const qint64 key = number.toLongLong();
  return count(QStringLiteral("select count(*) from TDDRASCHOD where FNUMDOC = ?"), number) == lines &&
         db.scalar(QStringLiteral("select count(*) from TOSTATOK where FNUMDOC = ? and FID > ?"), {number, ledgerTop})
                 .toInt() == lines &&
         count(QStringLiteral("select count(*) from TKASSAP where FDOCSCLAD = ?"), key) == 1 &&
         count(QStringLiteral("select count(*) from TKASSA where FDOCSCLAD = ?"), key) == 1 &&
         count(QStringLiteral("select count(*) from TJRASCHOD j join TDRASCHOD d on d.FNUMDOC = j.FNUMDOC "
                              "where j.FNUMDOC = ? and j.FREG1 = 1 and j.FDOCKASS = d.FPORDER and d.FPORDER > 0"),
               number) == 1;
}

double median(std::vector<long long> values) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QTemporaryDir folder;
  shell::ShellServices services(db);
  services.logs = shell::Logs(folder.path());
  services.session.user_name = QStringLiteral("Кассир");
  services.session.smena_open = true;
  shell::Settings& s = services.settings;
  s.nowar = true;
  s.avtokass = true;
  s.commit_it = true;
  s.l_strfr = 36;
  s.checkformat = true;
  s.fr_type = 0;
  services.settingsWindow.E_pass_kas = QStringLiteral("1");

  QStringList said;
  sale::SaleContext context{services, [&said](const QString& text) { said << text; },
                            [](const QString&) { return true; }};
  fiscal::Devices devices{fiscal::DeviceEnvironment{
      folder.path() + QStringLiteral("/devices/"), {}, folder.path() + QStringLiteral("/devices/script.txt")}};
  fiscal::DeviceState state;
  fiscal::FiscalContext fiscalContext{services, devices, state, [&said](const QString& text) { said << text; }, {}};
  {
    // The emulated register of the first family with its shift open.
    auto drv = devices.create(QStringLiteral("Addin.DrvFR"));
    drv->set(QStringLiteral("Password"), 30);
    drv->call(QStringLiteral("Connect"));
    drv->call(QStringLiteral("OpenSession"));
  }

  const qint64 ledgerTop = db.scalar(QStringLiteral("select max(FID) from TOSTATOK")).toLongLong();
  std::mt19937 random(20261212);
  bool failed = false;
  // Sales of one size: raw writes, posted with the register off and on, interleaved,
  // so that the three see the same state of the database and the machine.
  const auto sizeRun = [&](const Size& size) {
    std::vector<std::pair<QString, int>> numbers;
    // Statements prepared on the server by the measured rounds of each side.
    quint64 rawPrepares = 0, postedPrepares = 0, registerPrepares = 0;
    // withRegister: the emulated register prints the fiscal receipt inside the posting.
    const auto post = [&](bool withRegister) {
      s.checkfr = withRegister;
      state.printfr_flag = withRegister;
      sale::SaleDocument document;
      fillDocument(context, document, randomSale(random, size.lines));
      const quint64 preparesBefore = shell::Db::serverStatementPrepares();
      QElapsedTimer timer;
      timer.start();
      const sale::PostingResult result = sale::ProvedRaschod(context, fiscalContext, document);
      const long long us = timer.nsecsElapsed() / 1000;
      (withRegister ? registerPrepares : postedPrepares) += shell::Db::serverStatementPrepares() - preparesBefore;
      if (result.status != sale::PostingStatus::Posted || (withRegister && result.fiscalNumber.isEmpty())) {
        std::printf("posting failed: %s\n", qUtf8Printable(said.join(u'\n')));
        failed = true;
      }
      numbers.emplace_back(result.last_posted_number, size.lines);
      return us;
    };
    const auto raw = [&] {
      const std::vector<Line> lines = randomSale(random, size.lines);
      const quint64 preparesBefore = shell::Db::serverStatementPrepares();
      QElapsedTimer timer;
      timer.start();
      numbers.emplace_back(rawSale(db, lines), size.lines);
      const long long us = timer.nsecsElapsed() / 1000;
      rawPrepares += shell::Db::serverStatementPrepares() - preparesBefore;
      return us;
    };

    for (int i = 0; i < size.warmUp; ++i) {
      raw();
      post(false);
      post(true);
    }
    rawPrepares = postedPrepares = registerPrepares = 0;
    std::vector<long long> rawUs, postedUs, registerUs;
    const int rounds = benchtiming::rounds(size.fullRounds, size.quickRounds);
    for (int i = 0; i < rounds; ++i) {
      rawUs.push_back(raw());
      postedUs.push_back(post(false));
      registerUs.push_back(post(true));
    }
    for (const auto& [number, lines] : numbers)
      if (!complete(db, number, lines, ledgerTop)) {
        std::printf("sale %s: its rows are not complete\n", qUtf8Printable(number));
        failed = true;
      }

    const double rawMedian = median(rawUs);
    const double postedMedian = median(postedUs);
    const double registerMedian = median(registerUs);
    std::printf("posting a %d-line sale on %d goods, %d rounds, medians:\n", size.lines, benchdata::kGoods, rounds);
    std::printf("raw writes of the same rows, same commits      %9.0f us\n", rawMedian);
    std::printf("saveSale + ProvedRaschod, register off         %9.0f us (x%4.2f raw)\n", postedMedian,
                postedMedian / rawMedian);
    std::printf("saveSale + ProvedRaschod, emulated register on %9.0f us (x%4.2f raw; the register's share %.0f us",
                registerMedian, registerMedian / rawMedian, registerMedian - postedMedian);
    if (size.lines >= 100) std::printf(", %.0f us a line", (registerMedian - postedMedian) / size.lines);
    std::printf(")\n");
    std::printf("statements prepared on the server per sale: raw %.1f, register off %.1f, register on %.1f\n",
                double(rawPrepares) / rounds, double(postedPrepares) / rounds, double(registerPrepares) / rounds);
    std::printf("sales checked: %zu\n", numbers.size());
    std::fflush(stdout);
    return postedMedian / rawMedian <= kCeiling && registerMedian / rawMedian <= kCeiling;
  };
  const bool shortWithin = sizeRun(kShort);
  const bool bigWithin = sizeRun(kBig);
  const bool longWithin = sizeRun(kLong);
  return !failed && shortWithin && bigWithin && longWithin;
}

// The embedded run once more with the database, and the register's folder, on
// a RAM disk (/dev/shm, or DERADO7RE_RAM_DISK): what is left is the program's
// own work and the engine's, the disk costing nothing. Skipped, saying why,
// where there is no such folder or no room in it.
bool onRamDisk() {
  const QString folder = qEnvironmentVariable("DERADO7RE_RAM_DISK", QStringLiteral("/dev/shm"));
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) {
    std::printf("=== RAM disk: not measured, no writable folder %s\n", qUtf8Printable(folder));
    return true;
  }
  const qint64 room = QStorageInfo(folder).bytesAvailable();
  const qint64 needed = 2 * QFileInfo(benchdata::shopDatabasePath()).size();
  if (room < needed) {
    std::printf("=== RAM disk: not measured, %lld MiB free in %s, %lld MiB needed\n",
                static_cast<long long>(room >> 20), qUtf8Printable(folder), static_cast<long long>(needed >> 20));
    return true;
  }
  const QByteArray before = qgetenv("TMPDIR");
  qputenv("TMPDIR", folder.toLocal8Bit());
  bool ok = false;
  {
    benchdata::ShopDatabase database;
    std::printf("=== RAM disk, embedded file %s\n", qUtf8Printable(database.path()));
    std::fflush(stdout);
    benchdata::ShopRun run{"RAM disk", database.db()};
    try {
      ok = measure(run);
    } catch (const std::exception& error) {
      std::printf("the RAM disk run failed: %s\n", error.what());
    }
  }
  if (before.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", before);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  const bool disk = benchdata::onEmbeddedAndServer(measure);
  // The RAM disk's third copy of the shop shows the same shape with the disk's cost taken out: the full run's.
  bool ram = true;
  if (benchtiming::fullRun())
    ram = onRamDisk();
  else
    std::printf("=== RAM disk: measured in the full run (DERADO7RE_FULL_BENCH=1)\n");
  return disk && ram ? 0 : 1;
}
