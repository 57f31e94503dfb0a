// Times the sale's goods picker on the shop database: opening in the catalogue and in the stock view.
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "catalog/goods_list_query.h"
#include "sale/sale_picker.h"
#include "sale/ui/podbor2.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Best of a few rounds, in microseconds.
qint64 best(const std::function<void()>& work, int rounds = 5) {
  // The value -1 means no round has run yet, so a first round that truncates to 0 us is still
  // taken as a result.
  qint64 result = -1;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    // Whole microseconds, rounded down: 1,999 ns counts as 1 us and anything under 1,000 ns as 0,
    // which is why the ratios below check the raw figure before dividing.
    const qint64 us = timer.nsecsElapsed() / 1000;
    if (result < 0 || us < result) result = us;
  }
  return result;
}

// Prints one figure beside its raw statement with their quotient: 60,000 us against 1,500 us gives
// 40.0. A raw time of 0 prints the ratio as 0.0.
void report(const char* what, qint64 us, const char* raw, qint64 rawUs) {
  std::printf("%-52s %8lld us  | raw %-40s %8lld us  ratio %6.1f\n", what, static_cast<long long>(us), raw,
              static_cast<long long>(rawUs), rawUs > 0 ? double(us) / double(rawUs) : 0.0);
}

// The median and the worst of `rounds` runs of `work` (`prepare` untimed before each), in microseconds.
struct Spread {
  qint64 median = 0;
  qint64 worst = 0;
};
Spread spread(const std::function<void()>& work, const std::function<void()>& prepare, int rounds = 5) {
  std::vector<qint64> times;
  for (int i = 0; i < rounds; ++i) {
    // Runs before the timer starts, so reopening the list or drawing a random target stays out of
    // the figure.
    prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(timer.nsecsElapsed() / 1000);
  }
  std::sort(times.begin(), times.end());
  // Both values come from the sorted times: 5 rounds take index 2 and 21 rounds index 10, the
  // exact middle of an odd count. At least one round is needed, as back() has no element in an
  // empty vector.
  return {times[times.size() / 2], times.back()};
}

// The ratios divide median by median and worst by worst. The two sides are timed in separate
// loops, so the two worst times need not belong to the same round or target.
void reportSpread(const QString& what, const Spread& list, const Spread& raw) {
  std::printf("%-44s p50 %8lld us max %8lld us | raw p50 %6lld us max %6lld us | ratio p50 %6.2f max %6.2f\n",
              qPrintable(what), static_cast<long long>(list.median), static_cast<long long>(list.worst),
              static_cast<long long>(raw.median), static_cast<long long>(raw.worst),
              raw.median > 0 ? double(list.median) / double(raw.median) : 0.0,
              raw.worst > 0 ? double(list.worst) / double(raw.worst) : 0.0);
}

