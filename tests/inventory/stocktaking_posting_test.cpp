// Stocktaking records: the totals and their limit, first and later saves, the ledger rows of a posting in both
// modes, failures taken back whole, and a stocktaking another desk posted first.
#include "inventory/stocktaking_posting.h"
#include "inventory/stocktaking_fixture.h"
#include "shell/posted_elsewhere.h"
#include "support/balance_chains.h"

#include <gtest/gtest.h>

namespace inventorytest {
namespace {

// ------------------------------------------------------------ Itogo

struct TotalsCase {
  const char* name;
  const char* book;
  const char* counted;
  const char* retail;
  const char* difference;  // expected FKOLD
  const char* retailDifference;
  const char* retailSum;
};

// The fixture is built anew for each case, so the one line a case adds is the document's front
// line.
class StocktakingTotals : public StocktakingFixture, public testing::WithParamInterface<TotalsCase> {};

TEST_P(StocktakingTotals, LineDifferencesAndSums) {
  const TotalsCase& c = GetParam();
  addLine(kTea, c.book, c.counted, c.retail);
  // Itogo does two jobs: it returns the error texts and writes the results into the lines
  // themselves, so the line is read only after this call.
  EXPECT_TRUE(document.Itogo().isEmpty());
  const stock::StocktakingLine& line = document.lines.front();
  EXPECT_EQ(line.difference, money(c.difference));
  EXPECT_EQ(line.retailDifference, money(c.retailDifference));
  EXPECT_EQ(line.retailSum, money(c.retailSum));
}

// Shortage: 7.5 - 10 = -2.5, then -2.5 x 100 = -250 and 7.5 x 100 = 750. The last two cases also
// show that only money is rounded to two places: the quantity difference stays 0.125 while its
// value becomes 0.12.
INSTANTIATE_TEST_SUITE_P(Cases, StocktakingTotals,
                         testing::Values(TotalsCase{"surplus", "10", "12", "100", "2", "200", "1200"},
                                         TotalsCase{"shortage", "10", "7.5", "100", "-2.5", "-250", "750"},
                                         TotalsCase{"same", "3", "3", "9.99", "0", "0", "29.97"},
                                         // 0.125 and 0.375 at two places: halves to the even cent
                                         TotalsCase{"half_down_to_even", "0", "0.125", "1", "0.125", "0.12", "0.12"},
                                         TotalsCase{"half_up_to_even", "0", "0.375", "1", "0.375", "0.38", "0.38"}),
                         [](const testing::TestParamInfo<TotalsCase>& info) { return std::string(info.param.name); });

TEST_F(StocktakingFixture, TotalsLeaveOutACountOfTheLimitAndKeepItsOldDifference) {
  addLine(kTea, "10", "12", "100", "60");
  // addLine returns the line inside the document, so the later change of slip.counted is what the
  // second Itogo sees.
  stock::StocktakingLine& slip = addLine(kCoffee, "4", "3", "250", "150");
  // This first run stores 3 - 4 = -1 in the coffee line. Without it there would be no earlier
  // difference for the second run to leave in place.
  document.Itogo();
  slip.counted = money("100000");
  const QStringList errors = document.Itogo();
  EXPECT_EQ(errors, QStringList{QStringLiteral("Error-100000")});
  EXPECT_EQ(document.lines[1].difference, money("-1"));  // from the count before
  // Only tea is summed: (12 - 10) x 100 = 200. With the coffee line's old difference it would have
  // been 200 - 250 = -50.
  EXPECT_EQ(document.header.sumDifference, money("200"));
  EXPECT_EQ(document.header.sumRetail, money("1200"));
  // The purchase sum goes by the book quantity and not by the count: 10 x 60 = 600, where the
  // count would give 720.
  EXPECT_EQ(document.header.sumPurchase, money("600"));
  // The index is zero-based, so 1 is the second line.
  EXPECT_EQ(document.firstLineOverLimit(), 1);
  // The largest four-place count below the limit passes, while 100000 itself does not: the limit
  // is exclusive.
  document.lines[1].counted = money("99999.9999");
  EXPECT_TRUE(document.Itogo().isEmpty());
}

// ------------------------------------------------------------ saving

TEST_F(StocktakingFixture, FirstSaveWritesHeaderAndLinesWithoutTheirFirstMark) {
  // The three names cover the rule for the mark: "_" goes, "_." loses only its first character,
  // and a name that starts with a letter stays whole.
  addLine(kTea, "10", "12").name = QStringLiteral("_Чай");
  addLine(kCoffee, "4", "4").name = QStringLiteral("_.Кофе");
  addLine(kSugar, "8.5", "8").name = QStringLiteral("Сахар");
  ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  EXPECT_EQ(said.last(), stock::kSavedText);
  EXPECT_TRUE(services.session.inv_saved);
  // The save puts the new header's number into the document; the line rows below are checked
  // against it.
  const qint64 number = document.header.id;
  ASSERT_GT(number, 0);
  // FSUMD is 200 + 0 - 50 = 150 and FSUMR is 1200 + 400 + 800 = 2400. FSUMZ goes by the books:
  // 22.5 units at 60 give 1350. FREG stays 0 until a posting.
  EXPECT_EQ(rows(QStringLiteral("select FFIRM, FSKLAD, FOSN, FAVTOR, FSUMD, FSUMR, FSUMZ, FREG from TINV")),
            "1|0|Плановое мероприятие|Кладовщик|150|2400|1350|0");
  // FNUMDOC ties each line to its header and FNS counts the lines from 1 in document order. Sugar
  // gives 8 - 8.5 = -0.5, at 100 a value of -50.
  EXPECT_EQ(rows(QStringLiteral("select FNUMDOC, FNS, FTOVAR, FDESCR, FKOLPC, FKOLF, FKOLD, FSUMRD from TINVS "
                                "order by FNS")),
            QStringLiteral("%1|1|5|Чай|10|12|2|200; %1|2|6|.Кофе|4|4|0|0; %1|3|7|Сахар|8.5|8|-0.5|-50")
                .arg(number)
                .toStdString());
  // The shortened name is also put back into the document, so the open window and the stored row
  // agree.
  EXPECT_EQ(document.lines[1].name, QStringLiteral(".Кофе"));
}

TEST_F(StocktakingFixture, LaterSaveKeepsCountsAddsAndDeletesLinesAndDatesTheSave) {
  addLine(kTea, "10", "12");
  addLine(kCoffee, "4", "4");
  // An old date and time are set so that a later save which left them alone would show up in the
  // checks at the end.
  document.header.date = QDate::currentDate().addDays(-3);
  document.header.time = QTime(1, 2, 3);
  ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  const qint64 number = document.header.id;

  // The second save has to do three things at once: update the tea row, delete the coffee row and
  // insert a sugar row.
  document.lines[0].counted = money("9");
  document.lines.erase(document.lines.begin() + 1);
  // A leading "." is taken off just as "_" is.
  addLine(kSugar, "8.5", "8.5").name = QStringLiteral(".Сахар");
  ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  // Ordered by FID, the tea row comes first because it was there before sugar was added. Its
  // difference is now 9 - 10 = -1, worth -100, and coffee (6) is gone.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FDESCR, FKOLF, FKOLD, FSUMRD from TINVS where FNUMDOC = ? order by "
                                "FID"),
                 {number}),
            "5|Товар 5|9|-1|-100; 7|Сахар|8.5|0|0");
  // A second save must find its own header again; a second TINV row would mean it was taken for a
  // new document.
  EXPECT_EQ(count(QStringLiteral("select count(*) from TINV")), 1);
  EXPECT_EQ(db().scalar(QStringLiteral("select FDATE from TINV")).toDate(), QDate::currentDate());
  // Bound as a time: a text "hh.mm.ss" is no time the column takes.
  const QTime saved = db().scalar(QStringLiteral("select FTIME from TINV")).toTime();
  // Validity is checked first, because a time that could not be read would also differ from
  // 01:02:03 and let the next check pass.
  EXPECT_TRUE(saved.isValid());
  EXPECT_NE(saved, QTime(1, 2, 3));
  // Only the lines still in the document count: -100 for tea and 0 for sugar.
  EXPECT_EQ(rows(QStringLiteral("select FSUMD from TINV")), "-100");
}

