// The shipment list without a screen: recognition of scanned codes, the counting rules, typed keys and quantities,
// the time lock, the hand-overs as data and the shipment list file.
#include "wholesale_fixture.h"

#include "receipt/receipt_document.h"
#include "sale/sale_commands.h"
#include "sale/sale_desk.h"
#include "support/small_disk.h"
#include "wholesale/shipment_handover.h"
#include "wholesale/shipment_list.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace wholesaletest {
namespace {

using shell::Currency;
using shipment::Outcome;

Currency amount(const char* text) { return *Currency::parse(QString::fromUtf8(text)); }

class ShipmentListTest : public WholesaleFixture {
 protected:
  ShipmentListTest() {
    using testsupport::GoodsRow;
    addGoods(GoodsRow(123, QStringLiteral("Сыр"), 300).withCost(200).withUnit(QStringLiteral("кг")), 250);
    addGoods(GoodsRow(7, QStringLiteral("Вода"), 30).withCost(20).withBarcode(QStringLiteral("4601234567890")), 25);
    addGoods(GoodsRow(8, QStringLiteral("Снятое"), 10).withBarcode(QStringLiteral("4609999999990")), 9);
    db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 8"));
    // A package label of tea that also stands as an extra barcode: it must count once.
    label(1, QStringLiteral("9812345678901"), 5, 2000);
    label(2, QStringLiteral("9812345678902"), 6, 1500);
    label(3, QStringLiteral("9990000000001"), 6, 1000);
    extra(1, QStringLiteral("5"), QStringLiteral("9812345678901"));
    extra(2, QStringLiteral("5"), QStringLiteral("2100000000001"));
    extra(3, QStringLiteral("7"), QStringLiteral("9990000000001"));
    db().commit();
  }
  void label(int fid, const QString& code, int goods, double grams) {
    db().exec(QStringLiteral("insert into TFASOVKA (FID, FTOVAR, FKOLVO, FSHKOD) values (?, ?, ?, ?)"),
              {fid, goods, grams, code});
  }
  void extra(int fid, const QString& goods, const QString& code) {
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (?, ?, ?)"), {fid, goods, code});
  }
  shipment::ShipmentHooks hooks() {
    return {[this](const QString& caption, const QString& text) {
              asked << caption + u'|' + text;
              return answer;
            },
            [this](const QString& file) { sounds << file; },
            [this] { return clock; },
            {}};
  }

  QStringList sounds;
  QDateTime clock{QDate(2026, 3, 2), QTime(12, 0)};
  shipment::ShipmentList list{context, hooks()};
};

TEST_F(ShipmentListTest, ScannedCodesAreRecognisedInOrderAndCountOnce) {
  services.settings.s_warn = true;
  services.settings.fsound1 = QStringLiteral("warn.wav");
  struct Case {
    const char* code;
    const char* prefix;
    Outcome outcome;
    int goods;  // 0: no line
    const char* quantity;
  };
  const Case cases[] = {
      {"9800123012507", "98", Outcome::Added, 123, "1.25"},    // weight label: key 3-7, kg 8-12
      {"9900123012507", "98", Outcome::Added, 123, "1"},       // a piece code counts one
      {"9812345678901", "98", Outcome::Added, 5, "2"},         // package label, not its extra barcode too
      {"4601234567890", "98", Outcome::Added, 7, "1"},         // a catalogue barcode
      {"2100000000001", "21", Outcome::Added, 5, "1"},         // the scanner prefix's code, by its extra barcode
      {"9990000000001", "98", Outcome::Added, 7, "1"},         // "999" skips the package step
      {"9800999012507", "98", Outcome::NotFound, 0, nullptr},  // a weight code with an unknown key
      {"4609999999990", "98", Outcome::NotFound, 0, nullptr},  // deleted goods
      {"1234567890123", "98", Outcome::NotFound, 0, nullptr},  // unknown
      {"   ", "98", Outcome::Ignored, 0, nullptr},             // blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    shipment::ShipmentList fresh{context, hooks()};
    fresh.scannerPrefix = QString::fromUtf8(c.prefix);
    asked.clear();
    sounds.clear();
    EXPECT_EQ(fresh.SHKOD_V(QString::fromUtf8(c.code)), c.outcome);
    if (c.goods == 0) {
      EXPECT_TRUE(fresh.isEmpty());
      if (c.outcome == Outcome::NotFound) {
        EXPECT_EQ(sounds, QStringList{QStringLiteral("warn.wav")});
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().startsWith(context.mess(3, 43) + u'|'));
      }
      continue;
    }
    ASSERT_EQ(fresh.rowCount(), 1);
    EXPECT_EQ(fresh.rows()[0].goods, c.goods);
    EXPECT_EQ(fresh.rows()[0].packs, 1);
    EXPECT_EQ(fresh.rows()[0].quantity, amount(c.quantity));
    EXPECT_TRUE(asked.isEmpty());
  }
  // Too long for the code columns: no line, the warning.
  sounds.clear();
  EXPECT_EQ(list.SHKOD_V(QString(200, u'4')), Outcome::NotFound);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(sounds.size(), 1);
}

