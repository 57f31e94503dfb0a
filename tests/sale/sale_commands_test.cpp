// The sale window's commands without a screen: the shipment-list and store-sales loads (good and damaged files), the
// weight for a paid sum, the package stamp, deleting sold barcodes and queueing the register receipt again.
#include "sale/sale_commands.h"
#include "catalog/catalog_csv.h"
#include "fiscal/devices.h"
#include "sale_fixture.h"
#include "support/program_folder.h"

#include <QFile>
#include <QTemporaryDir>

namespace saletest {
namespace {

// Each test loads or edits through a desk of its own, on the inherited database and context, and
// reads the result back with cell(). Row 0 of the document is not a sale line: lines start at row
// 1 and rowCount() counts row 0 too, so one loaded line gives a count of 2.
class SaleCommands : public SaleFixture {
 protected:
  SaleCommands() {
    // The price 80, cost 50 and warehouse 2 are what the load tests expect to be taken from the
    // catalogue, or overridden by the file.
    testsupport::addGoods(db(), testsupport::GoodsRow(15, QStringLiteral("Сок яблочный"), 80)
                                    .withCost(50)
                                    .withWarehouse(2)
                                    .withUnit(QStringLiteral("л")));
    db().commit();
    // The desk has its own document, apart from the fixture's, so the header values prepared there
    // have to be copied over.
    desk.document.VLE = document.VLE;
  }
  // Writes the bytes untouched, so a test decides the line endings and encoding itself. The file
  // is closed when the helper returns, before a reader opens it.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = folder.path() + u'/' + name;
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return path;
  }
  QString cell(int row, int column) { return desk.document.cell(row, column); }

