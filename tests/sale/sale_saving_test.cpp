// Saving a sale: the rows of the three tables, the deferral's re-save, a failed save, refusals and the texts written.
#include "sale/sale_saving.h"
#include "reports/seller_debts.h"
#include "sale/sale_totals.h"
#include "sale/sales_journal.h"
#include "sale_fixture.h"

#include <QDate>
#include <QMap>

namespace saletest {
namespace {

using sale::SaveStatus;

// The text carries its own leading space and closing semicolon because post_error is appended
// straight to the journal's message. The failed-save test checks the joined result, where the two
// spaces after the dash come from both parts.
const QString kSaveFailed = QStringLiteral(" Ошибка при сохранении операции в БД;");

// Saves through the SaleFixture desk and reads the stored rows back by document number. The column
// helpers each return one value, so a test first counts the rows where duplicates would matter.
class SaleSaving : public SaleFixture {
 protected:
  // Two lines: two of Чай at 100 and one of Кофе at 250.
  void twoLines() {
    // The two lines give the totals the tests rely on: 2 x 100 + 250 = 450 for the sale and 2 x 60
    // + 150 = 270 for the cost. Changing a price here changes those expectations.
    addLine(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("2"), QStringLiteral("100"),
            QStringLiteral("60"), QStringLiteral("4600000000011"));
    addLine(QStringLiteral("6"), QStringLiteral("Кофе"), QStringLiteral("1"), QStringLiteral("250"),
            QStringLiteral("150"));
    // Sums are worked out before the save, and messages raised while filling the desk are dropped,
    // so that `said` afterwards holds just what the save itself says.
    recalculateAll();
    said.clear();
  }
  // Still answers after a save has emptied the desk, giving the number just written. The next save
  // replaces it, so tests copy it before saving again.
  QString number() const { return document.documentNumber(); }
  // A column name cannot be a bound parameter, so it is joined into the statement and must be a
  // literal from the test. The number is bound.
  QVariant journal(const QString& column, const QString& number) {
    return value(QStringLiteral("select ") + column + QStringLiteral(" from TJRASCHOD where FNUMDOC = ?"), {number});
  }
  QVariant header(const QString& column, const QString& number) {
    return value(QStringLiteral("select ") + column + QStringLiteral(" from TDRASCHOD where FNUMDOC = ?"), {number});
  }
  // FNS is the position of the line within its document and starts at 1, in the order the lines
  // were added.
  QVariant line(const QString& column, const QString& number, int ns) {
    return value(QStringLiteral("select ") + column + QStringLiteral(" from TDDRASCHOD where FNUMDOC = ? and FNS = ?"),
                 {number, ns});
  }
  // Shows rows added or removed across the three tables. Marking a row as replaced is an update
  // and leaves this total alone, so tests that care about it also read FREG1 and FUD.
  int saleRows() { return count("TDRASCHOD") + count("TDDRASCHOD") + count("TJRASCHOD"); }
};

TEST_F(SaleSaving, SaleAndReturnWriteHeaderLinesAndJournalUnderOneNumber) {
  // The session entry is the log-in, a dash and the role. FAVTOR must receive the part before the
  // dash, here "ivan".
  services.session.user_name = QStringLiteral("ivan-Продавец");
  // Both kinds go through the same checks. The kind shows up in the journal's FREG2, and the
  // second pass also proves that a save leaves the desk fit for another one.
  for (int kind : {0, 1}) {
    twoLines();
    document.CBx_v_p = kind;
    const sale::SaveOutcome outcome = sale::saveSale(context, document);
    ASSERT_EQ(outcome.status, SaveStatus::Saved) << outcome.detail.toStdString();
    const QString n = number();
    SCOPED_TRACE(n.toStdString());
    EXPECT_GT(document.sale_doc_id, 0);
    // The key left in the document is the header row's FID, which later steps can use without
    // searching by number.
    EXPECT_EQ(header("FID", n).toLongLong(), document.sale_doc_id);

    EXPECT_EQ(count("TDRASCHOD", "FNUMDOC = ?", {n}), 1);
    EXPECT_EQ(header("FSUMR", n).toDouble(), 450);
    EXPECT_EQ(header("FSUMZ", n).toDouble(), 270);
    EXPECT_EQ(header("FFIRM", n).toString().trimmed(), QStringLiteral("77"));
    EXPECT_EQ(header("FPFIRM", n).toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(header("FSCLAD", n).toInt(), 0);
    EXPECT_EQ(header("FPORDER", n).toInt(), 0);
    EXPECT_EQ(header("FOSN", n).toString().trimmed(), QStringLiteral("Продажа"));
    EXPECT_EQ(header("FAVTOR", n).toString().trimmed(), QStringLiteral("ivan"));
    EXPECT_EQ(header("FDATE", n).toDate(), QDate::currentDate());

    EXPECT_EQ(count("TDDRASCHOD", "FNUMDOC = ?", {n}), 2);
    EXPECT_EQ(line("FTOVAR", n, 1).toInt(), 5);
    // The goods code is stored twice, as a number in FTOVAR and as text in FKOD. Text columns are
    // trimmed before comparing, so padding to the column width does not matter.
    EXPECT_EQ(line("FKOD", n, 1).toString().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(line("FDESCR", n, 1).toString().trimmed(), QStringLiteral("Чай чёрный"));
    EXPECT_EQ(line("FSHKOD", n, 1).toString().trimmed(), QStringLiteral("4600000000011"));
    EXPECT_EQ(line("FKOL", n, 1).toDouble(), 2);
    EXPECT_EQ(line("FCENAR", n, 1).toDouble(), 100);
    EXPECT_EQ(line("FSUMRS", n, 1).toDouble(), 200);
    EXPECT_EQ(line("FSUMZS", n, 1).toDouble(), 120);
    // The second line was given no marking code, and the column then holds this fixed text instead
    // of being empty or null.
    EXPECT_EQ(line("FMARKA", n, 2).toString().trimmed(), QStringLiteral("is not set"));

    EXPECT_EQ(count("TJRASCHOD", "FNUMDOC = ?", {n}), 1);
    // FREG1 = 0 with FUD = 0 is a saved sale that is not posted. Other tests here use 1 for posted
    // and 2 for replaced by a later save.
    EXPECT_EQ(journal("FREG1", n).toInt(), 0);
    EXPECT_EQ(journal("FREG2", n).toInt(), kind);
    EXPECT_EQ(journal("FREG3", n).toInt(), 0);
    EXPECT_EQ(journal("FUD", n).toInt(), 0);
    EXPECT_EQ(journal("FSUMR", n).toDouble(), 450);
    EXPECT_EQ(journal("FPFIRM", n).toString().trimmed(), QStringLiteral("1"));
    EXPECT_TRUE(journal("FDOCKASS", n).isNull());

    // The desk is ready for the next sale.
    EXPECT_TRUE(document.isEmpty());
    // `saved` is false again although the save succeeded: the flag belongs to the sale on the
    // desk, and that one is now empty.
    EXPECT_FALSE(document.saved);
    EXPECT_TRUE(said.isEmpty());
  }
  // No row may be marked as replaced: the second save must not take the number left by the first
  // for that of a reopened sale.
  EXPECT_EQ(count("TJRASCHOD", "FREG1 = 2"), 0);
}

// Each seller's sales and returns carry the seller's log-in, so the
// sales-by-seller report finds that seller's documents and no one else's;
// an older row with the literal author stays as it is.
TEST_F(SaleSaving, EachSellersDocumentsAreFoundByTheSalesBySellerReport) {
  // The negative key and number keep this hand-made row apart from the generated ones. It has no
  // lines, and its author is the literal word rather than a log-in.
  db().exec(
      QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FDATE, FAVTOR) values (-1, '-1', current_date, "
                     "'продавец')"));
  db().commit();
  const QString anna = QStringLiteral("anna-Продавец");
  // This entry has two dashes, so the code that writes FAVTOR and the report's sellerOfEntry have
  // to cut it at the same one, or the documents would not be found.
  const QString boris = QStringLiteral("boris-Шеф-продавец");
  QMap<QString, QStringList> written;
  // Anna comes twice with Boris between, so the log-in must be read at each save and not kept from
  // an earlier one. Anna ends with four documents, Boris with two.
  for (const QString& entry : {anna, boris, anna}) {
    for (int kind : {0, 1}) {
      services.session.user_name = entry;
      twoLines();
      document.CBx_v_p = kind;
      ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
      written[entry] << number();
    }
  }
  const reports::Period today{QDate::currentDate(), QDate::currentDate()};
  for (const QString& entry : {anna, boris}) {
    SCOPED_TRACE(entry.toStdString());
    const std::vector<reports::SellerLine> lines =
        reports::sellerSales(db(), reports::sellerOfEntry(entry), today, reports::SellerFilter::Lines);
    QStringList found;
    // The report returns one entry per goods line, so each document number turns up twice and is
    // collected once. Both lists are then sorted, as the report's order is not under test.
    for (const reports::SellerLine& line : lines)
      if (!found.contains(line.document)) found << line.document;
    found.sort();
    QStringList expected = written[entry];
    expected.sort();
    EXPECT_EQ(found, expected);
    // Two lines per document: 8 for Anna and 4 for Boris. Comparing numbers alone would miss a
    // line that was lost or repeated.
    EXPECT_EQ(lines.size(), 2u * static_cast<size_t>(expected.size()));
  }
  EXPECT_EQ(value(QStringLiteral("select FAVTOR from TDRASCHOD where FID = -1")).toString().trimmed(),
            QStringLiteral("продавец"));
}

// The lines come to 10.40 + 20.35 = 30.75 and the total becomes 30. Rounding to the nearest would
// give 31, so the kopecks are cut off. The stored lines therefore need not add up to the header.
TEST_F(SaleSaving, LinesKeepTheirSumsWhileTheTotalLosesItsKopecks) {
  services.settings.okrug_rub = true;
  addLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("1"), QStringLiteral("10.40"));
  // A line without a goods code is allowed and is stored with 0 in FTOVAR and an empty FKOD.
  addLine(QStringLiteral(""), QStringLiteral("Без кода"), QStringLiteral("1"), QStringLiteral("20.35"));
  recalculateAll();
  // The date typed on the desk, day first, goes into both the header and the journal in place of
  // today's.
  document.e_date = QStringLiteral("05.03.2026");
  ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  const QString n = number();
  EXPECT_EQ(header("FSUMR", n).toDouble(), 30);
  EXPECT_EQ(journal("FSUMR", n).toDouble(), 30);
  EXPECT_EQ(line("FSUMRS", n, 1).toDouble(), 10.4);
  EXPECT_EQ(line("FSUMRS", n, 2).toDouble(), 20.35);
  EXPECT_EQ(line("FTOVAR", n, 2).toInt(), 0);
  EXPECT_EQ(line("FKOD", n, 2).toString().trimmed(), QString());
  EXPECT_EQ(header("FDATE", n).toDate(), QDate(2026, 3, 5));
  EXPECT_EQ(journal("FDATE", n).toDate(), QDate(2026, 3, 5));
}

// The discount comes to 5 percent, under the limit of 10 set on the goods: 15 on the line of 300
// and 5 on the line of 100. The total of 20 must outlive the save, which clears the lines it was
// summed from.
TEST_F(SaleSaving, DiscountTotalIsHandedOnToThePosting) {
  testsupport::addGoods(db(), testsupport::GoodsRow(20, QStringLiteral("Товар"), 100).withDiscountLimit(10));
  db().commit();
  document.pokup_skidka = 50000;
  addLine(QStringLiteral("20"), QStringLiteral("Товар"), QStringLiteral("3"), QStringLiteral("100"));
  addLine(QStringLiteral("20"), QStringLiteral("Товар"), QStringLiteral("1"), QStringLiteral("100"));
  recalculateAll();
  ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  EXPECT_EQ(document.sale_discount_total, sale::Currency::fromInt(20));
  EXPECT_EQ(line("FSKIDKAD", number(), 1).toDouble(), 15);
}

// One basis text followed through a save: what was typed, what the desk shows afterwards and what
// reaches the header. The last two differ when the text is generated or too long.
struct BasisCase {
  const char* name;
  const char* typed;      // e_osn before the save
  bool reopened;          // e_numdoc holds the number of a deferred sale
  const char* editAfter;  // e_osn after the save; "#" stands for the reopened number
  const char* stored;     // FOSN
};

// Joins the sale helpers to the case parameter, so that ordinary SaleSaving tests do not need one.
class Basis : public SaleSaving, public testing::WithParamInterface<BasisCase> {};

TEST_P(Basis, OnlyTheGeneratedTextIsCutAtItsDash) {
  const BasisCase& c = GetParam();
  QString old;
  // A reopened case needs a real earlier sale to refer to. That save empties the desk, so the
  // lines are put back below before the save under test.
  if (c.reopened) {
    twoLines();
    ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
    old = number();
    document.e_numdoc = old;
  }
  twoLines();
  document.e_osn = QString::fromUtf8(c.typed);
  ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  // The number is known only at run time, so "#" is filled in here. For a new sale `old` is empty,
  // and those cases contain no "#".
  EXPECT_EQ(document.e_osn, QString::fromUtf8(c.editAfter).replace(u'#', old));
  EXPECT_EQ(header("FOSN", number()).toString().trimmed(), QString::fromUtf8(c.stored).replace(u'#', old));
}

// The generated text holds the old number between two dashes, and the header gets the part from
// the first dash without the last one: "-#" when reopened, a lone "-" when there is no number.
// Typed text keeps its dashes. The long case is cut to 40 characters in the header while the desk
// keeps it whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, Basis,
    testing::Values(BasisCase{"Default", "Продажа", false, "Продажа", "Продажа"},
                    BasisCase{"EmptiedNewSale", "", false, "Сохранено без проведения--", "-"},
                    BasisCase{"EmptiedReopened", "", true, "Сохранено без проведения-#-", "-#"},
                    BasisCase{"TypedDashKept", "Возврат-брак", false, "Возврат-брак", "Возврат-брак"},
                    BasisCase{"LongCutToColumn", "Продажа по договору поставки номер 2026/117 от марта", false,
                              "Продажа по договору поставки номер 2026/117 от марта",
                              "Продажа по договору поставки номер 2026/"}),
    [](const testing::TestParamInfo<BasisCase>& info) { return std::string(info.param.name); });

// Saving a reopened sale writes a complete new document under a new number. The old header and
// lines stay, and the old journal row is marked with FREG1 = 2 and FUD = 1, so the sale does not
// count twice.
TEST_F(SaleSaving, ReopenedDeferredSaleSavedAgainReplacesOnlyItsJournalRow) {
  twoLines();
  ASSERT_EQ(sale::deferSale(context, document).status, SaveStatus::Saved);
  EXPECT_EQ(said, QStringList{QStringLiteral("Сохранение без проведения")});
  const QString first = number();
  // Its receipt went to paper before a posting that did not commit.
  db().exec(QStringLiteral("update TJRASCHOD set FNUMFR = '17' where FNUMDOC = ?"), {first});
  db().commit();

  // Reopened from the journal: its lines and number back on the desk.
  twoLines();
  // This number is what makes the next save a replacement. Without it the same lines would be
  // written as an unrelated sale and the first row would stay open.
  document.e_numdoc = first;
  ASSERT_EQ(sale::deferSale(context, document).status, SaveStatus::Saved);
  const QString second = number();
  EXPECT_NE(second, first);

  EXPECT_EQ(journal("FREG1", first).toInt(), 2);
  EXPECT_EQ(journal("FUD", first).toInt(), 1);
  EXPECT_EQ(count("TDRASCHOD", "FNUMDOC = ?", {first}), 1);
  EXPECT_EQ(count("TDDRASCHOD", "FNUMDOC = ?", {first}), 2);
  EXPECT_EQ(journal("FREG1", second).toInt(), 0);
  EXPECT_EQ(journal("FUD", second).toInt(), 0);
  EXPECT_EQ(count("TDDRASCHOD", "FNUMDOC = ?", {second}), 2);
  // The new row keeps the receipt: no posting of it prints a second one.
  EXPECT_EQ(journal("FNUMFR", second).toString().trimmed(), QStringLiteral("17"));
}

// Desk B reopened a deferred sale from its journal; desk A posted it from
// its own journal meanwhile (the posting replaces the row) or posted it in
// place. B's journal reads the row as it is now, and B's save of the sale
// still open is refused: nothing is written, the sale is not posted twice.
TEST_F(SaleSaving, ASaleAnotherDeskPostedMeanwhileIsNotSavedAgain) {
  struct Case {
    const char* name;
    int postedState;       // what A left in the row's FREG1
    // When true, the save runs in a transaction older than the other desk's change, so a plain
    // read there might still show the sale as unposted.
    bool keepTransaction;  // B's transaction began before A's commit
  };
  for (const Case& c : {Case{"replaced, new transaction", 2, false}, Case{"replaced, same transaction", 2, true},
                        Case{"posted, new transaction", 1, false}, Case{"posted, same transaction", 1, true}}) {
    SCOPED_TRACE(c.name);
    twoLines();
    ASSERT_EQ(sale::deferSale(context, document).status, SaveStatus::Saved);
    const QString reopened = number();
    // committedPostingState looks the row up by the journal's own FID, which is a different key
    // from the header's sale_doc_id.
    const qint64 journalKey = journal("FID", reopened).toLongLong();
    const int rowsBefore = saleRows();
    // B's view: the sale unposted, its lines back on the desk.
    EXPECT_EQ(journal("FREG1", reopened).toInt(), 0);
    twoLines();
    document.e_numdoc = reopened;

    // A second connection has its own transaction, so its commit reaches the database
    // independently of what desk B has open.
    shell::Db deskA;
    deskA.open(database.params());
    // A replaced row carries FUD = 1 along with FREG1 = 2, while a row posted in place keeps FUD =
    // 0. The update reproduces both forms.
    deskA.exec(QStringLiteral("update TJRASCHOD set FREG1 = ?, FUD = ? where FNUMDOC = ?"),
               {c.postedState, c.postedState == 2 ? 1 : 0, reopened});
    deskA.commit();
    if (!c.keepTransaction) db().rollback();

    // The answer must be the committed state in all four cases, including those where this
    // connection's transaction began before the commit.
    EXPECT_EQ(sale::committedPostingState(db(), journalKey), c.postedState);
    said.clear();
    const sale::SaveOutcome outcome = sale::saveSale(context, document);
    EXPECT_EQ(outcome.status, SaveStatus::Failed);
    // The message depends on the state found, so the seller can tell a replaced sale from a posted
    // one. It is compared as a beginning and not as the whole text, since more may follow.
    const QString told = sale::changedElsewhereText(reopened, c.postedState);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().startsWith(told)) << said.front().toStdString();
    EXPECT_TRUE(document.post_error.contains(told)) << document.post_error.toStdString();
    // Ends the current transaction, so the reads below start from what is committed, with desk A's
    // mark included and nothing pending from the refused save.
    db().rollback();
    EXPECT_EQ(saleRows(), rowsBefore);
    EXPECT_EQ(journal("FREG1", reopened).toInt(), c.postedState);
    // The refused sale is removed by hand; otherwise its lines, number and error would carry over
    // into the next case.
    document.clearLines();
    document.e_numdoc.clear();
    document.post_error.clear();
  }
}