TEST_F(ShipmentListTest, RepeatedScansCountByTheUnit) {
  struct Case {
    const char* code;
    const char* quantity;  // after three scans
    bool everyScanALine;   // usn on
  };
  const Case cases[] = {
      {"9812345678902", "4.5", false},  // "кг": the package quantity each time
      {"9812345678901", "4", false},    // "шт.": 2, then one more each time
      {"9812345678901", "2", true},     // usn: a line each scan
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    services.settings.usn = c.everyScanALine;
    shipment::ShipmentList fresh{context, hooks()};
    for (int scan = 0; scan < 3; ++scan) fresh.SHKOD_V(QString::fromUtf8(c.code));
    ASSERT_EQ(fresh.rowCount(), c.everyScanALine ? 3 : 1);
    EXPECT_EQ(fresh.rows()[0].quantity, amount(c.quantity));
    EXPECT_EQ(fresh.rows()[0].packs, c.everyScanALine ? 1 : 3);
    EXPECT_EQ(fresh.cell(0, shipment::ColPacks), c.everyScanALine ? QStringLiteral("1") : QStringLiteral("3"));
  }
}

TEST_F(ShipmentListTest, TypedKeysGoThroughTheQuantityDialog) {
  EXPECT_EQ(list.vibor(QStringLiteral("0006")), Outcome::NeedsQuantity);
  EXPECT_EQ(list.request().goods, 6);
  EXPECT_EQ(list.request().name, QStringLiteral("Сахар"));
  EXPECT_EQ(list.request().colour, sale::QuantityColour::Fuchsia);
  EXPECT_EQ(list.enterQuantity(QStringLiteral("2,5")), Outcome::Added);
  EXPECT_EQ(list.vibor(QStringLiteral("5")), Outcome::NeedsQuantity);
  EXPECT_EQ(list.enterQuantity(QStringLiteral("3")), Outcome::Added);
  ASSERT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.cell(0, shipment::ColQuantity), QStringLiteral("2.5"));
  EXPECT_EQ(list.cell(1, shipment::ColName), QStringLiteral("Чай чёрный"));

  // Listed: "Ошиблись?" Yes leaves it; No opens the dialog, and a piece line grows by one.
  answer = true;
  EXPECT_EQ(list.vibor(QStringLiteral("5")), Outcome::Unchanged);
  EXPECT_EQ(asked.last(), context.mess(3, 45) + u'|' + QStringLiteral("Чай чёрный") + context.mess(3, 44));
  answer = false;
  EXPECT_EQ(list.vibor(QStringLiteral("5")), Outcome::NeedsQuantity);
  EXPECT_EQ(list.enterQuantity(QStringLiteral("7")), Outcome::Counted);
  EXPECT_EQ(list.rows()[1].quantity, Currency::fromInt(4));
  EXPECT_EQ(list.rows()[1].packs, 2);

  // A key that is no number, zeros only, unknown or deleted: no line.
  for (const char* bad : {"abc", "000", "999", "8"}) {
    SCOPED_TRACE(bad);
    answer = true;
    said.clear();
    EXPECT_NE(list.vibor(QString::fromUtf8(bad)), Outcome::NeedsQuantity);
    EXPECT_EQ(list.rowCount(), 2);
    if (QByteArray(bad) == "8") {
      EXPECT_EQ(said, QStringList{QStringLiteral("8-") + context.mess(3, 62)});
    }
  }
  // A bad quantity changes nothing.
  EXPECT_EQ(list.vibor(QStringLiteral("123")), Outcome::NeedsQuantity);
  said.clear();
  EXPECT_EQ(list.enterQuantity(QStringLiteral("-1")), Outcome::Refused);
  EXPECT_EQ(said.size(), 1);
  EXPECT_EQ(list.rowCount(), 2);
}

