// The purchase, price and profit reports' data: settlements, procurement, repricing and profitability.
#include "reports/purchase_reports.h"
#include "catalog/catalog_csv.h"
#include "reports/group_report.h"
#include "reports/profitability.h"
#include "reports/settlements.h"
#include "shell/keyed_cursor.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>

using reports::Period;
using shell::Currency;
using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// The ten filled cells of a profitability row as the grid shows them.
QStringList profitCells(const reports::ProfitRow& row) {
  QStringList cells;
  // The loop ends at column 9; asking for column 10 gives an empty string, which the profitability
  // test checks separately.
  for (int column = 0; column < 10; ++column) cells << reports::profitCell(row, column);
  return cells;
}

const QDate kDay(2026, 4, 6);
// Both ends belong to the period: 6 to 12 April 2026. The tests rely on this by placing rows at
// kDay.addDays(6), which must count, and at kDay.addDays(7), which must not.
const Period kPeriod{kDay, kDay.addDays(6)};

// The text must be a valid amount, because the parse result is dereferenced without a check.
Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Builds a header with one line of quantity 1, whose purchase price is half of the sum. The sum is
// therefore the retail total and sum / 2 the purchase total: a receipt of 200 has a purchase sum
// of 100. Expected values throughout the tests depend on this ratio.
DocumentRow document(const QDate& date, double sum, int kind = 0, const QString& counterparty = QStringLiteral("K'1"),
                     int warehouse = 1) {
  DocumentRow d;
  d.date = date;
  d.kind = kind;
  d.counterparty = counterparty;
  d.warehouse = warehouse;
  d.lines = {LineRow{1, 1, sum / 2, sum, 0, {}}};
  return d;
}

// GoogleTest builds a new fixture object for each test, so every test fills a database member of
// its own and no rows carry over from one test to the next.
class PurchaseReports : public testing::Test {
 protected:
  shell::Db& db() { return database.db(); }

  // Turns the document number returned by addSale or addReceipt into the header's FID, which is
  // what orders refer to and what findings report. The table name is put in with arg because an
  // identifier can't be bound as a parameter.
  int headerKey(const QString& table, const QString& number) {
    return db().scalar(QStringLiteral("select FID from %1 where FNUMDOC = ?").arg(table), {number}).toInt();
  }
  // A cash order of the counterparty's short name paying a document.
  void addOrder(const QString& table, int document, double sum, const QDate& date, int warehouse = 1,
                const QString& name = QStringLiteral("O'Hara")) {
    // QString::arg replaces each %1, so the table name also selects the generator, for example
    // GEN_TKASSAP_ID. The order is tied to its document by FDOCSCLAD, and to the counterparty by
    // the short name in FPOST, whereas documents carry the code. Tests pass 0 as the document for
    // an order that pays none in particular.
    db().exec(QStringLiteral("insert into %1 (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FPOST, "
                             "FSCLAD, FAVTOR, FFIO) values (gen_id(GEN_%1_ID, 1), ?, '1', 0, ?, ?, '12:00:00', "
                             "'1', ?, ?, 'ivan', 'Иванов')")
                  .arg(table),
              {document, sum, date, name, warehouse});
  }

  void addSupplier() {
    // FOBJECT 'A' is the code that documents carry as their counterparty; FSHORTNAME is the name
    // the reports are expected to show instead of it.
    db().exec(
        QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK) "
                       "values (gen_id(GEN_TFIRM_ID, 1), 'A', 'Поставщик А', 1)"));
  }

  testsupport::TestDatabase database;
};

// ---- Settlements ---------------------------------------------------------------

