// The repricing picker's batch lines and the assembly's cost sheet: prices, roundings, what is written and refused.
#include "pricing/cost_sheet.h"
#include "pricing/repricing_batch.h"
#include "pricing_fixture.h"
#include "support/goods_rows.h"
#include "support/test_values.h"

namespace pricingtest {
namespace {

using shell::Currency;

// 125 + 10% is 137.5 and goes up to 138, while 135 + 10% is 148.5 and goes down to 148. 100 - 300%
// would be -200 and gives no price.
TEST(RepricingBatch, PercentagesRoundHalvesToTheEvenNeighbour) {
  const struct {
    const char* price;
    int percent;
    int decimals;
    const char* result;  // empty: refused
  } cases[] = {{"125", 10, 0, "138"},      {"135", 10, 0, "148"}, {"99.99", 10, 2, "109.99"},
               {"99.99", 10, 1, "110"},    {"10", -50, 2, "5"},   {"0.05", 10, 1, "0.1"},
               {"3.3333", 0, 4, "3.3333"}, {"100", -300, 0, ""},  {"100", 500, 2, "600"}};
  for (const auto& c : cases) {
    const std::optional<Currency> price = stock::percentPrice(money(c.price), c.percent, c.decimals);
    // A refused price becomes an empty text here, which matches the empty result in the table.
    // Trailing zeros are not printed: 110.0 is "110".
    EXPECT_EQ(price ? price->toString().toStdString() : std::string(), c.result)
        << c.price << " " << c.percent << "% " << c.decimals;
  }
}

TEST(RepricingBatch, FillsTheCheckedEntriesKeepingEachEntrysFields) {
  // The third entry is put together by hand because its price is empty text, not zero. The first
  // name holds double spaces, the same gap that text() puts between fields.
  std::vector<stock::BatchItem> items{
      stock::batchItem(QStringLiteral("5"), money("125"), money("80"), QStringLiteral("Чай  с  бергамотом")),
      stock::batchItem(QStringLiteral("6"), money("135"), Currency(), QStringLiteral("Сахар")),
      {QStringLiteral("7"), QString(), QStringLiteral("20"), QStringLiteral("Без цены"), true},
      stock::batchItem(QStringLiteral("8"), money("10"), money("5"), QStringLiteral("Не отмечен"))};
  // The unchecked entry stays in the list and must not turn up in a result.
  items[3].checked = false;
  // The shown text cannot be split back at its gaps, since the name contains them too; the batch
  // has to use the fields.
  EXPECT_EQ(items[0].text(), QStringLiteral("5  125    80  Чай  с  бергамотом"));

  const auto joined = [](const stock::BatchResult& result) {
    QStringList lines;
    for (const auto& line : result.lines)
      lines << QStringList{line.code, line.name, line.retail, line.purchase}.join(u'|');
    return lines.join(QStringLiteral("; ")).toStdString();
  };
  // A fixed retail price; the purchase prices stay each entry's own, an
  // empty price does not move the name into it.
  stock::BatchRequest fixed{stock::BatchMode::FixedPrice, QStringLiteral(" 150 "), QString(), 0, 0};
  // The spaces around " 150 " do no harm. An entry without a price of its own is fine in this
  // mode, as the old price is not used.
  stock::BatchResult result = stock::batchLines(items, fixed);
  EXPECT_TRUE(result.refusal.isEmpty());
  // An entry made with a default Currency has the purchase price 0, while entry 7 keeps its 20.
  EXPECT_EQ(joined(result), "5|Чай  с  бергамотом|150|80; 6|Сахар|150|0; 7|Без цены|150|20");

  // The last character is a letter, not a zero. A fixed price serves all entries, so a bad one
  // refuses the batch before the first line.
  fixed.retail = QStringLiteral("15о");
  result = stock::batchLines(items, fixed);
  EXPECT_TRUE(result.lines.empty());
  EXPECT_TRUE(result.refusal.contains(QStringLiteral("не число"))) << result.refusal.toStdString();

  // A percentage stops at the entry without a price; the lines before stand.
  stock::BatchRequest percent{stock::BatchMode::Percent, QString(), QString(), 10, 0};
  result = stock::batchLines(items, percent);
  // 125 becomes 138 and 135 becomes 148. Lines and refusal come back together, so a caller has to
  // look at both.
  EXPECT_EQ(joined(result), "5|Чай  с  бергамотом|138|80; 6|Сахар|148|0");
  EXPECT_TRUE(result.refusal.startsWith(QStringLiteral("Error!"))) << result.refusal.toStdString();

  // A price that would go below 0 is refused there.
  items.erase(items.begin() + 2);
  // 125 - 300% is -250, so the first entry already fails and no line comes before it.
  percent.percent = -300;
  result = stock::batchLines(items, percent);
  EXPECT_TRUE(result.lines.empty());
  EXPECT_TRUE(result.refusal.contains(QStringLiteral("меньше нуля"))) << result.refusal.toStdString();
}

// Adds a question box that notes caption and text and gives a set answer, plus short ways to fill
// the grids and read the stored sheet.
class CostSheet : public PricingFixture {
 protected:
  CostSheet() {
    answer = true;
    context.askBox = [this](const sale::SaleQuestion& question) {
      asked << question.caption + u'|' + question.text;
      return answer;
    };
  }
  // Fills both grids from the top; the rows not given stay as a new CostSheetGrids has them.
  stock::CostSheetGrids grids(std::initializer_list<std::array<QString, 3>> materials,
                              std::initializer_list<std::array<QString, 2>> work) {
    stock::CostSheetGrids g;
    std::size_t row = 0;
    for (const auto& m : materials) g.materials[row++] = m;
    row = 0;
    for (const auto& w : work) g.work[row++] = w;
    return g;
  }
  // Reads every line of the product, the ones marked deleted (FUD 1) included, in the order they
  // were written.
  std::string sheet(int product) {
    return rows(QStringLiteral("select FDESCR, FZATR, FSUMZATR, FKOLVO, FUD from TCALC where FTOVAR = ? order by FID"),
                {product});
  }

