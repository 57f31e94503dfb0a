// Saving a receipt: the three tables, the audit lines, the own firm rule, refused lines, a failed save rolled back,
// and a re-save that keeps the number and the cash links.

#include "receipt/receipt_saving.h"
#include "fiscal/cash_book.h"
#include "receipt/receipt_lines.h"
#include "receipt_fixture.h"
#include "support/cash_rows.h"

#include <QRegularExpression>

namespace receipttest {
namespace {

using receipt::SaveStatus;

// Adds two helpers to the shared receipt fixture: one saves the document the way its state calls
// for, the other takes a text snapshot that tests compare before and after a save.
class ReceiptSaving : public ReceiptFixture {
 protected:
  // Totals are worked out first, then doc_saved picks the path: false takes SavePrichod, true
  // takes ReSavePrichod. Tests steer the path by setting that flag.
  receipt::SaveOutcome save() {
    receipt::Itogo(context, document);
    return document.doc_saved ? receipt::ReSavePrichod(context, document) : receipt::SavePrichod(context, document);
  }
  // Every row of the three tables: what a failed save must leave alone.
  std::string tables() {
    // Each table is read in key order and the three texts are joined with " / ", so three empty
    // tables give " /  / ". The header and journal keys are part of the text, so a row deleted and
    // written again under a new key shows up as a change.
    return rows(QStringLiteral("select FID, FNUMDOC, FSUMZ, FSUMR, FFIRM, FSCLAD, FRORDER, FOSN, FPFIRM from TDPRICHOD "
                               "order by FID")) +
           " / " +
           rows(
               QStringLiteral("select FNUMDOC, FTOVAR, FKOD, FKOL, FCENAZ, FCENAR, FSUMZS, FSUMRS, FNS from TDDPRICHOD "
                              "order by FID")) +
           " / " +
           rows(QStringLiteral("select FID, FNUMDOC, FREG1, FREG2, FDOCKASS, FSKLAD from TJPRICHOD order by FID"));
  }
};

TEST_F(ReceiptSaving, FirstSaveWritesTheThreeTablesAndTheAuditLines) {
  addLine(kTea, QStringLiteral("10"), QStringLiteral("60.5"), QStringLiteral("100"));
  addLine(kCoffee, QStringLiteral("1.5"), QStringLiteral("150"), QStringLiteral("250"));
  document.setCell(2, receipt::ColMarkup, QStringLiteral("67"));
  document.setCell(2, receipt::ColBarcode, QStringLiteral("2000000000015"));
  document.cbx_s_p = receipt::Return;
  // Read before the save, because the number expected below is this value plus one.
  const qint64 before = db().generatorValue(QStringLiteral("GEN_TDPRICHOD_ID"));

  ASSERT_EQ(save().status, SaveStatus::Saved) << said.join(u'\n').toStdString();
  const QString number = QString::number(before + 1);
  EXPECT_EQ(document.ed_num, number);
  EXPECT_TRUE(document.doc_saved);
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TDPRICHOD_ID")), before + 1);
  // The totals are the sums of the lines: 10 * 60.5 + 1.5 * 150 = 605 + 225 = 830 at purchase
  // prices, and 10 * 100 + 1.5 * 250 = 1000 + 375 = 1375 at retail.
  EXPECT_EQ(rows(QStringLiteral("select FID, FNUMDOC, FSUMZ, FSUMR, FFIRM, FSCLAD, FRORDER, FOSN, FAVTOR, FPFIRM, FUD "
                                "from TDPRICHOD")),
            number.toStdString() + "|" + number.toStdString() + "|830|1375|17|0|0|Прямая поставка|Кладовщик|1|0");
  EXPECT_EQ(rows(QStringLiteral("select FNUMDOC, FSHKOD, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FKOLUP, FCENAR, FCENAZ, "
                                "FSUMZS, FSUMRS, FUP, FNS, FPROZ from TDDPRICHOD order by FID")),
            number.toStdString() + "||5|5|Чай чёрный|10|шт.|1|100|60.5|605|1000|1|1|0; " + number.toStdString() +
                "|2000000000015|6|6|Товар|1.5|шт.|1|250|150|225|375|1|2|67");
  // FREG2 is 3 for the Return chosen above; the re-save test gets 4 for Transfer. FREG1 is 0 on a
  // fresh save, and FDOCKASS stays null while no cash order is linked.
  EXPECT_EQ(
      rows(QStringLiteral("select FNUMDOC, FSUMZ, FSUMR, FUD, FREG1, FREG2, FREG3, FREG4, FPFIRM, FDOCKASS, FSKLAD "
                          "from TJPRICHOD")),
      number.toStdString() + "|830|1375|0|0|3|0|0|1|null|0");

  // Splitting on runs of either line-end character and dropping empty parts leaves one entry per
  // audit line: one for the document and one for each of its two goods lines.
  const QStringList log = operationsLog().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
  ASSERT_EQ(log.size(), 3);
  // The time of the save can't be known in advance, so only its shape is matched; the rest of the
  // line is fixed text, anchored at both ends.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d ----Zsaved=-skl-0-nd-") +
                         number + QStringLiteral("-post-17-OSN-Прямая поставка-sum-830$"))
          .match(log.at(0))
          .hasMatch())
      << log.at(0).toStdString();
  EXPECT_EQ(log.at(1), QStringLiteral("code-5-inprice-60.5-outprice-100-qw-10"));
  EXPECT_EQ(log.at(2), QStringLiteral("code-6-inprice-150-outprice-250-qw-1.5"));
}

