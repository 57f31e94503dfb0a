// Times the packing labels and the label scale uploads on the shop with 20,000 goods weighed in kilograms: a label
// written beside the raw insert, the scale manager's table beside raw ODBC inserts, the network file, the memory
// card and the department file beside a raw read of the goods, the package balances beside the raw procedure call.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "shell/number_locale.h"
#include "shell/posting_unit.h"
#include "stock/package_stocktaking.h"
#include "stock/packing_labels.h"
#include "stock/scale_uploads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Turns the first 20,000 goods into kilogram goods and then times each label and upload path
// against a raw operation on the same database. Each measuring function prints its figures and
// returns whether the ratio stayed under its ceiling and its own checks held; measureLabels joins
// these results into the exit code. The unit change has to be committed first, because the label,
// the raw read and the goods lists all rest on it. The raw read's time and row count then serve as
// the yardstick for paths A, C and E, while path B and the package balances carry their own raw
// counterpart.
constexpr int kWeighed = 20'000;
constexpr int kPackageRows = 3;  // TUPAK rows per goods item
// The ceilings stand at about ten times the ratios measured (see the README).
constexpr double kLabelCeiling = 30.0;
// Compared with the raw read of the goods alone, although the timed work both reads and writes
// them, so this ratio also carries the cost of the file.
constexpr double kUploadCeiling = 85.0;
constexpr double kOdbcCeiling = 16.0;
constexpr double kBalancesCeiling = 14.0;
// Used twice: as the test for whether path B can run, and as the Driver entry of the data source,
// which names the library by path.
const char* const kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// WriteOnly truncates, so an existing file is replaced and not appended to.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Fetches the six columns of every live kilogram item, so the time covers handing over the values
// and not just running the statement. The count goes out through rows, where measureLabels uses it
// as the number of goods that paths A, C and E must reach.
long long rawGoodsRead(shell::Db& db, int rounds, int* rows) {
  return benchtiming::medianMicros(
      [&] {
        QSqlQuery q = db.exec(QStringLiteral("select FID, FDESCR, FIZM, FCENAR, FGROUP, FDATAV from TNOMENKL "
                                             "where FIZM = ? and FUD <> 1 and FDEL <> 1 order by FID"),
                              {QStringLiteral("кг")});
        *rows = 0;
        // The count restarts at zero in each round, so after nine rounds it still holds the rows
        // of one read.
        while (shell::Db::next(q)) {
          for (int c = 0; c < 6; ++c) q.value(c);
          ++*rows;
        }
        db.commit();
      },
      rounds);
}

// A label per round, its commit included, beside the same row inserted raw.
bool measureLabel(shell::Db& db, const char* kind, int rounds) {
  // Item 57 lies within the range that measureLabels has just switched to kilograms. Without the
  // item there is nothing to time, and the measurement counts as failed.
  const std::optional<stock::PackingGoods> goods = stock::readPackingGoods(db, 57);
  if (!goods) return false;
  stock::WeightLabelRequest request;
  request.gramsText = QStringLiteral("250");
  bool ok = true;
  // The label is written before ok is looked at, so a failed round is remembered without turning
  // the later rounds into empty, fast ones.
  const long long labelUs =
      benchtiming::medianMicros([&] { ok = stock::writeWeightLabel(db, *goods, request).ok() && ok; }, rounds);
  const long long rawUs = benchtiming::medianMicros(
      [&] {
        // The unit is opened and committed within the round, so the raw side pays for one commit
        // per row just as the label does.
        shell::PostingUnit unit(db);
        db.execPrepared(
            QStringLiteral("insert into TFASOVKA (FID, FTOVAR, FKOLVO, FSHKOD, FCENAR, FSUMR, FDESCR) "
                           "values (?, ?, ?, ?, ?, ?, ?)"),
            {db.idCounter(QStringLiteral("GEN_TFASOVKA_ID")), goods->fid, 250, QStringLiteral("9800057002506"),
             goods->price.toVariant(), goods->price.toVariant(), goods->name});
        unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
      },
      rounds);
  const double ratio = benchtiming::ratio(labelUs, rawUs);
  std::printf("%s: a weight label written %.2f ms, the raw insert %.2f ms (%.2fx; ceiling %.0fx)\n", kind,
              labelUs / 1000.0, rawUs / 1000.0, ratio, kLabelCeiling);
  return ok && ratio <= kLabelCeiling;
}

