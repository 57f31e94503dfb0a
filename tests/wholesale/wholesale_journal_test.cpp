// The wholesale journal: listings and sums by kind, status marks, deleting entries, and opening documents back.
#include "wholesale_fixture.h"

#include "wholesale/wholesale_journal.h"
#include "wholesale/wholesale_journal_model.h"
#include "wholesale/wholesale_posting.h"
#include "wholesale/wholesale_saving.h"

#include <QDate>

namespace wholesaletest {
namespace {

using shell::Currency;
using namespace wholesale;

// Journal rows are put into TJOPT directly or by saving a document, then read back through the
// list model, the sums, the deletion and the reopening of a document. FREG1 and FREG2 decide the
// status mark, FCODEDOC the kind of listing, and FUD whether a row is still live. A saved document
// travels the full circle: it is written, wiped from the page, opened from its entry, posted and
// opened again. The rows and the requested periods share one date, so what is listed does not
// depend on the calendar.
class WholesaleJournalTest : public WholesaleFixture {
 protected:
  // A journal row straight into TJOPT.
  void journalRow(int key, double sum, int freg1, int freg2, int fud, int codeDoc = 1,
                  const QString& list = QStringLiteral(" ")) {
    // Rows share one date and one time, so neither can decide the order of a listing. Only kind 1
    // gets a client; a repricing stores 0.
    db().exec(
        QStringLiteral("insert into TJOPT (FID, FNUMDOC, FSUMO, FDATE, FTIME, FREG1, FREG2, FCODEDOC, FPCN, "
                       "FUD, FCLIENT, FOSN, FAVTOR) values (?, ?, ?, ?, '10:00:00', ?, ?, ?, ?, ?, ?, ?, 'Иванов')"),
        {key, QString::number(key), sum, today, freg1, freg2, codeDoc, list, fud, codeDoc == 1 ? kClient : 0,
         QStringLiteral("осн ") + QString::number(key)});
    db().commit();
  }
  QStringList listed(WholesaleJournalModel& model, int column) {
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) cells << model.data(model.index(row, column)).toString();
    return cells;
  }
  // The period covers yesterday and today, so a row dated five days back falls outside it.
  JournalRequest request(JournalKind kind) { return {today.addDays(-1), today, kind, {}}; }

