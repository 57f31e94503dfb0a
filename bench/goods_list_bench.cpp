// Times the goods list window on the shop database: opening, reaching a far row, memory after scrolling to the end.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "catalog/ui/spr_nom.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// Best of a few rounds, in microseconds; `prepare` runs untimed before each.
qint64 best(const std::function<void()>& work, const std::function<void()>& prepare = {}, int rounds = 5) {
  qint64 result = -1;
  for (int i = 0; i < rounds; ++i) {
    if (prepare) prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    const qint64 us = timer.nsecsElapsed() / 1000;
    if (result < 0 || us < result) result = us;
  }
  return result;
}

// The process's resident size, in KiB.
qint64 residentKib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return -1;
}

// The median and the worst of a set of timings, in microseconds.
struct Spread {
  qint64 median = 0;
  qint64 worst = 0;
};
Spread spreadOf(std::vector<qint64> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

qint64 timed(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1000;
}

void reportSpread(const char* what, const Spread& list, const Spread& raw) {
  std::printf("%-44s p50 %7lld us max %7lld us | raw p50 %6lld us max %6lld us | ratio p50 %5.2f max %5.2f\n", what,
              static_cast<long long>(list.median), static_cast<long long>(list.worst),
              static_cast<long long>(raw.median), static_cast<long long>(raw.worst),
              benchtiming::ratio(list.median, raw.median), benchtiming::ratio(list.worst, raw.worst));
}

void report(const char* what, qint64 us, const char* raw, qint64 rawUs) {
  std::printf("%-58s %8lld us  | raw %-34s %6lld us  ratio %6.1f\n", what, static_cast<long long>(us), raw,
              static_cast<long long>(rawUs), rawUs > 0 ? double(us) / double(rawUs) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  benchdata::ShopDatabase database;
  shell::Db& db = database.db();

  // Raw operations of the same run: the indexed first page of the name order,
  // and an equality look-up by barcode.
  const QString nameOrder = catalog::goodsOrderExpression(QStringLiteral("FDESCR"));
  const qint64 rawPageUs = best([&] {
    QSqlQuery q = db.exec(QStringLiteral("select FCENAR,FKOD,FDESCR,FCENAZ,FKOLUP,FIZM,FSHKOD,FIZGOT,FSKLAD,FSHKOD2,"
                                         "FDATAV,FSTRANA,FSROK,FGROUP,FCOMMENT,FMINOST,FID from TNOMENKL where FUD<>1 "
                                         "order by ") +
                          nameOrder + QStringLiteral(" rows 40"));
    while (q.next()) {
    }
  });
  int probe = 0;
  const qint64 rawEqualityUs = best([&] {
    db.scalar(QStringLiteral("select FID from TNOMENKL where FSHKOD=?"),
              {QStringLiteral("46%1").arg(150001 + probe++, 11, 10, QLatin1Char('0'))});
  });

  shell::ShellServices services(db);
  services.session.rights = 7;
  services.settings.sklad = QStringLiteral("1");
  catalog::Tf_spr_nom window(shell::FormEnvironment{}, services);
  window.resize(1024, 596);
  window.show();
  catalog::GoodsListModel& goods = window.goods();
  const auto nameOfCurrent = [&] { return goods.fid(window.currentGoodsRow()); };

  const qint64 openUs = best([&] { window.openFromMenu(7, QPoint(0, 0)); });
  window.openFromMenu(7, QPoint(0, 0));
  const qint64 rssUnscrolled = residentKib();

  // A far row by each way in: the window starts at the top each round.
  const auto atTop = [&] {
    window.openFromMenu(7, QPoint(0, 0));
    application.processEvents();
  };
  int target = 150000;
  const qint64 titleUs = best([&] { window.DBGrid1TitleClick(1); },  // "Код": by FID, the current row kept
                              [&] {
                                atTop();
                                window.moveToGoods(target -= 7);
                              });
  int scanned = 120000;
  const qint64 scanUs = best(
      [&] {
        QTest::keyClicks(window.Edit1, QStringLiteral("46%1").arg(scanned += 11, 11, 10, QLatin1Char('0')));
        QTest::keyClick(window.Edit1, Qt::Key_Return);
      },
      atTop);
  int chosen = 170000;
  const qint64 searchUs = best([&] { window.searchChosen(QString::number(chosen += 13)); }, atTop);
  // Type-ahead on the code column of the list by code: "19999" is far down.
  int typed = 19990;
  const qint64 typeAheadUs = best([&] { window.DBGrid1KeyPress(QString::number(++typed).right(1)); },
                                  [&] {
                                    atTop();
                                    window.DBGrid1TitleClick(1);
                                    window.DBGrid1->setCurrentIndex(goods.index(0, 1));
                                    services.session.typeAheadText = QString::number(typed + 1).chopped(1);
                                  });
  const int reached = nameOfCurrent();

  // The raw read the list makes of a far row: the row by its key, then the
  // page before and the page after it through the order's index, each
  // statement prepared once, as the list's own are.
  QStringList shown;
  for (const catalog::GridColumn& column : catalog::goodsGridColumns()) shown << column.field;
  const auto rawAround = [&](const shell::CursorSource& source, qint64 fid) {
    const QString& order = source.order;
    const bool unique = source.orderIsUnique;
    const QString select = QStringLiteral("select ") + shown.join(u',') + u',' + order +
                           QStringLiteral(" as O, FID from TNOMENKL where FUD<>1 and ");
    QVariant value;
    {
      shell::PreparedQuery row = db.execPrepared(select + QStringLiteral("FID = ?"), {fid});
      if (row.next()) value = row.value(static_cast<int>(shown.size()));
    }
    const auto page = [&](const QString& where, const QVariantList& values, const char* direction) {
      shell::PreparedQuery rows = db.execPrepared(
          select + where + QStringLiteral(" order by ") + order + QLatin1Char(' ') + QLatin1String(direction) +
              (unique ? QString() : QStringLiteral(", FID ") + QLatin1String(direction)) + QStringLiteral(" rows ?"),
          values + QVariantList{catalog::GoodsListModel::kPage});
      int read = 0;
      while (rows.next()) ++read;
      return read;
    };
    constexpr int kPage = catalog::GoodsListModel::kPage;
    if (unique) {
      page(order + QStringLiteral(" < ?"), {value}, "desc");
      page(order + QStringLiteral(" > ?"), {value}, "asc");
    } else if (value.isNull()) {  // the null section comes first
      page(order + QStringLiteral(" is null and FID < ?"), {fid}, "desc");
      if (page(order + QStringLiteral(" is null and FID > ?"), {fid}, "asc") < kPage)
        page(order + QStringLiteral(" >= ?"), {source.lowest}, "asc");
    } else {
      if (page(order + QStringLiteral(" = ? and FID < ?"), {value, fid}, "desc") < kPage)
        page(order + QStringLiteral(" < ?"), {value}, "desc");
      if (page(order + QStringLiteral(" = ? and FID > ?"), {value, fid}, "asc") < kPage)
        page(order + QStringLiteral(" > ?"), {value}, "asc");
    }
  };

  // Far rows of the list in its name order, 20 at random (the same ones for
  // every road), each reached from the top of the list.
  struct Target {
    int fid;
    QString name;
    QString barcode;
  };
  std::vector<Target> targets;
  std::mt19937 random(31);
  std::uniform_int_distribution<int> goodsKeys(1000, benchdata::kGoods);
  while (targets.size() < 20) {
    const int fid = goodsKeys(random);
    QSqlQuery row = db.exec(QStringLiteral("select FDESCR, FSHKOD from TNOMENKL where FID = ? and FUD<>1"), {fid});
    if (row.next()) targets.push_back({fid, row.value(0).toString().trimmed(), row.value(1).toString().trimmed()});
  }
  std::vector<qint64> rawFar, byName, byScan, byChoice;
  const catalog::GoodsListQuery nameList = catalog::openingGoodsList();
  const shell::CursorSource nameSource = catalog::goodsCursorSource(nameList, {});
  int typeAheadMissed = 0;
  for (const Target& t : targets) {
    rawFar.push_back(timed([&] { rawAround(nameSource, t.fid); }));
    // Type-ahead in the name order: the probe of the typed name, then the
    // jump, as DBGrid1KeyPress runs them (the shop's names all begin with a
    // word longer than the typed text's ten bytes, so the text is given whole).
    atTop();
    byName.push_back(timed([&] {
      const std::optional<int> fid =
          catalog::findByTypeAhead(db, window.goods().query(), QStringLiteral("FDESCR"), t.name);
      if (fid) window.moveToGoods(*fid);
    }));
    if (window.goods().query() != nameList ||
        !t.name.startsWith(
            goods.value(window.currentGoodsRow(), QStringLiteral("FDESCR")).toString().trimmed().left(t.name.size())))
      ++typeAheadMissed;
    atTop();
    byScan.push_back(timed([&] {
      QTest::keyClicks(window.Edit1, t.barcode);
      QTest::keyClick(window.Edit1, Qt::Key_Return);
    }));
    if (nameOfCurrent() != t.fid) ++typeAheadMissed;
    atTop();
    byChoice.push_back(timed([&] { window.searchChosen(QString::number(t.fid)); }));
    if (nameOfCurrent() != t.fid) ++typeAheadMissed;
  }
  const Spread rawFarSpread = spreadOf(rawFar);

  // A title click on each column at the top of the list (the current row
  // kept): its row and the pages around it in the new order, against the
  // same reads through the column's index.
  struct Click {
    QString title;
    Spread list;
    Spread raw;
  };
  std::vector<Click> clicks;
  const auto& columns = catalog::goodsGridColumns();
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    const std::optional<catalog::GoodsListQuery> sorted = catalog::sortedBy(nameList, columns[c].field);
    const shell::CursorSource source = catalog::goodsCursorSource(*sorted, {});
    std::vector<qint64> list, raw;
    for (int round = 0; round < 5; ++round) {
      atTop();
      const int current = nameOfCurrent();
      list.push_back(timed([&] { window.DBGrid1TitleClick(c); }));
      raw.push_back(timed([&] { rawAround(source, current); }));
    }
    clicks.push_back({columns[c].title, spreadOf(list), spreadOf(raw)});
  }

  // Memory: the whole list scrolled through, page by page, to its end.
  atTop();
  QElapsedTimer scroll;
  scroll.start();
  int pages = 0;
  // As the operator holding Down: the grid's view follows the last row.
  for (bool more = true; more; ++pages) {
    more = goods.fetchNext();
    window.selectGoodsRow(goods.rowCount() - 1);
  }
  const qint64 scrollMs = scroll.elapsed();
  const qint64 rssScrolled = residentKib();

  report("opening the goods list (menu)", openUs, "first 40 rows by name", rawPageUs);
  report("title click on \"Код\" at a far row", titleUs, "first 40 rows by name", rawPageUs);
  report("type-ahead on the code to a far row", typeAheadUs, "first 40 rows by name", rawPageUs);
  report("scanned main barcode (Edit1 + Enter) to a far row", scanUs, "barcode equality", rawEqualityUs);
  report("search window's choice of a far row", searchUs, "barcode equality", rawEqualityUs);
  std::printf("type-ahead reached FID %d\n", reached);
  std::printf("far rows of the name order, 20 random targets from the top (%d missed):\n", typeAheadMissed);
  reportSpread("  type-ahead in the name order", spreadOf(byName), rawFarSpread);
  reportSpread("  scanned main barcode", spreadOf(byScan), rawFarSpread);
  reportSpread("  search window's choice", spreadOf(byChoice), rawFarSpread);
  std::printf("  (raw: the row by its key and the pages before and after it by name)\n");
  std::printf(
      "title clicks at the top of the list, 5 each (raw: the same row and pages through the column's index):\n");
  for (const Click& click : clicks) reportSpread(qPrintable(QStringLiteral("  ") + click.title), click.list, click.raw);
  std::printf(
      "scrolled the whole list to its end (%d reads by the loop, the rest by the grid) in %lld ms, %d rows held (cap "
      "%d)\n",
      pages, static_cast<long long>(scrollMs), goods.rowCount(), catalog::GoodsListModel::kCap);
  std::printf("resident: unscrolled %lld KiB, scrolled to the end %lld KiB, growth %lld KiB\n",
              static_cast<long long>(rssUnscrolled), static_cast<long long>(rssScrolled),
              static_cast<long long>(rssScrolled - rssUnscrolled));
  // Ceilings with ten times room over the measured figures.
  const bool ok = openUs < 1000000 && titleUs < 500000 && scanUs < 500000 && searchUs < 500000 &&
                  typeAheadUs < 500000 && rssScrolled - rssUnscrolled < 150 * 1024 &&
                  goods.rowCount() <= catalog::GoodsListModel::kCap && typeAheadMissed == 0;
  return ok ? 0 : 1;
}