TEST_F(PurchaseReports, SettlementAsBuyerListsSalesAndOrdersAndChecksThem) {
  const Currency zero;
  // A sale of 100 paid by two orders (60 + 40), one of 50 paid in full, a
  // return of 30 without an order, a sale of another buyer and one of
  // another warehouse.
  const int paidTwice = headerKey("TDRASCHOD", turnovertest::addSale(db(), document(kDay, 100)));
  // Dated on the last day of the period, as is its order, so both totals also prove that the end
  // date is included.
  const int paid = headerKey("TDRASCHOD", turnovertest::addSale(db(), document(kDay.addDays(6), 50)));
  const int returned = headerKey("TDRASCHOD", turnovertest::addSale(db(), document(kDay.addDays(1), 30, 1)));
  turnovertest::addSale(db(), document(kDay, 70, 0, QStringLiteral("OTHER")));
  // Left out in all four cases below: goods are always limited to the requested warehouse, and the
  // two flags only decide the warehouse of the cash and the counterparty of the goods.
  turnovertest::addSale(db(), document(kDay, 900, 0, QStringLiteral("K'1"), 2));
  addOrder("TKASSAP", paidTwice, 60, kDay);
  addOrder("TKASSAP", paidTwice, 40, kDay);
  // The extra 0.00001 must affect neither the cash total, which is exactly 165 or 150, nor the
  // later comparison with the document's sum of 50.
  addOrder("TKASSAP", paid, 50.00001, kDay.addDays(6));
  addOrder("TKASSAP", 0, 15, kDay, 2);                                 // another warehouse
  addOrder("TKASSAP", 0, 999, kDay.addDays(7));                        // after the period
  addOrder("TKASSAP", 0, 5, kDay, 1, QStringLiteral("Someone else"));  // another counterparty

  // The four rows cover each combination of the two flags. Cash is 60 + 40 + 50 = 150, plus 15
  // from warehouse 2 when cash isn't limited by warehouse. Goods are 100 + 50 = 150, plus the
  // other buyer's 70 when not limited by counterparty. The balance is cash minus goods, such as
  // 165 - 220 = -55. The return of 30 is listed as a document and reported in returns, but isn't
  // subtracted from goods.
  struct Case {
    bool cashByWarehouse, goodsByCounterparty;
    std::size_t documents, orders;
    const char *cash, *goods, *balance, *returns;
  } cases[] = {
      {false, false, 4, 4, "165", "220", "-55", "30"},
      {true, false, 4, 3, "150", "220", "-70", "30"},
      {false, true, 3, 4, "165", "150", "15", "30"},
      {true, true, 3, 3, "150", "150", "0", "30"},
  };
  for (const Case& c : cases) {
    reports::SettlementRequest request;
    request.side = reports::SettlementSide::Buyer;
    request.warehouse = 1;
    request.period = kPeriod;
    request.counterparty = {QStringLiteral("K'1"), QStringLiteral("O'Hara")};
    request.cashByWarehouse = c.cashByWarehouse;
    request.goodsByCounterparty = c.goodsByCounterparty;
    const reports::Settlement s = reports::settlement(db(), request);
    // Adds the two flags to any failure message, since all the cases share the same expectations.
    SCOPED_TRACE(testing::Message() << c.cashByWarehouse << c.goodsByCounterparty);
    EXPECT_EQ(s.documents.size(), c.documents);
    EXPECT_EQ(s.cash.size(), c.orders);
    EXPECT_EQ(s.cashTotal, money(c.cash));
    EXPECT_EQ(s.goodsTotal, money(c.goods));
    EXPECT_EQ(s.balance, money(c.balance));
    EXPECT_EQ(s.returns, money(c.returns));
    EXPECT_EQ(reports::balanceSign(s.balance), s.balance == zero ? 0 : (s.balance > zero ? 1 : -1));
  }

  // The side is left at its default, which has to be the buyer's for these sales to be read at
  // all.
  reports::SettlementRequest request;
  request.warehouse = 1;
  request.period = kPeriod;
  request.counterparty = {QStringLiteral("K'1"), QStringLiteral("O'Hara")};
  // Without this limit the other buyer's sale of 70 would be among the documents as well, and no
  // order pays it.
  request.goodsByCounterparty = true;
  const auto findings = reports::checkSettlement(reports::settlement(db(), request));
  // The first order of the sale paid twice differs; the paid one matches to
  // the kopeck; the return has none.
  ASSERT_EQ(findings.size(), 2u);
  // The check doesn't add up a document's orders: 60 is compared with 100 and reported, although
  // 60 + 40 would cover the sale.
  EXPECT_EQ(findings[0].document, paidTwice);
  EXPECT_EQ(findings[0].kind, reports::FindingKind::SumDiffers);
  EXPECT_EQ(findings[1].document, returned);
  EXPECT_EQ(findings[1].kind, reports::FindingKind::NoCash);
}