// As first written a failed write went on to mark the replaced row and
// commit, leaving half a document and losing the deferred one.
TEST_F(SaleSaving, FailedSaveLeavesTheDatabaseAndTheDocumentAsTheyWere) {
  // This first, successful save supplies the deferred sale that the failing saves below try to
  // replace.
  twoLines();
  ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  const QString old = number();
  const qint64 oldKey = document.sale_doc_id;
  const int rowsBefore = saleRows();

  struct Case {
    const char* table;
    const char* event;
  };
  // The last write of all (the marking of the replaced row), and the journal row before it.
  for (const Case& c : {Case{"TJRASCHOD", "before update"}, Case{"TJRASCHOD", "before insert"}}) {
    SCOPED_TRACE(c.event);
    // The condition is true for every row, so the first matching write fails. The fault is a
    // database trigger and has to be removed before the next case.
    failOn(QString::fromUtf8(c.table), QString::fromUtf8(c.event), QStringLiteral("1 = 1"));
    twoLines();
    document.e_numdoc = old;
    // An emptied basis makes the save generate a text for a reopened sale. Starting from empty
    // therefore shows, further down, that a failed save puts the old value back.
    document.e_osn.clear();
    document.post_error.clear();
    const sale::SaleDocument before = document;

    const sale::SaveOutcome outcome = sale::saveSale(context, document);
    EXPECT_EQ(outcome.status, SaveStatus::Failed);
    // Either the exception's name or its message is accepted, because the reason's wording depends
    // on how the database reports it.
    EXPECT_TRUE(outcome.detail.contains(QStringLiteral("SALE_TEST_FAILURE")) ||
                outcome.detail.contains(QStringLiteral("the test makes")))
        << outcome.detail.toStdString();
    // The message names the failure, what was kept and the database's reason.
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(
        said.first().startsWith(QStringLiteral("error saveraschod: продажа не сохранена.\n") + sale::unsavedSaleText()))
        << said.first().toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("the test makes this statement fail")) ||
                said.first().contains(QStringLiteral("SALE_TEST_FAILURE")))
        << said.first().toStdString();
    EXPECT_EQ(document.post_error, kSaveFailed);
    EXPECT_EQ(context.mess(3, 55) + document.post_error,
              QStringLiteral("Не проведено ошибка -  Ошибка при сохранении операции в БД;"));

    EXPECT_EQ(saleRows(), rowsBefore);
    EXPECT_EQ(journal("FREG1", old).toInt(), 0);
    EXPECT_EQ(journal("FUD", old).toInt(), 0);
    EXPECT_EQ(document.rowCount(), before.rowCount());
    // Row 0 is not a goods line, so two lines make a rowCount of 3 and the comparison starts at 1.
    for (int row = 1; row < document.rowCount(); ++row) EXPECT_EQ(document.line(row).cells, before.line(row).cells);
    EXPECT_EQ(document.e_osn, QString());
    EXPECT_EQ(document.e_numdoc, old);
    // The key of the last successful save must survive, or the document would point to a header
    // that was rolled back.
    EXPECT_EQ(document.sale_doc_id, oldKey);
    EXPECT_EQ(db().openPostingUnits(), 0);

    // The trigger goes first, since an exception cannot be dropped while a trigger refers to it.
    // Both must be gone before failOn creates them again.
    db().exec(QStringLiteral("drop trigger SALE_TEST_FAIL"));
    db().exec(QStringLiteral("drop exception SALE_TEST_FAILURE"));
    db().commit();
    said.clear();
  }
  // With the fault gone the same document saves.
  document.post_error.clear();
  // Nothing is typed in again: the lines and the old number are those the last failure left on the
  // desk, so this save also completes the replacement.
  ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  EXPECT_EQ(journal("FREG1", old).toInt(), 2);
}