TEST_F(ShipmentListTest, TypedQuantitiesReadEitherMarkInAnyLocale) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"2,5", "2.5"},          {"2.5", "2.5"},       {" 3 ", "3"},     {"123456789", "123456789"}, {"0,0001", "0.0001"},
      {"1234567890", nullptr}, {"0", nullptr},       {"-1", nullptr},  {"abc", nullptr},           {"", nullptr},
      {"1,23456", nullptr},    {"1.000,5", nullptr}, {"1e3", nullptr},
  };
  const QLocale before;
  for (const QLocale& locale : {QLocale(QLocale::Russian), QLocale(QLocale::English)}) {
    QLocale::setDefault(locale);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " in " + locale.name().toStdString());
      const std::optional<Currency> read = shipment::readTypedQuantity(QString::fromUtf8(c.text));
      if (c.expected)
        EXPECT_EQ(read, amount(c.expected));
      else
        EXPECT_FALSE(read);
    }
  }
  QLocale::setDefault(before);
}

TEST_F(ShipmentListTest, TheTimeLockRefusesGoodsOfTheLockedWarehouse) {
  shell::Settings& s = services.settings;
  s.acontr = true;
  s.sklad2 = QStringLiteral("1");
  s.atime2 = 9;
  s.atime1 = 18;
  struct Case {
    int hour;
    int goods;
    bool refused;
  };
  const Case cases[] = {{20, 5, true}, {8, 5, true}, {10, 5, false}, {20, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    clock.setTime(QTime(c.hour, 30));
    shipment::ShipmentList fresh{context, hooks()};
    said.clear();
    EXPECT_EQ(fresh.vibor2(Currency::fromInt(1), c.goods), c.refused ? Outcome::Refused : Outcome::Added);
    EXPECT_EQ(fresh.isEmpty(), c.refused);
    EXPECT_EQ(said.contains(context.mess(3, 60)), c.refused);
  }
}

TEST_F(ShipmentListTest, DeletingKeepsTheNumbersAndTheNextLineTakesItsRow) {
  for (int goods : {5, 6, 7}) list.vibor2(Currency::fromInt(1), goods);
  list.currentRow = 1;
  EXPECT_TRUE(list.deleteCurrentRow());
  list.vibor2(Currency::fromInt(1), 123);
  QStringList numbers;
  for (int row = 0; row < list.rowCount(); ++row) numbers << list.cell(row, shipment::ColNumber);
  EXPECT_EQ(numbers, (QStringList{"1", "3", "3"}));
  // Typed over in the grid: a bad figure leaves the line.
  EXPECT_FALSE(list.editPacks(0, QStringLiteral("два")));
  EXPECT_FALSE(list.editQuantity(0, QStringLiteral("0")));
  EXPECT_TRUE(list.editQuantity(0, QStringLiteral("1,75")));
  EXPECT_EQ(list.rows()[0].quantity, amount("1.75"));
  EXPECT_EQ(list.rows()[0].packs, 1);
}

TEST_F(ShipmentListTest, HandOversFillTheTargetsAndOneBadRowStopsAll) {
  list.vibor2(amount("2.5"), 6);
  list.vibor2(Currency::fromInt(3), 7);
  const std::vector<shipment::ShipmentRow> before = list.rows();

  // The sale: the catalogue's prices, each line's sums, the totals.
  sale::SaleDesk desk{context, {}};
  shipment::fillSale(desk, shipment::checkedLines(db(), list.rows()));
  ASSERT_EQ(desk.document.rowCount(), 3);
  EXPECT_EQ(desk.document.cell(1, sale::ColName), QStringLiteral("Сахар"));
  EXPECT_EQ(desk.document.cell(1, sale::ColQuantity), QStringLiteral("2.5"));
  EXPECT_EQ(desk.document.cell(1, sale::ColSum), QStringLiteral("200"));
  EXPECT_EQ(desk.document.cell(2, sale::ColPacks), QStringLiteral("1"));
  EXPECT_EQ(desk.state.totals->e_sum_r, QStringLiteral("290"));

  // The receipt: purchase and retail prices the other way round, sums rounded by the box.
  db().exec(QStringLiteral("update TNOMENKL set FCENAZ = 10, FCENAR = 12.345 where FID = 6"));
  receipt::ReceiptDocument receiptDocument;
  shipment::fillReceiptLines(receiptDocument, shipment::checkedLines(db(), list.rows()), 2);
  ASSERT_EQ(receiptDocument.rowCount(), 3);
  EXPECT_EQ(receiptDocument.cell(1, receipt::ColPurchasePrice), QStringLiteral("10"));
  EXPECT_EQ(receiptDocument.cell(1, receipt::ColRetailPrice), QStringLiteral("12.345"));
  EXPECT_EQ(receiptDocument.cell(1, receipt::ColPurchaseSum), QStringLiteral("25"));
  EXPECT_EQ(receiptDocument.cell(1, receipt::ColRetailSum), QStringLiteral("30.86"));
  EXPECT_EQ(receiptDocument.cell(2, receipt::ColBarcode), QStringLiteral("4601234567890"));
  EXPECT_EQ(receiptDocument.cell(2, receipt::ColQuantity), QStringLiteral("3"));

  // Goods deleted since they were counted: nothing goes anywhere, the row is named.
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 7"));
  try {
    shipment::checkedLines(db(), list.rows());
    ADD_FAILURE() << "a deleted goods row was handed over";
  } catch (const shipment::HandoverRefused& refused) {
    EXPECT_TRUE(refused.text().startsWith(QStringLiteral("Строка 2 (код 7): товар удалён")));
  }
  ASSERT_EQ(list.rowCount(), static_cast<int>(before.size()));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(list.rows()[i].quantity, before[i].quantity);
}

TEST_F(ShipmentListTest, TheShipmentFileIsReadBackByTheSale) {
  list.vibor2(amount("3.75"), 6);
  list.vibor2(Currency::fromInt(1), 7);
  list.vibor2(Currency::fromInt(1), 7);
  // The quantity with the system's separator, as the list file's layout gives it.
  EXPECT_EQ(shipment::shipmentFileBytes(list.rows(), u','), QByteArray("6;1;3,75;\r\n7;2;2;\r\n"));
  EXPECT_EQ(shipment::shipmentFileBytes({}, u','), QByteArray());

  QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/list.txo");
  ASSERT_FALSE(shipment::writeShipmentFile(path, list.rows(), u','));
  const std::vector<sale::ShipmentLine> read = sale::readShipmentList(db(), path);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].goods, 6);
  EXPECT_EQ(read[0].quantity, QStringLiteral("3,75"));
  EXPECT_EQ(read[1].packs, QStringLiteral("2"));
  // Written anew, nothing of the earlier file left.
  ASSERT_FALSE(shipment::writeShipmentFile(path, {}, u','));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), 0);
  // A folder that is not there: the error, no file.
  const std::optional<QString> error =
      shipment::writeShipmentFile(folder.path() + QStringLiteral("/no/list.txo"), {}, u',');
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->startsWith(QStringLiteral("Файл отгрузки")));
}

