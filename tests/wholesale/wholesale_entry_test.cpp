// Goods entry of the wholesale document by code: the kinds of code, repeats, the time lock, the warehouse rule, the
// stock warning and the client card.
#include "wholesale_fixture.h"

#include "wholesale/wholesale_totals.h"

namespace wholesaletest {
namespace {

using shell::Currency;
using namespace wholesale;

class WholesaleEntryTest : public WholesaleFixture {
 protected:
  WholesaleEntryTest() {
    using testsupport::GoodsRow;
    addGoods(GoodsRow(123, QStringLiteral("Сыр весовой"), 500).withUnit(QStringLiteral("кг")), 400);
    addGoods(GoodsRow(7, QStringLiteral("Мука"), 50).withBarcode(QStringLiteral("4600000000017")), 40);
    addGoods(GoodsRow(8, QStringLiteral("Соль"), 20).withWarehouse(2), 15);
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, '6', '2000000000015')"));
    db().exec(QStringLiteral("insert into TFASOVKA (FID, FTOVAR, FKOLVO, FSHKOD) values (1, 6, 750, '9900777000001')"));
    db().exec(QStringLiteral("insert into TVIP (FID, FSHKOD, FSKIDKA, FSKIDKAM) values (4, '9990000000001', 3, 10)"));
    db().commit();
    services.settings.nomess = true;
    // Stock everywhere, so that only the tests about it meet the warning.
    for (const int goods : {5, 6, 7, 8, 123}) testsupport::addLedgerRow(db(), goods, kWarehouse, 1, 100);
    db().commit();
  }
};

TEST_F(WholesaleEntryTest, CodesOfEveryKindAddTheirGoods) {
  struct Case {
    const char* code;
    int goods;  // 0: nothing added
    const char* quantity;
    bool notFoundAsked;
  };
  const Case cases[] = {
      {"4600000000017", 7, "1", false},        // main barcode
      {"2000000000015", 6, "1", false},        // extra barcode
      {"9800123012345", 123, "1.234", false},  // weight label
      {"9900123012345", 123, "1", false},      // piece label
      {"0100005010000", 5, "1", false},        // "01" is a label prefix
      {"9900777000001", 6, "0.75", false},     // packing label: 750 g
      {"2200005001000", 0, "", true},          // 22 is no label: an unknown barcode
      {"98ab123012345", 0, "", true},          // letters where the goods key stands
      {"9990000000999", 0, "", false},         // an unknown card changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    document.clearLines();
    asked.clear();
    entry.SHKOD_V(QString::fromLatin1(c.code));
    EXPECT_EQ(!asked.isEmpty(), c.notFoundAsked);
    if (c.goods == 0) {
      EXPECT_TRUE(document.isEmpty());
      continue;
    }
    ASSERT_EQ(document.rowCount(), 2);
    EXPECT_EQ(document.cell(1, ColGoods), QString::number(c.goods));
    EXPECT_EQ(document.cell(1, ColQuantity), QString::fromLatin1(c.quantity));
  }
}

TEST_F(WholesaleEntryTest, RepeatsMergeByUnitUnlessSerialNumbers) {
  entry.SHKOD_V(QStringLiteral("4600000000017"));
  entry.SHKOD_V(QStringLiteral("4600000000017"));
  entry.SHKOD_V(QStringLiteral("9900777000001"));
  entry.SHKOD_V(QStringLiteral("9900777000001"));
  ASSERT_EQ(document.rowCount(), 3);
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("2"));
  EXPECT_EQ(document.cell(2, ColQuantity), QStringLiteral("1.5"));  // kilograms add up
  EXPECT_EQ(document.opt_total, Currency::fromDouble(2 * 40 + 1.5 * 70));

  services.settings.nomess = false;
  answer = true;  // "Ошиблись?" Yes: nothing changes
  entry.SHKOD_V(QStringLiteral("4600000000017"));
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("2"));
  EXPECT_EQ(asked.last(), QStringLiteral("Мука") + context.mess(3, 44));
  answer = false;
  entry.SHKOD_V(QStringLiteral("4600000000017"));
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("3"));
  EXPECT_TRUE(entry.state.repeat_line);

  services.settings.usn = true;
  entry.SHKOD_V(QStringLiteral("4600000000017"));
  EXPECT_EQ(document.rowCount(), 4);
}