// An apostrophe is put into each text a user or a scanner can supply: the buyer and firm codes,
// basis, goods name, barcodes and marking. Joined into a statement unescaped, any of them would
// break it; doubled once too often, it would come back changed.
TEST_F(SaleSaving, ApostrophesInTextsAreStoredAsTyped) {
  testsupport::addFirm(db(), 8, QStringLiteral("O'K"), QStringLiteral("Д'Артаньян"));
  db().commit();
  document.setVle(sale::VleBuyerCode, QStringLiteral("pokup"), QStringLiteral("O'K"));
  document.setVle(sale::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("'1'"));
  document.e_osn = QStringLiteral("Заказ д'Артаньяна");
  addLine(QStringLiteral("5"), QStringLiteral("Сок 'Добрый'"), QStringLiteral("1"), QStringLiteral("100"),
          QStringLiteral("0"), QStringLiteral("A'1;B'2"));
  document.setCell(1, sale::ColMarking, QStringLiteral("01'46'"));
  recalculateAll();
  ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  const QString n = number();
  EXPECT_EQ(header("FOSN", n).toString().trimmed(), QStringLiteral("Заказ д'Артаньяна"));
  EXPECT_EQ(header("FFIRM", n).toString().trimmed(), QStringLiteral("O'K"));
  EXPECT_EQ(header("FPFIRM", n).toString().trimmed(), QStringLiteral("'1'"));
  EXPECT_EQ(journal("FPFIRM", n).toString().trimmed(), QStringLiteral("'1'"));
  EXPECT_EQ(line("FDESCR", n, 1).toString().trimmed(), QStringLiteral("Сок 'Добрый'"));
  EXPECT_EQ(line("FSHKOD", n, 1).toString().trimmed(), QStringLiteral("A'1;B'2"));
  EXPECT_EQ(line("FMARKA", n, 1).toString().trimmed(), QStringLiteral("01'46'"));
}