  bool answer = true;
  QStringList asked;
};

TEST_F(CostSheet, PricesTheMaterialsAndWorkWithTheMarkup) {
  // The amount of a material row counts as it stands and is not multiplied by the quantity: 120 +
  // 80 + 50 = 250. A row without a quantity is left out, so the 999 does not show. Comma and point
  // both work as the decimal sign.
  const stock::CostSheetGrids g =
      grids({{QStringLiteral("Корпус"), QStringLiteral("1"), QStringLiteral("120,00")},
             {QStringLiteral("Плата"), QStringLiteral("2"), QStringLiteral("80.00")},
             {QStringLiteral("Без количества"), QString(), QStringLiteral("999")}},
            {{QStringLiteral("Сборка"), QStringLiteral("50")}, {QStringLiteral("Без цены"), QString()}});
  // The markup acts only on a sheet that is not retail: 250 x 1.3 = 325. A retail sheet stays at
  // 250 even with 30 given.
  const struct {
    bool retail;
    int markup;
    const char* price;
  } cases[] = {{false, 30, "325"}, {true, 30, "250"}, {false, 0, "250"}};
  for (const auto& c : cases) {
    const auto price = stock::costSheetPrice(g, {c.retail, false, c.markup});
    ASSERT_TRUE(price);
    EXPECT_EQ(price->toString().toStdString(), c.price);
  }
  // Whole numbers, halves to the even one.
  for (const auto& [work, price] : {std::pair{"162.5", "162"}, std::pair{"163.5", "164"}, std::pair{"162.51", "163"}}) {
    // Retail is set so that the markup stays out and only the rounding of the sum is seen.
    const auto total =
        stock::costSheetPrice(grids({}, {{QStringLiteral("Работа"), QString::fromLatin1(work)}}), {true, false, 30});
    ASSERT_TRUE(total);
    EXPECT_EQ(total->toString().toStdString(), price);
  }
}

TEST_F(CostSheet, WritesTheSheetAndThePriceAsOneUnit) {
  const stock::CostSheetGrids g = grids({{QStringLiteral("Корпус"), QStringLiteral("1"), QStringLiteral("120")},
                                         {QStringLiteral("Плата"), QStringLiteral("2"), QStringLiteral("80")}},
                                        {{QStringLiteral("Сборка"), QStringLiteral("50")}});
  const stock::CostSheetProduct product{9, QString()};
  // The default options give a markup of 30, as the 325 below shows.
  stock::CostSheetResult result = stock::writeCostSheet(context, product, g, {});
  ASSERT_EQ(result.status, stock::CostSheetStatus::Written) << said.join(u'\n').toStdString();
  EXPECT_EQ(said.last(), QStringLiteral("Ok"));
  // The question is put even on the first writing, when there is no old sheet yet.
  EXPECT_EQ(asked, QStringList{QStringLiteral("Удаление калькуляции |Вы уверены?")});
  // Materials are written before work, and a work line carries the quantity 0.
  EXPECT_EQ(sheet(9), "material|Корпус|120|1|0; material|Плата|80|2|0; rabota|Сборка|50|0|0");
  // Only the first price is set by the sheet; the second stays 250 through the later writings as
  // well.
  EXPECT_EQ(prices(9), "325|250");

  // Written again: the old lines are marked deleted, the new ones current.
  result = stock::writeCostSheet(context, product, grids({}, {{QStringLiteral("Сборка"), QStringLiteral("100")}}), {});
  // All three lines of the first sheet were marked, two materials and one work line.
  EXPECT_EQ(result.oldLines, 3);
  EXPECT_EQ(count(QStringLiteral("TCALC"), QStringLiteral("FTOVAR = 9 and FUD <> 1")), 1);
  // 100 x 1.3 = 130: the price comes from the new lines alone.
  EXPECT_EQ(prices(9), "130|250");
  // Declined: the new lines join the old ones, as the question says.
  answer = false;
  stock::writeCostSheet(context, product, grids({}, {{QStringLiteral("Упаковка"), QStringLiteral("10")}}), {});
  // The line written before is still current beside the new one, since nothing was marked deleted.
  EXPECT_EQ(count(QStringLiteral("TCALC"), QStringLiteral("FTOVAR = 9 and FUD <> 1")), 2);
}

TEST_F(CostSheet, RefusesWithoutAProductOrANumberAndTakesAFailureBack) {
  const stock::CostSheetGrids good = grids({}, {{QStringLiteral("Сборка"), QStringLiteral("50")}});
  EXPECT_EQ(stock::writeCostSheet(context, std::nullopt, good, {}).status, stock::CostSheetStatus::Refused);
  EXPECT_TRUE(said.last().startsWith(QStringLiteral("Не выбран товар"))) << said.last().toStdString();
  // The amount is a digit followed by a letter, so it is refused as no number.
  EXPECT_EQ(stock::writeCostSheet(context, stock::CostSheetProduct{9, {}},
                                  grids({}, {{QStringLiteral("Сборка"), QStringLiteral("5О")}}), {})
                .status,
            stock::CostSheetStatus::Refused);
  EXPECT_TRUE(said.last().contains(QStringLiteral("не число"))) << said.last().toStdString();
  // Both refusals come before the question, so nobody is asked about deleting a sheet that will
  // not be written.
  EXPECT_TRUE(asked.isEmpty());

  // The old sheet stays when the new one cannot be written.
  ASSERT_EQ(stock::writeCostSheet(context, stock::CostSheetProduct{9, {}}, good, {}).status,
            stock::CostSheetStatus::Written);
  // Fails the price update in the goods table, so that a sheet already marked or written has to be
  // taken back with it.
  failOn(QStringLiteral("TNOMENKL"), QStringLiteral("before update"), QStringLiteral("new.FID = 9"));
  EXPECT_EQ(stock::writeCostSheet(context, stock::CostSheetProduct{9, {}},
                                  grids({}, {{QStringLiteral("Сборка"), QStringLiteral("70")}}), {})
                .status,
            stock::CostSheetStatus::Failed);
  // Ends whatever is still open, so the reads below show stored rows only.
  if (db().inTransaction()) db().rollback();
  // One line with FUD 0: the old line's deletion mark was taken back together with the new line.
  EXPECT_EQ(sheet(9), "rabota|Сборка|50|0|0");
  // Still the price of the first sheet: 50 x 1.3 = 65.
  EXPECT_EQ(prices(9), "65|250");
}

TEST_F(CostSheet, OpensTheMaterialsOfTheProductsAssemblyUpTo52) {
  // Eight lines more than the grid holds. The three sums differ by factor (10, 20 and 15 per line
  // number), so the amount shows which column was read.
  for (int line = 1; line <= 60; ++line)
    db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FDESCR, FKOL, FSUMZS, FSUMRS, FSUMOS) values (?, "
                             "'A-7', ?, ?, ?, ?, ?)"),
              {line, QStringLiteral("Деталь %1").arg(line), 1.5, line * 10.0, line * 20.0, line * 15.0});
  // Neither flag takes FSUMZS, retail alone takes FSUMRS, and retail with wholesale takes FSUMOS.
  for (const auto& [retail, wholesale, amount] :
       {std::tuple{false, false, "10"}, std::tuple{true, false, "20"}, std::tuple{true, true, "15"}}) {
    stock::CostSheetGrids g;
    g.work[0] = {QStringLiteral("Сборка"), QStringLiteral("5")};
    // The spaces around the number are ignored, as " A-7 " still finds the rows of 'A-7'. The
    // result is how many lines found no room: 60 - 52 = 8.
    const int over = stock::openCostSheet(db(), {9, QStringLiteral(" A-7 ")}, {retail, wholesale, 30}, g);
    EXPECT_EQ(over, 8);
    EXPECT_EQ(g.materials[0][0], QStringLiteral("Деталь 1"));
    EXPECT_EQ(g.materials[0][1], QStringLiteral("1.5"));
    EXPECT_EQ(g.materials[0][2], QString::fromLatin1(amount));
    // Index 51 is the last row of the grid; the lines are taken in order and cut off at the end.
    EXPECT_EQ(g.materials[51][0], QStringLiteral("Деталь 52"));
    EXPECT_EQ(g.work[0][0], QStringLiteral("Сборка"));  // the work lines stay
  }
}

}  // namespace
}  // namespace pricingtest
