// Posting a repricing list: the log, the prices and the ledger rows, the refusals, a failure at each step, conflicts.
#include "pricing_fixture.h"
#include "shell/db_error.h"
#include "shell/posted_elsewhere.h"

namespace pricingtest {
namespace {

using stock::RepricingStatus;

// Posts a repricing list through the fixture's post() and checks both what it returns and what the
// database holds afterwards: log rows in TPCN, goods prices, and TOSTATOK rows with code 13. A
// test fills `document`, sometimes changes `header` or passes a callback that runs at named steps,
// then posts; texts for the operator gather in `said`. Tests of a refused or failed posting end in
// expectNothingWritten(), which the two parameterised classes inherit. The last test needs no
// database and checks only the multiplication behind the logged sums.
class RepricingPosting : public PricingFixture {
 protected:
  // Nothing of a posting anywhere, and the prices as the fixture set them.
  void expectNothingWritten() {
    // Rolling back first makes the counts below start from committed data, not from rows still
    // pending on this connection.
    if (db().inTransaction()) db().rollback();
    EXPECT_EQ(count(QStringLiteral("TPCN")), 0);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 13")), 0);
    EXPECT_EQ(prices(5), "120|80");
    EXPECT_EQ(prices(6), "50|30");
  }
};

// Five lines go in and three are posted. The two skipped ones still count in the numbering, so the
// ledger rows carry 1, 3 and 5.
TEST_F(RepricingPosting, WritesTheLogThePricesAndTheLedgerRows) {
  // The name typed here is shorter than the catalogue's, and the log is expected to hold the
  // catalogue's. Prices may use a comma: "3,3333" is stored as 3.3333.
  document.appendLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("135"), QStringLiteral("3,3333"));
  document.appendLine(QStringLiteral(" "), QString(), QString(), QString());  // skipped, keeps its row number
  // The spaces around the code are dropped, so this is goods 6.
  document.appendLine(QStringLiteral(" 6 "), QStringLiteral("Сахар"), QStringLiteral("12,5"), QStringLiteral("7"));
  document.appendLine(QStringLiteral("0"), QString(), QStringLiteral("x"), QString());  // skipped
  // Goods 5 a second time. Both of its log rows show the old prices 120 and 80, not the first
  // line's 135, and the sums here are 1.5 × 90 = 135 and 1.5 × 140 = 210.
  document.appendLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("140"), QStringLiteral("90"));
  const stock::RepricingResult result = post();
  ASSERT_EQ(result.status, RepricingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(said.last(), QStringLiteral("Проведено"));
  EXPECT_EQ(result.rows, 3);
  // The stock of this warehouse on the date (1.5, not the other's 10);
  // 1.5 × 3.3333 cut at the fourth decimal is 4.9999.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FCENARO, FCENAZO, FCENARN, FCENAZN, FKOL, FSUMZN, FSUMRN, FSUMZO, "
                                "FSUMRO, FDESCR, FOSN from TPCN order by FID")),
            "5|120|80|135|3.3333|1.5|4.9999|202.5|120|180|Чай чёрный|Приказ 7; "
            "6|50|30|12.5|7|0|0|0|0|0|Сахар|Приказ 7; "
            "5|120|80|140|90|1.5|135|210|120|180|Чай чёрный|Приказ 7");
  EXPECT_EQ(count(QStringLiteral("TPCN"), QStringLiteral("FDATE = current_date")), 3);
  // The later line of the same goods wins.
  EXPECT_EQ(prices(5), "140|90");
  EXPECT_EQ(prices(6), "12.5|7");
  // Goods 7 are not in the list and must keep their prices.
  EXPECT_EQ(prices(7), "300|200");
  // FNUMDOC holds the key of the log row as text, hence the cast. The join proves that each ledger
  // row points at its own log row and carries that row's new prices with quantity 0.
  EXPECT_EQ(rows(QStringLiteral("select o.FNUMDOC = p.FID, o.FNS, o.FTOVAR, o.FKODOB, o.FKOL, o.FUP, o.FCENAR, "
                                "o.FCENAZ, o.FSCLAD, o.FPFIRM, o.FDATE = current_date from TOSTATOK o join TPCN p on "
                                "p.FID = cast(o.FNUMDOC as integer) where o.FCODEDOC = 13 order by o.FID")),
            "true|1|5|0|0|0|135|3.3333|1|5|true; true|3|6|0|0|0|12.5|7|1|5|true; "
            "true|5|5|0|0|0|140|90|1|5|true");
  // The old prices the act will show are those before the first line.
  ASSERT_TRUE(result.oldPrices.contains(5));
  EXPECT_EQ(result.oldPrices.value(5).retail, shell::Currency::fromInt(120));
  // Quantity 0: the balance stays.
  EXPECT_EQ(rows(QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 1")), "1.5");
}

// A list with no lines and a list of one blank line are the same case: the status is Nothing,
// which is neither a refusal nor a posting, so no message is due.
TEST_F(RepricingPosting, AnEmptyListDoesNothingAndSaysNothing) {
  EXPECT_EQ(post().status, RepricingStatus::Nothing);
  document.appendLine(QString(), QString(), QString(), QString());
  EXPECT_EQ(post().status, RepricingStatus::Nothing);
  EXPECT_TRUE(said.isEmpty());
  expectNothingWritten();
}

// The second line of a two-line list whose first line is good. `line` stays 0 when the goods are
// not found, because that message names the codes and not a line.
struct RefusalCase {
  const char* name;
  const char* code;
  const char* retail;
  const char* purchase;
  const char* message;  // the start of what the operator is told
  int line = 0;         // the line the refusal puts the grid on
};

class RepricingRefusal : public RepricingPosting, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RepricingRefusal, TellsWhyAndWritesNothing) {
  const RefusalCase& c = GetParam();
  // This line alone would post. Goods 6 keeping 50|30 shows that one bad line refuses the whole
  // list.
  document.appendLine(QStringLiteral("6"), QStringLiteral("Сахар"), QStringLiteral("55"), QStringLiteral("33"));
  document.appendLine(QString::fromUtf8(c.code), QString(), QString::fromUtf8(c.retail), QString::fromUtf8(c.purchase));
  const stock::RepricingResult result = post();
  EXPECT_EQ(result.status, RepricingStatus::Refused);
  EXPECT_EQ(result.line, c.line);
  ASSERT_EQ(said.size(), 1);
  // Compared by its beginning, since the cases hold only the start of the text.
  EXPECT_TRUE(said.last().startsWith(QString::fromUtf8(c.message))) << said.last().toStdString();
  EXPECT_FALSE(document.posted());
  expectNothingWritten();
}

