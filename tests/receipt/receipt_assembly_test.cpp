// The assembly kind: components written off, the product's card and its incoming row in the receipt's warehouse, and
// nothing of it left behind by a cancelled box, a quantity that is not whole or missing stock.

#include "receipt/receipt_assembly.h"
#include "catalog/ean13.h"
#include "receipt_fixture.h"
#include "support/goods_rows.h"

namespace receipttest {
namespace {

using receipt::PostingStatus;

// Prepares a receipt of three components and scripted dialogs, so that a test states its answers,
// runs the assembly and compares prompts, messages and tables.
class ReceiptAssembly : public ReceiptFixture {
 protected:
  ReceiptAssembly() {
    services.settings.nowar = true;
    testsupport::addGoods(db(), testsupport::GoodsRow(8, QStringLiteral("Лента"), 10).withCost(4));
    // Tea and coffee get a stock of 5 each. The ribbon, goods 8, gets none, which is what the
    // missing component case relies on.
    testsupport::addLedgerRow(db(), kTea, kShopWarehouse, 1, 5);
    testsupport::addLedgerRow(db(), kCoffee, kShopWarehouse, 1, 5);
    db().commit();
    purchaseHeader(kShopWarehouse);
    document.cbx_s_p = receipt::Assembly;
    addLine(kTea, QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("100"));
    addLine(kCoffee, QStringLiteral("1"), QStringLiteral("150.55"), QStringLiteral("250"));
    addLine(8, QStringLiteral("0.5"), QStringLiteral("4"), QStringLiteral("10"));
    // Records the question and then takes the next scripted answer. Both "<cancel>" and an
    // exhausted list return an empty optional, which the assembly treats as a cancelled box, so a
    // forgotten answer shows up as a cancel.
    dialogs.input = [this](const QString& caption, const QString& prompt, const QString& proposed) {
      prompts << caption + u'|' + prompt + u'|' + proposed;
      std::optional<QString> answer;
      if (!answers.isEmpty()) {
        const QString next = answers.takeFirst();
        if (next != u"<cancel>") answer = next;
      }
      return answer;
    };
    hooks.closeWindow = [this] { closed = true; };
  }

  receipt::PostingResult assemble() { return receipt::sborka2(context, document, dialogs, card, hooks); }
  // What an assembly may leave: cards, ledger rows, the journal's state.
  std::string written() {
    // Joins three tables into one string, so a single comparison before and after shows a stray
    // card, ledger row or journal row.
    return rows(QStringLiteral("select FID from TNOMENKL order by FID")) + " / " +
           rows(QStringLiteral("select FID, FTOVAR, FKODOB from TOSTATOK order by FID")) + " / " +
           rows(QStringLiteral("select FREG1 from TJPRICHOD"));
  }

  receipt::AssemblyDialogs dialogs;
  // The unit given here becomes the unit on the product's card.
  receipt::AssemblyCard card{QStringLiteral("компл"), kMainWarehouse};
  receipt::PostingHooks hooks;
  QStringList answers;
  QStringList prompts;
  bool closed = false;
};

TEST_F(ReceiptAssembly, ComponentsGoOutAndTheProductComesIntoTheReceiptsWarehouse) {
  // The next goods number is then 17, which the test expects in the first prompt, on the card and
  // in the barcode.
  db().exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 16"));
  db().commit();
  // Name first, then quantity, in the order the boxes appear. The apostrophes must reach the card
  // unchanged.
  answers = {QStringLiteral("Подарочный набор 'Утро'"), QStringLiteral("3")};
  const receipt::PostingResult result = assemble();
  ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  const std::string number = result.number.toStdString();
  // The name box proposes nothing and the quantity box proposes 1.
  EXPECT_EQ(prompts,
            (QStringList{context.mess(25) + u'|' + context.mess(26) + QStringLiteral("17") + context.mess(27) + u'|',
                         context.mess(65) + u'|' + context.mess(66) + QStringLiteral("|1")}));
  // 2 × 60 + 150.55 + 0.5 × 4 = 272.55; 200 + 250 + 5 = 455.
  EXPECT_EQ(rows(QStringLiteral("select FID, FKOD, FGROUP, FDESCR, FCENAZ, FCENAR, FIZM, FKOLUP, FSHKOD, FSKLAD, "
                                "FSROK, FUD from TNOMENKL where FID = 17")),
            "17|17|2|Подарочный набор 'Утро'|272.55|455|компл|1|" +
                catalog::internalBarcode(QStringLiteral("17"))->toStdString() + "|0|" + number + "|0");
  // Compares twelve digits and leaves out the thirteenth, the EAN-13 check digit.
  EXPECT_EQ(catalog::internalBarcode(QStringLiteral("17"))->left(12), QStringLiteral("417777777777"));
  // FITOGO is the balance after each row: 5 − 2 = 3 for tea, 5 − 1 = 4 for coffee and 0 − 0.5 =
  // −0.5 for the ribbon, which may go below zero here. The product's row has FKODOB 1 where the
  // components have 2, its own line number 1, and sums of 3 × 272.55 = 817.65 and 3 × 455 = 1365.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FSCLAD, FCODEDOC, FKODOB, FKOL, FITOGO, FCENAZ, FCENAR, FSUMZS, "
                                "FSUMRS, FUP, FNS from TOSTATOK where FNUMDOC = ? order by FID"),
                 {result.number}),
            "5|2|1|2|2|3|60|100|120|200|1|1; 6|2|1|2|1|4|150.55|250|150.55|250|1|2; 8|2|1|2|0.5|-0.5|4|10|2|5|1|3; "
            "17|2|1|1|3|3|272.55|455|817.65|1365|1|1");
  EXPECT_EQ(rows(QStringLiteral("select FREG1, FREG2 from TJPRICHOD")), "1|2");
  EXPECT_EQ(said, QStringList{context.mess(28)});
  EXPECT_TRUE(closed);
  EXPECT_TRUE(document.doc_posted);
}

