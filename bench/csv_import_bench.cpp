// Times the exchange imports: a catalogue file of new groups and goods into an empty catalogue beside the raw prepared
// inserts of the same rows, and a purchase file into a receipt on a copy of the shop beside the raw look-ups and
// inserts of its goods.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "catalog/catalog_import.h"
#include "receipt/purchase_csv.h"
#include "shell/posting_unit.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

// Ceilings of ten times the aim of 1.5.
constexpr double kCeiling = 15.0;

// The other store's keys: every row of the file is new to the empty catalogue.
constexpr qint64 kFirstCode = 1'000'000;
constexpr qint64 kFirstGroup = 900'000;

std::vector<QStringList> catalogueRows(int groups, int goods) {
  std::vector<QStringList> rows;
  rows.reserve(static_cast<std::size_t>(groups + goods));
  const int perGroup = goods / groups;
  for (int g = 1; g <= groups; ++g) {
    QStringList group(catalog::kImportColumns);
    group[0] = QStringLiteral("Группа %1").arg(g);
    group[16] = QStringLiteral("0_%1").arg(kFirstGroup + g);
    rows.push_back(group);
    for (int i = 0; i < perGroup; ++i) {
      const qint64 code = kFirstCode + static_cast<qint64>(g - 1) * perGroup + i;
      QStringList item(catalog::kImportColumns);
      item[0] = QStringLiteral("Товар из файла %1").arg(code);
      item[2] = QStringLiteral("шт.");
      item[3] = QStringLiteral("10.5");
      item[4] = QStringLiteral("15");
      item[5] = QString::number(4'700'000'000'000LL + code);
      item[7] = QString::number(code);
      item[16] = QStringLiteral("t");
      rows.push_back(item);
    }
  }
  return rows;
}

// The same rows through the same statements, without the reading of the file's layout.
void rawCatalogue(shell::Db& db, const std::vector<QStringList>& rows) {
  const QString groupSql = QStringLiteral(
      "insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM, F1C, FPARENT) values (?, ?, ?, 0, ?, ?, '_', ?)");
  const QString goodsSql = QStringLiteral(
      "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSROK, FIZM, FCENAZ, FCENAR, FKOLUP, FSHKOD, FSHKOD2, FIZGOT, "
      "FSTRANA, FSKIDKA, FMINOST, FCOMMENT, FDATAV, FSKLAD, FUD) "
      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ' ', ?, 0)");
  qint64 group = 0;
  for (const QStringList& row : rows) {
    if (row[16] != u"t") {
      group = row[16].mid(2).toLongLong();
      db.execPrepared(groupSql, {group, QString::number(group), row[0], 1, QStringLiteral("шт."), 0});
      continue;
    }
    const qint64 code = row[7].toLongLong();
    db.execPrepared(goodsSql,
                    {code, row[7], group, row[0], QStringLiteral(" "), row[2], 10.5, 15.0, 1.0, row[5],
                     QStringLiteral("_"), QStringLiteral("_"), QStringLiteral("_"), 0.0, 0.0, QStringLiteral("_"), 1});
  }
}

// Half the lines name goods of the shop (by name and barcode), half new goods.
receipt::PurchaseRows purchaseRows(shell::Db& db, int lines) {
  receipt::PurchaseRows rows;
  QSqlQuery q = db.exec(QStringLiteral("select first %1 trim(FDESCR), trim(FSHKOD) from TNOMENKL where FUD <> 1 "
                                       "order by FID")
                            .arg(lines / 2));
  while (shell::Db::next(q)) {
    QStringList row(receipt::PurchaseFieldCount);
    row[0] = q.value(0).toString();
    row[1] = q.value(1).toString();
    rows.push_back(row);
  }
  for (int i = static_cast<int>(rows.size()); i < lines; ++i) {
    QStringList row(receipt::PurchaseFieldCount);
    row[0] = QStringLiteral("Новинка %1").arg(i);
    row[1] = QString::number(4'800'000'000'000LL + i);
    rows.push_back(row);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i][3] = QStringLiteral("12.50");
    rows[i][4] = QStringLiteral("19,90");
    rows[i][5] = QString::number(1 + i % 7);
    rows[i][6] = QStringLiteral("1");
  }
  return rows;
}

void rawPurchase(shell::Db& db, const receipt::PurchaseRows& rows) {
  const QString find = QStringLiteral(
      "select FID, FDESCR, FIZM, FKOLUP, FSROK from TNOMENKL where FDESCR = ? and FSHKOD = ? and FUD <> 1 order by "
      "FID");
  const QString insert = QStringLiteral(
      "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSHKOD, FSROK, FIZM, FCENAZ, FCENAR, FKOLUP, FIZGOT, "
      "FSTRANA, FDATAV, FCENAO, FSHKOD2, FSKLAD, FUD) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
  for (const QStringList& row : rows) {
    shell::PreparedQuery q = db.execPrepared(find, {row[0], row[1]});
    if (q.next()) continue;
    const qint64 key = db.idCounter(QStringLiteral("GEN_TNOMENKL_ID"));
    db.execPrepared(
        insert, {key, QString::number(key), 1, row[0], row[1], QStringLiteral(" "), QStringLiteral("шт."), 12.5, 19.9,
                 1.0, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), 0.0, QStringLiteral("_"), 1});
  }
}