// An empty price is refused like a letter, not read as zero. A typed price with five decimals is
// refused and not cut, unlike the computed sums. Deleted goods are reported exactly as unknown
// ones.
INSTANTIATE_TEST_SUITE_P(
    Lines, RepricingRefusal,
    testing::Values(
        RefusalCase{"LetterInAPrice", "5", "12a", "1", "В коде или в цене присутствуют посторонние символы", 2},
        RefusalCase{"EmptyPrice", "5", "10", "", "В коде или в цене присутствуют посторонние символы", 2},
        RefusalCase{"CodeNotANumber", "5x", "10", "1", "В коде или в цене присутствуют посторонние символы", 2},
        RefusalCase{"NegativePrice", "5", "-1", "1", "Строка 2: «-1»: отрицательное число не принимается", 2},
        RefusalCase{"PriceBeyondTheLimit", "5", "100000000000", "1", "Строка 2: «100000000000» больше допустимого", 2},
        RefusalCase{"FifthDecimal", "5", "1.00001", "1", "Строка 2: «1.00001»: больше четырёх знаков", 2},
        RefusalCase{"UnknownGoods", "99", "10", "1", "Нет товаров с кодами: 99."},
        RefusalCase{"DeletedGoods", "8", "10", "1", "Нет товаров с кодами: 8."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The limit is 100 characters, not bytes: a hundred of these Cyrillic letters take 200 bytes in
// UTF-8 and still pass. The refusal leaves the document usable, so only the basis has to change
// before it posts.
TEST_F(RepricingPosting, ABasisLongerThanTheLogKeepsIsRefused) {
  document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("1"), QStringLiteral("1"));
  header.basis = QString(101, u'я');
  EXPECT_EQ(post().status, RepricingStatus::Refused);
  expectNothingWritten();
  header.basis = QString(100, u'я');
  EXPECT_EQ(post().status, RepricingStatus::Posted);
}

// A failure at any step takes the whole posting back.
class RepricingStepFailure : public RepricingPosting, public testing::WithParamInterface<const char*> {};

TEST_P(RepricingStepFailure, LeavesNothingWritten) {
  document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("135"), QStringLiteral("90"));
  document.appendLine(QStringLiteral("6"), QString(), QStringLiteral("55"), QStringLiteral("33"));
  // Held as std::string so that the comparison in the callback is by content; two const char*
  // would compare addresses.
  const std::string failing = GetParam();
  // The callback runs inside the posting with the name of the step reached. Throwing DbError from
  // it stands for the database failing at that point.
  const stock::RepricingResult result = post([&](const char* step) {
    if (failing == step) throw shell::DbError(QStringLiteral("сбой"), QString::fromLatin1(step), QString());
  });
  EXPECT_EQ(result.status, RepricingStatus::Failed);
  // The text is the same as for an unreadable code or price; the status, Failed against Refused,
  // tells the two apart.
  EXPECT_EQ(said.last(), QStringLiteral("В коде или в цене присутствуют посторонние символы"));
  EXPECT_FALSE(document.posted());
  expectNothingWritten();
  // The list stays, and posts once the fault is gone.
  EXPECT_EQ(post().status, RepricingStatus::Posted);
  // Exactly two rows, one for each line, so the failed attempt added none of its own.
  EXPECT_EQ(count(QStringLiteral("TPCN")), 2);
}

INSTANTIATE_TEST_SUITE_P(Steps, RepricingStepFailure,
                         testing::Values("repricing-log-written", "repricing-prices-written",
                                         "repricing-ledger-written", "repricing-before-commit"));

// Here the database itself refuses, through a trigger that stops only rows with code 13. The log
// row and the new prices of the same posting must go back with it.
TEST_F(RepricingPosting, ALedgerRowTheDatabaseRefusesFailsThePosting) {
  failOn(QStringLiteral("TOSTATOK"), QStringLiteral("before insert"), QStringLiteral("new.FCODEDOC = 13"));
  document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("135"), QStringLiteral("90"));
  EXPECT_EQ(post().status, RepricingStatus::Failed);
  EXPECT_NE(said.last(), QStringLiteral("Проведено"));
  expectNothingWritten();
}