TEST_F(ReceiptAssembly, AComponentOfQuantityZeroIsRefusedBeforeTheSave) {
  // Rows are counted from 1 here, so this is the coffee line, goods 6, as the message below
  // confirms.
  document.setCell(2, receipt::ColQuantity, QStringLiteral("0"));
  answers = {QStringLiteral("Набор"), QStringLiteral("1")};
  const std::string before = written();
  // NotStarted means that nothing was saved, whereas Failed in the next test comes after the
  // receipt has been saved.
  EXPECT_EQ(assemble().status, PostingStatus::NotStarted);
  EXPECT_EQ(said, QStringList{QStringLiteral("Строка 2: нулевое количество не проводится (товар 6 «Товар»)")});
  // The cursor is moved to the offending line.
  EXPECT_EQ(document.currentRow, 2);
  EXPECT_TRUE(prompts.isEmpty());
  EXPECT_EQ(count(QStringLiteral("TDPRICHOD")), 0);
  EXPECT_EQ(written(), before);
}

TEST_F(ReceiptAssembly, NothingOfTheAssemblyStaysWhenItStops) {
  struct Case {
    const char* what;
    QStringList answers;
    bool stopOst;
    QString message;
  };
  // The first four cases stop at a box. The last one answers both and fails on stock, because the
  // ribbon has none and stop_ost forbids going below zero.
  const std::vector<Case> cases = {
      {"name cancelled", {QStringLiteral("<cancel>")}, false, context.mess(29)},
      {"quantity cancelled", {QStringLiteral("Набор"), QStringLiteral("<cancel>")}, false, context.mess(29)},
      {"quantity not whole",
       {QStringLiteral("Набор"), QStringLiteral("1.5")},
       false,
       QStringLiteral("Количество - 1.5: нужно целое число больше нуля. ") + context.mess(29)},
      {"quantity zero",
       {QStringLiteral("Набор"), QStringLiteral("0")},
       false,
       QStringLiteral("Количество - 0: нужно целое число больше нуля. ") + context.mess(29)},
      {"missing component", {QStringLiteral("Набор"), QStringLiteral("1")}, true, context.mess(63)},
  };
  // Taken once, before the loop. Each round must end in the same state plus a single journal row,
  // so saving the receipt again may not add a second one.
  const std::string before = written();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.settings.stop_ost = c.stopOst;
    answers = c.answers;
    // Messages pile up from round to round otherwise, and the comparison with a single message
    // would fail.
    said.clear();
    const receipt::PostingResult result = assemble();
    EXPECT_EQ(result.status, PostingStatus::Failed);
    EXPECT_EQ(said, QStringList{c.message});
    EXPECT_FALSE(closed);
    EXPECT_FALSE(document.doc_posted);
    // Saved and unposted: the journal row of the saved document.
    EXPECT_EQ(written(), before + "0");
  }
}

TEST_F(ReceiptAssembly, CancellingTheQuestionLeavesTheReceiptUnsaved) {
  // Answers no to the question asked before anything is saved, which is why no journal row is
  // expected here, unlike after a cancelled box.
  answer = false;
  const std::string before = written();
  EXPECT_EQ(assemble().status, PostingStatus::NotStarted);
  EXPECT_EQ(written(), before);
  EXPECT_FALSE(document.doc_saved);
  EXPECT_TRUE(prompts.isEmpty());
}

}  // namespace
}  // namespace receipttest