// The scale manager's table through the SQLite ODBC driver, beside the same rows inserted raw in one transaction.
bool measureScaleManager(const std::vector<stock::ScaleGoods>& goods, const QString& folder, const char* kind,
                         int rounds) {
  // A machine without the ODBC parts reports success here, so a missing driver doesn't fail the
  // whole benchmark.
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) || !QFile::exists(QString::fromLatin1(kSqliteDriver))) {
    std::printf("%s: path B skipped: QODBC or the SQLite ODBC driver is not installed\n", kind);
    return true;
  }
  const QString file = folder + QStringLiteral("/manager.db");
  // The driver list may stay empty because the data source below gives the library's path instead
  // of a registered driver name.
  writeBytes(folder + QStringLiteral("/odbcinst.ini"), "");
  writeBytes(folder + QStringLiteral("/odbc.ini"),
             ("[Base_mdb]\nDriver=" + QByteArray(kSqliteDriver) + "\nDatabase=" + file.toUtf8() + "\n"));
  // Both variables must be set before the first connection, since the ODBC driver manager finds
  // its configuration through them. They point into the temporary folder, so the machine's own
  // data sources are neither needed nor changed.
  qputenv("ODBCSYSINI", folder.toUtf8());
  qputenv("ODBCINI", (folder + QStringLiteral("/odbc.ini")).toUtf8());
  bool ok = true;
  long long rawUs = 0;
  {
    // The inner block ends the lives of lite and its queries before removeDatabase runs; Qt warns
    // about a connection still in use if a copy of it remains.
    QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench-manager"));
    lite.setDatabaseName(QStringLiteral("Base_mdb"));
    ok = lite.open();
    QSqlQuery(lite).exec(QStringLiteral(
        "create table Products (ID integer primary key autoincrement, PLU integer unique, Prefix varchar(2), "
        "Price varchar(50), Type varchar(50), LiteName1 varchar(255), LiteName2 varchar(255))"));
    rawUs = benchtiming::medianMicros(
        [&] {
          lite.transaction();
          QSqlQuery q(lite);
          // PLU is unique, so the rows of the previous round must go before the same goods can be
          // inserted again. The delete belongs to the same transaction and is timed with the
          // inserts.
          q.exec(QStringLiteral("delete from Products where PLU > 0"));
          q.prepare(
              QStringLiteral("insert into Products (PLU, Prefix, Price, Type, LiteName1, LiteName2) "
                             "values (?, ?, ?, ?, ?, ?)"));
          for (const stock::ScaleGoods& g : goods) {
            // Values are bound by position, so these calls must keep the order of the column list.
            // After exec the next addBindValue starts again at the first placeholder.
            q.addBindValue(g.fid);
            q.addBindValue(QStringLiteral("21"));
            q.addBindValue(g.price.toString());
            q.addBindValue(QStringLiteral("вес."));
            q.addBindValue(g.name);
            q.addBindValue(QStringLiteral("------"));
            ok = q.exec() && ok;
          }
          ok = lite.commit() && ok;
        },
        rounds);
    lite.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench-manager"));
  int written = 0;
  const long long uploadUs = benchtiming::medianMicros(
      [&] {
        // A failed upload is caught inside the round, because written then keeps its earlier value
        // and only ok records the failure.
        try {
          written = stock::uploadToScaleManager(QStringLiteral("Base_mdb"), goods, stock::ScaleManagerUpload::Weighed,
                                                true, QStringLiteral("21"), u',')
                        .goods;
        } catch (const stock::ScaleUploadError& error) {
          std::printf("%s\n", qUtf8Printable(error.text()));
          ok = false;
        }
      },
      rounds);
  const double ratio = benchtiming::ratio(uploadUs, rawUs);
  std::printf(
      "%s: path B, %d goods into Products %.0f ms, raw ODBC inserts in one transaction %.0f ms (%.2fx; "
      "ceiling %.0fx)\n",
      kind, written, uploadUs / 1000.0, rawUs / 1000.0, ratio, kOdbcCeiling);
  // The upload must report as many goods as it was given; a fast run that left some out doesn't
  // pass.
  return ok && written == static_cast<int>(goods.size()) && ratio <= kOdbcCeiling;
}

// Three package rows per weighed goods item on warehouse 1; the balances beside the procedure read raw.
bool measurePackages(shell::Db& db, const char* kind, int rounds) {
  const qint64 first = db.generatorValue(QStringLiteral("GEN_TUPAK_ID")) + 1;
  // One statement writes all 60,000 rows on the server, without a round trip per row. Keys run
  // without gaps: with f = 1, i = 2 and j = 1 the row gets key 1 + 2 * 3 + 1 = 8, goods item 3,
  // package number 2, quantity 1.0 and a date nine days back.
  db.exec(QStringLiteral("execute block (f integer = ?, n integer = ?, r integer = ?) as declare i integer = 0; "
                         "declare j integer; begin while (i < n) do begin j = 0; while (j < r) do begin "
                         "insert into TUPAK (FID, FTOVAR, FDATE, FDESCR, FUPAK, FKOLVO, FUD, FSKLAD) values "
                         "(:f + :i * :r + :j, :i + 1, current_date - 10 + :j, 'Товар', :j + 1, 0.5 * (:j + 1), 0, 1); "
                         "j = j + 1; end i = i + 1; end end"),
          {first, kWeighed, kPackageRows});
  // The block chose its keys itself, so the generator has to be moved past them. The last key used
  // is first + 59,999, and the value set here is one above it. The number is put into the text
  // because this statement takes no parameters.
  db.exec(QStringLiteral("set generator GEN_TUPAK_ID to %1").arg(first + kWeighed * kPackageRows));
  db.commit();
  const QDate today = QDate::currentDate();
  int rawRows = 0;
  const long long rawUs = benchtiming::medianMicros(
      [&] {
        QSqlQuery q = db.exec(QStringLiteral("select * from SP_GETOSTATOK_U(?, ?)"), {1, today});
        rawRows = 0;
        while (shell::Db::next(q)) {
          for (int c = 0; c < 7; ++c) q.value(c);
          ++rawRows;
        }
        db.commit();
      },
      rounds);
  std::size_t balances = 0;
  const long long balancesUs = benchtiming::medianMicros(
      [&] {
        balances = stock::packageBalances(db, 1, today).size();
        db.commit();
      },
      rounds);
  const double ratio = benchtiming::ratio(balancesUs, rawUs);
  std::printf(
      "%s: package balances of a warehouse (%zu goods) %.0f ms, the procedure read raw %.0f ms (%.2fx; "
      "ceiling %.0fx)\n",
      kind, balances, balancesUs / 1000.0, rawUs / 1000.0, ratio, kBalancesCeiling);
  // Both sides must yield one row per goods item: the three packages of an item fold into a single
  // balance, so 60,000 package rows give 20,000.
  return balances == static_cast<std::size_t>(kWeighed) && rawRows == kWeighed && ratio <= kBalancesCeiling;
}