TEST_F(RepricingPosting, TheSameListIsNotPostedTwice) {
  document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("135"), QStringLiteral("90"));
  ASSERT_EQ(post().status, RepricingStatus::Posted);
  // The same document object is posted again without a change, so it is recognised as already
  // posted and no second log row appears.
  EXPECT_EQ(post().status, RepricingStatus::PostedBefore);
  EXPECT_EQ(said.last(), QStringLiteral("Проведено ранее!"));
  EXPECT_EQ(count(QStringLiteral("TPCN")), 1);
  // A changed list is a new repricing.
  document.setCell(0, stock::RepricingRetail, QStringLiteral("150"));
  EXPECT_EQ(post().status, RepricingStatus::Posted);
  // The second row starts from 135, the price the first posting left, not from the fixture's 120.
  EXPECT_EQ(rows(QStringLiteral("select FCENARO, FCENARN from TPCN order by FID")), "120|135; 135|150");
}

// A second desk on its own connection holds the same list, its stored header
// included, in a window that did not see the first desk's posting (a copy
// made before it, or an answer lost on the way): it cannot post it again.
TEST_F(RepricingPosting, AStaleWindowOfAnotherDeskDoesNotPostTheListAgain) {
  document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("135"), QStringLiteral("90"));
  ASSERT_EQ(post().status, RepricingStatus::Posted) << said.join(u'\n').toStdString();
  // Posting gives the list a stored header; its number is not 0, and its row in TPCNDOC is marked
  // 1.
  ASSERT_NE(document.header(), 0);
  EXPECT_EQ(rows(QStringLiteral("select FPOSTED from TPCNDOC where FID = ?"), {document.header()}), "1");

  shell::Db other;
  other.open(database.params());
  shell::ShellServices otherServices(other);
  QStringList otherSaid;
  sale::SaleContext otherDesk{otherServices, [&](const QString& text) { otherSaid << text; },
                              [](const QString&) { return false; }};
  stock::RepricingDocument stale;
  stale.appendLine(QStringLiteral("5"), QString(), QStringLiteral("135"), QStringLiteral("90"));
  // The header number is all that ties this list to the first posting. The object itself was never
  // posted, so the refusal has to come from the mark in the database.
  stale.setHeader(document.header());
  const stock::RepricingResult result = stock::postRepricing(otherDesk, stale, header);
  EXPECT_EQ(result.status, RepricingStatus::PostedBefore);
  EXPECT_EQ(otherSaid, QStringList{QStringLiteral("Проведено ранее!\n") +
                                   shell::postedElsewhereText(QString::number(document.header()))});
  // The refusal marks the stale list as posted too, so its window now agrees with the database.
  EXPECT_TRUE(stale.posted());
  other.close();

  // Ends a transaction that the read above may have left open, so the counts start in a new one
  // and would show rows the other desk had committed.
  if (db().inTransaction()) db().commit();
  EXPECT_EQ(count(QStringLiteral("TPCN")), 1);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 13")), 1);
  // A refused posting leaves its list's header unmarked.
  document.clear();
  document.appendLine(QStringLiteral("9999"), QString(), QStringLiteral("1"), QStringLiteral("1"));
  EXPECT_EQ(post().status, RepricingStatus::Refused);
  // After clear() the list has a header of its own, since the earlier one reads 1. Its row exists,
  // but the refusal leaves the mark at 0.
  EXPECT_EQ(rows(QStringLiteral("select FPOSTED from TPCNDOC where FID = ?"), {document.header()}), "0");
}

