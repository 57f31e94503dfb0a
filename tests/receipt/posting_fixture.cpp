/*
 * Builds a goods receipt or a warehouse transfer in memory, posts it and renders the resulting
 * database rows as text for comparison. A header call comes first, because it replaces the whole
 * document; lines are added after it, and post() then works on the shared `posting` member with
 * the fixture's context and hooks. ledger() shows the rows of one document, while everything()
 * takes in all the tables a posting may touch, so a test can compare the state before and after.
 */
#include "posting_fixture.h"

#include "receipt/posting_posting.h"

namespace receipttest {

PostingFixture::PostingFixture() {
  services.settings.nowar = true;
  postingHeader();
}

void PostingFixture::postingHeader(int arrival) {
  // Starts from a fresh document, so lines, flags and the number of an earlier posting do not
  // carry over. Lines added before this call are lost.
  posting = receipt::PostingDocument();
  posting.setVle(receipt::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
  posting.setVle(receipt::VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
  posting.setVle(receipt::VleWarehouseKey, QStringLiteral("sklad1"), QString::number(arrival));
  // Knows two warehouses by name: any key other than the shop's is shown as the main warehouse.
  const QString name = arrival == kShopWarehouse ? QStringLiteral("Магазин") : QStringLiteral("Основной склад");
  posting.setVle(receipt::VleWarehouseName, QStringLiteral("Namesklad1"), name);
  posting.ed_firm = QStringLiteral("Моя фирма");
  posting.ed_sklad = name;
  posting.ed_osn = QStringLiteral("Оприходование");
  posting.ed_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

void PostingFixture::transferHeader(int arrival, int outflow) {
  postingHeader(arrival);
  // Set after postingHeader(), which would otherwise wipe the transfer choice and the outgoing
  // warehouse along with the old document.
  posting.ComboBox1 = 1;
  posting.outflowWarehouse = outflow;
  posting.ed_sklad1 = outflow == kShopWarehouse ? QStringLiteral("Магазин") : QStringLiteral("Основной склад");
}

// Fills one line as if typed and returns its row. The sums are worked out here from the texts
// passed in, so the cells agree with each other without any dialog code.
int PostingFixture::addPostingLine(int goods, const QString& quantity, const QString& purchase, const QString& retail,
                                   const QString& packages) {
  const int row = posting.appendLine();
  posting.setCell(row, receipt::ColGoods, QString::number(goods));
  // Every key other than the tea's gets the coffee's name, so a third goods item would need its
  // own case here.
  posting.setCell(row, receipt::ColName, goods == kTea ? QStringLiteral("Чай чёрный") : QStringLiteral("Кофе"));
  posting.setCell(row, receipt::ColUnit, QStringLiteral("шт."));
  posting.setCell(row, receipt::ColQuantity, quantity);
  posting.setCell(row, receipt::ColPurchasePrice, purchase);
  posting.setCell(row, receipt::ColRetailPrice, retail);
  // Multiplies the quantity by a price and rounds to 2 decimals: 0.333 at 10 gives 3.33. If either
  // text does not parse the sum cell stays empty, which lets a test enter a bad quantity or price.
  const auto product = [&](const QString& price) {
    const auto q = Currency::parse(quantity);
    const auto p = Currency::parse(price);
    return q && p ? posting.amountText(q->multiplied(*p).rounded(2)) : QString();
  };
  posting.setCell(row, receipt::ColPurchaseSum, product(purchase));
  posting.setCell(row, receipt::ColRetailSum, product(retail));
  posting.setCell(row, receipt::ColPackages, packages);
  posting.setCell(row, receipt::ColPackSize, QStringLiteral("1"));
  posting.currentRow = row;
  return row;
}

receipt::PostingResult PostingFixture::post() { return receipt::ProvedPrichod(context, posting, hooks); }

// Ordered by FID, so the rows appear in key order and the expected text can list them one after
// another.
std::string PostingFixture::ledger(const QString& number) {
  return rows(QStringLiteral("select FTOVAR, FSCLAD, FCODEDOC, FKODOB, FKOL, FITOGO, FNS from TOSTATOK "
                             "where FNUMDOC = ? order by FID"),
              {number});
}

// Seven tables in one string: header, lines, journal, ledger, balances, card prices and package
// rows. Balances and prices are included because a posting can change them in place, which a count
// of rows would miss. Each query has a fixed order, so equal data gives equal text.
std::string PostingFixture::everything() {
  return rows(QStringLiteral("select FID, FNUMDOC, FSCLAD, FFIRM from TDPRICHOD order by FID")) + " / " +
         rows(QStringLiteral("select FID, FNUMDOC, FKOL from TDDPRICHOD order by FID")) + " / " +
         rows(QStringLiteral("select FID, FNUMDOC, FREG1, FREG3, FREG4 from TJPRICHOD order by FID")) + " / " +
         rows(QStringLiteral("select FID, FTOVAR, FSCLAD, FKODOB, FKOL, FITOGO from TOSTATOK order by FID")) + " / " +
         rows(QStringLiteral("select FSCLAD, FTOVAR, FITOGO from TOSTATOK_LAST order by 1, 2")) + " / " +
         rows(QStringLiteral("select FID, FCENAZ, FCENAR from TNOMENKL order by FID")) + " / " +
         rows(QStringLiteral("select FID, FSKLAD, FTOVAR, FUPAK, FKOLVO from TUPAK order by FID"));
}

}  // namespace receipttest
