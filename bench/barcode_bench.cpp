// Times the barcode look-ups (goods list search, goods card checks) beside the raw indexed statements.
#include "bench/scan_timing.h"
#include "bench/shop_data.h"
#include "catalog/goods_card_rules.h"
#include "catalog/goods_list_query.h"
#include "shell/db.h"
#include "shell/number_locale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kCodes = 3000;  // random codes of each kind

// The shop's main barcodes are '46' and its extra ones '47', each followed by
// the key in 11 digits.
QString code(const char* prefix, int key) {
  // Pads the key with zeros to 11 digits: prefix 46 and key 1234 give 4600000001234, 13
  // characters.
  return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(key, 11, 10, QLatin1Char('0'));
}

// Times of a single look-up in microseconds. The 99th percentile is kept beside the median because
// report() judges by it.
struct Figures {
  double medianUs = 0;
  double p99Us = 0;
};

// Needs at least one code, since the figures are read from the sorted times by index. Each code is
// timed on its own, so a percentile of single look-ups can be given and not just an average.
Figures timeEach(const std::vector<QString>& codes, const std::function<void(const QString&)>& lookUp) {
  // One pass over the same codes first, so that every look-up and its raw
  // statement meet the same pages in memory and only the statements differ.
  for (const QString& c : codes) lookUp(c);
  std::vector<double> us;
  us.reserve(codes.size());
  for (const QString& c : codes) {
    QElapsedTimer timer;
    timer.start();
    lookUp(c);
    us.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
  }
  std::sort(us.begin(), us.end());
  // For 3000 codes these are elements 1500 and 2970 of the sorted times, for 500 codes 250 and
  // 495. The min keeps the second index inside the list.
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// The raw barcode → goods row: the indexed equalities, prepared once. The
// text is bound as VARCHAR: bound to the CHAR(180) column's own type the
// driver pads it to 720 bytes, a third slower than this.
class RawLookUp {
 public:
  // Prepares the three statements once, so the times of the raw side hold only binding, execution
  // and fetch as long as the transaction lasts.
  explicit RawLookUp(shell::Db& db)
      : extra_(db.prepare(QStringLiteral("select FKOD from TSHKOD where FSHKOD = cast(? as varchar(1000))"))),
        main_(db.prepare(QStringLiteral("select FID from TNOMENKL where FSHKOD = cast(? as varchar(1000))"))),
        key_(db.prepare(QStringLiteral("select FID from TNOMENKL where FID = ?"))) {}

  QVariant extra(const QString& barcode) { return first(extra_, barcode); }
  QVariant main(const QString& barcode) { return first(main_, barcode); }
  // Tries the extra barcodes first and the main ones only on a miss. An extra code thus costs two
  // found look-ups, a main code a miss and a hit, and an unknown code two misses; that is the raw
  // work the list search is measured against.
  QVariant goodsRow(const QString& barcode) {
    const QVariant owner = extra(barcode);
    // TSHKOD gives the owner's key as text that may carry padding, so it is trimmed and turned
    // into a number before the look-up by FID.
    if (owner.isValid()) return first(key_, owner.toString().trimmed().toInt());
    return main(barcode);
  }

 private:
  static QVariant first(QSqlQuery& query, const QVariant& value) { return benchscan::firstValue(query, value); }
  QSqlQuery extra_;
  QSqlQuery main_;
  QSqlQuery key_;
};

// Uses two limits. The target, raw p99 + 1 ms, only adds a note to the printed line; the returned
// value, which can fail the run, allows 10 ms. With a raw p99 of 200 us, 1500 us is marked as over
// target but still passes, and 10300 us fails.
bool report(const char* what, const Figures& measured, const Figures& raw) {
  const bool withinTarget = measured.p99Us <= raw.p99Us + 1000.0;
  std::printf("%-46s median %8.1f us (x%5.1f raw %6.1f), p99 %8.1f us (x%5.1f raw %6.1f)%s\n", what, measured.medianUs,
              measured.medianUs / raw.medianUs, raw.medianUs, measured.p99Us, measured.p99Us / raw.p99Us, raw.p99Us,
              withinTarget ? "" : "  OVER TARGET (raw p99 + 1 ms)");
  // The ceiling leaves far more than ten times the measured time.
  return measured.p99Us <= raw.p99Us + 10000.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  benchdata::ShopDatabase database;
  shell::Db& db = database.db();
  constexpr int kGoods = benchdata::kGoods;
  constexpr int kExtra = benchdata::kExtraBarcodes;
  std::printf("shop database: %d goods, %d extra barcodes\n", kGoods, kExtra);

  // The fixed seed gives the same codes in every run, so the figures of two runs can be compared.
  std::mt19937 random(20261212);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<QString> mainCodes, extraCodes, missingCodes;
  for (int i = 0; i < kCodes; ++i) {
    mainCodes.push_back(code("46", pick(1, kGoods)));
    extraCodes.push_back(code("47", pick(1, kExtra)));
    // Odd turns give a main prefix with a key above the last goods, even turns an extra prefix
    // with a key above the last extra barcode. The codes have the right form but no owner, and
    // both tables get their share of misses.
    missingCodes.push_back(i % 2 ? code("46", pick(kGoods + 1, 99999999)) : code("47", pick(kExtra + 1, 99999999)));
  }

  RawLookUp raw(db);
  const catalog::GoodsListQuery opening = catalog::openingGoodsList();  // FUD<>1 by name
  const catalog::GoodsListQuery group = catalog::groupFilter(false, 1234, false, {});
  bool ok = true;

  std::printf("barcode -> goods row, %d random codes of each kind, one transaction:\n", kCodes);
  struct Kind {
    const char* name;
    const std::vector<QString>* codes;
  };
  for (const Kind& kind : {Kind{"main", &mainCodes}, Kind{"extra", &extraCodes}, Kind{"not found", &missingCodes}}) {
    // Measured once for each kind and used as the raw side of both list searches, as the raw
    // statements do not depend on the list's filter.
    const Figures rawRow = timeEach(*kind.codes, [&](const QString& c) { raw.goodsRow(c); });
    const Figures list = timeEach(*kind.codes, [&](const QString& c) { catalog::findByBarcode(db, opening, c); });
    const Figures inGroup = timeEach(*kind.codes, [&](const QString& c) { catalog::findByBarcode(db, group, c); });
    // The &= does not short-circuit, so each line is measured and printed even after an earlier
    // one has failed.
    ok &=
        report(qPrintable(QStringLiteral("goods list findByBarcode, %1").arg(QLatin1String(kind.name))), list, rawRow);
    ok &= report(qPrintable(QStringLiteral("  same, list of one group, %1").arg(QLatin1String(kind.name))), inGroup,
                 rawRow);
  }

  std::printf("goods card checks:\n");
  // The card checks ask only one table each, so they are set against the single raw statement of
  // that table and not against goodsRow(), with found and missing codes apart.
  const Figures rawExtra = timeEach(extraCodes, [&](const QString& c) { raw.extra(c); });
  const Figures rawExtraMiss = timeEach(missingCodes, [&](const QString& c) { raw.extra(c); });
  const Figures rawMain = timeEach(mainCodes, [&](const QString& c) { raw.main(c); });
  const Figures rawMainMiss = timeEach(missingCodes, [&](const QString& c) { raw.main(c); });
  ok &= report("extraBarcodeOwner, found",
               timeEach(extraCodes, [&](const QString& c) { catalog::extraBarcodeOwner(db, c); }), rawExtra);
  ok &= report("extraBarcodeOwner, not found",
               timeEach(missingCodes, [&](const QString& c) { catalog::extraBarcodeOwner(db, c); }), rawExtraMiss);
  ok &= report("goodsCodeWithBarcodePrefix, found",
               timeEach(mainCodes, [&](const QString& c) { catalog::goodsCodeWithBarcodePrefix(db, c, 0); }), rawMain);
  ok &= report("goodsCodeWithBarcodePrefix, not found",
               timeEach(missingCodes, [&](const QString& c) { catalog::goodsCodeWithBarcodePrefix(db, c, 0); }),
               rawMainMiss);

  // What the look-ups were: the order asked for every time, prepared per call.
  std::printf("for comparison, the statements with their order, prepared per call:\n");
  // The results of this and the later reports are not joined to ok: these lines are for comparison
  // only and cannot fail the run.
  report("extra, first by FID (order by FID), found",
         timeEach(extraCodes,
                  [&](const QString& c) {
                    db.scalar(QStringLiteral("select first 1 FKOD from TSHKOD where FSHKOD=cast(? as varchar(1000)) "
                                             "order by FID"),
                              {c});
                  }),
         rawExtra);
  report("main, first in the list's order, found",
         timeEach(mainCodes,
                  [&](const QString& c) {
                    db.scalar(QStringLiteral("select first 1 FID from TNOMENKL where FUD<>1 and FSHKOD starting with "
                                             "cast(? as varchar(1000)) order by FDESCR asc"),
                              {c});
                  }),
         rawMain);

  // The first look-up of each transaction prepares its statements again.
  std::vector<QString> fewCodes(mainCodes.begin(), mainCodes.begin() + 500);
  // The commit lies inside the timed step on both sides, so its cost is in both figures and the
  // difference comes from the look-ups. The raw side goes through db.scalar here and not through
  // RawLookUp, so it too has its statement prepared after the commit.
  const Figures afterCommit = timeEach(fewCodes, [&](const QString& c) {
    db.commit();
    catalog::findByBarcode(db, opening, c);
  });
  const Figures rawAfterCommit = timeEach(fewCodes, [&](const QString& c) {
    db.commit();
    db.scalar(QStringLiteral("select FID from TNOMENKL where FSHKOD = ?"), {c});
  });
  report("findByBarcode, main, a commit before each", afterCommit, rawAfterCommit);
  // The total for the whole run, so it takes in the comparison statements and the commits above
  // and not only the first look-ups.
  std::printf("statements prepared by the cache: %llu\n", static_cast<unsigned long long>(db.statementPrepares()));
  return ok ? 0 : 1;
}
