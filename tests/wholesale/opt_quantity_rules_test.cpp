// The wholesale quantity dialog's rules without a screen: the stock of the document's warehouse, the shortage
// permission, the add-quantity rule, the scales and a just-added line taken back.
#include "wholesale/opt_quantity_rules.h"
#include "wholesale/wholesale_totals.h"
#include "wholesale_fixture.h"

namespace wholesaletest {
namespace {

using shell::Currency;
using wholesale::OptQuantityRules;

class OptQuantityRulesTest : public WholesaleFixture {
 protected:
  OptQuantityRulesTest() {
    // Ten in the document's warehouse, plenty in another one that must not count.
    testsupport::addLedgerRow(db(), 5, kWarehouse, 1, 10);
    // Were this counted, the stock would be 110 and the shortage cases with 12 would all pass as
    // ordinary entries.
    testsupport::addLedgerRow(db(), 5, 2, 1, 100);
    db().commit();
    // Sounds are noted in a list instead of being played.
    entry.hooks.sound = [this](const QString& file) { sounds << file; };
  }
  // Goods and name are read from the line's cells, so the line must exist before the request is
  // made. With addToLine the typed quantity is added to the line's own; without it, it takes its
  // place.
  wholesale::QuantityRequest request(int row, bool addToLine = false) {
    return {row, document.cell(row, wholesale::ColGoods), document.cell(row, wholesale::ColName),
            sale::QuantityColour::Tooltip, addToLine};
  }
  QStringList sounds;
};

// Every case types one text against a stock of 10 and checks four things: whether the dialog
// closes, the line's quantity, the log, and that a refusal does not pass in silence.
TEST_F(OptQuantityRulesTest, TheStockOfTheDocumentsWarehouseDecidesWithTheShortageRules) {
  struct Case {
    const char* name;
    const char* text;
    bool isReturn, stopOst, minusOst;
    const char* extra;  // FSROK of the goods
    bool answer;        // "Повторить ввод?"
    bool closes;
    const char* quantity;  // the line's quantity afterwards
    bool logged;
  };
  // With stop_ost on, 10 passes and 10,0001 is refused. With it off, a shortage is asked about: No
  // writes the quantity and logs it, Yes returns to the entry. Under stop_ost a shortage passes
  // only if minus_ost is on and the goods carry the "-;" mark as well; either one alone is
  // refused. A return skips the stock check.
  const Case cases[] = {
      {"exactly the stock", "10", false, true, false, "", false, true, "10", false},
      {"one ten-thousandth more", "10,0001", false, true, false, "", false, false, "1", false},
      {"a return takes any quantity", "12", true, true, false, "", false, true, "12", false},
      {"shortage asked, No writes it", "12", false, false, false, "", false, true, "12", true},
      {"shortage asked, Yes asks again", "12", false, false, false, "", true, false, "1", false},
      {"allowed by the goods' mark", "12", false, true, true, "-;", false, true, "12", true},
      {"minus_ost without the mark", "12", false, true, true, "", false, false, "1", false},
      {"the mark without minus_ost", "12", false, true, false, "-;", false, false, "1", false},
      {"blank", "  ", false, true, false, "", false, false, "1", false},
      {"ten characters", "1234567890", false, true, false, "", false, false, "1", false},
      {"no number", "1,2,3", false, true, false, "", false, false, "1", false},
      {"zero", "0", false, true, false, "", false, false, "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document.clearLines();
    // Written in every case, the empty mark too, so that "-;" does not stay on the goods for the
    // cases after it.
    db().exec(QStringLiteral("update TNOMENKL set FSROK = ? where FID = 5"), {QString::fromUtf8(c.extra)});
    // The line starts at 1, which is therefore the quantity a refused entry must leave behind.
    const int row = addLine(5, QStringLiteral("1"));
    document.CBx_v_p = c.isReturn ? 1 : 0;
    services.settings.stop_ost = c.stopOst;
    services.settings.minus_ost = c.minusOst;
    answer = c.answer;
    said.clear();
    // The log grows from case to case, so only what this case has added is searched.
    const QString logBefore = logText();
    OptQuantityRules rules(entry, request(row), false);
    EXPECT_EQ(rules.enter(QString::fromUtf8(c.text)).close, c.closes);
    // Compared as amounts, so the way a number is written does not matter.
    EXPECT_EQ(document.amount(row, wholesale::ColQuantity), *Currency::parse(QString::fromUtf8(c.quantity)));
    EXPECT_EQ(logText().mid(logBefore.size()).contains(QStringLiteral("vvod-minus-ost-")), c.logged);
    if (!c.closes) {
      EXPECT_FALSE(said.isEmpty() && asked.isEmpty());
    }
  }
  EXPECT_EQ(document.isReturn(), false);
}

TEST_F(OptQuantityRulesTest, AddsToTheLineAndWarnsOfAFractionOfPieceGoods) {
  // The line holds 2 and 3 is added, which makes 5; last_qty gives that sum, not the 3 typed.
  const int row = addLine(5, QStringLiteral("2"));
  OptQuantityRules adding(entry, request(row, true), true);
  ASSERT_TRUE(adding.enter(QStringLiteral("3")).close);
  EXPECT_EQ(document.amount(row, wholesale::ColQuantity), Currency::fromInt(5));
  EXPECT_EQ(adding.last_qty(), Currency::fromInt(5));
  said.clear();
  // This request does not add, so 1.5 replaces the 5. The fraction brings only a warning: the
  // entry still closes and is written.
  OptQuantityRules fraction(entry, request(row), true);
  ASSERT_TRUE(fraction.enter(QStringLiteral("1.5")).close);
  EXPECT_EQ(document.cell(row, wholesale::ColQuantity), QStringLiteral("1.5"));
  EXPECT_EQ(said, QStringList{context.mess(41, 3)});
}

// A line is taken back only if it was just added, that is keepRow is false, and no quantity has
// been accepted for it. Esc and the close box follow the same rule.
TEST_F(OptQuantityRulesTest, EscOrTheCloseBoxTakeBackOnlyAJustAddedLine) {
  struct Case {
    const char* name;
    bool keepRow;
    bool enterFirst;
    bool byEsc;
    int linesLeft;
  };
  const Case cases[] = {
      {"Esc on a new line", false, false, true, 1},
      {"close box on a new line", false, false, false, 1},
      {"Esc on a listed line", true, false, true, 2},
      {"close box after Enter", false, true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document.clearLines();
    addLine(6, QStringLiteral("1"));
    const int row = addLine(5, QStringLiteral("1"));
    OptQuantityRules rules(entry, request(row), c.keepRow);
    // An accepted quantity makes the new line a kept one, so the closing that follows must leave
    // it.
    if (c.enterFirst) {
      ASSERT_TRUE(rules.enter(QStringLiteral("2")).close);
    }
    const OptQuantityRules::Step step = c.byEsc ? rules.escape() : rules.closing();
    // The document's row count is one more than its goods lines, hence the 1 taken off. Two lines
    // were put in, so one left means that the new one was removed.
    EXPECT_EQ(document.rowCount() - 1, c.linesLeft);
    EXPECT_EQ(step.lineRemoved, c.linesLeft == 1);
  }
}

TEST_F(OptQuantityRulesTest, TheKeypadMinusReadsTheScalesForKilogramGoodsOnly) {
  const int sugar = addLine(6, QStringLiteral("1"));
  const int tea = addLine(5, QStringLiteral("1"));
  OptQuantityRules weighed(entry, request(sugar), true);
  // The reading is cut to four decimals, not rounded: rounding would give 1.2346.
  EXPECT_EQ(weighed.weigh([] { return QStringLiteral("1.2345678"); }), QStringLiteral("1.2345"));
  said.clear();
  EXPECT_FALSE(weighed.weigh([] { return QStringLiteral("E: нет связи"); }));
  // An empty function stands for a desk with no scales. It gives no weight and its own message, as
  // an unreadable reply does, so two messages are expected below.
  EXPECT_FALSE(weighed.weigh({}));
  EXPECT_EQ(said.size(), 2);
  OptQuantityRules pieces(entry, request(tea), true);
  // The reading itself is good here; it is refused because goods 5 are not sold by the kilogram.
  EXPECT_FALSE(pieces.weigh([] { return QStringLiteral("1.000"); }));
}

}  // namespace
}  // namespace wholesaletest
