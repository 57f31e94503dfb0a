// One day of a shop read by every report that counts it: a buyer's return
// counts against the sales, and only posted purchases are purchases.
#include "reports/goods_reports.h"
#include "reports/profitability.h"
#include "reports/sales_charts.h"
#include "reports/seller_debts.h"
#include "support/goods_rows.h"
#include "support/qt_printers.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>

#include <QLocale>

using reports::Period;
using shell::Currency;
using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

const QDate kReportDay(2024, 3, 12);
// The day and its month hold the same documents, so a report must give equal figures for both,
// whichever way it reads them.
const Period kReportDayPeriod{kReportDay, kReportDay};
const Period kReportMonth{QDate(2024, 3, 1), QDate(2024, 3, 31)};  // read from the kept totals

// Serves receipts and sales alike, and the kind means different things in each: 1 is a write-off
// among receipts and a buyer's return among sales.
DocumentRow dayDocument(int kind, int posted, std::vector<LineRow> lines) {
  DocumentRow d;
  d.date = kReportDay;
  d.kind = kind;
  d.posted = posted;
  d.lines = std::move(lines);
  return d;
}

// A ledger row as the posting writes it, with its retail sum.
void addDayLedgerRow(shell::Db& db, int goods, int direction, int document, double quantity, double cost,
                     double price) {
  // The sums are worked out from the quantity, so 10 at cost 60 stores 600. Direction 1 brings
  // goods in and 2 takes them out; document 1 is a receipt and 2 a sale, which makes a buyer's
  // return 1 with 2.
  db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FCODEDOC, FDATE, FKOL, FCENAZ, FCENAR, "
                         "FSUMZS, FSUMRS) values (gen_id(GEN_TOSTATOK_ID, 1), ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {goods, direction, document, kReportDay, quantity, cost, price, quantity * cost, quantity * price});
}

// Documents and ledger rows are written separately, so a document added here reaches the ledger
// only with an addDayLedgerRow call of its own. Changing any quantity or price changes the
// expected figures of the test below.
class OneDayReports : public testing::Test {
 protected:
  void SetUp() override {
    shell::Db& db = database.db();
    db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD) values (1, '1', 'Молочное', 0, 1)"));
    testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Молоко"), 75.9).withCost(60).withGroup(1));
    testsupport::addGoods(db, testsupport::GoodsRow(2, QStringLiteral("Кефир"), 50).withCost(40).withGroup(1));
    // Goods, quantity, cost and retail price lead the line. Milk earns 15.9 apiece and kefir 10,
    // which the expected profits are built from.
    const LineRow milk{1, 10, 60, 75.9, 0, {}};
    const LineRow kefir{2, 5, 40, 50, 0, {}};
    // Receipts: the day's purchase, one saved but not posted, and the other
    // receipt kinds, which are no purchases.
    turnovertest::addReceipt(db, dayDocument(0, 1, {milk, kefir}));
    addDayLedgerRow(db, 1, 1, 1, 10, 60, 75.9);
    addDayLedgerRow(db, 2, 1, 1, 5, 40, 50);
    // Counted by mistake, this receipt would add 4 * 60 = 240 to the day's purchases of 800.
    turnovertest::addReceipt(db, dayDocument(0, 0, {LineRow{1, 4, 60, 75.9, 0, {}}}));
    // These four are posted, so their kind alone keeps them out of the purchases. Together they
    // would add 60 + 40 + 40 + 120 = 260.
    turnovertest::addReceipt(db, dayDocument(1, 1, {LineRow{1, 1, 60, 75.9, 0, {}}}));  // a write-off
    turnovertest::addReceipt(db, dayDocument(2, 1, {LineRow{2, 1, 40, 50, 0, {}}}));    // an assembly
    turnovertest::addReceipt(db, dayDocument(3, 1, {LineRow{2, 1, 40, 50, 0, {}}}));    // back to the supplier
    turnovertest::addReceipt(db, dayDocument(7, 1, {LineRow{1, 2, 60, 75.9, 0, {}}}));  // a transfer
    // Sales: milk 2 and kefir 1 sold, one milk brought back.
    const QString sale =
        turnovertest::addSale(db, dayDocument(0, 1, {LineRow{1, 2, 60, 75.9, 0, {}}, LineRow{2, 1, 40, 50, 0, {}}}));
    addDayLedgerRow(db, 1, 2, 2, 2, 60, 75.9);
    addDayLedgerRow(db, 2, 2, 2, 1, 40, 50);
    // The returned quantity is positive in the document; the kind is what makes the reports
    // subtract it.
    const QString back = turnovertest::addSale(db, dayDocument(1, 1, {LineRow{1, 1, 60, 75.9, 0, {}}}));
    addDayLedgerRow(db, 1, 1, 2, 1, 60, 75.9);
    // Puts both documents under the seller that the seller's report is asked for; addSale returns
    // the number each is found by.
    db.exec(QStringLiteral("update TDRASCHOD set FAVTOR = 'ivan' where FNUMDOC in (?, ?)"), {sale, back});
  }

  testsupport::TestDatabase database;
};