TEST_F(PurchaseReports, SettlementAsSupplierCountsReceiptsAtPurchaseSumsAndWriteOffs) {
  const int bought = headerKey("TDPRICHOD", turnovertest::addReceipt(db(), document(kDay, 200)));  // FSUMZ 100
  turnovertest::addReceipt(db(), document(kDay, 40, 1));                                           // write-off, 20
  const int unpaid = headerKey("TDPRICHOD", turnovertest::addReceipt(db(), document(kDay, 10)));
  // Equals the purchase sum of the receipt, not its retail 200, so this document must produce no
  // finding.
  addOrder("TKASSAR", bought, 100, kDay);
  reports::SettlementRequest request;
  request.side = reports::SettlementSide::Supplier;
  request.warehouse = 1;
  request.period = kPeriod;
  request.counterparty = {QStringLiteral("K'1"), QStringLiteral("O'Hara")};
  const reports::Settlement s = reports::settlement(db(), request);
  EXPECT_EQ(s.documents.size(), 3u);
  EXPECT_EQ(s.cashTotal, money("100"));
  // 100 + 20 + 5: the write-off is added at its purchase sum, unlike a buyer's return, which stays
  // out of the goods total.
  EXPECT_EQ(s.goodsTotal, money("125"));  // every receipt of the warehouse at its purchase sum
  // Cash minus goods again, 100 - 125.
  EXPECT_EQ(s.balance, money("-25"));
  EXPECT_EQ(s.returns, money("40"));  // the write-off at its retail sum
  const auto findings = reports::checkSettlement(s);
  // The write-off and the unpaid receipt; the first receipt is matched by its order.
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[1].document, unpaid);
  EXPECT_EQ(findings[1].kind, reports::FindingKind::NoCash);

  // No counterparty chosen: nothing of its cash, nothing filtered by it.
  request.counterparty = {};
  // With the goods limited to an empty counterparty, the result must be empty rather than fall
  // back to all the receipts of the warehouse.
  request.goodsByCounterparty = true;
  const reports::Settlement none = reports::settlement(db(), request);
  EXPECT_TRUE(none.documents.empty());
  EXPECT_EQ(none.cashTotal, Currency());
  EXPECT_EQ(none.goodsTotal, Currency());
}

TEST_F(PurchaseReports, FullBalanceCountsEveryDateAndWarehouseWithPurchasesAtPurchaseSums) {
  const reports::Counterparty party{QStringLiteral("K'1"), QStringLiteral("O'Hara")};
  EXPECT_EQ(reports::fullBalance(db(), party), Currency());
  EXPECT_EQ(reports::balanceSign(reports::fullBalance(db(), party)), 0);
  // The sale is a year before kDay in warehouse 3 and the order a year after it in warehouse 2, so
  // any limit by date or warehouse would change the sum 30 - 100 = -70.
  turnovertest::addSale(db(), document(kDay.addYears(-1), 100, 0, party.code, 3));  // sold 100
  addOrder("TKASSAP", 0, 30, kDay.addYears(1), 2);                                  // received 30
  EXPECT_EQ(reports::fullBalance(db(), party), money("-70"));
  turnovertest::addReceipt(db(), document(kDay, 300));  // bought at 150
  addOrder("TKASSAR", 0, 20, kDay);                     // paid 20
  // 30 - 100 + 150 - 20 = 60. Here a receipt raises the balance and paying for it lowers it, the
  // opposite of the supplier side of settlement(), where the balance is cash minus goods.
  EXPECT_EQ(reports::fullBalance(db(), party), money("60"));
  EXPECT_EQ(reports::balanceSign(money("60")), 1);
  EXPECT_EQ(reports::balanceSign(money("-0.01")), -1);
}

// ---- Procurement ------------------------------------------------------------------