TEST_F(WholesaleEntryTest, TheTimeLockHoldsOutsideItsHours) {
  shell::Settings& s = services.settings;
  s.acontr = true;
  s.sklad2 = QString::number(kWarehouse);
  struct Case {
    int atime2, atime1, hour;
    bool locked;
  };
  const Case cases[] = {{22, 22, 12, true}, {8, 20, 12, false}, {8, 20, 20, true}, {8, 20, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.atime2 << "-" << c.atime1 << " at " << c.hour);
    s.atime2 = c.atime2;
    s.atime1 = c.atime1;
    entry.hooks.now = [&c] { return QDateTime(QDate(2026, 1, 5), QTime(c.hour, 30)); };
    document.clearLines();
    said.clear();
    entry.vibor(Currency::fromInt(1), QStringLiteral("5"));  // goods 5 lies in the locked warehouse
    EXPECT_EQ(document.isEmpty(), c.locked);
    EXPECT_EQ(said.contains(context.mess(3, 60)), c.locked);
  }
}

TEST_F(WholesaleEntryTest, TypedKeysAndTheWarehouseRule) {
  // Leading zeros are dropped; without the dialog a typed key counts one.
  entry.vibor(Currency::fromInt(1), QStringLiteral("005"));
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.cell(1, ColGoods), QStringLiteral("5"));
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("1"));
  entry.vibor(Currency::fromInt(1), QStringLiteral("5"));
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("2"));
  EXPECT_TRUE(entry.state.add_to_line);

  services.settings.msklad = true;
  entry.vibor(Currency::fromInt(1), QStringLiteral("8"));  // goods of warehouse 2
  EXPECT_EQ(said.last(), context.mess(3, 74));
  EXPECT_EQ(document.rowCount(), 2);

  // The dialog, when there is one, is asked for the quantity.
  services.settings.msklad = false;
  QuantityRequest seen;
  entry.hooks.quantityDialog = [&](const QuantityRequest& request) {
    seen = request;
    document.setCell(request.row, ColQuantity, QStringLiteral("4"));
    entry.recalculate(request.row);
  };
  entry.vibor(Currency::fromInt(1), QStringLiteral("6"));
  EXPECT_EQ(seen.goods, QStringLiteral("6"));
  EXPECT_EQ(seen.colour, QuantityColour::Fuchsia);
  EXPECT_EQ(document.cell(2, ColSum), QStringLiteral("280"));

  document.opt_posted = true;
  EXPECT_EQ(entry.vibor(Currency::fromInt(1), QStringLiteral("7")).outcome, AddOutcome::Refused);
  EXPECT_EQ(said.last(), context.mess(3, 17));
}

TEST_F(WholesaleEntryTest, TheStockWarningReadsTheDocumentsWarehouse) {
  addGoods(testsupport::GoodsRow(9, QStringLiteral("Перец"), 30).withBarcode(QStringLiteral("4600000000024")), 25);
  testsupport::addLedgerRow(db(), 9, 2, 1, 50);  // stock elsewhere only
  db().commit();
  entry.SHKOD_V(QStringLiteral("4600000000024"));
  EXPECT_EQ(asked, QStringList{context.mess(41, 7)});
  EXPECT_EQ(document.rowCount(), 2);  // it warns, it does not refuse
  EXPECT_TRUE(logText().contains(QStringLiteral(" - 9")));

  asked.clear();
  document.clearLines();
  document.CBx_v_p = 1;  // a return brings goods in
  entry.SHKOD_V(QStringLiteral("4600000000024"));
  EXPECT_TRUE(asked.isEmpty());

  document.clearLines();
  document.CBx_v_p = 0;
  services.settings.stop_ost = true;
  entry.SHKOD_V(QStringLiteral("4600000000024"));
  EXPECT_EQ(asked, QStringList{context.mess(3, 40)});
}

TEST_F(WholesaleEntryTest, ACardLowersTheGoodsWithTheirOwnDiscount) {
  db().exec(QStringLiteral("update TNOMENKL set FSKIDKA = 10 where FID = 5"));
  db().commit();
  addLine(5, QStringLiteral("2"));
  addLine(7, QStringLiteral("1"));
  entry.SHKOD_V(QStringLiteral("9990000000001"));
  EXPECT_EQ(document.cell(1, ColPrice), QStringLiteral("108"));  // 120 less 10 %
  EXPECT_EQ(document.cell(1, ColDiscount), QStringLiteral("24"));
  EXPECT_EQ(document.cell(2, ColPrice), QStringLiteral("50"));
  ASSERT_TRUE(document.card.has_value());
  EXPECT_EQ(document.card->discount, Currency::fromInt(24));
  // The card's total grows at posting, not here.
  EXPECT_EQ(value(QStringLiteral("select FSKIDKAM from TVIP where FID = 4")).toDouble(), 10.0);
}

}  // namespace
}  // namespace wholesaletest