// Net of the return, one milk and one kefir are sold: 2 * 75.9 + 50 - 75.9 = 125.9 of sales, and
// 15.9 + 10 = 25.9 of profit.
TEST_F(OneDayReports, EveryReportNetsTheReturnAndCountsPostedPurchasesOnly) {
  shell::Db& db = database.db();
  // Figures are gathered first and compared in one loop at the end, where the label tells which
  // report went wrong.
  struct Figure {
    const char* what;
    QString value;
    const char* expected;
  };
  std::vector<Figure> figures;
  const auto money = [](Currency value) { return value.toString(); };

  const reports::MarginReport margin = reports::marginReport(db, 1, kReportDayPeriod, reports::GroupFilter());
  figures.push_back({"Маржа: продажи", money(margin.salesTotal), "125.9"});
  figures.push_back({"Маржа: маржа", money(margin.marginTotal()), "25.9"});

  const QHash<int, reports::GoodsMovement> moved =
      reports::goodsMovements(db, {kReportDayPeriod, QString(), std::nullopt});
  const reports::ProfitRow milk = reports::profitRow(*reports::profitGoods(db, 1), moved.value(1));
  const reports::ProfitRow kefir = reports::profitRow(*reports::profitGoods(db, 2), moved.value(2));
  // Quantity and sum of the purchase. The returned milk came in too, yet it is not added to the 10
  // bought.
  figures.push_back({"Прибыльность: молоко закуплено", reports::profitCell(milk, 4), "10=600"});
  // The grid's cells as the window shows them, with the system's separator.
  const QString soldAndWrittenOff = QStringLiteral("1=75.9").replace(u'.', QLocale::system().decimalPoint());
  // Checked apart from the figures, whose expected texts are fixed, because this one follows the
  // system's separator.
  EXPECT_EQ(reports::profitCell(milk, 5), soldAndWrittenOff) << "Прибыльность: молоко продано";
  EXPECT_EQ(reports::profitCell(milk, 9), soldAndWrittenOff) << "Прибыльность: молоко списано";
  figures.push_back({"Прибыльность: прибыль", money(milk.profit + kefir.profit), "25.9"});
  // The same profit by way of the movement of a single goods item, which must agree with the one
  // taken from all goods: 75.9 - 60 = 15.9.
  figures.push_back(
      {"Прибыльность: товар одного молока",
       money(reports::profitRow(*reports::profitGoods(db, 1),
                                reports::goodsMovement(db, 1, {kReportDayPeriod, QString(), std::nullopt}))
                 .profit),
       "15.9"});

  for (const Period& period : {kReportDayPeriod, kReportMonth}) {
    const reports::ConsolidatedReport svod = reports::consolidatedReport(db, {period, 1, {1}, false});
    // 10 * 60 for milk and 5 * 40 for kefir.
    figures.push_back({"Сводный 2: итого сумма закупки", money(svod.purchaseSum), "800"});
    figures.push_back({"Сводный 2: продано", money(svod.sold), "2"});
    figures.push_back({"Сводный 2: сумма продажи", money(svod.saleSum), "125.9"});
    const auto bars = reports::salesStructure(db, period);
    // Both goods are in one group, so the first bar holds all the sales. An empty chart gives an
    // empty text and a failed comparison instead of a read past the end.
    figures.push_back({"Структура продаж", bars.empty() ? QString() : money(bars[0].sum), "125.9"});
  }

  QStringList lines;
  for (const reports::SellerLine& line :
       reports::sellerSales(db, QStringLiteral("ivan"), kReportDayPeriod, reports::SellerFilter::Lines))
    lines << QString::number(line.goods) + u'x' + line.quantity.toString();
  // Sorted as text, so the report's own order is not checked; the minus sign puts the return
  // "1x-1" before "1x2".
  lines.sort();
  figures.push_back({"Продажи продавца: строки", lines.join(u' '), "1x-1 1x2 2x1"});
  // The total folds the two milk lines into one row: 2 sold less 1 returned.
  figures.push_back(
      {"Продажи продавца: молоко всего",
       money(reports::sellerSales(db, QStringLiteral("ivan"), kReportDayPeriod, reports::SellerFilter::GoodsTotal, 1)
                 .at(0)
                 .quantity),
       "1"});

  for (const Figure& f : figures) EXPECT_EQ(f.value, QString::fromUtf8(f.expected)) << f.what;
}

}  // namespace
