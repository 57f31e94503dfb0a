// Times the goods list window on the shop database: opening, reaching a far row, memory after scrolling to the end.
#include "bench/shop_data.h"
#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "catalog/ui/spr_nom.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <cstdio>
#include <functional>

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

void report(const char* what, qint64 us, const char* raw, qint64 rawUs) {
  std::printf("%-58s %8lld us  | raw %-34s %6lld us  ratio %6.1f\n", what, static_cast<long long>(us), raw,
              static_cast<long long>(rawUs), rawUs > 0 ? double(us) / double(rawUs) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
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
                  goods.rowCount() <= catalog::GoodsListModel::kCap;
  return ok ? 0 : 1;
}