TEST_F(StocktakingFixture, ACountOfTheLimitRefusesSaveAndPost) {
  // Exactly the limit, the smallest count that is refused.
  addLine(kTea, "10", "100000");
  EXPECT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Refused);
  EXPECT_TRUE(said.last().contains(stock::kNotSavedText));
  EXPECT_EQ(count(QStringLiteral("select count(*) from TINV")), 0);
  EXPECT_FALSE(services.session.inv_saved);

  // A good save is needed here so that the posting below is refused for its count and not for a
  // missing document.
  document.lines[0].counted = money("11");
  ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  // The stored row still holds 11. The refusal shows that ProvedInv checks the counts in the
  // document it is given, not just the saved ones.
  document.lines[0].counted = money("250000");
  EXPECT_EQ(stock::ProvedInv(context, document), stock::StocktakingOutcome::Refused);
  EXPECT_TRUE(said.last().contains(stock::kNotPostedText));
  // With a single header in the table, count() reads its FREG directly: 0 is unposted.
  EXPECT_EQ(count(QStringLiteral("select FREG from TINV")), 0);
  // FCODEDOC 3 is the document kind that stocktaking rows carry in the ledger.
  EXPECT_EQ(count(QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 3")), 0);
}

TEST_F(StocktakingFixture, SaveAndPostOfAPostedDocumentAnswerPostedBefore) {
  addLine(kTea, "10", "11");
  ASSERT_EQ(stock::postCommand(context, document), stock::StocktakingOutcome::Done);
  // This counts the whole ledger, the fixture's own stock included, so a row of any kind added by
  // the refused commands would be noticed.
  const int ledgerRows = count(QStringLiteral("select count(*) from TOSTATOK"));
  said.clear();
  EXPECT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Refused);
  EXPECT_EQ(stock::postCommand(context, document), stock::StocktakingOutcome::Refused);
  // The full list is compared: each refused command says this one text and nothing after it, so no
  // saved or restart message slips through.
  EXPECT_EQ(said, (QStringList{stock::kPostedBeforeText, stock::kPostedBeforeText}));
  EXPECT_EQ(count(QStringLiteral("select count(*) from TOSTATOK")), ledgerRows);
}

