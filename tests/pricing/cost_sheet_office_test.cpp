// The assembly's office documents: the firm header, the cost tables, the total and the price in words.
#include "pricing/cost_sheet_office.h"
#include "pricing/cost_sheet.h"
#include "pricing_fixture.h"
#include "reports/amount_words.h"

namespace pricingtest {
namespace {

using reports::office::Cell;
using reports::office::CentredRange;
using reports::office::Table;

class CostSheetOffice : public PricingFixture {
 protected:
  // Writes a sheet for product 9 through stock::writeCostSheet, so the documents are built from
  // stored lines. The third material column counts as the sum of the line, not as a price per
  // piece: 120 + 80 + 0.5 for materials and 50 for work make 250.5, whatever the quantities 1, 2
  // and 4.
  CostSheetOffice() {
    db().exec(
        QStringLiteral("update TFIRM set FSHORTNAME = 'Мастерская', FFULLNAME = 'Общество Мастерская', FADDRESS = "
                       "'Тверь, ул. Мира, 1', "
                       "FINN = '6900000001' where FID = 11"));
    context.askBox = [](const sale::SaleQuestion&) { return true; };
    stock::CostSheetGrids grids;
    grids.materials[0] = {QStringLiteral("Корпус"), QStringLiteral("1"), QStringLiteral("120")};
    grids.materials[1] = {QStringLiteral("Плата"), QStringLiteral("2"), QStringLiteral("80")};
    grids.materials[2] = {QStringLiteral("Винт"), QStringLiteral("4"), QStringLiteral("0,5")};
    grids.work[0] = {QStringLiteral("Сборка"), QStringLiteral("50")};
    const stock::CostSheetResult written = stock::writeCostSheet(context, stock::CostSheetProduct{9, {}}, grids, {});
    // The ASSERT macros return from the function and so do not compile in a constructor; a failed
    // write is recorded here, but the test body still runs.
    EXPECT_EQ(written.status, stock::CostSheetStatus::Written);
    input.firmShortName = QStringLiteral("Мастерская");
    input.product = 9;
    input.productName = QStringLiteral(" Мёд ");
    input.price = written.price;
    input.documentNumber = QStringLiteral("17");
    input.documentDate = QStringLiteral("13.12.2026");
  }

  // Copies the steps of one kind out of the document's variants and keeps their order, so
  // tables[0] is the materials table and tables[1] the work table.
  template <typename Step>
  std::vector<Step> stepsOf(const reports::OfficeDocument& document) {
    std::vector<Step> found;
    for (const auto& step : document.steps())
      if (const auto* s = std::get_if<Step>(&step)) found.push_back(*s);
    return found;
  }

  stock::CostSheetOfficeInput input;
};

TEST_F(CostSheetOffice, BothDocumentsCarryTheTablesTheTotalAndThePriceInWords) {
  QString price = QStringLiteral("326");
  const QString words = reports::Sum_Propisyu(price, services.messages).trimmed();
  // With empty words the searches below would look for two bare slashes and could pass on a
  // document that lacks the words too.
  ASSERT_FALSE(words.isEmpty());
  for (const auto form : {stock::CostSheetForm::CostSheet, stock::CostSheetForm::OrderInvoice}) {
    shell::Currency total;
    const reports::OfficeDocument document = stock::costSheetDocument(db(), services.messages, form, input, &total);
    // The total is the bare cost of all lines, while the 326 checked further down comes from
    // input.price, which the written sheet supplied.
    EXPECT_EQ(total.toString(), QStringLiteral("250.5"));
    const QString text = document.plainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Мастерская, Общество Мастерская"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ИНН 6900000001")));
    const std::vector<Table> tables = stepsOf<Table>(document);
    ASSERT_EQ(tables.size(), 2u);
    // A heading row and three materials make 4 rows; the work table has its heading and one line.
    EXPECT_EQ(tables[0], (Table{4, 3, 20, 20}));
    EXPECT_EQ(tables[1], (Table{2, 2, 20, 20}));
    EXPECT_EQ(stepsOf<CentredRange>(document), (std::vector<CentredRange>{{1, 0, 2, 3}, {1, 0, 1, 1}}));
    const std::vector<Cell> cells = stepsOf<Cell>(document);
    // Column 2, row 3 holds the sum of the third material, entered as 0,5 and shown with a point.
    EXPECT_NE(std::find(cells.begin(), cells.end(), Cell{2, 3, QStringLiteral("0.5")}), cells.end());
    if (form == stock::CostSheetForm::CostSheet) {
      EXPECT_TRUE(text.contains(QStringLiteral("Итого затрат : 250.5 руб.")));
      EXPECT_TRUE(text.contains(QStringLiteral("С учетом накладных расходов: 326 руб. /") + words + u'/'))
          << text.toStdString();
    } else {
      EXPECT_TRUE(text.contains(QStringLiteral("17 от 13.12.2026 на изделие : ")));
      EXPECT_TRUE(text.contains(QStringLiteral("Всего к оплате: 326 руб. /") + words + u'/')) << text.toStdString();
    }
  }
}

// An unknown firm still prints the name it was asked for, with nothing after the comma.
TEST_F(CostSheetOffice, AFirmNotFoundAndAProductWithoutLinesGiveEmptyParts) {
  input.firmShortName = QStringLiteral("Нет такой");
  input.product = 5;
  // Starts at 1 so that a zero afterwards proves the call has written it.
  shell::Currency total = shell::Currency::fromInt(1);
  const reports::OfficeDocument document =
      stock::costSheetDocument(db(), services.messages, stock::CostSheetForm::CostSheet, input, &total);
  EXPECT_TRUE(total.isZero());
  EXPECT_TRUE(document.plainText().contains(QStringLiteral("Нет такой, "))) << document.plainText().toStdString();
  const std::vector<Table> tables = stepsOf<Table>(document);
  ASSERT_EQ(tables.size(), 2u);
  // Only the heading row is left in each table.
  EXPECT_EQ(tables[0].rows, 1);
  EXPECT_EQ(tables[1].rows, 1);
}

}  // namespace
}  // namespace pricingtest
