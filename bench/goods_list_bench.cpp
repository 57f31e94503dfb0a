// Times the goods list's statements on 200,000 goods in 2,000 groups.
#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "catalog/ui/spr_nom.h"
#include "shell/shell_services.h"
#include "support/test_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Best of a few rounds, in microseconds.
qint64 best(const std::function<void()>& work, int rounds = 5) {
  qint64 result = -1;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    const qint64 us = timer.nsecsElapsed() / 1000;
    if (result < 0 || us < result) result = us;
  }
  return result;
}

// Opening a list: the statement runs and the grid's first page is fetched.
void openPage(shell::Db& db, const catalog::GoodsListQuery& q) {
  QSqlQuery query = db.exec(q.sql(), q.values());
  for (int i = 0; i < 40 && query.next(); ++i) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  QElapsedTimer fill;
  fill.start();
  db.exec(QStringLiteral(
      "execute block as declare i integer = 1; begin "
      "while (i <= 2000) do begin insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (:i, :i, 'Группа ' || :i, 0); "
      "i = i + 1; end "
      "i = 1; while (i <= 200000) do begin "
      "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FSHKOD, FSROK, FUD, FSKLAD) values (:i, :i, "
      "mod(:i, 2000) + 1, 'Товар ' || mod(:i * 7919, 200003), 'шт.', '46' || lpad(:i, 11, '0'), "
      "iif(mod(:i, 3) = 0, 'marka;', '_'), iif(mod(:i, 50) = 0, 1, 0), mod(:i, 5) + 1); "
      "if (mod(i, 10) = 0) then insert into TSHKOD (FID, FKOD, FSHKOD) values (:i, :i, 'X' || :i); "
      "i = i + 1; end end"));
  db.commit();
  std::printf("filled 200,000 goods, 2,000 groups in %lld ms\n", static_cast<long long>(fill.elapsed()));

  const catalog::GoodsListQuery opening = catalog::openingGoodsList();
  const catalog::GoodsListQuery group = catalog::groupFilter(false, 1234, false, {});
  const qint64 listUs = best([&] { openPage(db, opening); });
  const qint64 groupUs = best([&] { openPage(db, group); });
  const qint64 groupAllUs = best([&] {
    QSqlQuery query = db.exec(group.sql(), group.values());
    while (query.next()) {
    }
  });
  const qint64 sortUs = best([&] { openPage(db, *catalog::sortedBy(opening, QStringLiteral("FKOD"))); });
  const qint64 extraUs = best([&] { catalog::findByBarcode(db, opening, QStringLiteral("X150010")); });
  const qint64 mainUs = best([&] { catalog::findByBarcode(db, opening, QStringLiteral("4600000123457")); });
  const qint64 missUs = best([&] { catalog::findByBarcode(db, opening, QStringLiteral("999")); });
  const qint64 startingUs =
      best([&] { catalog::findByTypeAhead(db, opening, QStringLiteral("FDESCR"), QStringLiteral("Товар 1999")); });
  const qint64 containingUs = best([&] {
    db.scalar(QStringLiteral("select first 1 FID from TNOMENKL where FUD<>1 and FDESCR containing ? order by FDESCR"),
              {QStringLiteral("ар 1999")});
  });
  const qint64 containingAllUs = best([&] {
    QSqlQuery query =
        db.exec(QStringLiteral("select FID from TNOMENKL where FDESCR containing ?"), {QStringLiteral("99917")});
    while (query.next()) {
    }
  });

  // The window's own rows: opening, a group, and a slice of a type-ahead search.
  catalog::GoodsListModel model(db);
  const qint64 modelUs = best([&] { model.open(opening); });
  const qint64 modelGroupUs = best([&] { model.open(group); });
  model.open(opening);
  qint64 slowestSliceUs = 0;
  int slices = 0;
  for (bool more = true; more; ++slices) {
    QElapsedTimer slice;
    slice.start();
    more = model.fetchRows(1024);
    slowestSliceUs = std::max<qint64>(slowestSliceUs, slice.nsecsElapsed() / 1000);
  }
  const qint64 lastKey =
      db.scalar(QStringLiteral("select first 1 FID from TNOMENKL where FUD<>1 order by FDESCR desc")).toLongLong();
  QElapsedTimer deep;
  model.open(opening);
  deep.start();
  const int deepRow = model.locate(static_cast<int>(lastKey));
  const qint64 deepUs = deep.nsecsElapsed() / 1000;

  // The window as the menu opens it, and a group filter from its group list.
  shell::ShellServices services(db);
  services.session.rights = 7;
  services.settings.sklad = QStringLiteral("1");
  catalog::Tf_spr_nom window(shell::FormEnvironment{}, services);
  const qint64 windowUs = best([&] { window.openFromMenu(7, QPoint(0, 0)); });
  const qint64 windowGroupUs = best([&] {
    if (window.groupFilterOn()) window.MenuItem9Click();
    window.selectGroupRow(1234);
    window.MenuItem9Click();
  });

  std::printf("the goods list window opened from the menu: %lld us; group filter on: %lld us\n",
              static_cast<long long>(windowUs), static_cast<long long>(windowGroupUs));
  std::printf("list (FUD<>1 by name), first page: %lld us\n", static_cast<long long>(listUs));
  std::printf(
      "goods list rows: opening %lld us, group %lld us; whole list in %d slices of 1024 rows, slowest %lld us\n",
      static_cast<long long>(modelUs), static_cast<long long>(modelGroupUs), slices,
      static_cast<long long>(slowestSliceUs));
  std::printf("moving to the last row by name (row %d): %lld us\n", deepRow, static_cast<long long>(deepUs));
  std::printf("group filter, first page: %lld us; all its rows: %lld us\n", static_cast<long long>(groupUs),
              static_cast<long long>(groupAllUs));
  std::printf("title click on the code, first page: %lld us\n", static_cast<long long>(sortUs));
  std::printf("barcode search: extra %lld us, main %lld us, not found %lld us\n", static_cast<long long>(extraUs),
              static_cast<long long>(mainUs), static_cast<long long>(missUs));
  std::printf("name: STARTING WITH (index) %lld us; CONTAINING first by name %lld us, all matches %lld us\n",
              static_cast<long long>(startingUs), static_cast<long long>(containingUs),
              static_cast<long long>(containingAllUs));
  const bool ok = listUs < 300000 && groupUs < 100000 && extraUs < 10000 && mainUs < 10000 && missUs < 10000 &&
                  modelUs < 300000 && modelGroupUs < 100000 && windowUs < 300000;
  return ok ? 0 : 1;
}
