// Saving a posting or transfer: the rows of each kind, a re-save, packages and markup cells, the audit lines, and the
// input a save refuses with nothing written.

#include "receipt/posting_saving.h"
#include "posting_fixture.h"
#include "receipt/posting_saved.h"

namespace receipttest {
namespace {

using receipt::SaveStatus;

// Saves postings and transfers without posting them and reads back the header, line and journal
// rows. A save replaces the rows of its document under an unchanged number, which the re-save and
// the deletion of a line both rely on. Invalid input ends in Refused before any write, while a
// database error during the writes ends in Failed and a rollback. In both cases the window keeps
// its lines and stays unsaved.
class PostingSaving : public PostingFixture {
 protected:
  receipt::SaveOutcome save() { return receipt::SavePostingDocument(context, posting); }
  std::string journal(const QString& number) {
    // Sorting by FREG3 puts the arrival row (0) ahead of a transfer's outflow row (1), whatever
    // keys they were given.
    return rows(QStringLiteral("select FREG1, FREG2, FREG3, FREG4, FSKLAD, FPFIRM from TJPRICHOD where FNUMDOC = ? "
                               "order by FREG3"),
                {number});
  }
};

TEST_F(PostingSaving, EachKindWritesItsHeaderAndJournalRows) {
  struct Case {
    bool transfer;
    const char* journal;
  };
  // A posting has one journal row, for warehouse 2. A transfer has that row with kind 7 and a
  // second one for warehouse 0, the outflow. The leading 0 says not yet posted.
  for (const Case& c : {Case{false, "0|5|0|0|2|1"}, Case{true, "0|7|0|0|2|1; 0|7|1|0|0|1"}}) {
    SCOPED_TRACE(c.transfer);
    if (c.transfer)
      transferHeader();
    else
      postingHeader();
    addPostingLine(kTea, QStringLiteral("2"));
    ASSERT_EQ(save().status, SaveStatus::Saved) << said.join(u'|').toStdString();
    const QString number = posting.ed_num;
    EXPECT_EQ(rows(QStringLiteral("select FFIRM, FPFIRM, FSCLAD from TDPRICHOD where FNUMDOC = ?"), {number}), "1|1|2");
    EXPECT_EQ(journal(number), c.journal);
    // The keys are kept to prove below that the rows were written anew; the journal text alone
    // would look the same had the save done nothing.
    const std::string keys = rows(QStringLiteral("select FID from TJPRICHOD where FNUMDOC = ? order by FID"), {number});

    // A re-save replaces the rows under the same number: as many journal
    // rows as before, with new keys.
    ASSERT_TRUE(posting.doc_saved);
    ASSERT_EQ(save().status, SaveStatus::Saved);
    EXPECT_EQ(posting.ed_num, number);
    EXPECT_EQ(journal(number), c.journal);
    EXPECT_NE(rows(QStringLiteral("select FID from TJPRICHOD where FNUMDOC = ? order by FID"), {number}), keys);
    // Still a single line: the old one is removed before or along with the new one's insertion,
    // not kept beside it.
    EXPECT_EQ(count(QStringLiteral("TDDPRICHOD"), QStringLiteral("FNUMDOC = ?"), {number}), 1);
  }
}

TEST_F(PostingSaving, PackSizeAndMarkupCellsAsStored) {
  struct Case {
    bool upak;
    const char* packages;
    const char* stored;  // FKOLUP
    const char* cell;    // column 12 afterwards
  };
  // With package accounting on, the pack size is quantity divided by packages, rounded to two
  // places: 10 / 3 gives 3.33. With it off the typed 3 is ignored and the size stays 1.
  const std::vector<Case> cases = {
      {true, "3", "3.33", "3.33"},
      {true, "0", "1", "1"},  // no packages: the pack size stays, no division by zero
      {false, "3", "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.packages) + (c.upak ? " upak" : ""));
    services.settings.upak = c.upak;
    postingHeader();
    const int row = addPostingLine(kTea, QStringLiteral("10"), QStringLiteral("60"), QStringLiteral("100"),
                                   QString::fromLatin1(c.packages));
    // An empty markup is stored as 0, and the cell shows that 0 afterwards, so window and database
    // agree.
    posting.setCell(row, receipt::ColMarkup, QString());
    ASSERT_EQ(save().status, SaveStatus::Saved) << said.join(u'|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("select FKOLUP, FPROZ from TDDPRICHOD where FNUMDOC = ?"), {posting.ed_num}),
              std::string(c.stored) + "|0");
    EXPECT_EQ(posting.cell(row, receipt::ColPackSize).toStdString(), c.cell);
    EXPECT_EQ(posting.cell(row, receipt::ColMarkup), QStringLiteral("0"));
  }
}

TEST_F(PostingSaving, AuditLinesNameTheRetailPrice) {
  addPostingLine(kTea, QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("100"));
  ASSERT_EQ(save().status, SaveStatus::Saved);
  const QString log = operationsLog();
  // The header's sum is at purchase prices, 2 × 60 = 120, while the line entry below names the
  // retail price of 100.
  EXPECT_TRUE(log.contains(QStringLiteral("----Zsaved=-skl-2-nd-") + posting.ed_num +
                           QStringLiteral("-post--OSN-Оприходование-sum-120")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("\ncode-5-price-100-qw-2"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("inprice")));
}

TEST_F(PostingSaving, BadInputIsRefusedWithNothingWritten) {
  struct Case {
    const char* name;
    std::function<void(receipt::PostingDocument&)> spoil;
    // Only a fragment, so the wording around it may change without breaking the test.
    const char* told;  // a part of the message
  };
  // Line texts are read as numbers before any write. A comma is a decimal separator, so "1,2,3" is
  // no number; a goods key with other text after its digit is refused whole, not cut down to 5.
  const std::vector<Case> cases = {
      {"quantity no number", [](receipt::PostingDocument& d) { d.setCell(1, receipt::ColQuantity, "1,2,3"); },
       "Строка 1: количество"},
      {"negative quantity", [](receipt::PostingDocument& d) { d.setCell(1, receipt::ColQuantity, "-2"); },
       "отрицательным"},
      {"packages no number", [](receipt::PostingDocument& d) { d.setCell(1, receipt::ColPackages, "две"); },
       "число упаковок"},
      {"price too big", [](receipt::PostingDocument& d) { d.setCell(1, receipt::ColRetailPrice, "1000000000000"); },
       "больше допустимого"},
      {"hostile text as a key", [](receipt::PostingDocument& d) { d.setCell(1, receipt::ColGoods, "5' or '1'='1"); },
       "код товара"},
      {"transfer without outflow",
       [](receipt::PostingDocument& d) {
         // A value of 1 turns the posting into a transfer, which needs an outflow warehouse as
         // well.
         d.ComboBox1 = 1;
         d.outflowWarehouse.reset();
       },
       "склад расхода"},
      {"transfer into its own warehouse",
       [](receipt::PostingDocument& d) {
         d.ComboBox1 = 1;
         // The same warehouse as the arrival set by postingHeader; key and name are changed
         // together so that the two agree.
         d.outflowWarehouse = kShopWarehouse;
         d.ed_sklad1 = QStringLiteral("Магазин");
       },
       "совпадает"},
  };
  const std::string before = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    postingHeader();
    said.clear();
    addPostingLine(kTea, QStringLiteral("2"));
    // Applied after the valid line is added, since the cell cases overwrite cells of row 1.
    c.spoil(posting);
    EXPECT_EQ(save().status, SaveStatus::Refused);
    EXPECT_TRUE(said.join(u'|').contains(QString::fromUtf8(c.told))) << said.join(u'|').toStdString();
    EXPECT_EQ(everything(), before) << "nothing written";
    EXPECT_FALSE(posting.doc_saved);
  }
}

TEST_F(PostingSaving, LongQuantityTextIsStored) {
  // Seven digits on purpose: a number turned into text with six significant digits would read
  // 1.23457e+06 and come back as 1234570.
  addPostingLine(kTea, QStringLiteral("1234567"));
  ASSERT_EQ(save().status, SaveStatus::Saved) << said.join(u'|').toStdString();
  EXPECT_EQ(value(QStringLiteral("select FKOL from TDDPRICHOD")).toDouble(), 1234567.0);
}

TEST_F(PostingSaving, FailedSaveRollsBackAndKeepsTheWindow) {
  addPostingLine(kTea, QStringLiteral("2"));
  addPostingLine(kCoffee, QStringLiteral("1"));
  // Fails at the second line, when the tea line is already inserted and has to be rolled back.
  failOn(QStringLiteral("TDDPRICHOD"), QStringLiteral("before insert"), QStringLiteral("new.FTOVAR = 6"));
  const std::string before = everything();
  EXPECT_EQ(save().status, SaveStatus::Failed);
  EXPECT_EQ(said.last(), context.mess(10));
  dropTrigger();
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(posting.rowCount(), 3);
  EXPECT_FALSE(posting.doc_saved);
  // The document never came to exist, so the window may not keep a number for it.
  EXPECT_TRUE(posting.ed_num.isEmpty());
}

}  // namespace
}  // namespace receipttest

namespace receipttest {
namespace {

// Delete in the saved lines: a posted document keeps its lines; a saved one
// loses the line for good, re-saved under its number; a failure keeps both.
TEST_F(PostingSaving, DeletingASavedLine) {
  addPostingLine(kTea, QStringLiteral("2"));
  addPostingLine(kCoffee, QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("250"));
  ASSERT_EQ(save().status, SaveStatus::Saved);
  const QString number = posting.ed_num;
  // Looked up at each use, because a save writes rows anew and a key remembered from before could
  // be out of date.
  const auto lineKey = [&](int goods) {
    return value(QStringLiteral("select FID from TDDPRICHOD where FNUMDOC = ? and FTOVAR = ?"), {number, goods})
        .toLongLong();
  };

  // Only the window's flag is set; it is enough to refuse the deletion, and both lines stay
  // stored.
  posting.doc_posted = true;
  EXPECT_FALSE(receipt::deleteSavedLine(context, posting, lineKey(kTea), 1));
  EXPECT_EQ(count(QStringLiteral("TDDPRICHOD"), QStringLiteral("FNUMDOC = ?"), {number}), 2);
  posting.doc_posted = false;

  // Deleting a line re-saves the document, which inserts its journal rows again; this trigger
  // makes that part fail, and the line must come back with the rollback.
  failOn(QStringLiteral("TJPRICHOD"), QStringLiteral("before insert"));
  const std::string before = everything();
  said.clear();
  EXPECT_FALSE(receipt::deleteSavedLine(context, posting, lineKey(kTea), 1));
  dropTrigger();
  EXPECT_EQ(said, QStringList{context.mess(44)});
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(posting.rowCount(), 3);

  EXPECT_TRUE(receipt::deleteSavedLine(context, posting, lineKey(kTea), 1));
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FNS from TDDPRICHOD where FNUMDOC = ?"), {number}), "6|1");
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD"), QStringLiteral("FNUMDOC = ?"), {number}), 1);
  EXPECT_EQ(posting.rowCount(), 2);
}

}  // namespace
}  // namespace receipttest
