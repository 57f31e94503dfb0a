// The stocktakings list's core: a new document and a copy prepared, the period and warehouse filters, the lines of
// one or all stocktakings, and the delete of an unposted one.
#include "inventory/stocktaking_list.h"
#include "inventory/stocktaking_fixture.h"
#include "inventory/stocktaking_posting.h"
#include "shell/keyed_cursor.h"

#include <gtest/gtest.h>

namespace inventorytest {
namespace {

// Adds the firm and warehouse settings, which the base fixture leaves unset.
class StocktakingList : public StocktakingFixture {
 protected:
  StocktakingList() {
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QStringLiteral("0");
  }
  // A saved (or posted) stocktaking of two lines dated `date` in `warehouse`.
  qint64 saved(const QDate& date, int warehouse, bool post) {
    // All calls share the one document, so prepareNew must come first to drop the previous lines
    // and number. It also sets today's date, so the wanted date and warehouse are assigned after
    // it.
    stock::prepareNew(context, document);
    document.header.date = date;
    document.header.warehouse = warehouse;
    // Real names replace the generated ones, and tea goes in before coffee, so a result in name
    // order (Кофе, Чай) differs from the order of entry.
    addLine(kTea, "10", "11").name = QStringLiteral("Чай");
    addLine(kCoffee, "4", "4").name = QStringLiteral("Кофе");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns the number.
    EXPECT_EQ(post ? stock::postCommand(context, document) : stock::SaveInv(context, document),
              stock::StocktakingOutcome::Done);
    return document.header.id;
  }
};

TEST_F(StocktakingList, NewAndCopyArePreparedForTheWindow) {
  // Both flags start as true, so finding them false proves that prepareNew cleared them.
  services.session.inv_saved = services.session.inv_posted = true;
  stock::prepareNew(context, document);
  EXPECT_FALSE(services.session.inv_saved);
  EXPECT_FALSE(services.session.inv_posted);
  EXPECT_EQ(document.header.basis, stock::kPlannedBasis);
  EXPECT_EQ(document.header.author, QStringLiteral("Кладовщик"));
  EXPECT_EQ(document.header.firm, 1);
  EXPECT_EQ(document.header.firmCode, QStringLiteral("1"));
  EXPECT_EQ(document.header.warehouseName, QStringLiteral("Основной склад"));
  EXPECT_EQ(document.header.date, QDate::currentDate());
  EXPECT_TRUE(document.lines.empty());

  // The source is posted and two days old, so the cleared posted flag and the zero number checked
  // below must come from prepareCopy.
  const qint64 source = saved(QDate::currentDate().addDays(-2), kWarehouse, true);
  stock::prepareCopy(context, document, source);
  EXPECT_FALSE(services.session.inv_posted);
  EXPECT_EQ(document.header.id, 0);
  ASSERT_EQ(document.lines.size(), 2u);
  EXPECT_EQ(document.lines[0].name, QStringLiteral("Кофе"));  // name order
  EXPECT_EQ(document.lines[1].counted, money("11"));
  const qint64 copiedKey = document.lines[0].id;
  // The copied line has a key that no stored line uses, so saving the copy can't collide with the
  // source's lines.
  EXPECT_EQ(count(QStringLiteral("select count(*) from TINVS where FID = ?"), {copiedKey}), 0);
  stock::prepareCopy(context, document, 999);  // none such: a header alone
  EXPECT_TRUE(document.lines.empty());
}

TEST_F(StocktakingList, PeriodWarehouseAndLines) {
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Магазин', '')"));
  const QDate today = QDate::currentDate();
  // The three dates are 40 days ago, yesterday and today, so each period below takes in a known
  // part of them.
  const qint64 old = saved(today.addDays(-40), kWarehouse, false);
  const qint64 recent = saved(today.addDays(-1), kWarehouse, false);
  const qint64 shop = saved(today, 2, false);
  db().exec(QStringLiteral("update TINV set FREG = 2 where FID = ?"), {shop});  // a technical one

  const auto numbers = [&](const stock::StocktakingPeriod& period) {
    std::vector<qint64> ids;
    for (const stock::StocktakingListRow& row : stock::stocktakingsOf(db(), period)) ids.push_back(row.id);
    return ids;
  };
  // The stocktaking dated today is found, so the period includes its last day. The vectors are
  // compared in order, which also pins the older one first.
  EXPECT_EQ(numbers({today.addDays(-7), today, std::nullopt}), (std::vector<qint64>{recent, shop}));
  EXPECT_EQ(numbers({today.addDays(-7), today, 2}), (std::vector<qint64>{shop}));
  EXPECT_EQ(numbers({today.addDays(-60), today.addDays(-30), std::nullopt}), (std::vector<qint64>{old}));

  // With a number given the dates stay empty, and the lines are chosen by that stocktaking alone.
  shell::KeyedCursor one(db(), stock::stocktakingLinesSource(recent, {}, {}, QStringLiteral("FDESCR")));
  const std::vector<shell::CursorRow> lines = one.first(10);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].values[2].toString().trimmed(), QStringLiteral("Кофе"));
  // All of the period but the technical one.
  shell::KeyedCursor all(db(), stock::stocktakingLinesSource(std::nullopt, today.addDays(-7), today));
  // The period holds two stocktakings of two lines each; leaving out the one with FREG 2 gives 2
  // lines instead of 4. The header list above still shows it.
  EXPECT_EQ(all.first(10).size(), 2u);
  // An order that is no column of the grid falls back to the key's.
  EXPECT_TRUE(stock::stocktakingLinesSource(recent, {}, {}, QStringLiteral("FID; drop table TINV")).order.isEmpty());
}

TEST_F(StocktakingList, DeletesOnlyAnUnpostedStocktaking) {
  const qint64 posted = saved(QDate::currentDate(), kWarehouse, true);
  services.session.inv_posted = false;
  const qint64 unposted = saved(QDate::currentDate(), kWarehouse, false);
  // A refusal is reported as false, not thrown; the counts below confirm that the posted header
  // and both its lines remain.
  EXPECT_FALSE(stock::deleteUnposted(db(), posted));
  EXPECT_TRUE(stock::deleteUnposted(db(), unposted));
  db().rollback();  // what the delete committed stays
  EXPECT_EQ(rows(QStringLiteral("select FID from TINV")), std::to_string(posted));
  EXPECT_EQ(count(QStringLiteral("select count(*) from TINVS where FNUMDOC = ?"), {unposted}), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from TINVS where FNUMDOC = ?"), {posted}), 2);

  // A failure half way takes the header back too.
  failOn(QStringLiteral("TINVS"), QStringLiteral("before delete"));
  // The trigger fires only on deletes from TINVS, so this new stocktaking can still be saved with
  // its lines.
  const qint64 again = saved(QDate::currentDate(), kWarehouse, false);
  // The counts that follow use the same connection, so they would see a half-done delete if the
  // failure had left its transaction open. One header and two lines mean it was undone before the
  // error reached the caller.
  EXPECT_THROW(stock::deleteUnposted(db(), again), shell::DbError);
  EXPECT_EQ(count(QStringLiteral("select count(*) from TINV where FID = ?"), {again}), 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from TINVS where FNUMDOC = ?"), {again}), 2);
}

}  // namespace
}  // namespace inventorytest