TEST_F(RepricingPosting, AnotherDesksChangeMeantimeIsKept) {
  document.appendLine(QStringLiteral("6"), QString(), QStringLiteral("55"), QStringLiteral("33"));
  document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("135"), QStringLiteral("90"));
  shell::Db other;
  other.open(database.params());
  // Lets the other desk write once only, even if the posting were to run its steps again.
  int changes = 0;
  const stock::RepricingResult result = post([&](const char* step) {
    // The other desk changes goods 5 after this posting's transaction began.
    if (std::string(step) == "repricing-log-written" && changes++ == 0) {
      // Must be committed within the callback: both desks run in one thread, so a lock left on
      // goods 5 could not be released while the posting waited for it.
      other.exec(QStringLiteral("update TNOMENKL set FCENAO = 1 where FID = 5"));
      other.commit();
    }
  });
  // Posted at once, over the goods row as the other desk committed it.
  ASSERT_EQ(result.status, RepricingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(result.attempts, 1);
  EXPECT_EQ(count(QStringLiteral("TPCN")), 2);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 13")), 2);
  // FCENAO keeps the other desk's 1 beside the new 135 and 90, so the posting must write its own
  // two prices and not the whole goods row as read earlier.
  EXPECT_EQ(rows(QStringLiteral("select FCENAR, FCENAZ, FCENAO from TNOMENKL where FID = 5")), "135|90|1");
}

// Cutting goes toward zero: -1.5 × 3.3333 = -4.99995 gives -4.9999, where rounding down would give
// -5. 0.3333 × 0.3333 = 0.11108889 becomes 0.1110, shown as 0.111. An empty `sum` means no value:
// 99999999999 is accepted as a number, but its double is beyond the limit.
TEST(RepricingSums, TheNewSumsAreCutAtTheFourthDecimal) {
  const struct {
    const char* stock;
    const char* price;
    const char* sum;
  } cases[] = {{"1.5", "3.3333", "4.9999"},
               {"-1.5", "3.3333", "-4.9999"},
               {"0.3333", "0.3333", "0.111"},
               {"2", "0", "0"},
               {"99999999999", "2", ""}};
  for (const auto& c : cases) {
    // Both parse results are dereferenced unchecked, so each stock and price in the table must be
    // a valid amount.
    const auto sum = stock::truncatedProduct(*shell::Currency::parse(QString::fromLatin1(c.stock)),
                                             *shell::Currency::parse(QString::fromLatin1(c.price)));
    EXPECT_EQ(sum ? sum->toString().toStdString() : std::string(), c.sum) << c.stock << " × " << c.price;
  }
}

}  // namespace
}  // namespace pricingtest