TEST_F(StocktakingFixture, TheBackupQuestionAnsweredNoPostsNothing) {
  addLine(kTea, "10", "11");
  answer = false;
  EXPECT_EQ(stock::postCommand(context, document), stock::StocktakingOutcome::Refused);
  // The question comes before the save inside postCommand, so a "no" leaves not even an unposted
  // header behind.
  EXPECT_EQ(count(QStringLiteral("select count(*) from TINV")), 0);
}

// ------------------------------------------------------------ posting

struct PostingCase {
  const char* name;
  bool forAll;
  const char* rows;  // FTOVAR|FKOL|FUP|FKODOB|FSUMZS|FSUMRS|FNS|FCODEDOC|FPFIRM|FITOGO by FTOVAR
};

// Runs the same three lines in both modes; only the expected ledger text differs.
class StocktakingPostingRows : public StocktakingFixture, public testing::WithParamInterface<PostingCase> {};

TEST_P(StocktakingPostingRows, DifferencesBecomeLedgerRowsDatedByTheServer) {
  const PostingCase& c = GetParam();
  document.forAll = c.forAll;
  addLine(kTea, "10", "10", "100", "60");    // none
  addLine(kCoffee, "4", "1", "250", "150");  // shortage of 3, package size 2: -1.5 rounds to -2
  addLine(kSugar, "8.5", "11", "50", "30");  // surplus of 2.5 kg, package size 0: 2.5 rounds to 2
  ASSERT_EQ(stock::postCommand(context, document), stock::StocktakingOutcome::Done) << said.join(u'|').toStdString();
  // Only the last two messages are fixed, since the save inside the command may speak before them.
  EXPECT_EQ(said.mid(said.size() - 2), (QStringList{stock::kPostedText, stock::kRestartText}));
  EXPECT_TRUE(services.session.inv_posted);
  EXPECT_EQ(count(QStringLiteral("select FREG from TINV where FID = ?"), {document.header.id}), 1);
  // The ledger keeps document numbers as text, hence QString::number. Number and kind are matched
  // together because documents of another kind may bear the same number.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOL, FUP, FKODOB, FSUMZS, FSUMRS, FNS, FCODEDOC, FPFIRM, FITOGO "
                                "from TOSTATOK where FCODEDOC = 3 and FNUMDOC = ? order by FTOVAR"),
                 {QString::number(document.header.id)}),
            c.rows);
  // The date is compared with the server's current_date, not with the clock of the machine running
  // the test.
  EXPECT_EQ(count(QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 3 and (FDATE <> current_date or "
                                 "FTIME is null)")),
            0);
  // The stock ends at the counted quantity: 4 - 3 = 1 for coffee and 8.5 + 2.5 = 11 for sugar.
  EXPECT_EQ(stockOf(kCoffee), money("1"));
  EXPECT_EQ(stockOf(kSugar), money("11"));
  EXPECT_EQ(testsupport::brokenChains(db()), "");
}