// Runs `work` inside a unit that is rolled back, so that each round starts from the same shop.
long long undone(shell::Db& db, const std::function<void()>& work, int rounds) {
  return benchtiming::medianMicros(
      [&] {
        shell::PostingUnit unit(db);
        work();
        unit.rollback();
      },
      rounds);
}

// An empty catalogue, as a store's first import finds it: a fresh database from the template, its page writes
// asynchronous. With the shop's synchronous writes both sides ran about 4 ms a row, nearly all of it the disk's
// forced page writes as the goods list's many indexes grow, which hid the import's own cost beside the raw inserts.
class EmptyCatalogue {
 public:
  EmptyCatalogue() {
    database_.db().close();
    if (QProcess::execute(QStringLiteral("gfix"),
                          {QStringLiteral("-write"), QStringLiteral("async"), QStringLiteral("-user"),
                           QStringLiteral("SYSDBA"), database_.path()}) != 0)
      std::fprintf(stderr, "gfix -write async failed: the writes stay synchronous\n");
    database_.db().open(database_.params());
  }
  shell::Db& db() { return database_.db(); }

 private:
  testsupport::TestDatabase database_;
};

// The catalogue file into the empty catalogue beside the raw inserts, each round of each side on a fresh database
// of its own (a rolled-back round leaves its rows for the garbage collector), the sides taking turns so that a busy
// spell of the machine falls on both; true when within the ceiling.
bool catalogueFigures(bool full) {
  const int groups = full ? benchdata::kGroups : 20;
  const int goods = full ? benchdata::kGoods : 2'000;
  const std::vector<QStringList> rows = catalogueRows(groups, goods);
  const int rounds = full ? 2 : 3;
  const auto timed = [](const std::function<void(shell::Db&)>& work) {
    EmptyCatalogue empty;
    return undone(
        empty.db(), [&] { work(empty.db()); }, 1);
  };
  int progressCalls = 0;
  const auto progress = [&](int done, int total) {
    ++progressCalls;
    if (full && done % 20'000 == 0) {
      std::printf("  import: %d of %d rows\n", done, total);
      std::fflush(stdout);
    }
  };
  catalog::CatalogImport import;
  std::vector<long long> rawTimes, importTimes;
  for (int round = 0; round < rounds; ++round) {
    rawTimes.push_back(timed([&](shell::Db& db) { rawCatalogue(db, rows); }));
    importTimes.push_back(timed([&](shell::Db& db) { import = catalog::importCatalogRows(db, rows, 1, progress); }));
    if (full)
      std::printf("  round %d: raw inserts %.1f s, import %.1f s\n", round + 1, rawTimes.back() / 1e6,
                  importTimes.back() / 1e6);
  }
  // The quickest round of each side: the one the machine disturbed least.
  const long long rawUs = *std::min_element(rawTimes.begin(), rawTimes.end());
  const long long us = *std::min_element(importTimes.begin(), importTimes.end());
  const bool whole = import.ok && import.goodsAdded == goods && import.groupsAdded == groups && progressCalls > 1;
  const double ratio = benchtiming::ratio(us, rawUs);
  std::printf(
      "catalogue file, %d goods in %d groups into an empty catalogue: %.1f ms, raw inserts %.1f ms, %.2fx "
      "(progress told %d times)%s\n",
      goods, groups, us / 1000.0, rawUs / 1000.0, ratio, progressCalls, whole ? "" : " ERROR");
  std::fflush(stdout);
  return whole && ratio <= kCeiling;
}

// The purchase file into a receipt on the copy of the shop beside the raw look-ups and inserts; true when within
// the ceiling.
bool purchaseFigures() {
  benchdata::ShopDatabase shop;
  shell::Db& db = shop.db();
  const int lines = 1'000;
  receipt::PurchaseRows purchase = purchaseRows(db, lines);
  db.commit();
  const long long rawUs = undone(
      db, [&] { rawPurchase(db, purchase); }, benchtiming::rounds(5, 3));
  receipt::PurchaseImport result;
  const long long us = undone(
      db,
      [&] {
        receipt::PurchaseRows grid = purchase;
        receipt::ReceiptDocument document;
        receipt::PurchaseImportOptions options;
        options.match = receipt::GoodsMatch::Name;
        options.group = 1;
        result = receipt::importPurchase(db, grid, options, document);
      },
      benchtiming::rounds(5, 3));
  const double ratio = benchtiming::ratio(us, rawUs);
  const bool filled = result.ok && result.linesWritten == lines && result.goodsCreated == lines / 2;
  std::printf("purchase file, %d lines (%d new goods): %.1f ms, raw look-ups and inserts %.1f ms, %.2fx%s\n", lines,
              result.goodsCreated, us / 1000.0, rawUs / 1000.0, ratio, filled ? "" : " ERROR");
  return filled && ratio <= kCeiling;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // DERADO7RE_CSV_BENCH=purchase or =catalogue measures only that file.
  const QString only = qEnvironmentVariable("DERADO7RE_CSV_BENCH");
  bool ok = true;
  if (only != u"purchase") ok = catalogueFigures(benchtiming::fullRun()) && ok;
  if (only != u"catalogue") ok = purchaseFigures() && ok;
  return ok ? 0 : 1;
}