TEST_F(ReceiptSaving, ReSaveKeepsNumberAndCashLinksAndReplacesTheLines) {
  addLine(kTea, QStringLiteral("10"), QStringLiteral("60"), QStringLiteral("100"));
  ASSERT_EQ(save().status, SaveStatus::Saved);
  const QString number = document.ed_num;
  // Kept to show later that the journal row was replaced and not updated in place.
  const int journalKey = value(QStringLiteral("select FID from TJPRICHOD")).toInt();
  // Paid by the cash-order button before it is posted.
  fiscal::CashDocument cash =
      testsupport::cashDocument(fiscal::CashDirection::Outflow, money("600"), QDate::currentDate());
  // The receipt's number doubles as the key by which the cash order refers to it.
  cash.documentKey = number.toInt();
  cash.paid = fiscal::PaidDocument::Purchase;
  const int order = fiscal::writeCashDocument(db(), cash).orderKey;
  db().commit();

  // The only line is swapped for another, so the new one is numbered 1 again and the total becomes
  // 2 * 150 = 300.
  document.removeLine(1);
  addLine(kCoffee, QStringLiteral("2"), QStringLiteral("150"), QStringLiteral("250"));
  document.cbx_s_p = receipt::Transfer;
  ASSERT_EQ(save().status, SaveStatus::Saved) << said.join(u'\n').toStdString();
  EXPECT_EQ(document.ed_num, number);
  EXPECT_EQ(rows(QStringLiteral("select FNUMDOC, FSUMZ, FRORDER from TDPRICHOD")),
            number.toStdString() + "|300|" + std::to_string(order));
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOL, FNS from TDDPRICHOD")), "6|2|1");
  // The order's key must survive in the journal as well as in the header's FRORDER, although this
  // journal row is a new one.
  EXPECT_EQ(rows(QStringLiteral("select FREG1, FREG2, FDOCKASS from TJPRICHOD")), "0|4|" + std::to_string(order));
  // A different key together with a count of one means the old journal row was deleted and a new
  // one inserted.
  EXPECT_NE(value(QStringLiteral("select FID from TJPRICHOD")).toInt(), journalKey);
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD")), 1);
}

TEST_F(ReceiptSaving, OwnFirmFollowsTheFirmShown) {
  struct Case {
    const char* shown;
    const char* code;
  };
  // Spaces around the shown name are ignored, and a name that matches no own firm gives an empty
  // code.
  for (const Case& c : {Case{"Моя фирма", "1"}, Case{" Вторая фирма ", "2"}, Case{"Чужая", ""}}) {
    document.ed_firm = QString::fromUtf8(c.shown);
    EXPECT_EQ(document.ownFirmCode().toStdString(), c.code) << c.shown;
  }
  document.ed_firm = QStringLiteral("Чужая");
  addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
  ASSERT_EQ(save().status, SaveStatus::Saved);
  // An unknown firm does not stop the save. The code is stored as empty text, not as null, which
  // rows() prints as "null".
  EXPECT_EQ(rows(QStringLiteral("select FPFIRM from TDPRICHOD")), "");
  EXPECT_EQ(rows(QStringLiteral("select FPFIRM from TJPRICHOD")), "");
}