bool measureLabels(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  const int rounds = benchtiming::rounds(9, 1);
  // The later steps count on this range: item 57 gets the label, and items 1 to 20,000 get the
  // packages.
  db.exec(QStringLiteral("update TNOMENKL set FIZM = ? where FID <= ?"), {QStringLiteral("кг"), kWeighed});
  db.commit();
  bool ok = measureLabel(db, run.kind, benchtiming::rounds(200, 20));

  int rawRows = 0;
  rawGoodsRead(db, 1, &rawRows);  // untimed: the first read after the update cleans its old versions
  const long long rawUs = rawGoodsRead(db, rounds, &rawRows);
  std::printf("%s: the raw read of the %d weighed goods %.0f ms\n", run.kind, rawRows, rawUs / 1000.0);
  QTemporaryDir folder;
  const QString program = folder.filePath(QStringLiteral("program"));
  const QString card = folder.filePath(QStringLiteral("card"));
  QDir().mkpath(program);
  QDir().mkpath(card);
  // These two files must be in place before path C, which is handed the program folder along with
  // the card folder.
  writeBytes(program + QStringLiteral("/TEXT1.DAT"), "[==========]");
  writeBytes(program + QStringLiteral("/lite1.dat"), "==========|-----------------------------");

  // Shared by the path lambda, which refills it in each round, and the write callbacks, which
  // capture it by reference and so see the list just read.
  std::vector<stock::ScaleGoods> goods;
  const auto path = [&](const char* name, stock::ScaleGoodsSet set, const std::function<void()>& write) {
    const long long us = benchtiming::medianMicros(
        [&] {
          goods = stock::readScaleGoods(db, set);
          db.commit();
          try {
            write();
          } catch (const stock::ScaleUploadError& error) {
            std::printf("%s\n", qUtf8Printable(error.text()));
            ok = false;
          }
        },
        rounds);
    const double ratio = benchtiming::ratio(us, rawUs);
    std::printf("%s: path %s, %zu goods read and written %.0f ms (%.2fx the raw read; ceiling %.0fx)\n", run.kind, name,
                goods.size(), us / 1000.0, ratio, kUploadCeiling);
    // Besides the ceiling, the number of goods must equal that of the raw read, so the two times
    // stand for the same set of goods.
    ok = ok && ratio <= kUploadCeiling && static_cast<int>(goods.size()) == rawRows;
  };
  path("A (Products.csv)", stock::ScaleGoodsSet::WeighedOrMarked,
       [&] { stock::writeNetworkProducts(goods, folder.filePath(QStringLiteral("Products.csv")), u','); });
  path("C (the memory card)", stock::ScaleGoodsSet::WeighedOrMarked,
       [&] { stock::writeMemoryCard(goods, card, program, QStringLiteral("Магазин"), QDate::currentDate()); });
  path("E (the department file)", stock::ScaleGoodsSet::Weighed,
       [&] { stock::writeDepartmentFile(goods, folder.filePath(QStringLiteral("cas.csv"))); });

  // The list still holds the goods of path E, so path B reads its own set. This read is left out
  // of the timing, as path B is compared with inserts alone.
  goods = stock::readScaleGoods(db, stock::ScaleGoodsSet::WeighedOrLitres);
  db.commit();
  // The measurement stands before ok, so it still runs and prints its figures when an earlier one
  // has failed.
  ok = measureScaleManager(goods, folder.path(), run.kind, rounds) && ok;
  ok = measurePackages(db, run.kind, benchtiming::rounds(9, 3)) && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  // The default run measures the embedded file; DERADO7RE_FULL_BENCH=1 adds the server and every round.
  if (benchtiming::fullRun()) return benchdata::onEmbeddedAndServer(measureLabels) ? 0 : 1;
  // Declared before run, which works on its connection, so the database outlives the measurement.
  benchdata::ShopDatabase shop;
  benchdata::ShopRun run{"embedded", shop.db()};
  return measureLabels(run) ? 0 : 1;
}
