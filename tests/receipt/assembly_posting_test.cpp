// Posting an assembly: the components out, the product's card and its incoming row, all in one unit: a failure at
// any step, a cancelled box, short stock, a posted document posted again, another desk's posting.

#include "assembly_fixture.h"
#include "catalog/ean13.h"
#include "receipt/assembly_lines.h"
#include "receipt/assembly_saving.h"
#include "stock/ledger_rows.h"

namespace receipttest {
namespace {

using receipt::PostingStatus;

// Starts each test with 5 pieces of tea and of ribbon in the shop, and an unsaved assembly of 2
// tea and 0.5 ribbon.
class AssemblyPosting : public AssemblyFixture {
 protected:
  AssemblyPosting() {
    testsupport::addLedgerRow(db(), kTea, kShopWarehouse, 1, 5);
    testsupport::addLedgerRow(db(), kRibbon, kShopWarehouse, 1, 5);
    // The next card gets key 17, which the tests look up by number.
    db().exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 16"));
    db().commit();
    component(kTea, QStringLiteral("2"));
    component(kRibbon, QStringLiteral("0.5"));
  }
};

TEST_F(AssemblyPosting, ComponentsGoOutAndTheProductComesIn) {
  // The group and quantity differ from the proposed 2 and 1, so the rows below show that the typed
  // answers are used and not the proposals.
  answers = {QStringLiteral("Набор «Утро»"), QStringLiteral("3"), QStringLiteral("2")};
  const receipt::PostingResult result = post();
  ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  const std::string number = result.number.toStdString();
  EXPECT_EQ(asked, (QStringList{context.mess(22), context.mess(7)}));
  // Each entry is caption|prompt|proposed. The name box mentions key 17 and proposes nothing, the
  // group box proposes 2 and the quantity box 1.
  EXPECT_EQ(prompts, (QStringList{context.mess(25) + u'|' + context.mess(26) + QStringLiteral("17|"),
                                  context.mess(70) + u'|' + context.mess(27) + QStringLiteral("|2"),
                                  context.mess(65) + u'|' + context.mess(66) + QStringLiteral("|1")}));
  // Totals: purchase 120 + 2 = 122, retail 200 + 5 = 205, wholesale 160 + 3.5 = 163.5.
  EXPECT_EQ(rows(QStringLiteral("select FID, FKOD, FGROUP, FDESCR, FCENAZ, FCENAR, FCENAO, FIZM, FKOLUP, FSHKOD, "
                                "FSKLAD, FDATAV, FSROK, FIZGOT, FSTRANA, FUD from TNOMENKL where FID = 17")),
            "17|17|3|Набор «Утро»|122|205|163.5|компл|1|" +
                catalog::internalBarcode(QStringLiteral("17"))->toStdString() + "|2|" + number + "|" + number + "|||0");
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FSCLAD, FPFIRM, FCODEDOC, FKODOB, FKOL, FCENAZ, FCENAR, FSUMZS, "
                                "FSUMRS, FUP, FNS from TOSTATOK where FNUMDOC = ? order by FID"),
                 {result.number}),
            "5|2|1|1|2|2|60|100|120|200|1|1; 8|2|1|1|2|0.5|4|10|2|5|1|2; 17|2|1|1|1|2|122|205|244|410|1|1");
  EXPECT_EQ(rows(QStringLiteral("select FREG1, FREG2 from TJPRICHOD")), "1|2");
  EXPECT_EQ(said, QStringList{context.mess(28)});
  EXPECT_EQ(costSheet, 17);
  EXPECT_TRUE(assembly.doc_posted && assembly.doc_saved);
  EXPECT_EQ(assembly.product, 17);

  // Posted is posted: posting again and saving again change nothing.
  const std::string after = written();
  said.clear();
  answers = {QStringLiteral("Второй"), QStringLiteral("3"), QStringLiteral("1")};
  // NotStarted, not Failed: the document in memory is already marked posted, so the attempt ends
  // before any work, and the check on `said` below requires it to end without a message.
  EXPECT_EQ(post().status, PostingStatus::NotStarted);
  // Changes the document in memory, so that a save which went through would have a difference to
  // write.
  assembly.removeLine(1);
  EXPECT_EQ(receipt::saveAssembly(context, assembly).status, receipt::SaveStatus::Refused);
  EXPECT_EQ(written(), after);
  EXPECT_TRUE(said.isEmpty());
}

