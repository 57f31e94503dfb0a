// Times the receipt and posting goods pickers on the shop database: opening, the stock view, and reaching a row by
// type-ahead, a title click and a scanned barcode, each beside the raw indexed read of the same rows.
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "catalog/goods_list_query.h"
#include "receipt/podbor_lists.h"
#include "receipt/ui/podbor.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The default run times one round of each figure; DERADO7RE_FULL_BENCH=1 five of each, random targets.
int rounds() { return qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1 ? 5 : 1; }

// Both figures are whole microseconds. With a single round they are the same number.
struct Spread {
  qint64 median = 0;
  qint64 worst = 0;
};

// Runs the work once a round and hands it the round's number, so that a caller can take another
// target each time. All that happens inside the work is timed, so preparations that should not
// count belong outside it.
Spread spread(const std::function<void(int round)>& work) {
  std::vector<qint64> times;
  for (int i = 0; i < rounds(); ++i) {
    QElapsedTimer timer;
    timer.start();
    work(i);
    times.push_back(timer.nsecsElapsed() / 1000);
  }
  // Once sorted, five rounds give index 2 as the median and index 4 as the worst; one round gives
  // index 0 for both.
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

// The ratio compares medians. A raw median under one microsecond is stored as 0, and the ratio is
// then printed as 0.00 instead of dividing by it.
void report(const QString& what, const Spread& list, const Spread& raw) {
  std::printf("%-46s p50 %8lld us max %8lld us | raw p50 %6lld us max %6lld us | ratio p50 %6.2f\n", qPrintable(what),
              static_cast<long long>(list.median), static_cast<long long>(list.worst),
              static_cast<long long>(raw.median), static_cast<long long>(raw.worst),
              raw.median > 0 ? double(list.median) / double(raw.median) : 0.0);
}

// Steps to the last row without reading a value, so the raw time covers fetching the rows and not
// only starting the query.
void readAll(QSqlQuery&& query) {
  while (query.next()) {
  }
}

// Goods a person would look for: random live items with a barcode.
struct Target {
  int fid;
  QString name;
  QString barcode;
};
// Draws keys until enough goods are found, so the table must hold at least one live item with a
// barcode. The same item may be drawn twice.
std::vector<Target> targets(shell::Db& db, int count) {
  std::vector<Target> result;
  const int highest = db.scalar(QStringLiteral("select max(FID) from TNOMENKL")).toInt();
  while (static_cast<int>(result.size()) < count) {
    // The upper end of bounded is exclusive; without the + 1 the highest key could not be drawn.
    const int fid = QRandomGenerator::global()->bounded(1, highest + 1);
    QSqlQuery row = db.exec(QStringLiteral("select FDESCR, FSHKOD from TNOMENKL where FID = ? and FUD = 0"), {fid});
    // A gap in the keys, a deleted item or a blank barcode costs one more draw.
    if (!row.next() || row.value(1).toString().trimmed().isEmpty()) continue;
    result.push_back({fid, row.value(0).toString().trimmed(), row.value(1).toString().trimmed()});
  }
  return result;
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  shell::ShellServices services(db);
  services.session.rights = 7;
  // One target for each round, found before timing starts; the work below indexes this list by its
  // round number.
  const std::vector<Target> goods = targets(db, rounds());
  const QRect documentWindow(0, 0, 900, 700);
  bool ok = true;
  std::printf("%s\n", run.kind);

  const QString nameOrder = catalog::goodsOrderExpression(QStringLiteral("FDESCR"));
  // The first 100 live goods by name are the yardstick for the opening, the stock view, the
  // type-ahead and the title clicks, whichever column is clicked.
  const Spread rawPage = spread([&](int) {
    readAll(db.exec(QStringLiteral("select FKOD, FCENAZ, FCENAR, FDESCR, FSROK, FGROUP, FID from TNOMENKL where "
                                   "FUD=0 order by ") +
                    nameOrder + QStringLiteral(" rows 100")));
  });
  const Spread rawBarcode = spread([&](int i) {
    db.scalar(QStringLiteral("select first 1 FID from TNOMENKL where FSHKOD = ?"),
              {goods[static_cast<size_t>(i)].barcode});
  });

  for (const receipt::PickerDocument document : {receipt::PickerDocument::Receipt, receipt::PickerDocument::Posting}) {
    std::unique_ptr<receipt::GoodsPicker> picker;
    if (document == receipt::PickerDocument::Receipt)
      picker = std::make_unique<receipt::Tf_podbor>(shell::FormEnvironment{}, services);
    else
      picker = std::make_unique<receipt::Tf_opodbor>(shell::FormEnvironment{}, services);
    const QString who = receipt::pickerKind(document).className;
    const Spread opening = spread([&](int) {
      // Opening and handling the queued events are timed together, so work left to the event loop
      // counts too.
      picker->openFor(documentWindow, 1920);
      QApplication::processEvents();
    });
    report(who + QStringLiteral(" opening"), opening, rawPage);
    const Spread stock = spread([&](int) {
      // Each round opens the picker anew before pressing the button, so this figure includes an
      // opening.
      picker->openFor(documentWindow, 1920);
      picker->SpeedButton5Click();
      QApplication::processEvents();
    });
    ok = ok && picker->stockView() && picker->shown().rowCount() > 0;
    report(who + QStringLiteral(" stock view"), stock, rawPage);

    // Opened once more, untimed, so that the searches do not start from the stock view.
    picker->openFor(documentWindow, 1920);
    const Spread typed = spread([&](int i) {
      // Back to the first row with an empty search, so that a round does not continue the text of
      // the one before.
      picker->selectGoodsRow(0, receipt::kNameColumn);
      picker->clearGoodsSearch();
      picker->DBGrid1KeyPress(goods[static_cast<size_t>(i)].name.left(10));
      QApplication::processEvents();
    });
    report(who + QStringLiteral(" type-ahead on the name"), typed, rawPage);
    const Spread scanned = spread([&](int i) {
      picker->Edit1->setText(goods[static_cast<size_t>(i)].barcode);
      picker->Edit1Enter();
      QApplication::processEvents();
    });
    ok = ok && picker->statusText().isEmpty();
    report(who + QStringLiteral(" scanned barcode"), scanned, rawBarcode);
    for (int column = 0; column < picker->shown().columnCount(); ++column) {
      if (column == receipt::kStockColumn) continue;
      const Spread click = spread([&](int) {
        picker->DBGrid1TitleClick(column);
        QApplication::processEvents();
      });
      report(
          who +
              QStringLiteral(" title click \"%1\"").arg(picker->shown().headerData(column, Qt::Horizontal).toString()),
          click, rawPage);
      // Ceilings with ten times room over the measured figures.
      ok = ok && click.worst < 2000000;
    }
    // The worst round is held to the ceiling, not the median: one second, or two for the stock
    // view. A failure in one picker stays in ok through the next.
    ok = ok && opening.worst < 1000000 && stock.worst < 2000000 && typed.worst < 1000000 && scanned.worst < 1000000;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
