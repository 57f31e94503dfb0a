// What the scan benchmarks share: the codes of plain goods, the raw look-up of a scanned code, timing each code.
#pragma once

#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "shell/db.h"

#include <QElapsedTimer>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QMap>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#endif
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

// With DERADO7RE_BENCH_EMBEDDED_ONLY=1 a window's scans are measured on the
// embedded file alone: quicker turns while trying a change out.
inline bool skipped(const char* kind) {
  return qEnvironmentVariableIntValue("DERADO7RE_BENCH_EMBEDDED_ONLY") == 1 && QLatin1String(kind) != "embedded";
}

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

#ifdef QT_WIDGETS_LIB
// Counts the paints of a widget (of every widget, given none) and the area they covered.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) : widget_(widget) {
    if (widget)
      widget->installEventFilter(this);
    else
      qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (counting && event->type() == QEvent::Paint && (!widget_ || watched == widget_)) {
      ++paints;
      qint64 here = 0;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) here += qint64(r.width()) * r.height();
      area += here;
      if (detailed()) {
        const QString name = QString::fromLatin1(watched->metaObject()->className()) + u' ' + watched->objectName() +
                             (watched->parent() ? u'<' + watched->parent()->objectName() : QString());
        byWidget[name] += here;
        ++timesByWidget[name];
      }
    }
    return false;
  }
  void clear() { paints = area = 0; }
  // Each widget's painted area, with DERADO7RE_PAINT_DETAIL=1.
  static bool detailed() { return qEnvironmentVariableIntValue("DERADO7RE_PAINT_DETAIL") == 1; }
  void printDetail(double scans) const {
    for (auto it = byWidget.begin(); it != byWidget.end(); ++it)
      std::printf("    %-60s %6.2f paints %8.0f px\n", qPrintable(it.key()), timesByWidget[it.key()] / scans,
                  it.value() / scans);
  }
  void clearDetail() {
    byWidget.clear();
    timesByWidget.clear();
  }
  bool counting = true;  // paints are counted while set
  qint64 paints = 0;
  qint64 area = 0;
  QMap<QString, qint64> byWidget;
  QMap<QString, qint64> timesByWidget;

 private:
  QWidget* widget_;
};

// With DERADO7RE_BENCH_SHOT=prefix the screen as the display shows it is
// saved as prefix-what.png, to compare a window's look before and after a
// change.
inline void saveScreen(const char* what) {
  const QString prefix = qEnvironmentVariable("DERADO7RE_BENCH_SHOT");
  if (prefix.isEmpty()) return;
  QApplication::processEvents();
  QGuiApplication::primaryScreen()->grabWindow(0).save(prefix + u'-' + QLatin1String(what) + QStringLiteral(".png"));
}
#endif

}  // namespace benchscan