// FKOL has no sign; FKODOB gives the direction, 1 in and 2 out, while FUP and the sums are signed.
// For coffee: -3 x 150 = -450 and -3 x 250 = -750. FNS keeps the line's place in the document, so
// coffee is 2 even where tea has no row. The for_all mode adds tea as a row of zeros that still
// carries the stock of 10.
INSTANTIATE_TEST_SUITE_P(
    Modes, StocktakingPostingRows,
    testing::Values(PostingCase{"ordinary", false, "6|3|-2|2|-450|-750|2|3|1|1; 7|2.5|2|1|75|125|3|3|1|11"},
                    PostingCase{"for_all", true,
                                "5|0|0|0|0|0|1|3|1|10; 6|3|-2|2|-450|-750|2|3|1|1; 7|2.5|2|1|75|125|3|3|1|11"}),
    [](const testing::TestParamInfo<PostingCase>& info) { return std::string(info.param.name); });

TEST_F(StocktakingFixture, LinesWithoutGoodsAreListedNotPosted) {
  addLine(kTea, "10", "9");
  // Goods code 0 marks a line whose goods are not known; there is nothing the ledger could book it
  // on.
  stock::StocktakingLine& gone = addLine(0, "3", "0");
  gone.name = stock::kMissingGoodsName;
  ASSERT_EQ(stock::postCommand(context, document), stock::StocktakingOutcome::Done);
  // Such a line does not stop the posting. The message names it by its place in the document, here
  // 2.
  EXPECT_TRUE(said.join(u'\n').contains(QStringLiteral("не проведены (N стр.): 2"))) << said.join(u'|').toStdString();
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR from TOSTATOK where FCODEDOC = 3")), "5");
}

// The count is set against the book at the posting, whatever the fill read:
// the stock ends at the count, and the stored line shows the book it was
// set against. The posting command names the goods that moved first.
TEST_F(StocktakingFixture, ACountPostedAfterLaterMovementsEndsAtTheCount) {
  addLine(kTea, "10", "12");
  ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  addStock(kTea, "5", "60", "100");  // a receipt after the balances were read
  // ProvedInv is called directly, so no question about moved goods is asked. It sets the count
  // against the stock of now: 12 - 15 = -3. Posting the +2 of the fill would have left 17.
  ASSERT_EQ(stock::ProvedInv(context, document), stock::StocktakingOutcome::Done);
  EXPECT_EQ(stockOf(kTea), money("12"));
  EXPECT_EQ(rows(QStringLiteral("select FKOLPC, FKOLF, FKOLD, FSUMRD from TINVS")), "15|12|-3|-300");
  EXPECT_EQ(rows(QStringLiteral("select FSUMD from TINV")), "-300");
  // The open document takes over the book of the posting too, so it shows what was stored.
  EXPECT_EQ(document.lines.front().book, money("15"));
}

TEST_F(StocktakingFixture, ThePostingCommandNamesGoodsMovedSinceTheBooksWereRead) {
  addLine(kTea, "10", "12").name = QStringLiteral("_Чай");
  addLine(kCoffee, "4", "4");
  // The receipt raises the stock to 15 while the document line still holds 10, which is what the
  // command has to notice.
  addStock(kTea, "5", "60", "100");
  QStringList asked;
  // The replacement keeps each question's text and agrees to all, so both the wording and the
  // number of questions can be checked.
  context.ask = [&asked](const QString&, const QString& text) {
    asked << text;
    return true;
  };
  ASSERT_EQ(stock::postCommand(context, document), stock::StocktakingOutcome::Done);
  // The first question is the one about the backup, the second the one about the moved goods.
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[1].contains(QStringLiteral("Чай: остаток был 10, сейчас 15, факт 12"))) << asked[1].toStdString();
  // Coffee did not move, so its default name must not be listed.
  EXPECT_FALSE(asked[1].contains(QStringLiteral("Товар 6"))) << asked[1].toStdString();
  EXPECT_EQ(stockOf(kTea), money("12"));
}

// A stocktaking dated before today counts the stock of its day: what moved
// after that day stays on top of the count.
TEST_F(StocktakingFixture, ACountOfAnEarlierDayKeepsTheMovementsSince) {
  document.header.date = QDate::currentDate().addDays(-1);
  addLine(kTea, "0", "3");  // the fixture's stock came today
  ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  ASSERT_EQ(stock::ProvedInv(context, document), stock::StocktakingOutcome::Done);
  // The book of yesterday is 0, so the posting adds 3 - 0 = 3 to the 10 that came today: 13, not
  // 3.
  EXPECT_EQ(stockOf(kTea), money("13"));
}