// The shipment list written over an older ".txo" on a full disk used to
// leave an empty file and report success: the older list stays byte for
// byte, nothing is left beside it, and the message says why.
TEST_F(ShipmentListTest, TheShipmentFileOnAFullDiskKeepsTheOlderList) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QByteArray old = "6;1;3.75;\r\n";
  disk.fillHolding(QStringLiteral("list.txo"), old);
  list.vibor2(Currency::fromInt(2), 7);
  const std::optional<QString> error =
      shipment::writeShipmentFile(disk.file(QStringLiteral("list.txo")), list.rows(), u',');
  ASSERT_TRUE(error);
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("list.txo"), *error, old));
  disk.release();
  ASSERT_FALSE(shipment::writeShipmentFile(disk.file(QStringLiteral("list.txo")), list.rows(), u','));
  EXPECT_EQ(disk.read(QStringLiteral("list.txo")), QByteArray("7;1;2;\r\n"));
}

TEST_F(ShipmentListTest, TheTransferStandsOnTheStoresWarehouseLeavingReserveOnesOut) {
  // The warehouses 0 and 1 "Основной склад" have a blank profile.
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Резерв', 'reserv')"));
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (3, '3', 'Зал', 'hall')"));
  db().commit();
  struct Case {
    bool msklad;
    const char* sklad;
    const char* profile;
  };
  const Case cases[] = {
      {false, "3", "hall"}, {false, "2", "reserv"}, {false, "9", ""}, {false, "x", ""},
      {true, "3", "hall"},  {true, "2", ""},        {true, "9", ""},  // the first other one: warehouse 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(shipment::transferArrivalProfile(db(), c.msklad, QString::fromLatin1(c.sklad)),
              QString::fromUtf8(c.profile))
        << c.msklad << ' ' << c.sklad;
  db().exec(QStringLiteral("update TSKLAD set FMOL = 'first' where FID in (0, 1)"));
  EXPECT_EQ(shipment::transferArrivalProfile(db(), true, QStringLiteral("2")), QStringLiteral("first"));
}

}  // namespace
}  // namespace wholesaletest