TEST_F(PurchaseReports, ProcurementKindsAndSupplierAgreeInListAndTotals) {
  // One posted document of each kind for supplier A, the same for B, a
  // saved purchase, a deleted write-off and one of another warehouse.
  for (const QString& supplier : {QStringLiteral("A"), QStringLiteral("B")})
    for (int kind : {0, 1, 2, 3, 5}) turnovertest::addReceipt(db(), document(kDay, 10 * (kind + 1), kind, supplier));
  // Supplier, kind, warehouse and date all fit the purchases; only the posted mark keeps its 1000
  // out of them.
  DocumentRow saved = document(kDay, 1000, 0, QStringLiteral("A"));
  saved.posted = 0;
  turnovertest::addReceipt(db(), saved);
  // Its kind is a write-off, yet it must appear only under Deleted: the expected write-offs are 20
  // + 20 = 40, without the 2000.
  DocumentRow deleted = document(kDay.addDays(6), 2000, 1, QStringLiteral("B"));
  deleted.deleted = 1;
  turnovertest::addReceipt(db(), deleted);
  turnovertest::addReceipt(db(), document(kDay, 5000, 0, QStringLiteral("A"), 2));
  // Only A gets a TFIRM row. B's documents must still be listed and summed, so a missing supplier
  // name may not drop a document from the report.
  addSupplier();

  // A document of kind k has the sum 10 * (k + 1), so each kind can be told by its amount:
  // purchases 10, write-offs 20, assemblies 30, returns 40, postings 60. With no supplier given, A
  // and B are both counted and the sum doubles. The last row checks that the supplier also limits
  // the deleted documents, since the only deleted one is B's.
  struct Case {
    reports::ProcurementKind kind;
    const char* supplier;
    std::size_t rows;
    const char* sumR;
  } cases[] = {
      {reports::ProcurementKind::Purchases, nullptr, 2, "20"}, {reports::ProcurementKind::Purchases, "A", 1, "10"},
      {reports::ProcurementKind::WriteOffs, nullptr, 2, "40"}, {reports::ProcurementKind::Assemblies, "B", 1, "30"},
      {reports::ProcurementKind::Returns, nullptr, 2, "80"},   {reports::ProcurementKind::Postings, "A", 1, "60"},
      {reports::ProcurementKind::Deleted, nullptr, 1, "2000"}, {reports::ProcurementKind::Deleted, "A", 0, "0"},
  };
  for (const Case& c : cases) {
    reports::ProcurementRequest request{1, kPeriod, c.kind, std::nullopt};
    if (c.supplier) request.supplier = QString::fromLatin1(c.supplier);
    const reports::Procurement p = reports::procurement(db(), request);
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << (c.supplier ? c.supplier : "-"));
    EXPECT_EQ(p.rows.size(), c.rows);
    EXPECT_EQ(p.sumR, money(c.sumR));
    // The total must agree with the rows listed, so a filter applied to one and not to the other
    // shows up here.
    Currency listed;
    for (const auto& row : p.rows) listed += row.sumR;
    EXPECT_EQ(listed, p.sumR);
    // Holds because document() sets the purchase price to half of the retail price.
    EXPECT_EQ(p.sumZ.multiplied(money("2")), p.sumR);
  }
  const auto a = reports::procurement(db(), {1, kPeriod, reports::ProcurementKind::Purchases, QStringLiteral("A")});
  EXPECT_EQ(a.rows.front().supplier, QStringLiteral("Поставщик А"));

  // The purchase book: the lines of the posted purchases, whatever the kind.
  const reports::DataSource book = reports::purchaseBook(db(), 1, kPeriod);
  // One line each from the purchases of A and B; the saved purchase and the one in warehouse 2 are
  // left out.
  EXPECT_EQ(book.rows.size(), 2);
  const int firm = static_cast<int>(book.fields.indexOf(QStringLiteral("FFIRM")));
  // indexOf gives -1 for a missing field, so the test must stop here before using it as an index.
  ASSERT_GE(firm, 0);
  EXPECT_EQ(book.rows[0][firm].toString(), QStringLiteral("Поставщик А"));
}