TEST_F(ReceiptSaving, BadLinesAreRefusedNamingTheLineAndNothingIsWritten) {
  struct Case {
    int column;
    const char* text;
    const char* message;  // a part of what is shown
  };
  const std::vector<Case> cases = {
      {receipt::ColQuantity, "1234567", "Количество - 1234567"},
      {receipt::ColQuantity, "12,5кг", "Строка 2: количество «12,5кг» — не число"},
      {receipt::ColQuantity, "-3", "Строка 2: количество -3 не может быть отрицательным"},
      {receipt::ColPurchasePrice, "6O", "Строка 2: цена закупки «6O» — не число"},
      {receipt::ColRetailPrice, "-1", "Строка 2: цена розничная -1 не может быть отрицательным"},
      {receipt::ColPurchaseSum, "100000000000", "Строка 2: сумма закупки 100000000000 больше допустимого"},
      {receipt::ColRetailSum, "1e5", "Строка 2: сумма розничная «1e5» — не число"},
      {receipt::ColGoods, "чай", "Строка 2: код товара «чай» — не число"},
  };
  for (const Case& c : cases) {
    said.clear();
    document.clearLines();
    addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
    addLine(kCoffee, QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("250"));
    document.setCell(2, c.column, QString::fromUtf8(c.text));
    document.currentRow = 1;
    const receipt::SaveOutcome outcome = save();
    EXPECT_EQ(outcome.status, SaveStatus::Refused) << c.text;
    // The refusing line becomes the current one.
    EXPECT_EQ(outcome.row, 2) << c.text;
    EXPECT_EQ(document.currentRow, 2) << c.text;
    EXPECT_TRUE(outcome.detail.contains(QString::fromUtf8(c.message))) << outcome.detail.toStdString();
    // The user sees exactly one message, the same text that the outcome carries.
    EXPECT_EQ(said, QStringList{outcome.detail});
    EXPECT_FALSE(document.doc_saved);
    EXPECT_TRUE(document.ed_num.isEmpty());
    // Both lines are still there: rowCount() is one more than the number of lines added.
    EXPECT_EQ(document.rowCount(), 3);
  }
  // Checked once after the whole loop, so a row left behind by any of the cases would show here.
  EXPECT_EQ(tables(), " /  / ");
  EXPECT_TRUE(operationsLog().isEmpty());

  // Six characters pass, and so does a goods key of seven digits.
  document.clearLines();
  // The six-character limit applies to the quantity, not to the goods key, so both lines must pass
  // in one save.
  addLine(kTea, QStringLiteral("123456"), QStringLiteral("0.01"), QStringLiteral("0.02"));
  addLine(1234567, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"));
  ASSERT_EQ(save().status, SaveStatus::Saved) << said.join(u'\n').toStdString();
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOD, FKOL from TDDPRICHOD order by FID")),
            "5|5|123456; 1234567|1234567|1");
}

// The number a receipt-type document is written under: a stored one keeps
// the number it shows, a new one takes the next key; a shown number that is
// no key is refused before anything is written.
TEST_F(ReceiptSaving, AStoredDocumentKeepsItsNumberAndABadOneIsRefused) {
  // The flag says the document is already stored: the shown text is trimmed and gives both key and
  // number, " 42 " becoming 42.
  const receipt::WrittenReceipt stored = receipt::documentKey(db(), true, QStringLiteral(" 42 "), QStringLiteral("x"));
  EXPECT_EQ(stored.key, 42);
  EXPECT_EQ(stored.number, QStringLiteral("42"));
  const receipt::WrittenReceipt first = receipt::documentKey(db(), false, QString(), QStringLiteral("x"));
  const receipt::WrittenReceipt next = receipt::documentKey(db(), false, QString(), QStringLiteral("x"));
  EXPECT_GT(first.key, 0);
  EXPECT_EQ(next.key, first.key + 1);
  EXPECT_EQ(next.number, QString::number(next.key));
  // Empty, zero, negative and partly numeric texts are all refused, and the message repeats the
  // text as shown.
  for (const char* shown : {"", "0", "-5", "12a"}) {
    try {
      receipt::documentKey(db(), true, QString::fromUtf8(shown), QStringLiteral("x"));
      ADD_FAILURE() << "accepted " << shown;
    } catch (const receipt::SaveRefused& refused) {
      EXPECT_EQ(refused.text(), QStringLiteral("Неверный номер документа: ") + QString::fromUtf8(shown));
    }
  }
}

