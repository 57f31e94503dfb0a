// Times the exchange imports: a catalogue file of new groups and goods into an empty catalogue beside the raw prepared
// inserts of the same rows (with each side's rise in peak memory and the database it leaves), and a purchase file into
// a receipt on a copy of the shop beside the raw look-ups and inserts of its goods.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "catalog/catalog_import.h"
#include "receipt/purchase_csv.h"
#include "shell/number_locale.h"
#include "shell/posting_unit.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Ceilings of ten times the aim of 1.5.
constexpr double kCeiling = 15.0;

// The other store's keys: every row of the file is new to the empty catalogue.
constexpr qint64 kFirstCode = 1'000'000;
constexpr qint64 kFirstGroup = 900'000;

// Line `index` of the catalogue file: a group line every `perGroup` goods lines, the rest goods new to the empty
// catalogue. Made on the fly, so that neither side holds the file's rows.
struct CatalogueLine {
  bool group = false;
  qint64 key = 0;
  QString name;
};

CatalogueLine catalogueLine(qint64 index, int perGroup) {
  const qint64 groupNumber = index / (perGroup + 1);
  const qint64 place = index % (perGroup + 1);
  if (place == 0) return {true, kFirstGroup + groupNumber + 1, QStringLiteral("Группа %1").arg(groupNumber + 1)};
  const qint64 code = kFirstCode + groupNumber * perGroup + place - 1;
  return {false, code, QStringLiteral("Товар из файла %1").arg(code)};
}

// The file as the other store's export writes it (UTF-8 chosen), written a line at a time.
void writeCatalogueFile(const QString& path, qint64 lines, int perGroup) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  for (qint64 i = 0; i < lines; ++i) {
    const CatalogueLine line = catalogueLine(i, perGroup);
    QString text =
        line.group
            ? line.name + QStringLiteral(";;Ед.изм. ;Цена з.;Цена р.;;;;;;;;;;;;0_%1;").arg(line.key)
            : line.name +
                  QStringLiteral(";;шт.;10.5;15;%1;;%2;;;;;;;;;t;").arg(4'700'000'000'000LL + line.key).arg(line.key);
    file.write(text.toUtf8() + "\r\n");
  }
}

// The same rows through a plain prepared insert of the same columns in the same unit, without the file.
void rawCatalogue(shell::Db& db, qint64 lines, int perGroup) {
  const QString groupSql = QStringLiteral(
      "insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM, F1C, FPARENT) values (?, ?, ?, 0, ?, ?, '_', ?)");
  const QString goodsSql = QStringLiteral(
      "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSROK, FIZM, FCENAZ, FCENAR, FKOLUP, FSHKOD, FSHKOD2, FIZGOT, "
      "FSTRANA, FSKIDKA, FMINOST, FCOMMENT, FDATAV, FSKLAD, FUD) "
      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ' ', ?, 0)");
  qint64 group = 0;
  for (qint64 i = 0; i < lines; ++i) {
    const CatalogueLine line = catalogueLine(i, perGroup);
    if (line.group) {
      group = line.key;
      db.execPrepared(groupSql, {group, QString::number(group), line.name, 1, QStringLiteral("Ед.из"), 0});
      continue;
    }
    db.execPrepared(goodsSql,
                    {line.key, QString::number(line.key), group, line.name, QStringLiteral(" "), QStringLiteral("шт."),
                     10.5, 15.0, 1.0, QString::number(4'700'000'000'000LL + line.key), QStringLiteral("_"),
                     QStringLiteral("_"), QStringLiteral("_"), 0.0, 0.0, QStringLiteral("_"), 1});
  }
}

// A figure of /proc/self/status in KiB.
long long statusKib(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// The peak resident memory is set back to the present one, so that each side's peak is its own; the process holds
// the engine's cache and the earlier side's freed pages besides, so each side is read as its rise above the memory
// it started with.
long long startPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  return statusKib("VmRSS:");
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
  QString path() const { return database_.path(); }
  shell::ConnectionParams params() const { return database_.params(); }

 private:
  testsupport::TestDatabase database_;
};

// The catalogue file into the empty catalogue beside the raw inserts, each side on a fresh database of its own and
// committed, with its time, its rise in peak memory and the database file it leaves; true when within the ceiling.
// DERADO7RE_CSV_LINES sets the file's length (a million lines by hand; the test run takes what CI affords).
bool catalogueFigures(bool full) {
  const qint64 lines = qEnvironmentVariableIsSet("DERADO7RE_CSV_LINES")
                           ? qEnvironmentVariable("DERADO7RE_CSV_LINES").toLongLong()
                           : (full ? 200'000 : 20'000);
  const int perGroup = 100;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("catalogue.csv"));
  writeCatalogueFile(path, lines, perGroup);
  const qint64 fileBytes = QFileInfo(path).size();

  struct Side {
    long long us = 0, peakKib = 0;
    qint64 databaseBytes = 0;
  };
  qint64 progressCalls = 0;
  catalog::CatalogImport import;
  const auto measure = [&](bool viaFile) {
    Side side;
    EmptyCatalogue empty;
    shell::Db& db = empty.db();
    const long long before = startPeak();
    side.us = benchtiming::medianMicros(
        [&] {
      shell::PostingUnit unit(db);
      if (viaFile) {
            import = catalog::importCatalogFile(db, path, catalog::CsvEncoding::Utf8, 1, [&](qint64 done, qint64 total) {
              ++progressCalls;
            if (full && done % 100'000 == 0) std::printf("  import: %lld of %lld lines\n", done, total);
            return true;
      });
      if (import.ok) catalog::commitCatalogImport(db, unit, import);
          } else {
      rawCatalogue(db, lines, perGroup);
      unit.commit();
          }
        },
        1);
  side.peakKib = statusKib("VmHWM:") - before;
  db.close();
  side.databaseBytes = QFileInfo(empty.path()).size();
  db.open(empty.params());
  return side;
};
const Side raw = measure(false);
const Side file = measure(true);
const qint64 goods = lines - (lines + perGroup) / (perGroup + 1);
const bool whole = import.ok && import.goodsAdded == goods && progressCalls > 1;
const double ratio = benchtiming::ratio(file.us, raw.us);
std::printf(
    "catalogue file of %lld lines (%.1f MiB, %lld goods): import %.1f s, raw inserts %.1f s, %.2fx; peak memory "
    "above the start: import %.1f MiB, raw inserts %.1f MiB; database left: import %.1f MiB, raw inserts %.1f MiB "
    "(progress told %lld times)%s%s\n",
    lines, fileBytes / 1048576.0, goods, file.us / 1e6, raw.us / 1e6, ratio, file.peakKib / 1024.0,
    raw.peakKib / 1024.0, file.databaseBytes / 1048576.0, raw.databaseBytes / 1048576.0, progressCalls,
    whole ? "" : " ERROR ", whole ? "" : import.message.toUtf8().constData());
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
  shell::keepPointInNumbers();
  // DERADO7RE_CSV_BENCH=purchase or =catalogue measures only that file.
  const QString only = qEnvironmentVariable("DERADO7RE_CSV_BENCH");
  bool ok = true;
  if (only != u"purchase") ok = catalogueFigures(benchtiming::fullRun()) && ok;
  if (only != u"catalogue") ok = purchaseFigures() && ok;
  return ok ? 0 : 1;
}