  // Read once per test, so rows and periods keep the same day even if midnight passes meanwhile.
  QDate today = QDate::currentDate();
};

TEST_F(WholesaleJournalTest, ListsAndSumsByKind) {
  journalRow(101, 1000, 1, 0, 0);
  journalRow(102, 500, 0, 0, 0);
  journalRow(103, 300, 0, 0, 1);  // deleted
  journalRow(104, 200, 1, 1, 0);  // a return
  journalRow(105, 0, 1, 0, 0, 2, QStringLiteral(" 5=150.5"));
  db().exec(QStringLiteral("insert into TJOPT (FID, FSUMO, FDATE, FREG1, FREG2, FCODEDOC, FUD) values "
                           "(106, 700, ?, 1, 0, 1, 0)"),
            {today.addDays(-5)});  // outside the period

  // An empty sum means that the kind has no such total, which differs from a total of zero.
  struct Case {
    JournalKind kind;
    QStringList keys;
    QStringList marks;
    std::optional<Currency> shipped;
    std::optional<Currency> returned;
  };
  // Shipped is 1000 + 500 = 1500, so the unposted 102 counts too, while the return of 200 is
  // summed apart. The deleted 300 and the 700 outside the period enter neither sum.
  const Case cases[] = {
      {JournalKind::Documents,
       {"104", "102", "101"},
       {"Возврат", "0", "Продажа"},
       Currency::fromInt(1500),
       Currency::fromInt(200)},
      {JournalKind::Repricing, {"105"}, {"Переоценка"}, std::nullopt, std::nullopt},
  };
  // One model serves both kinds, so the second open must replace the rows of the first.
  WholesaleJournalModel model(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    model.open(request(c.kind));
    EXPECT_EQ(listed(model, 0), c.keys);
    EXPECT_EQ(listed(model, kJournalStatusColumn), c.marks);
    const JournalSums sums = readJournalSums(db(), request(c.kind));
    EXPECT_EQ(sums.shipped, c.shipped);
    EXPECT_EQ(sums.returned, c.returned);
  }
  // Row 2 is key 101, the last of 104, 102, 101. The same status cell gives its text by default
  // and its mark through kMarkRole.
  model.open(request(JournalKind::Documents));
  EXPECT_EQ(model.data(model.index(2, kJournalStatusColumn), WholesaleJournalModel::kMarkRole).toInt(),
            static_cast<int>(JournalMark::Sale));
  EXPECT_EQ(model.value(0, QStringLiteral("FCLIENT")).toInt(), kClient);
}

TEST_F(WholesaleJournalTest, ListsPageByPageAndSortsByATitle) {
  // Twenty rows more than a page, so one fetchMore completes the list. The sum falls as the key
  // rises: key 1 has 999, key 2 has 998.
  for (int key = 1; key <= WholesaleJournalModel::kPage + 20; ++key) journalRow(key, 1000 - key, 0, 0, 0);
  WholesaleJournalModel model(db());
  model.open(request(JournalKind::Documents));
  ASSERT_EQ(model.rowCount(), WholesaleJournalModel::kPage);
  ASSERT_TRUE(model.canFetchMore());
  model.fetchMore();
  EXPECT_EQ(model.rowCount(), WholesaleJournalModel::kPage + 20);
  EXPECT_EQ(model.key(0), WholesaleJournalModel::kPage + 20);
  EXPECT_EQ(model.key(model.rowCount() - 1), 1);

  JournalRequest bySum = request(JournalKind::Documents);
  bySum.sortField = QStringLiteral("FSUMO");
  // Opening again starts from the first page, so the rest must be fetched before the last row can
  // be key 1.
  model.open(bySum);
  model.fetchMore();
  EXPECT_EQ(model.key(0), WholesaleJournalModel::kPage + 20);  // the smallest sum
  EXPECT_EQ(model.key(model.rowCount() - 1), 1);
}

TEST_F(WholesaleJournalTest, OnlyAnUnpostedEntryIsDeleted) {
  journalRow(101, 1000, 1, 0, 0);
  journalRow(102, 500, 0, 0, 0);
  EXPECT_FALSE(deleteUnpostedEntry(db(), 101));
  // Deleting only sets FUD to 1, and the row stays in the table. The posted 101 is refused because
  // its FREG1 is 1.
  EXPECT_TRUE(deleteUnpostedEntry(db(), 102));
  EXPECT_FALSE(db().inTransaction() && db().openPostingUnits() > 0);
  EXPECT_EQ(rows(QStringLiteral("select FID, FUD from TJOPT order by FID")), "101|0; 102|1");
  EXPECT_FALSE(readCommittedEntry(db(), 999).has_value());
}

TEST_F(WholesaleJournalTest, AnEntryOpensWithItsLinesKindAndPostingState) {
  addLine(5, QStringLiteral("3"));
  addLine(6, QStringLiteral("1.5"));
  document.CBx_v_p = 1;
  document.e_osn = QStringLiteral("возврат по претензии");
  ASSERT_EQ(Save_Raschod_opt(context, document), SaveStatus::Saved);
  const qint64 key = document.opt_doc_id;

  // A copy by value, because reopened below is a reference to the same document and is about to be
  // wiped.
  const WholesaleDocument saved = document;
  // A flag left from a posted document opened before.
  WholesaleDocument& reopened = document;
  // The flag, lines and kind are set to wrong values first, so the checks below pass only if
  // opening the entry restores them.
  reopened.opt_posted = true;
  reopened.clearLines();
  reopened.CBx_v_p = 0;
  std::optional<JournalEntry> entry = readCommittedEntry(db(), key);
  ASSERT_TRUE(entry);
  openDocumentEntry(db(), *entry, reopened);
  EXPECT_FALSE(reopened.opt_posted);
  EXPECT_EQ(reopened.CBx_v_p, 1);
  EXPECT_EQ(reopened.e_osn, QStringLiteral("возврат по претензии"));
  EXPECT_EQ(reopened.e_numdoc, QString::number(key));
  EXPECT_EQ(reopened.e_date, today.toString(QStringLiteral("dd.MM.yyyy")));
  // Three rows are the heading row and two lines, which is why lines are counted from 1.
  ASSERT_EQ(reopened.rowCount(), 3);
  for (int column : {ColGoods, ColName, ColQuantity, ColPrice, ColSum, ColRetailPrice, ColRetailSum, ColCostSum})
    for (int row = 1; row <= 2; ++row)
      EXPECT_EQ(reopened.cell(row, column), saved.cell(row, column)) << row << ' ' << column;
  EXPECT_EQ(reopened.cell(2, ColName), QStringLiteral("Сахар"));

  // Posting it now replaces the entry by the posted one.
  said.clear();
  ASSERT_EQ(postButton(context, reopened).status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(count(QStringLiteral("TJOPT"), QStringLiteral("FUD = 0")), 1);
  EXPECT_EQ(count(QStringLiteral("TJOPT"), QStringLiteral("FUD = 0 and FREG1 = 1 and FREG2 = 1")), 1);

  // The key is taken from the document again, because posting replaced the entry saved under the
  // earlier key.
  entry = readCommittedEntry(db(), reopened.opt_doc_id);
  ASSERT_TRUE(entry);
  WholesaleDocument posted;
  openDocumentEntry(db(), *entry, posted);
  EXPECT_TRUE(posted.opt_posted);
  EXPECT_EQ(posted.rowCount(), 3);
}

}  // namespace
}  // namespace wholesaletest