TEST_F(ReceiptSaving, FailedSaveRollsBackAndKeepsTheDocument) {
  addLine(kTea, QStringLiteral("10"), QStringLiteral("60"), QStringLiteral("100"));
  ASSERT_EQ(save().status, SaveStatus::Saved);
  // Taken while only the tea line is stored; the coffee line added next exists only in the
  // document until a save succeeds.
  const std::string stored = tables();
  const QString number = document.ed_num;
  addLine(kCoffee, QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("250"));

  struct Case {
    const char* table;
    const char* event;
    int message;
    bool storedOnly;  // only a re-save deletes
  };
  // The message number follows the table, not the event: 9 for the header, 10 for the lines, 6 for
  // the journal. The insert cases run for a re-save too, so that path must insert into all three
  // tables.
  for (const Case& c : {Case{"TDPRICHOD", "before insert", 9, false}, Case{"TDDPRICHOD", "before insert", 10, false},
                        Case{"TJPRICHOD", "before insert", 6, false}, Case{"TJPRICHOD", "before delete", 6, true},
                        Case{"TDDPRICHOD", "before delete", 10, true}}) {
    // Runs the same failure as a re-save and as a first save, where the number is blank and must
    // stay blank afterwards.
    for (bool stored_ : {true, false}) {
      if (c.storedOnly && !stored_) continue;
      said.clear();
      failOn(QString::fromLatin1(c.table), QString::fromLatin1(c.event));
      // Flag and number are set as a pair, since save() chooses its path by the flag and a stored
      // document needs its number.
      document.doc_saved = stored_;
      document.ed_num = stored_ ? number : QString();
      const receipt::SaveOutcome outcome = save();
      EXPECT_EQ(outcome.status, SaveStatus::Failed) << c.table << " " << c.event;
      EXPECT_EQ(said, QStringList{context.mess(c.message)}) << c.table << " " << c.event;
      EXPECT_EQ(document.doc_saved, stored_);
      EXPECT_EQ(document.ed_num, stored_ ? number : QString());
      EXPECT_EQ(document.rowCount(), 3);
      EXPECT_TRUE(document.save_error);
      // The trigger has to go before the next case installs its own, and before the final save,
      // which must succeed.
      dropTrigger();
      EXPECT_EQ(tables(), stored) << c.table << " " << c.event;
    }
  }
  document.doc_saved = true;
  document.ed_num = number;
  ASSERT_EQ(save().status, SaveStatus::Saved);
  // With the triggers gone the same document saves. Two lines, not three, show that the stored tea
  // line was replaced and not added to.
  EXPECT_EQ(count(QStringLiteral("TDDPRICHOD"), QStringLiteral("FNUMDOC = ?"), {number}), 2);
}

TEST_F(ReceiptSaving, StaleWindowDoesNotReplaceADocumentPostedElsewhere) {
  addLine(kTea, QStringLiteral("10"), QStringLiteral("60"), QStringLiteral("100"));
  ASSERT_EQ(save().status, SaveStatus::Saved);
  const QString number = document.ed_num;

  struct Case {
    int state;
    const char* text;
  };
  for (const Case& c : {Case{1, "уже проведён на другом рабочем месте"}, Case{2, "уже удалён в журнале"}}) {
    // A transaction left open here could hold an old view of the journal row, or a lock on it,
    // while the second connection changes it.
    if (db().inTransaction()) db().commit();
    // A second connection to the same database plays the other workplace.
    shell::Db other;
    other.open(database.params());
    other.exec(QStringLiteral("update TJPRICHOD set FREG1 = ? where FNUMDOC = ?"), {c.state, number});
    other.commit();
    // Taken after the outside change, so it holds the new FREG1; a re-save that reset it to 0
    // would make the comparison fail.
    const std::string before = tables();
    said.clear();
    const receipt::SaveOutcome outcome = save();
    EXPECT_EQ(outcome.status, SaveStatus::Refused);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.at(0).contains(QString::fromUtf8(c.text))) << said.at(0).toStdString();
    EXPECT_EQ(tables(), before);
  }
}

}  // namespace
}  // namespace receipttest