TEST_F(PurchaseReports, ProcurementFileAndTitle) {
  turnovertest::addReceipt(db(), document(kDay, 12.5, 0, QStringLiteral("A")));
  addSupplier();
  const reports::Procurement p =
      reports::procurement(db(), {1, kPeriod, reports::ProcurementKind::Purchases, std::nullopt});
  const QStringList lines = reports::procurementCsvLines(p.rows);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("Номер;Основание;Сумма зак.;Сумма роз;Дата;Поставщик;"));
  // The header ends with a separator and the data rows don't, so splitting a row gives exactly six
  // fields while the header would give seven.
  EXPECT_FALSE(lines[1].endsWith(u';'));
  EXPECT_EQ(lines[1].split(u';').size(), 6);
  EXPECT_EQ(lines[1].split(u';')[2], reports::amountText(money("6.25")));
  // With no rows the file still has its header line.
  EXPECT_EQ(reports::procurementCsvLines({}).size(), 1);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("svodz.csv"));
  const auto written = reports::writeCsvFile(path, reports::csvBytes(lines, reports::CsvEncoding::Windows1251));
  ASSERT_TRUE(written.ok);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith(catalog::encodeWindows1251(lines[0]) + "\r\n"));
  // A file held open elsewhere: a folder under the name stands for it.
  QDir(dir.path()).mkdir(QStringLiteral("held.csv"));
  // A directory can't be opened for writing, which makes the failure repeatable without locking a
  // file. The caller gets a message instead of an exception.
  const auto refused = reports::writeCsvFile(dir.filePath(QStringLiteral("held.csv")), bytes);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.message.contains(QStringLiteral("недоступен для записи")));

  // The captions and the warehouse name come with blanks around them, but the title has a single
  // blank between the parts and none before the two underscores. The sums that follow are purchase
  // first, then retail.
  EXPECT_EQ(reports::procurementTitle(QStringLiteral(" Закупки за период "), kPeriod,
                                      QStringLiteral(" по магазину-складу "), QStringLiteral(" Склад 1 "), &p),
            QStringLiteral(" Закупки за период 06.04.2026 - 12.04.2026 по магазину-складу Склад 1__") +
                reports::amountText(money("6.25")) + QStringLiteral(" / ") + reports::amountText(money("12.5")));
  EXPECT_EQ(reports::procurementTitleRow(reports::ProcurementKind::Deleted), 5);
  EXPECT_EQ(reports::procurementTitleRow(reports::ProcurementKind::Postings), 1);
}

// ---- Repricing --------------------------------------------------------------------

TEST_F(PurchaseReports, RepricingByPurchasesComparesEachReceiptWithTheRowBeforeIt) {
  // The kind goes to FKODOB and the code to FCODEDOC, the last two columns of the insert. Each row
  // gets the same time, so rows of one goods item are given different dates to make clear which
  // comes before which.
  const auto ledger = [this](int goods, int kind, int code, double quantity, double cost, double price,
                             const QDate& date, const QString& number = QStringLiteral("7"), int warehouse = 1) {
    db().exec(QStringLiteral("insert into TOSTATOK (FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FCENAZ, FCENAR, FSCLAD, "
                             "FKODOB, FCODEDOC) values (?, ?, '09:00:00', ?, ?, ?, ?, ?, ?, ?)"),
              {number, date, goods, quantity, cost, price, warehouse, kind, code});
  };
  testsupport::addGoods(db(), testsupport::GoodsRow(1, QStringLiteral("Чай")));
  testsupport::addGoods(db(), testsupport::GoodsRow(2, QStringLiteral("Кофе")));
  testsupport::addGoods(db(), testsupport::GoodsRow(3, QStringLiteral("Сахар")));
  // Goods 1: received before the period at 10/15, sold 3 below zero...
  ledger(1, 1, 1, 2, 10, 15, kDay.addDays(-10));
  ledger(1, 2, 2, 5, 10, 15, kDay.addDays(-5));             // stock -3
  // The stock is taken before this receipt, 2 - 5 = -3, without its own 4. Prices move from 10/15
  // to 12/18, so retail goes from -3 * 15 = -45 to -3 * 18 = -54 and cost from -30 to -36.
  ledger(1, 1, 1, 4, 12, 18, kDay, QStringLiteral("A-7"));  // new prices, stock before: -3
  ledger(1, 1, 1, 1, 12, 18, kDay.addDays(1));              // same prices: left out
  // Goods 2: first receipt ever in the period, not listed; then one at a new
  // price in another warehouse.
  ledger(2, 1, 1, 5, 100, 150, kDay);
  // The old prices come from the row in warehouse 1, but the stock is that of the receipt's own
  // warehouse. The cost change from 100 to 110 is therefore listed with quantity 0 and adds
  // nothing to the totals.
  ledger(2, 1, 1, 5, 110, 150, kDay.addDays(2), QStringLiteral("8"), 2);
  // Goods 3: a repricing row (kind 13) before the receipt sets the old prices.
  ledger(3, 1, 1, 1, 1, 2, kDay.addDays(-30));
  // Without this row the receipt below would be compared with the prices 1/2 and be listed.
  ledger(3, 0, 13, 0, 2, 3, kDay.addDays(-1));
  ledger(3, 1, 1, 1, 2, 3, kDay.addDays(3));  // equal to the repricing row: left out

  const reports::Repricing first = reports::repricingByPurchases(db(), kPeriod);
  // Run again to check that the first call left nothing behind that changes the answer.
  const reports::Repricing second = reports::repricingByPurchases(db(), kPeriod);
  ASSERT_EQ(first.rows.size(), 2u);
  EXPECT_EQ(second.rows.size(), first.rows.size());
  const reports::RepricingRow& tea = first.rows[0];
  EXPECT_EQ(tea.id, QStringLiteral("A-7"));  // not an integer: shown as it stands
  EXPECT_EQ(tea.name, QStringLiteral("Чай"));
  EXPECT_EQ(tea.quantity, money("-3"));
  EXPECT_EQ(tea.sumRetailOld, money("-45"));
  EXPECT_EQ(tea.sumRetailNew, money("-54"));
  EXPECT_EQ(tea.sumCostOld, money("-30"));
  EXPECT_EQ(tea.sumCostNew, money("-36"));
  const reports::RepricingRow& coffee = first.rows[1];
  EXPECT_EQ(coffee.id, QStringLiteral("8"));
  EXPECT_EQ(coffee.quantity, Currency());  // the other warehouse had none
  EXPECT_EQ(first.retailNew, money("-54"));
  // The form is new, minus, old, equals, difference; a negative old value gives two minus signs in
  // a row.
  EXPECT_EQ(reports::differenceText(first.costNew, first.costOld), QStringLiteral("-36--30=-6"));
  // TPCN is the log that repricingByLog reads; building this report must not write to it.
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TPCN")).toInt(), 0);
}

