// A purchase saved, then rebuilt from the lines its save wrote to the operations log: the same goods and figures.
#include "admin/audit_log.h"
#include "receipt/receipt_line_adding.h"
#include "receipt/receipt_saving.h"
#include "receipt_fixture.h"

namespace receipttest {
namespace {

class AuditRebuild : public ReceiptFixture {
 protected:
  // Points the log at the fixture's folder before anything is saved, so the save's lines land
  // where the test reads them back.
  AuditRebuild() { services.logs = shell::Logs(folder.path()); }
};

TEST_F(AuditRebuild, ASavedPurchaseComesBackFromItsLogLinesWithTheSameGoodsAndPrices) {
  purchaseHeader(kShopWarehouse);
  document.ed_osn = QStringLiteral("Накладная 5-б");
  addLine(kTea, QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("100"));
  // A fractional quantity and price, so that decimals lost or cut on the way through the log would
  // show in the comparison.
  addLine(kCoffee, QStringLiteral("1.5"), QStringLiteral("150.25"), QStringLiteral("250"));
  ASSERT_EQ(receipt::SavePrichod(context, document).status, receipt::SaveStatus::Saved)
      << said.join(u'|').toStdString();

  // The log ends its lines with CR LF. Skipping empty parts drops the one that split() leaves
  // after the last line end.
  QStringList lines = operationsLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  const admin::LoggedReceipt logged = admin::readLoggedReceipt(lines);
  ASSERT_TRUE(logged.error.isEmpty()) << logged.error.toStdString();
  EXPECT_EQ(logged.number, document.ed_num.trimmed());
  EXPECT_EQ(logged.warehouse, QString::number(kShopWarehouse));
  EXPECT_EQ(logged.supplierCode, QStringLiteral("17"));
  EXPECT_EQ(logged.basis, QStringLiteral("Накладная 5-б"));

  receipt::ReceiptDocument rebuilt;
  // Lines are added in logged order, so row n of the rebuilt document is compared with row n of
  // the saved one.
  for (const admin::LoggedReceiptLine& line : logged.lines)
    ASSERT_TRUE(receipt::addLineWithPrices(context, rebuilt, line.quantity, line.purchasePrice, line.retailPrice,
                                           line.goodsKey));
  // Must hold before the loop below, which reads the same rows from both documents.
  ASSERT_EQ(rebuilt.rowCount(), document.rowCount());
  // Goods lines start at row 1, so a document with two lines has a row count of 3. The four
  // columns are compared as amounts, so a different spelling of the same number does not matter.
  for (int row = 1; row < document.rowCount(); ++row)
    for (int column : {receipt::ColGoods, receipt::ColQuantity, receipt::ColPurchasePrice, receipt::ColRetailPrice})
      EXPECT_EQ(rebuilt.amount(row, column), document.amount(row, column)) << row << ' ' << column;
}

}  // namespace
}  // namespace receipttest