TEST_F(SaleSaving, TextsAreCutToTheirColumns) {
  QStringList codes;
  // Twenty codes of 13 digits with 19 separators make 279 characters, well over the column. A
  // thirteenth code would need 13 x 13 + 12 = 181, one more than fits.
  for (int i = 0; i < 20; ++i) codes << QStringLiteral("46000000000%1").arg(i, 2, 10, QChar(u'0'));  // 13 digits each
  // Cyrillic letters take two bytes each in UTF-8, so this also shows that the limit of 420 counts
  // characters and not bytes.
  const QString longName = QString(430, QChar(u'Ж'));
  addLine(QStringLiteral("5"), longName, QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("0"),
          codes.join(u';'));
  document.setCell(1, sale::ColUnit, QStringLiteral("упаковка"));
  document.setCell(1, sale::ColMarking, QString(200, QChar(u'M')));
  // A single code of 200 digits has no separator to cut at. It is shortened to 180 characters,
  // where dropping whole codes would leave nothing.
  addLine(QStringLiteral("6"), QStringLiteral("Кофе"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
          QString(200, QChar(u'9')));
  document.setVle(sale::VleBuyerCode, QStringLiteral("pokup"), QStringLiteral("1234567890123"));
  recalculateAll();
  ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  const QString n = number();
  EXPECT_EQ(line("FDESCR", n, 1).toString().trimmed(), longName.left(420));
  // Whole codes only: twelve of them fill 167 of the 180 characters.
  EXPECT_EQ(line("FSHKOD", n, 1).toString().trimmed(), codes.mid(0, 12).join(u';'));
  EXPECT_EQ(line("FIZM", n, 1).toString().trimmed(), QStringLiteral("упако"));
  EXPECT_EQ(line("FMARKA", n, 1).toString().trimmed(), QString(180, QChar(u'M')));
  // One code longer than the column is kept as far as it goes.
  EXPECT_EQ(line("FSHKOD", n, 2).toString().trimmed(), QString(180, QChar(u'9')));
  EXPECT_EQ(header("FFIRM", n).toString().trimmed(), QStringLiteral("123456789012"));
}

TEST_F(SaleSaving, GoodsKeysThatDoNotFitTheCodeColumnAreRefusedBeforeAnyWrite) {
  const int rowsBefore = saleRows();
  // The generator is not undone by a rollback, so an unchanged value proves that the refusal came
  // before a key was taken, not merely that the rows were rolled back.
  const qint64 keyBefore = db().generatorValue(QStringLiteral("GEN_TDRASCHOD_ID"));
  // The three keys fail for different reasons: above 2147483647, not a number, and negative. An
  // empty key is a separate case and is accepted as 0.
  for (const char* key : {"12345678901", "12a", "-5"}) {
    SCOPED_TRACE(key);
    document.clearLines();
    said.clear();
    document.post_error.clear();
    addLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("1"), QStringLiteral("100"));
    addLine(QString::fromUtf8(key), QStringLiteral("Чужой"), QStringLiteral("1"), QStringLiteral("10"));
    document.currentRow = 1;
    const sale::SaveOutcome outcome = sale::saveSale(context, document);
    EXPECT_EQ(outcome.status, SaveStatus::Failed);
    // The refusing line becomes the current one.
    EXPECT_EQ(outcome.row, 2);
    EXPECT_EQ(document.currentRow, 2);
    const QString text =
        QStringLiteral("Строка 2: код товара \"%1\" не помещается в документ (нужно целое число от 0 до 2147483647)")
            .arg(QString::fromUtf8(key));
    EXPECT_EQ(said, QStringList{text});
    // The same text is used twice: as it is for the message, and with a space before and a
    // semicolon after for post_error, like the general save failure.
    EXPECT_EQ(document.post_error, u' ' + text + u';');
    EXPECT_EQ(document.rowCount(), 3);
  }
  EXPECT_EQ(saleRows(), rowsBefore);
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TDRASCHOD_ID")), keyBefore);
}