  QTemporaryDir folder;
  sale::SaleDesk desk{context, {}};
};

TEST_F(SaleCommands, ShipmentListLinesJoinTheSaleFromTheCatalogue) {
  // A line already in the sale shows that loaded lines are added after it and numbered on from it.
  desk.document.appendLine();
  desk.document.setCell(1, sale::ColGoods, QStringLiteral("5"));
  desk.document.setCell(1, sale::ColQuantity, QStringLiteral("1"));
  desk.document.setCell(1, sale::ColPrice, QStringLiteral("100"));
  // Brings this line's 100 into the totals, which the last check of the test counts on.
  desk.recalculate(1);
  desk.document.decimalSeparator = u',';
  // The form written until now (a point) and the list file's own (the
  // system's comma), the last ";" left off: both read, both shown with the
  // sale's separator.
  const QString path = file(QStringLiteral("list.txo"), "15;2;3.5;\r\n6;1;2,25\n");
  sale::appendShipmentLines(desk, sale::readShipmentList(db(), path));
  // Row 0, the line entered by hand and the two from the file.
  ASSERT_EQ(desk.document.rowCount(), 4);
  EXPECT_EQ(cell(2, sale::ColNumber), QStringLiteral("2"));
  EXPECT_EQ(cell(2, sale::ColGoods), QStringLiteral("15"));
  EXPECT_EQ(cell(2, sale::ColName), QStringLiteral("Сок яблочный"));
  EXPECT_EQ(cell(2, sale::ColPacks), QStringLiteral("2"));
  EXPECT_EQ(cell(2, sale::ColQuantity), QStringLiteral("3,5"));
  // 3.5 × the catalogue price 80 = 280; the cost sum is 3.5 × 50 = 175. The file itself gives only
  // goods, packs and quantity.
  EXPECT_EQ(cell(2, sale::ColSum), QStringLiteral("280"));
  EXPECT_EQ(cell(2, sale::ColCostSum), QStringLiteral("175"));
  EXPECT_EQ(cell(2, sale::ColWarehouse), QStringLiteral("2"));
  EXPECT_EQ(cell(3, sale::ColQuantity), QStringLiteral("2,25"));
  EXPECT_EQ(cell(3, sale::ColSum), QStringLiteral("562,5"));
  // 100 + 280 + 562.5: the total covers the earlier line as well as the loaded ones.
  EXPECT_EQ(desk.state.totals->e_sum_r, QStringLiteral("942,5"));
}

// A reader throws LoadRefused at a bad line instead of returning the good lines around it, so the
// append step never gets part of a file.
TEST_F(SaleCommands, ADamagedFileIsRefusedWholeNamingItsLine) {
  struct Case {
    const char* name;
    QByteArray bytes;
    // Chooses the reader: store sales when true, the shipment list when false.
    bool store;
    const char* line;
  };
  QByteArray storeGood = "1;15;x;л;1;2;80;160;50;100;;77;0;0;0;9;;15;0;0;;\r\n";
  // Lines are counted from 1 in the message, and a field that is missing is told apart from one
  // that is there but blank. A field of spaces counts as blank too.
  const Case cases[] = {
      {"letters.txo", "15;1;2;\r\nabc;1;2;\r\n", false, "строка 2"},
      {"gone.txo", "15;1;2;\r\n999;1;2;\r\n", false, "строка 2"},
      {"quantity.txo", "15;1;два;\r\n", false, "строка 1"},
      // Cut short or left empty, a line was read as a quantity of 0.
      {"cut.txo", "15;1;2;\r\n15;1\r\n6;1;2;\r\n", false, "строка 2: полей 2 из 3"},
      {"key-only.txo", "15;1;2;\r\n15\r\n", false, "строка 2: полей 1 из 3"},
      {"no-quantity.txo", "15;1;2;\r\n6;1;;\r\n15;1;2;\r\n", false, "строка 2: поле 3 (количество) пустое"},
      {"no-packs.txo", "15; ;2;\r\n", false, "строка 1: поле 2 (упаковки) пустое"},
      {"sr1-short.csv", storeGood + "1;15;x;\r\n", true, "строка 2"},
      {"sr1-price.csv", "1;15;x;л;1;2;abc;160;50;100;;77;0;0;0;9;;15;0;0;;\r\n", true, "строка 1"},
  };
  for (const Case& c : cases) {
    const QString path = file(QString::fromLatin1(c.name), c.bytes);
    try {
      if (c.store)
        sale::readStoreSales(db(), path);
      else
        sale::readShipmentList(db(), path);
      // Reached only when the reader returned without throwing; the remaining cases still run.
      ADD_FAILURE() << c.name << " was loaded";
    } catch (const sale::LoadRefused& refused) {
      // The message must name both the file and the line.
      EXPECT_TRUE(refused.text().contains(QString::fromLatin1(c.name))) << refused.text().toStdString();
      EXPECT_TRUE(refused.text().contains(QString::fromUtf8(c.line))) << refused.text().toStdString();
    }
  }
  EXPECT_TRUE(desk.document.isEmpty());
}

TEST_F(SaleCommands, StoreSalesKeepTheOtherStoresPricesAndTakeTheWarehouseFromTheCatalogue) {
  // The name and the price 75 differ from the catalogue's for goods 15, so the checks can tell
  // which source was used. The name is encoded as Windows-1251, since the reader decodes the file
  // from it.
  QByteArray line = "1;15;" + catalog::encodeWindows1251(QStringLiteral("Сок из другого магазина")) +
                    ";л;1;2;75;150;50;100;SN1;77;0;0;0;9;;15;0;0;;\r\n";
  const QString path = file(QStringLiteral("sr1-01012026.csv"), line);
  sale::appendStoreSales(desk, sale::readStoreSales(db(), path));
  ASSERT_EQ(desk.document.rowCount(), 2);
  EXPECT_EQ(cell(1, sale::ColName), QStringLiteral("Сок из другого магазина"));
  EXPECT_EQ(cell(1, sale::ColPrice), QStringLiteral("75"));
  // 2 × 75 from the file; the catalogue price would give 160.
  EXPECT_EQ(cell(1, sale::ColSum), QStringLiteral("150"));
  EXPECT_EQ(cell(1, sale::ColCodes), QStringLiteral("SN1"));
  EXPECT_EQ(cell(1, sale::ColWarehouse), QStringLiteral("2"));  // never the document number 77
  EXPECT_EQ(desk.state.totals->e_sum_r, QStringLiteral("150"));
}

TEST_F(SaleCommands, WeightStampAndSoldBarcodes) {
  // 100 / 37 = 2.7027…, rounded to three decimals.
  EXPECT_EQ(sale::weightForSum(QStringLiteral("100"), shell::Currency::fromInt(37)), shell::Currency::parse("2.703"));
  // A zero price gives a zero weight instead of a division by zero.
  EXPECT_EQ(sale::weightForSum(QStringLiteral("100"), shell::Currency()), shell::Currency());

  desk.document.appendLine();
  desk.document.setCell(1, sale::ColCodes, QStringLiteral("old"));
  const QDateTime moment(QDate(2026, 12, 12), QTime(10, 5, 7));
  // With the third argument true the stamp is refused and the codes cell keeps its text; with
  // false the moment replaces whatever was there.
  EXPECT_FALSE(sale::stampNewPackage(desk.document, 1, true, moment));
  EXPECT_EQ(cell(1, sale::ColCodes), QStringLiteral("old"));
  EXPECT_TRUE(sale::stampNewPackage(desk.document, 1, false, moment));
  EXPECT_EQ(cell(1, sale::ColCodes), QStringLiteral("12.12.2026 10:05:07"));

  int fid = 0;
  // The apostrophe in one code checks that it reaches the query as data and does not end a string
  // early.
  for (const char* code : {"111", "x'y", "222"})
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (?, '5', ?)"),
              {++fid, QString::fromLatin1(code)});
  // The list is split at ";", and the result is the number of rows deleted: two here, with 222
  // left.
  EXPECT_EQ(sale::deleteSoldBarcodes(db(), QStringLiteral("111;x'y")), 2);
  EXPECT_EQ(count(QStringLiteral("TSHKOD")), 1);
}

TEST_F(SaleCommands, RegisterReceiptAgainIsQueuedForThePrintService) {
  // A posted sale (FREG1 1) whose FREG3 is still 0; queueing the receipt shows as FREG3 turning 1.
  db().exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FREG1, FREG3) values (1, '42', 1, 0)"));
  db().commit();
  services.settings.vbs_save = true;
  services.settings.vbs_on = true;
  services.settings.checkfr = true;
  // Declared before the devices so that the folder outlives them.
  testsupport::TemporaryProgramFolder devicesFolder{false};
  fiscal::Devices devices{fiscal::DeviceEnvironment{devicesFolder.path() + QStringLiteral("devices/"), {}, {}}};
  fiscal::DeviceState state;
  fiscal::FiscalContext fiscal{services, devices, state, {}, {}};
  const sale::ReceiptRepeat repeat = sale::repeatRegisterReceipt(fiscal, QStringLiteral("42"), false);
  // Queueing only marks the row and tells the caller to start the print service; nothing is
  // printed by the call itself.
  EXPECT_TRUE(repeat.queued);
  EXPECT_TRUE(repeat.startPrintService);
  EXPECT_FALSE(repeat.printed);
  EXPECT_EQ(value(QStringLiteral("select FREG3 from TJRASCHOD where FNUMDOC = '42'")).toInt(), 1);
}

}  // namespace
}  // namespace saletest