TEST_F(PurchaseReports, RepricingByLogSumsTheLogOfThePeriod) {
  const auto logRow = [this](int fid, const QDate& date, double ro, double rn) {
    db().exec(QStringLiteral("insert into TPCN (FID, FTOVAR, FCENARO, FCENAZO, FCENARN, FCENAZN, FKOL, FSUMZN, "
                             "FSUMRN, FSUMZO, FSUMRO, FDATE, FTIME, FDESCR, FOSN) values (?, 1, 1, 1, 2, 1, 1, 1, ?, "
                             "1, ?, ?, '10:00:00', 'Чай', 'осн')"),
              {fid, rn, ro, date});
  };
  EXPECT_EQ(reports::differenceText(Currency(), Currency()), QStringLiteral("0-0=0"));
  logRow(1, kDay, 10.005, 20.015);
  logRow(2, kDay.addDays(6), 5, 1);
  logRow(3, kDay.addDays(7), 100, 100);
  const reports::Repricing log = reports::repricingByLog(db(), kPeriod);
  ASSERT_EQ(log.rows.size(), 2u);
  EXPECT_EQ(log.rows[0].basis, QStringLiteral("осн"));
  // The difference fits the figures shown: 21.02 - 15 = 6.02, while the raw sums 21.015 and 15.005
  // are 6.01 apart. The text uses the system's decimal point, so the expected string is adapted to
  // it.
  EXPECT_EQ(reports::differenceText(log.retailNew, log.retailOld),
            QStringLiteral("21.02-15=6.02").replace(u'.', QLocale::system().decimalPoint()));
}

// ---- Profitability ----------------------------------------------------------------