TEST_F(SaleSaving, NothingToSaveIsRefusedWithItsMessage) {
  // The deferral's own message follows even when the save is refused, so that message alone does
  // not mean that something was stored.
  EXPECT_EQ(sale::deferSale(context, document).status, SaveStatus::Refused);
  EXPECT_EQ(said, (QStringList{QStringLiteral("Список товаров пуст!"), QStringLiteral("Сохранение без проведения")}));

  twoLines();
  // A sale being viewed from the journal is refused even though it has lines. The refusal also
  // resets the flag.
  document.journalView = true;
  EXPECT_EQ(sale::saveSale(context, document).status, SaveStatus::Refused);
  EXPECT_EQ(said, QStringList{QStringLiteral("Проведено ранее")});
  EXPECT_FALSE(document.journalView);
  EXPECT_EQ(saleRows(), 0);
}

TEST_F(SaleSaving, GoodsHeldByADeferredSaleAreReportedAndTheSellerDecides) {
  addLine(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("3"), QStringLiteral("100"));
  recalculateAll();
  ASSERT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  const QString deferred = number();

  // The check is switched on after the first sale is stored. That sale holds 3 of goods 5, which
  // the new sale also contains.
  services.settings.otl = true;
  twoLines();
  said.clear();
  // This is the fixture's reply to every question, and it stays "no" until it is changed further
  // down.
  answer = false;
  EXPECT_EQ(sale::saveSale(context, document).status, SaveStatus::Declined);
  const QString warning = QStringLiteral(
                              "Проверьте журнал продаж, удалите непроведенную продажу. 5 - Чай чёрный- Товар   "
                              "зарезервирован в отложенной продаже - %1 в количестве = 3")
                              .arg(deferred);
  EXPECT_EQ(said, QStringList{warning});
  // One question for the whole sale: goods 5 is held, while the coffee on the second line is not
  // and adds no warning.
  EXPECT_EQ(asked, QStringList{QStringLiteral(" Продолжить операцию?")});
  EXPECT_EQ(document.post_error, QStringLiteral("Товар зарезервирован в отложенных продажах"));
  EXPECT_EQ(document.rowCount(), 3);
  // Declining writes nothing and keeps the lines on the desk, so the seller can correct the sale
  // or try again.
  EXPECT_EQ(count("TJRASCHOD"), 1);

  // With auto_del_np the check is off; answering Yes saves.
  services.settings.auto_del_np = true;
  said.clear();
  // The declined sale is still on the desk and the reply is still "no", so success here means the
  // seller was not asked at all.
  EXPECT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  EXPECT_TRUE(said.isEmpty());
  services.settings.auto_del_np = false;
  twoLines();
  answer = true;
  EXPECT_EQ(sale::saveSale(context, document).status, SaveStatus::Saved);
  // The reservation text set by the declined attempt must be gone, or it would be shown against a
  // sale that was saved.
  EXPECT_TRUE(document.post_error.isEmpty());
  // The first sale, the one saved with the check off and the one confirmed by the seller; the
  // declined attempt left no row.
  EXPECT_EQ(count("TJRASCHOD"), 3);
}

}  // namespace
}  // namespace saletest