// Steps through the whole result, so a raw time covers fetching the rows and not only starting the
// statement.
void readAll(QSqlQuery&& query) {
  while (query.next()) {
  }
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;

  // Raw operations of the same run: the first page of live goods by name
  // through its index, and one goods item's kept balances.
  const QString nameOrder = catalog::goodsOrderExpression(QStringLiteral("FDESCR"));
  const qint64 rawPageUs = best([&] {
    readAll(db.exec(QStringLiteral("select FKOD, FCENAR, FDESCR, FGROUP, FID from TNOMENKL where FUD=0 order by ") +
                    nameOrder + QStringLiteral(" rows 100")));
  });
  int goods = 100000;
  // Every round asks for another goods item, 100017, then 100034 and so on up to 100085, so no
  // round repeats a key the one before has just read.
  const qint64 rawBalanceUs =
      best([&] { db.scalar(QStringLiteral("select sum(FITOGO) from TOSTATOK_LAST where FTOVAR = ?"), {goods += 17}); });

  shell::ShellServices services(db);
  services.session.rights = 7;
  // One picker serves all the figures below and keeps its state between them. Settings are
  // therefore changed just before the opening they are meant for, and the order of the blocks
  // matters.
  sale::Tf_podbor2 picker(shell::FormEnvironment{}, services);
  const QRect saleWindow(0, 0, 1024, 700);
  constexpr int kScreenWidth = 1920;

  services.settings.farm = false;
  const qint64 catalogueUs = best([&] {
    picker.openFromButton(saleWindow, kScreenWidth);
    // Pending events are handled inside the timed part, so work that the opening leaves in the
    // event queue is counted too.
    QApplication::processEvents();
  });
  const int catalogueRows = picker.shown().rowCount();
  services.settings.farm = true;
  const qint64 stockUs = best([&] {
    picker.openFromButton(saleWindow, kScreenWidth);
    QApplication::processEvents();
  });
  // Taken while shownull is still off and before the next opening, so the count belongs to the
  // same list as stockUs, which is divided by it in the report.
  const int stockRows = picker.shown().rowCount();
  services.settings.shownull = true;
  const qint64 stockAboveZeroUs = best([&] {
    picker.openFromButton(saleWindow, kScreenWidth);
    QApplication::processEvents();
  });
  // Read before the entry line opens the picker in its own way, so it tells which view the button
  // gave.
  const bool stockView = picker.stockView();
  const qint64 entryLineUs = best([&] {
    picker.openFromEntryLine(std::nullopt, saleWindow, kScreenWidth);
    QApplication::processEvents();
  });

  // Sorting the stock view by its stock walks the goods' kept totals over
  // their warehouses; then jumps to random goods of the sorted list.
  const Spread rawPage = spread(
      [&] {
        readAll(db.exec(QStringLiteral("select FKOD, FCENAR, FDESCR, FGROUP, FID from TNOMENKL where FUD=0 order by ") +
                        nameOrder + QStringLiteral(" rows 100")));
      },
      [] {});
  // shownull is still on from the opening above. Each round reopens the picker untimed first, so
  // the click is timed on a newly opened list and not on one the previous round has sorted.
  const Spread stockSort = spread(
      [&] {
        picker.DBGrid1TitleClick(sale::kPickerStockColumn);
        QApplication::processEvents();
      },
      [&] {
        picker.openFromButton(saleWindow, kScreenWidth);
        QApplication::processEvents();
      });
  // The same click with shownull off. The last round ends with the click, so the list stays sorted
  // by stock for the query checks and the jumps that follow.
  services.settings.shownull = false;
  const Spread stockSortAll = spread(
      [&] {
        picker.DBGrid1TitleClick(sale::kPickerStockColumn);
        QApplication::processEvents();
      },
      [&] {
        picker.openFromButton(saleWindow, kScreenWidth);
        QApplication::processEvents();
      });
  // Looks at the table the list's source reads for its current query. The answer only picks the
  // wording of a printed heading and has no part in the result.
  const bool walked = catalog::goodsListSource(db, picker.shown().query(), {QStringLiteral("FITOGO")})
                          .table.contains(QStringLiteral("TOSTATOK_GOODS"));
  // The statement the title click ran before: every goods item's warehouses
  // summed and sorted, once.
  QElapsedTimer sortedStatement;
  sortedStatement.start();
  {
    catalog::GoodsListQuery bySum = picker.shown().query();
    // Building the cursor falls inside the timed part here, unlike the title clicks' raw cursors
    // further down, which are built before their timing.
    shell::KeyedCursor cursor(db,
                              catalog::goodsCursorSource(bySum, {QStringLiteral("FKOD"), QStringLiteral("FCENAR"),
                                                                 QStringLiteral("FITOGO"), QStringLiteral("FDESCR")}));
    cursor.first(100);
  }
  const qint64 sortedStatementUs = sortedStatement.nsecsElapsed() / 1000;
  // The fixed seed gives the same targets on every run. The raw jumps draw on from the same
  // generator, so they go to the next 21 numbers and not to the list's own targets.
  QRandomGenerator random(76);
  int target = 0;
  // The target is captured by reference: the untimed step draws it, from 1 to 190000, and the
  // timed step jumps to it.
  const Spread stockJump =
      spread([&] { picker.moveToGoods(target); }, [&] { target = 1 + static_cast<int>(random.bounded(190000)); }, 21);
  int rawTarget = 0;
  const Spread rawRow = spread(
      [&] {
        // The inner select finds the target's place in the name order and the outer one reads 100
        // live goods from there on. An id without a row gives null, which matches nothing, so that
        // round reads no rows.
        readAll(db.exec(QStringLiteral("select FKOD, FCENAR, FDESCR, FGROUP, FID from TNOMENKL where FUD=0 and ") +
                            nameOrder + QStringLiteral(" >= (select ") + nameOrder +
                            QStringLiteral(" from TNOMENKL where FID = ?) order by ") + nameOrder +
                            QStringLiteral(" rows 100"),
                        {rawTarget}));
      },
      [&] { rawTarget = 1 + static_cast<int>(random.bounded(190000)); }, 21);

  // Each title click of the catalogue and of the stock view: the list
  // reopened at its top in the column's order, against the first page read
  // through the same index. The stock, which no index orders, is timed once
  // below.
  struct Click {
    QString what;
    Spread list;
    Spread raw;
  };
  std::vector<Click> clicks;
  for (const bool farm : {false, true}) {
    services.settings.farm = farm;
    services.settings.shownull = false;
    for (int column = 0; column < static_cast<int>(sale::pickerColumns().size()); ++column) {
      if (column == sale::kPickerStockColumn) continue;
      // Opened anew so that the query sorted below starts from the current view, not from the
      // order left by the previous column's click.
      picker.openFromButton(saleWindow, kScreenWidth);
      const std::optional<catalog::GoodsListQuery> sorted =
          sale::pickerSortedBy(picker.shown().query(), picker.shown().columnField(column));
      // A column that yields no sorted query has nothing to compare with, so it is left out of the
      // printed list.
      if (!sorted) continue;
      shell::KeyedCursor cursor(
          db, catalog::goodsCursorSource(*sorted, {QStringLiteral("FKOD"), QStringLiteral("FCENAR"),
                                                   QStringLiteral("FITOGO"), QStringLiteral("FDESCR")}));
      // The cursor is built once above, so the five rounds time only its return to the first 100
      // rows.
      const Spread raw = spread([&] { cursor.first(100); }, [] {});
      const Spread list = spread(
          [&] {
            picker.DBGrid1TitleClick(column);
            QApplication::processEvents();
          },
          [&] {
            picker.openFromButton(saleWindow, kScreenWidth);
            QApplication::processEvents();
          });
      clicks.push_back({QStringLiteral("  %1 \"%2\"")
                            .arg(farm ? QStringLiteral("stock view") : QStringLiteral("catalogue"),
                                 sale::pickerColumns()[static_cast<size_t>(column)].title),
                        list, raw});
    }
  }
  services.settings.farm = true;

  // The statement the stock view replaced: the stock procedure over every
  // pair joined with the catalogue, once.
  QElapsedTimer timer;
  timer.start();
  readAll(db.exec(QStringLiteral("select a.FID, b.FITOGO from TNOMENKL a join SP_GETOSTATOK_O(?) b on "
                                 "a.FID = b.FTOVAR where a.FUD<>1 and b.FITOGO>0 order by a.FDESCR asc rows 100"),
                  {QDate::currentDate()}));
  const qint64 procedureUs = timer.nsecsElapsed() / 1000;

  report("picker button, catalogue view", catalogueUs, "first 100 live goods by name", rawPageUs);
  report("picker button with farm, stock view", stockUs, "first 100 live goods by name", rawPageUs);
  report("picker button with farm and shownull", stockAboveZeroUs, "first 100 live goods by name", rawPageUs);
  report("entry line \"//\", goods on sale", entryLineUs, "first 100 live goods by name", rawPageUs);
  report("(the stock procedure joined, first 100 by name)", procedureUs, "first 100 live goods by name", rawPageUs);
  // An average in whole microseconds: 60,000 us over 100 rows gives 600 us per item. The lower
  // bound of 1 avoids a division by zero when the view is empty.
  report("(stock view, per goods item)", stockUs / std::max(1, stockRows), "kept balances of one goods item",
         rawBalanceUs);
  std::printf("title click on \"Ост.\" in the stock view, %s (raw: the first 100 live goods by name):\n",
              walked ? "walking the kept totals" : "sorted by the statement");
  reportSpread(QStringLiteral("  stock view with shownull"), stockSort, rawPage);
  reportSpread(QStringLiteral("  stock view"), stockSortAll, rawPage);
  // The sorted statement ran once, so its single time stands beside the median of the raw page.
  report("  (the sorted statement it ran before, once)", sortedStatementUs, "first 100 live goods by name",
         rawPage.median);
  std::printf("jump to a random goods item in the list by stock (raw: 100 live goods by name from a random one):\n");
  reportSpread(QStringLiteral("  21 random goods"), stockJump, rawRow);
  std::printf("rows held: catalogue %d, stock view %d\n", catalogueRows, stockRows);
  std::printf("title clicks, the list at its top in the column's order (raw: its first 100 rows through the index):\n");
  for (const Click& click : clicks) reportSpread(click.what, click.list, click.raw);
  // Ceilings with ten times room over the measured figures (about 60 ms each).
  const qint64 ceilingUs = 1000000;
  // Only the view, the row counts and the four openings decide the result; sorts, jumps and title
  // clicks are just printed. The row counts keep a quick opening of an empty list from passing.
  const bool ok = stockView && catalogueRows > 0 && stockRows > 0 && catalogueUs < ceilingUs && stockUs < ceilingUs &&
                  stockAboveZeroUs < ceilingUs && entryLineUs < ceilingUs;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before any widget is created, and measure builds the picker
  // and handles its events.
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  // The exit code is 0 when the runs report success and 1 otherwise, so a script can tell the
  // outcome without reading the figures.
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