// ------------------------------------------------------------ failures taken back

struct FailureCase {
  const char* name;
  const char* table;
  const char* event;
  const char* when;
  bool savedBefore;  // the document was saved before the failing command
  bool saveFails;    // else the posting after the save fails
};

// Each case plants one failing trigger and runs the same command against it.
class StocktakingFailure : public StocktakingFixture, public testing::WithParamInterface<FailureCase> {};

TEST_P(StocktakingFailure, LeavesNoRowAndTheFlagsAsTheyWere) {
  const FailureCase& c = GetParam();
  addLine(kTea, "10", "12");
  // Two lines are needed: in the second-line cases the tea row is already written when coffee
  // fails, so there is something to take back.
  addLine(kCoffee, "4", "1");
  if (c.savedBefore) {
    ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  }
  // A picture of header and lines before the command. When nothing was saved yet both halves are
  // empty, and a failed first save must leave it so.
  const std::string before = rows(QStringLiteral("select FID, FREG, FSUMD from TINV")) + " / " +
                             rows(QStringLiteral("select FID, FNUMDOC, FKOLF from TINVS order by FID"));
  // The changed count gives the later save something to write, and a half-kept save would show as
  // 13 in FKOLF.
  if (c.savedBefore) document.lines[0].counted = money("13");
  const int ledgerRows = count(QStringLiteral("select count(*) from TOSTATOK"));
  // The trigger is set only after the preparing save, which would otherwise fail on it.
  failOn(QString::fromLatin1(c.table), QString::fromLatin1(c.event), QString::fromLatin1(c.when));
  said.clear();

  EXPECT_EQ(stock::postCommand(context, document), stock::StocktakingOutcome::Failed);
  EXPECT_FALSE(services.session.inv_posted);
  // The flag tells whether a stored document exists. An earlier save keeps it true even if the new
  // one fails; without one it is true only when the command's own save got through, as in
  // posting_second_line.
  EXPECT_EQ(services.session.inv_saved, c.savedBefore || !c.saveFails);
  const bool saveFailed = c.saveFails;
  EXPECT_TRUE(said.join(u'\n').contains(saveFailed ? stock::kNotSavedText : stock::kNotPostedText))
      << said.join(u'|').toStdString();
  EXPECT_FALSE(said.contains(stock::kRestartText));
  db().rollback();  // nothing the command left open may hide a row
  if (!saveFailed) {
    // The save before the posting is kept; only the posting is taken back.
    EXPECT_EQ(rows(QStringLiteral("select FREG from TINV")), "0");
  } else {
    // After a failed save the tables must match the earlier picture exactly, old counts included.
    EXPECT_EQ(rows(QStringLiteral("select FID, FREG, FSUMD from TINV")) + " / " +
                  rows(QStringLiteral("select FID, FNUMDOC, FKOLF from TINVS order by FID")),
              before);
  }
  EXPECT_EQ(count(QStringLiteral("select count(*) from TOSTATOK")), ledgerRows);
  EXPECT_EQ(stockOf(kTea), money("10"));

  // With the cause gone, the same document object must post: the failed attempt may not leave it
  // with a state that blocks a new save.
  dropTrigger();
  said.clear();
  ASSERT_EQ(stock::postCommand(context, document), stock::StocktakingOutcome::Done) << said.join(u'|').toStdString();
  EXPECT_EQ(stockOf(kCoffee), money("1"));
}