TEST_F(AssemblyPosting, ABadBoxAnswerIsAskedAgain) {
  // The name is taken first. The group refuses "две" and "0" and takes "4", the quantity refuses
  // "1.5" and takes "1". That makes 1 + 3 + 2 = 6 boxes: a bad answer repeats its own box and does
  // not go back to the name.
  answers = {QStringLiteral("Набор"), QStringLiteral("две"), QStringLiteral("0"),
             QStringLiteral("4"),     QStringLiteral("1.5"), QStringLiteral("1")};
  ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(prompts.size(), 6);
  EXPECT_EQ(said, (QStringList{QStringLiteral("Код группы «две»: нужно целое число больше нуля"),
                               QStringLiteral("Код группы «0»: нужно целое число больше нуля"),
                               QStringLiteral("Количество «1.5»: нужно целое число больше нуля"), context.mess(28)}));
  EXPECT_EQ(rows(QStringLiteral("select FGROUP from TNOMENKL where FID = 17")), "4");
}

TEST_F(AssemblyPosting, AComponentOfQuantityZeroIsRefusedWithItsLineAndNothingIsWritten) {
  // A third, valid line puts the bad one in the middle, so the line number 2 in the message cannot
  // be just the first or the last.
  component(kTea, QStringLiteral("1"));
  const std::string before = written();
  // Zero may come with a decimal comma or as an empty cell, and both must be refused like a plain
  // "0".
  for (const QString& zero : {QStringLiteral("0"), QStringLiteral("0,00"), QString()}) {
    SCOPED_TRACE(zero.toStdString());
    // Written straight into the cell, past setLineQuantity, so that it is the posting's own check
    // that has to catch it.
    assembly.setCell(2, receipt::assembly::ColQuantity, zero);
    answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
    said.clear();
    EXPECT_EQ(post().status, PostingStatus::NotStarted);
    EXPECT_EQ(said, QStringList{QStringLiteral("Строка 2: нулевое количество не проводится (товар 8 «Лента»)")});
    // The refused line becomes the current one, so the operator lands on the quantity to correct.
    EXPECT_EQ(assembly.currentRow, 2);
    // The quantities are checked before the first box, so the operator does not type a name for an
    // assembly that cannot be posted.
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(written(), before);
    EXPECT_FALSE(assembly.doc_posted);
    EXPECT_FALSE(assembly.doc_saved);
  }
}