TEST_F(PurchaseReports, ProfitRowsOverPostedPurchasesAndSales) {
  // Goods 7 (code "X7", list price 10, cost 6): bought 10, sold 3 at 12 and
  // 2 at 8, one returned at 10 and taken off, an unposted sale ignored, a
  // write-off of 1.
  const reports::ProfitGoods goods{7, QStringLiteral("X7"), QStringLiteral("Чай"), money("6"), money("10")};
  // Builds receipts as well as sales: only the function it is passed to decides which. The
  // purchase price stays 6, and the price parameter is the one on the line, which may differ from
  // the list price of 10.
  auto sale = [](double quantity, double price, int kind = 0, int posted = 1, const QDate& date = kDay) {
    DocumentRow d;
    d.date = date;
    d.kind = kind;
    d.posted = posted;
    d.lines = {LineRow{7, quantity, 6, price, 0, QStringLiteral("X7")}};
    return d;
  };
  turnovertest::addReceipt(db(), sale(10, 10));
  turnovertest::addSale(db(), sale(3, 12));
  turnovertest::addSale(db(), sale(2, 8, 0, 1, kDay.addDays(6)));
  turnovertest::addSale(db(), sale(1, 10, 1));
  turnovertest::addSale(db(), sale(4, 10, 0, 0));
  turnovertest::addSale(db(), sale(9, 10, 0, 1, kDay.addDays(7)));
  // Must not reduce the quantity bought, which stays at 10.
  turnovertest::addReceipt(db(), sale(1, 10, 1));

  const reports::ProfitFilter filter{kPeriod, QString(), std::nullopt};
  const reports::GoodsMovement one = reports::goodsMovement(db(), 7, filter);
  const reports::ProfitRow row = reports::profitRow(goods, one);
  // Sr 36 + 16 − 10 = 42, Sz 30 − 6 = 24, price × Qs 40.
  EXPECT_EQ(profitCells(row),
            (QStringList{QStringLiteral("Чай"), QStringLiteral("X7"), QStringLiteral("6"), QStringLiteral("10"),
                         QStringLiteral("10=60"), QStringLiteral("4=40"), QStringLiteral("18"), QStringLiteral("16"),
                         QStringLiteral("-2"), QStringLiteral("1=10")}));
  EXPECT_EQ(row.shortfall, money("-2"));
  // The grouped statements give the same movement.
  const auto all = reports::goodsMovements(db(), filter);
  EXPECT_EQ(profitCells(reports::profitRow(goods, all.value(7))), profitCells(row));
  // A group's list reads its own goods' lines alone, with the same sums.
  testsupport::addGoods(db(), testsupport::GoodsRow(7, QStringLiteral("Чай"), 10).withGroup(3));
  // Goods rows are added only now because the calls above work from document lines alone; limiting
  // by group needs to know each item's group.
  testsupport::addGoods(db(), testsupport::GoodsRow(8, QStringLiteral("Кофе"), 10).withGroup(4));
  // Falls in the period and is posted, so only the group limit can keep goods 8 out of the keys
  // checked below.
  turnovertest::addSale(db(), [&] {
    DocumentRow d = sale(1, 10);
    d.lines[0].goods = 8;
    return d;
  }());
  const auto group = reports::goodsMovements(db(), {kPeriod, QString(), std::nullopt, 3});
  EXPECT_EQ(group.keys(), QList<int>{7});
  EXPECT_EQ(profitCells(reports::profitRow(goods, group.value(7))), profitCells(row));
  catalog::GoodsListQuery groupList;
  groupList.rows = catalog::GoodsRows::NotDeletedGroup;
  groupList.key = 3;
  // A list that isn't limited to one group gives no group number, so the movement is then read
  // without that limit.
  EXPECT_EQ(reports::goodsListGroup(groupList), 3);
  EXPECT_EQ(reports::goodsListGroup(catalog::openingGoodsList()), std::nullopt);
  // Nothing in the period: empty quantities, zeros.
  const reports::ProfitRow none = reports::profitRow(goods, reports::GoodsMovement{});
  // A missing quantity leaves the part before the equals sign empty, while the sum is still
  // written as 0.
  EXPECT_EQ(reports::profitCell(none, 4), QStringLiteral("=0"));
  EXPECT_EQ(reports::profitCell(none, 6), QStringLiteral("0"));
  EXPECT_EQ(reports::profitCell(none, 10), QString());
  // Another warehouse or firm reads nothing.
  EXPECT_FALSE(reports::goodsMovement(db(), 7, {kPeriod, QString(), 2}).sold.has_value());
  // A movement with nothing to read has no value at all, which differs from a quantity of 0.
  EXPECT_FALSE(reports::goodsMovement(db(), 7, {kPeriod, QStringLiteral("F9"), std::nullopt}).bought.has_value());
  // Shows that the same documents are found once the firm and warehouse fit, so the two empty
  // results above come from the filter.
  EXPECT_TRUE(reports::goodsMovement(db(), 7, {kPeriod, QStringLiteral("F1"), 1}).bought.has_value());

  // A cell containing the separator is quoted and others are left plain; no header line is added.
  EXPECT_EQ(reports::profitCsvLines(
                1, 2, [](int, int column) { return column == 0 ? QStringLiteral("a;b") : QStringLiteral("c"); }),
            QStringList{QStringLiteral("\"a;b\";c")});
}