// The condition on FREG tells the two header updates apart: a save writes 0, the posting writes 1.
// "1 = 1" fails on whichever row comes first, and FTOVAR 6 is coffee, the second line.
INSTANTIATE_TEST_SUITE_P(
    Steps, StocktakingFailure,
    testing::Values(FailureCase{"first_save_header", "TINV", "before insert", "1 = 1", false, true},
                    FailureCase{"first_save_second_line", "TINVS", "before insert", "new.FTOVAR = 6", false, true},
                    FailureCase{"later_save_line", "TINVS", "before update", "1 = 1", true, true},
                    FailureCase{"later_save_header", "TINV", "before update", "new.FREG = 0", true, true},
                    FailureCase{"posting_mark", "TINV", "before update", "new.FREG = 1", true, false},
                    // One failing line fails the whole posting.
                    FailureCase{"posting_second_line", "TOSTATOK", "before insert", "new.FTOVAR = 6", false, false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ another desk

TEST_F(StocktakingFixture, AStocktakingPostedMeanwhileByAnotherDeskAnswersPostedBeforeAndWritesNothing) {
  addLine(kTea, "10", "12");
  ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  // Committed so that the second connection can see the document.
  db().commit();
  const qint64 number = document.header.id;

  // The stale window: its own connection and transaction, begun before the other desk posts.
  shell::Db staleDb;
  staleDb.open(database.params());
  shell::ShellServices staleServices(staleDb);
  // The second window acts as one that already has this document saved.
  staleServices.session.inv_saved = true;
  QStringList staleSaid;
  stock::StocktakingContext stale{staleServices, [&](const QString& text) { staleSaid << text; },
                                  [](const QString&, const QString&) { return true; }};
  stock::StocktakingDocument staleDocument = document;
  // The read makes sure the stale transaction is running and has seen the document unposted; it
  // has to come before the posting below.
  EXPECT_EQ(staleDb.scalar(QStringLiteral("select FREG from TINV where FID = ?"), {number}).toInt(), 0);

  ASSERT_EQ(stock::ProvedInv(context, document), stock::StocktakingOutcome::Done);
  // Without the commit the posting would still be open, and the stale desk would not meet a
  // finished one.
  db().commit();

  // Posted before, and where: on the other workplace.
  const QString postedElsewhere =
      stock::kPostedBeforeText + u'\n' + shell::postedElsewhereText(QString::number(number));
  EXPECT_EQ(stock::ProvedInv(stale, staleDocument), stock::StocktakingOutcome::Refused);
  EXPECT_EQ(staleSaid.last(), postedElsewhere);
  staleSaid.clear();
  // A save is refused in the same words, so the stale window cannot write over a posted document
  // either.
  EXPECT_EQ(stock::SaveInv(stale, staleDocument), stock::StocktakingOutcome::Refused);
  EXPECT_EQ(staleSaid.last(), postedElsewhere);
  // The flag belongs to the session that posted; this one posted nothing.
  EXPECT_FALSE(staleServices.session.inv_posted);
  staleDb.close();

  EXPECT_EQ(count(QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 3")), 1);
  EXPECT_EQ(stockOf(kTea), money("12"));
  EXPECT_EQ(rows(QStringLiteral("select FKOLF from TINVS")), "12");
}

TEST_F(StocktakingFixture, ASaleHoldingTheSameGoodsNamesTheGoodsAndKeepsTheStocktakingUnposted) {
  addLine(kTea, "10", "12");
  ASSERT_EQ(stock::SaveInv(context, document), stock::StocktakingOutcome::Done);
  // The save is committed first, so what follows concerns only the posting.
  db().commit();
  const qint64 number = document.header.id;
  // The seller's sale holds the goods' rows past this desk's wait.
  db().setSharedLockWait(1);

  shell::Db sellerDb;
  sellerDb.open(database.params());
  stock::LedgerRow sold;
  sold.number = QStringLiteral("2");
  sold.date = QDate::currentDate();
  sold.time = QTime::currentTime();
  sold.goods = kTea;
  sold.quantity = money("1");
  sold.purchasePrice = money("60");
  sold.retailPrice = money("100");
  sold.firmCode = QStringLiteral("1");
  sold.direction = stock::Direction::Out;
  sold.document = stock::LedgerDocument::Sale;
  // Written but not committed: the open transaction is what holds the goods.
  stock::writeLedgerRows(sellerDb, {sold});

  // Goods held by another desk give Refused, not the Failed of a database error.
  EXPECT_EQ(stock::ProvedInv(context, document), stock::StocktakingOutcome::Refused);
  // Ending the sale frees the goods for the second attempt.
  sellerDb.commit();
  sellerDb.close();
  ASSERT_FALSE(said.isEmpty());
  const QString told = said.last();
  EXPECT_TRUE(told.startsWith(stock::kNotPostedText)) << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("товара с кодом %1").arg(kTea))) << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("ревизия № %1 сохранена непроведённой").arg(number))) << told.toStdString();
  EXPECT_FALSE(told.contains(QStringLiteral("Документ №"))) << told.toStdString();
  EXPECT_FALSE(services.session.inv_posted);
  EXPECT_EQ(count(QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 3")), 0);

  // Posted again, it goes through.
  ASSERT_EQ(stock::ProvedInv(context, document), stock::StocktakingOutcome::Done) << said.join(u'|').toStdString();
  EXPECT_EQ(count(QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 3")), 1);
}

}  // namespace
}  // namespace inventorytest