TEST_F(AssemblyPosting, NothingStaysWhenAStepFails) {
  // A case either names a table on which a trigger raises an error, or leaves the table empty and
  // cancels a box through its answers.
  struct Case {
    const char* what;
    QStringList answers;
    QString table, event, when;  // an injected failure
    QString message = {};        // the first thing told, when fixed
  };
  // The answers reach as far as the boxes due before the failing step. On TOSTATOK the condition
  // on FKODOB picks the row to fail: 2 hits the outgoing components, 1 the product's incoming row.
  const std::vector<Case> cases = {
      {"header", {}, QStringLiteral("TDPRICHOD"), QStringLiteral("before insert"), QStringLiteral("1 = 1")},
      {"lines", {}, QStringLiteral("TDDPRICHOD"), QStringLiteral("before insert"), QStringLiteral("1 = 1")},
      {"journal", {}, QStringLiteral("TJPRICHOD"), QStringLiteral("before insert"), QStringLiteral("1 = 1")},
      {"marked posted", {}, QStringLiteral("TJPRICHOD"), QStringLiteral("before update"), QStringLiteral("1 = 1")},
      {"outflows", {}, QStringLiteral("TOSTATOK"), QStringLiteral("before insert"), QStringLiteral("new.FKODOB = 2")},
      {"card",
       {QStringLiteral("Набор"), QStringLiteral("2")},
       QStringLiteral("TNOMENKL"),
       QStringLiteral("before insert"),
       QStringLiteral("1 = 1")},
      {"inflow",
       {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")},
       QStringLiteral("TOSTATOK"),
       QStringLiteral("before insert"),
       QStringLiteral("new.FKODOB = 1")},
      {"name cancelled", {QStringLiteral("<cancel>")}, {}, {}, {}, context.mess(29)},
      {"group cancelled", {QStringLiteral("Набор"), QStringLiteral("<cancel>")}, {}, {}, {}, context.mess(29)},
      {"quantity cancelled",
       {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("<cancel>")},
       {},
       {},
       {},
       context.mess(29)},
  };
  const std::string before = written();
  // All cases post the same document in turn, so each one also shows that the failure before it
  // left the document fit to post again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.table.isEmpty()) failOn(c.table, c.event, c.when);
    answers = c.answers;
    said.clear();
    const receipt::PostingResult result = post();
    // Dropped before the checks, so a failed assertion cannot leave the trigger in place and the
    // next case meets its own failure alone.
    if (!c.table.isEmpty()) dropTrigger();
    EXPECT_EQ(result.status, PostingStatus::Failed);
    ASSERT_FALSE(said.isEmpty());
    // The text is compared for the cancelled boxes. For an injected database error it is enough
    // that something was told.
    if (!c.message.isEmpty()) {
      EXPECT_EQ(said.front(), c.message);
    }
    EXPECT_EQ(written(), before);
    EXPECT_FALSE(assembly.doc_posted);
    // The save belongs to the same unit as the posting. If the flag stayed set after the rollback,
    // the window would take a document for saved that has no rows.
    EXPECT_FALSE(assembly.doc_saved);
    EXPECT_EQ(costSheet, 0);
  }
}

TEST_F(AssemblyPosting, StockIsCheckedOnTheSumOfAGoodsItemsLines) {
  services.settings.stop_ost = true;
  services.settings.usn = true;
  // Two lines of tea, 2 + 4 > 5 in stock, each alone would pass.
  assembly.removeLine(2);
  component(kTea, QStringLiteral("4"));
  answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
  const std::string before = written();
  EXPECT_EQ(post().status, PostingStatus::Failed);
  EXPECT_EQ(said, QStringList{context.mess(63)});
  EXPECT_EQ(written(), before);
  // 2 + 3 = 5: an equal balance passes.
  assembly.setCell(2, receipt::assembly::ColQuantity, QStringLiteral("3"));
  said.clear();
  // The answers are not filled again: the stock refusal came before the first box, so all three
  // are still waiting for this posting.
  EXPECT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();
}

TEST_F(AssemblyPosting, AStaleWindowDoesNotPostItAgain) {
  ASSERT_EQ(receipt::saveAssembly(context, assembly).status, receipt::SaveStatus::Saved);
  // Copied after the save and before the posting, so it carries the saved document's number but
  // still believes that it is unposted.
  receipt::AssemblyDocument stale = assembly;
  // A second connection plays the other desk. Settings and logs are copied, so the two desks
  // differ in their connection and not in their rules.
  shell::Db otherDb;
  otherDb.open(database.params());
  shell::ShellServices otherServices{otherDb};
  otherServices.settings = services.settings;
  otherServices.logs = services.logs;
  receipt::ReceiptContext other{otherServices, [](const QString&) {},
                                [](const receipt::ReceiptQuestion&) { return true; }};
  answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
  ASSERT_EQ(receipt::SpeedButton3Click(other, assembly, dialogs, card).status, PostingStatus::Posted);
  const std::string posted = written();

  said.clear();
  answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
  // The old copy has its posted flag unset, so the flag in memory cannot stop this posting as it
  // does in the first test. The refusal has to come from what the database says.
  assembly = stale;
  // Failed and not NotStarted: the posting begins and is turned back on finding the document
  // posted elsewhere.
  EXPECT_EQ(post().status, PostingStatus::Failed);
  ASSERT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.front().contains(QStringLiteral("уже проведён на другом рабочем месте")))
      << said.front().toStdString();
  // The other desk's posting stays whole: no second product and no second set of outgoing rows.
  EXPECT_EQ(written(), posted);
  EXPECT_FALSE(assembly.doc_posted);
}

}  // namespace
}  // namespace receipttest