// Warehouse 0 is the only warehouse of a new database: chosen, it reads its
// own documents, not every warehouse's.
TEST_F(PurchaseReports, ProfitOfWarehouseZeroReadsThatWarehouseAlone) {
  auto sale = [](int warehouse, double quantity) {
    DocumentRow d;
    d.date = kDay;
    d.warehouse = warehouse;
    d.lines = {LineRow{7, quantity, 6, 10, 0, QStringLiteral("X7")}};
    return d;
  };
  turnovertest::addSale(db(), sale(0, 2));
  turnovertest::addSale(db(), sale(1, 5));
  turnovertest::addReceipt(db(), sale(1, 9));
  // An empty warehouse means all of them, so 0 must not be treated as not chosen: 0 sells 2,
  // warehouse 1 sells 5, and both together 7. An empty expected quantity means that no line was
  // found.
  struct Case {
    std::optional<int> warehouse;
    std::optional<double> sold;
    std::optional<double> bought;
  };
  for (const Case& c : {Case{0, 2, std::nullopt}, Case{1, 5, 9}, Case{std::nullopt, 7, 9}}) {
    const reports::GoodsMovement m = reports::goodsMovement(db(), 7, {kPeriod, QString(), c.warehouse});
    // In the message, -1 stands for no warehouse chosen.
    EXPECT_EQ(m.sold, c.sold) << c.warehouse.value_or(-1);
    EXPECT_EQ(m.bought, c.bought) << c.warehouse.value_or(-1);
    // The statement for a single item and the grouped one must apply the warehouse limit alike.
    EXPECT_EQ(reports::goodsMovements(db(), {kPeriod, QString(), c.warehouse}).value(7).sold, c.sold);
  }
}

TEST_F(PurchaseReports, ProfitGoodsListKeepsThePickersOrder) {
  // Equal names, a name that begins another, letters of two alphabets, and a
  // goods item of another group.
  const QStringList names{QStringLiteral("Чай"),       QStringLiteral("apple"), QStringLiteral("Чай черный"),
                          QStringLiteral("Zebra"),     QStringLiteral("Чай"),   QStringLiteral("Ёж"),
                          QStringLiteral("Чай  зелен")};
  for (int i = 0; i < names.size(); ++i)
    testsupport::addGoods(db(), testsupport::GoodsRow(i + 1, names[i], 10).withGroup(5));
  testsupport::addGoods(db(), testsupport::GoodsRow(20, QStringLiteral("Бублик"), 10).withGroup(6));
  // All goods share the third GoodsRow argument and two share a name, so the order of equal rows
  // is tested as well as the main sort field.
  for (const QString& field : {QStringLiteral("FDESCR"), QStringLiteral("FCENAR"), QString()}) {
    catalog::GoodsListQuery list;
    list.rows = catalog::GoodsRows::Group;
    list.key = 5;
    list.orderField = field;
    // FID is the only column requested, which is why values[0] below is the key.
    shell::KeyedCursor cursor(db(), catalog::goodsCursorSource(list, {QStringLiteral("FID")}));
    QList<int> shown;
    for (const shell::CursorRow& row : cursor.first(100)) shown << row.values[0].toInt();
    QList<int> listed;
    for (const reports::ProfitGoods& goods : reports::profitGoodsList(db(), list)) listed << goods.fid;
    // The expected order is read from the picker's cursor rather than written out, so the test
    // doesn't depend on how the database sorts letters. Keys are compared because the two items
    // with equal names can't be told apart by name.
    EXPECT_EQ(listed, shown) << field.toStdString();
    // Guards against two equally short or empty lists passing the comparison; the item of group 6
    // must not be counted.
    EXPECT_EQ(listed.size(), names.size());
  }
}

}  // namespace
