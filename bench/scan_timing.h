// What the scan benchmarks share: the codes of plain goods, the raw look-up of a scanned code, timing each code.
#pragma once

#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "shell/db.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace benchscan {

constexpr int kCodes = 2000;

struct Figures {
  double medianUs = 0;
  double p99Us = 0;
};

// The median and the p99 of times in microseconds.
inline Figures figuresOf(std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// The time `work` takes over `code`, in microseconds.
inline double microsOf(const std::function<void(const QString&)>& work, const QString& code) {
  QElapsedTimer timer;
  timer.start();
  work(code);
  return static_cast<double>(timer.nsecsElapsed()) / 1000.0;
}

// Each code once to bring the same pages into memory, then each timed;
// `prepare` runs untimed before each.
inline Figures timeEach(const std::vector<QString>& codes, const std::function<void(const QString&)>& work,
                        const std::function<void(const QString&)>& prepare = {}) {
  for (const QString& c : codes) {
    if (prepare) prepare(c);
    work(c);
  }
  std::vector<double> us;
  us.reserve(codes.size());
  for (const QString& c : codes) {
    if (prepare) prepare(c);
    us.push_back(microsOf(work, c));
  }
  return figuresOf(us);
}

// Two operations timed code by code in turn, each after its own untimed
// `prepare`, after a pass that brings the same pages into memory: a slow
// spell of the machine falls on both alike, not on one of two loops.
struct InTurn {
  Figures first;
  Figures second;
};
inline InTurn timeInTurn(const std::vector<QString>& codes, const std::function<void(const QString&)>& prepareFirst,
                         const std::function<void(const QString&)>& first,
                         const std::function<void(const QString&)>& prepareSecond,
                         const std::function<void(const QString&)>& second) {
  for (const QString& c : codes) {
    prepareFirst(c);
    first(c);
    prepareSecond(c);
    second(c);
  }
  std::vector<double> a;
  std::vector<double> b;
  a.reserve(codes.size());
  b.reserve(codes.size());
  for (const QString& c : codes) {
    prepareFirst(c);
    a.push_back(microsOf(first, c));
    prepareSecond(c);
    b.push_back(microsOf(second, c));
  }
  return {figuresOf(a), figuresOf(b)};
}

// Codes timed a run: `quick` by default, enough for a steady p99; all of
// them with DERADO7RE_FULL_BENCH=1.
inline int timedCodes(int quick) { return benchtiming::fullRun() ? kCodes : quick; }

// Main barcodes '46' + key in 11 digits of goods that are neither marked
// (every third) nor deleted (every fiftieth): the plain road of a scan.
inline std::vector<QString> plainCodes(int count = kCodes) {
  std::mt19937 random(20261213);
  std::vector<QString> codes;
  while (codes.size() < static_cast<size_t>(count)) {
    const int key = std::uniform_int_distribution<int>(1, benchdata::kGoods)(random);
    if (key % 3 == 0 || key % 50 == 0) continue;
    codes.push_back(QStringLiteral("46") + QStringLiteral("%1").arg(key, 11, 10, QLatin1Char('0')));
  }
  return codes;
}

// The first column of the first row of a prepared statement run with one
// value; the rest of the rows read and dropped, as a cursor would.
inline QVariant firstValue(QSqlQuery& query, const QVariant& value) {
  query.bindValue(0, value);
  if (!query.exec()) return {};
  QVariant result;
  if (query.next()) result = query.value(0);
  while (query.next()) {
  }
  return result;
}

// The raw look-up of a scanned code: its extra barcode, else its main
// barcode, then the goods row, each an indexed equality prepared once.
class RawScan {
 public:
  explicit RawScan(shell::Db& db)
      : extra_(db.prepare(QStringLiteral("select FKOD from TSHKOD where FSHKOD = cast(? as varchar(1000))"))),
        main_(db.prepare(QStringLiteral("select FID from TNOMENKL where FSHKOD = cast(? as varchar(1000))"))),
        row_(db.prepare(QStringLiteral("select * from TNOMENKL where FID = ?"))) {}

  void goodsRow(const QString& code) {
    QVariant key = firstValue(extra_, code);
    key = key.isValid() ? QVariant(key.toString().trimmed().toInt()) : firstValue(main_, code);
    if (key.isValid()) firstValue(row_, key);
  }

 private:
  QSqlQuery extra_;
  QSqlQuery main_;
  QSqlQuery row_;
};

}  // namespace benchscan
