// The receipts journal: listings and totals, deleting, reopening, copying, and the movement history of goods.
#include "receipt/receipt_journal.h"
#include "receipt/receipt_journal_documents.h"
#include "receipt/receipt_journal_model.h"
#include "receipt/receipt_saving.h"
#include "receipt_fixture.h"
#include "shell/db_error.h"
#include "stock/goods_movement.h"
#include "support/goods_rows.h"

namespace receipttest {
namespace {

using receipt::ReceiptJournalRequest;

// A stored document: header, journal row(s) and lines written as the
// windows write them.
struct Stored {
  // Must be numeric text: store also turns it into the key of the header row.
  QString number;
  // 0 is unposted, 1 posted and 2 deleted.
  int freg1 = 0;
  // The kind of document: 0 purchase, 1 write-off, 2 assembly, 3 return, 4 transfer, 5 posting, 7
  // outgoing transfer.
  int freg2 = 0;
  QDate date;
  // Goes to FPFIRM, while the supplier below goes to FFIRM; the two columns are easily confused.
  QString firm = QStringLiteral("1");
  int warehouse = kMainWarehouse;
  QString supplier = QStringLiteral("17");
  double sumz = 0;
  double sumr = 0;
  // The deletion flag, written to the header and to each journal row; a deleted document has 1
  // here as well as freg1 = 2.
  int fud = 0;
  std::optional<int> outflow;  // a transfer's second journal row
};

class ReceiptJournal : public ReceiptFixture {
 protected:
  // A second supplier lets the supplier filters leave something out.
  ReceiptJournal() {
    testsupport::addFirm(db(), 18, QStringLiteral("18"), QStringLiteral("Другой поставщик"), 0, 1);
    db().commit();
  }

  // Writes one header row and one or two journal rows under the same number. The header's key is
  // the number itself, but journal keys come from a generator, so they rise in the order of the
  // calls.
  void store(const Stored& s) {
    db().exec(QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FFIRM, FSCLAD, FOSN, FAVTOR, "
                             "FPFIRM, FUD) values (?, ?, ?, ?, ?, ?, ?, 'Основание', 'Кладовщик', ?, ?)"),
              {s.number.toInt(), s.number, s.sumz, s.sumr, s.date, s.supplier, s.warehouse, s.firm, s.fud});
    // The two rows of a transfer share sums, date and state and differ only in FREG3 and in the
    // warehouse.
    const auto journal = [&](int freg3, int warehouse) {
      db().exec(QStringLiteral("insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, "
                               "FREG4, FPFIRM, FUD, FSKLAD) values (gen_id(GEN_TJPRICHOD_ID, 1), ?, ?, ?, ?, "
                               "'10:00:00', ?, ?, ?, 0, ?, ?, ?)"),
                {s.number, s.sumz, s.sumr, s.date, s.freg1, s.freg2, freg3, s.firm, s.fud, warehouse});
    };
    journal(0, s.warehouse);
    // Tests whether a warehouse was given, not its value: the main warehouse has key 0 and still
    // gets its second row.
    if (s.outflow) journal(1, *s.outflow);
    db().commit();
  }

  // The purchase price is fixed at 10. A call with quantity 3 and retail 100 stores the sums 30
  // and 300. The line number `fns` is stored as given, so gaps and repeats are possible.
  void storeLine(const QString& number, int goods, int fns, double quantity, double retail) {
    db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FDESCR, FKOL, FIZM, FCENAZ, FCENAR, "
                             "FSUMZS, FSUMRS, FNS, FPROZ, FUP, FKOLUP) values (gen_id(GEN_TDDPRICHOD_ID, 1), ?, ?, "
                             "?, ?, 'шт.', 10, ?, ?, ?, ?, 0, 1, 1)"),
              {number, goods, QStringLiteral("Товар ") + QString::number(goods), quantity, retail, quantity * 10,
               quantity * retail, fns});
    db().commit();
  }

  // FREG3 picks the row of a transfer, 0 for the first and 1 for the outflow. A document that is
  // not found gives 0.
  qint64 journalKey(const QString& number, int freg3 = 0) {
    return value(QStringLiteral("select FID from TJPRICHOD where FNUMDOC = ? and FREG3 = ?"), {number, freg3})
        .toLongLong();
  }

  QStringList listed(const ReceiptJournalRequest& request) {
    receipt::ReceiptJournalModel model(db());
    model.open(request);
    // Rows are fetched until none is left, because rowCount is read only afterwards and has to
    // cover the whole listing.
    while (model.fetchNext()) {
    }
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row) numbers << model.number(row);
    return numbers;
  }

  // The year is fixed to match the period texts written out in the tests, such as "01.03.2026".
  static QDate day(int month, int d) { return QDate(2026, month, d); }
};

// Six documents of two firms, warehouses and suppliers over March and April.
class ReceiptJournalListing : public ReceiptJournal {
 protected:
  ReceiptJournalListing() {
    // Each document is built by a lambda called on the spot, so only the fields that matter to it
    // are named and the rest keep their defaults.
    store([&] {
      Stored s;
      s.number = "101";
      s.freg1 = 1;
      s.freg2 = 0;
      s.date = day(3, 10);
      s.sumz = 100;
      s.sumr = 150;
      return s;
    }());
    // A posted write-off on the same day as 101. It is listed beside it but stays out of the
    // ordinary totals, which take purchases only.
    store([&] {
      Stored s;
      s.number = "102";
      s.freg1 = 1;
      s.freg2 = 1;
      s.date = day(3, 10);
      s.sumz = 10;
      s.sumr = 15;
      return s;
    }());
    // The unposted one, alone in the shop warehouse: listings show it, the ordinary totals do not
    // count it.
    store([&] {
      Stored s;
      s.number = "103";
      s.freg1 = 0;
      s.freg2 = 0;
      s.date = day(3, 20);
      s.warehouse = kShopWarehouse;
      s.supplier = "18";
      s.sumz = 200;
      s.sumr = 300;
      return s;
    }());
    // The only document of firm "2", so a filter on firm "1" has something to drop.
    store([&] {
      Stored s;
      s.number = "104";
      s.freg1 = 1;
      s.freg2 = 0;
      s.date = day(3, 20);
      s.firm = "2";
      s.supplier = "18";
      s.sumz = 300;
      s.sumr = 450;
      return s;
    }());
    // Dated in April, outside the March periods used by most cases.
    store([&] {
      Stored s;
      s.number = "105";
      s.freg1 = 1;
      s.freg2 = 0;
      s.date = day(4, 5);
      s.sumz = 50;
      s.sumr = 75;
      return s;
    }());
    // Deleted, with sums far larger than the others, so counting it by mistake would be plain in a
    // total.
    store([&] {
      Stored s;
      s.number = "106";
      s.freg1 = 2;
      s.freg2 = 0;
      s.date = day(3, 10);
      s.sumz = 1000;
      s.sumr = 1500;
      s.fud = 1;
      return s;
    }());
  }
};

// Each case gives a request, the numbers it must list in order, and the two totals as text.
TEST_F(ReceiptJournalListing, ClausesAndTotalsFollowTheFilters) {
  struct Case {
    const char* name;
    ReceiptJournalRequest request;
    QStringList numbers;
    QString purchase, retail;
  };
  // The firm is fixed at "1"; the cases vary the period, the warehouse and the supplier.
  const auto show = [](QString from, QString to, bool firmAndWarehouse, int warehouse, bool supplier,
                       QString supplierCode) {
    ReceiptJournalRequest r;
    r.from = from;
    r.to = to;
    r.byFirmAndWarehouse = firmAndWarehouse;
    r.firmCode = QStringLiteral("1");
    r.warehouseKey = warehouse;
    r.bySupplier = supplier;
    r.supplierCode = supplierCode;
    return r;
  };
  // Switches to the supplier listing, which has rules of its own: it also shows deleted documents
  // and needs no dates.
  auto bySupplier = [&](QString from, QString to, bool warehouseToo, QString code) {
    ReceiptJournalRequest r = show(from, to, warehouseToo, kMainWarehouse, false, code);
    r.supplierList = true;
    return r;
  };
  // Without a supplier the totals take posted purchases: 100 + 300 + 50 = 450 over everything.
  // With supplier "17" in March they add the write-off, 100 + 10 = 110, but not the deleted 1000.
  // That case also passes the shop warehouse and still lists main warehouse documents, so the
  // supplier replaces the firm and warehouse filter. In the supplier listing 106 precedes 105
  // despite its earlier date, so the default order is not by date; and 104 of firm "2" is found,
  // so only the warehouse filters there.
  const Case cases[] = {
      {"no period lists everything not deleted",
       show("", "", true, kShopWarehouse, true, "18"),
       {"105", "104", "103", "102", "101"},
       "450",
       "675"},
      {"one date empty is no period",
       show("01.03.2026", "", true, kShopWarehouse, false, ""),
       {"105", "104", "103", "102", "101"},
       "450",
       "675"},
      {"firm and warehouse",
       show("01.03.2026", "31.03.2026", true, kMainWarehouse, false, ""),
       {"102", "101"},
       "100",
       "150"},
      {"only an unposted purchase gives empty totals",
       show("01.03.2026", "31.03.2026", true, kShopWarehouse, false, ""),
       {"103"},
       "",
       ""},
      {"no firm and warehouse filter",
       show("01.03.2026", "31.03.2026", false, 0, false, ""),
       {"104", "103", "102", "101"},
       "400",
       "600"},
      {"supplier totals take every kind and state",
       show("01.03.2026", "31.03.2026", true, kShopWarehouse, true, "17"),
       {"102", "101"},
       "110",
       "165"},
      {"the period's first and last day count",
       show("10.03.2026", "20.03.2026", false, 0, false, ""),
       {"104", "103", "102", "101"},
       "400",
       "600"},
      {"a period starting after its end", show("31.03.2026", "01.03.2026", false, 0, false, ""), {}, "", ""},
      {"quotes in a code are plain text",
       show("01.03.2026", "31.03.2026", false, 0, true, "17' or '1'='1"),
       {},
       "",
       ""},
      {"by supplier without dates: no limit, deleted too",
       bySupplier("", "", false, "17"),
       {"106", "105", "102", "101"},
       "",
       ""},
      {"by supplier in a period", bySupplier("01.04.2026", "30.04.2026", false, "17"), {"105"}, "", ""},
      {"by supplier in a warehouse", bySupplier("", "", true, "18"), {"104"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listed(c.request), c.numbers);
    // No totals are read for the supplier listing, so the empty sums in those cases are not
    // compared.
    if (c.request.supplierList) continue;
    const receipt::ReceiptJournalTotals totals = receipt::readReceiptJournalTotals(db(), c.request);
    EXPECT_EQ(receipt::receiptTotalText(totals.purchase), c.purchase);
    EXPECT_EQ(receipt::receiptTotalText(totals.retail), c.retail);
  }
}

TEST_F(ReceiptJournalListing, SortAndTypeAheadAndBadDates) {
  ReceiptJournalRequest request;
  // The purchase sums rise as 10, 50, 100, 200, 300; the deleted 106 with 1000 is missing from the
  // end.
  request.sortField = QStringLiteral("FSUMZ");
  EXPECT_EQ(listed(request), (QStringList{"102", "105", "101", "103", "104"}));

  receipt::ReceiptJournalModel model(db());
  model.open({});
  // The default listing begins 105, 104, 103, which puts 103 in row 2, counted from zero.
  EXPECT_EQ(model.locate(0, QStringLiteral("103")), 2);
  EXPECT_EQ(model.locate(0, QStringLiteral("9")), std::nullopt);
  EXPECT_EQ(model.data(model.index(0, receipt::kReceiptStatusColumn)).toString(), QStringLiteral("Закупка"));
  // An unposted document shows its bare state "0" in this column, although receiptMarkText gives
  // an empty text for the same row.
  EXPECT_EQ(model.data(model.index(2, receipt::kReceiptStatusColumn)).toString(), QStringLiteral("0"));

  request = {};
  request.from = QStringLiteral("01.03.2026'; delete from TJPRICHOD; --");
  request.to = QStringLiteral("31.03.2026");
  // A period text that is not a date must be refused with an error by the listing and by the
  // totals alike; treating it as no period would list everything.
  EXPECT_THROW(model.open(request), receipt::ReceiptJournalError);
  EXPECT_THROW(receipt::readReceiptJournalTotals(db(), request), receipt::ReceiptJournalError);
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD")), 6);
}

TEST(ReceiptJournalMarks, EachPostedKindAndTheDeletedRowHaveTheirText) {
  using receipt::ReceiptMark;
  // State 2 wins over the kind, as 2/9 shows with a kind that does not exist. The two transfer
  // marks share one text and remain distinct values, and an unknown kind such as 1/6 gets no mark.
  const struct {
    int freg1, freg2;
    ReceiptMark mark;
    const char* text;
  } cases[] = {{1, 0, ReceiptMark::Purchase, "Закупка"},
               {1, 1, ReceiptMark::WriteOff, "Списание"},
               {1, 2, ReceiptMark::Assembly, "Сборка"},
               {1, 3, ReceiptMark::Return, "Возврат"},
               {1, 4, ReceiptMark::Transfer, "Перемещение"},
               {1, 5, ReceiptMark::Posting, "Оприходование"},
               {1, 7, ReceiptMark::TransferOut, "Перемещение"},
               {2, 0, ReceiptMark::Deleted, "Удалено."},
               {2, 9, ReceiptMark::Deleted, "Удалено."},
               {0, 0, ReceiptMark::None, ""},
               {1, 6, ReceiptMark::None, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freg1 << "/" << c.freg2);
    EXPECT_EQ(receipt::receiptMark(c.freg1, c.freg2), c.mark);
    EXPECT_EQ(receipt::receiptMarkText(c.mark), QString::fromUtf8(c.text));
  }
}

// A document is deleted by marking it, with FREG1 = 2 and FUD = 1, while its rows stay. For a
// transfer both journal rows and the header have to change together, whichever row was picked.
TEST_F(ReceiptJournal, DeletingMarksOnlyUnpostedDocumentsAsOneUnit) {
  store([&] {
    Stored s;
    s.number = "201";
    s.freg1 = 0;
    s.freg2 = 0;
    s.date = day(3, 1);
    return s;
  }());
  store([&] {
    Stored s;
    s.number = "202";
    s.freg1 = 1;
    s.freg2 = 0;
    s.date = day(3, 1);
    return s;
  }());
  store([&] {
    Stored s;
    s.number = "203";
    s.freg1 = 2;
    s.freg2 = 0;
    s.date = day(3, 1);
    s.fud = 1;
    return s;
  }());
  // Comes into the shop out of the main warehouse, so it has two journal rows; the case below
  // deletes it through the second one.
  store([&] {
    Stored s;
    s.number = "204";
    s.freg1 = 0;
    s.freg2 = 7;
    s.date = day(3, 1);
    s.warehouse = kShopWarehouse;
    s.outflow = kMainWarehouse;
    return s;
  }());
  // The same two-row shape under kind 4, deleted through its first row.
  store([&] {
    Stored s;
    s.number = "205";
    s.freg1 = 0;
    s.freg2 = 4;
    s.date = day(3, 1);
    s.outflow = kShopWarehouse;
    return s;
  }());
  const struct {
    const char* number;
    int freg3;
    bool deleted;
    // Columns are joined by "|" and rows by "; ", so "2|1; 2|1" means both rows of a transfer are
    // marked.
    const char* journal;  // FREG1|FUD of the journal rows by FREG3
    int header;
  } cases[] = {{"201", 0, true, "2|1", 1},
               {"202", 0, false, "1|0", 0},
               {"203", 0, false, "2|1", 1},
               {"204", 1, true, "2|1; 2|1", 1},
               {"205", 0, true, "2|1; 2|1", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const QString number = QString::fromLatin1(c.number);
    // The call reports by its result whether it marked anything: posted 202 and already deleted
    // 203 give false and keep their values.
    EXPECT_EQ(receipt::deleteUnpostedReceipt(db(), journalKey(number, c.freg3)), c.deleted);
    db().commit();
    EXPECT_EQ(rows(QStringLiteral("select FREG1, FUD from TJPRICHOD where FNUMDOC = ? order by FREG3"), {number}),
              c.journal);
    EXPECT_EQ(value(QStringLiteral("select FUD from TDPRICHOD where FNUMDOC = ?"), {number}).toInt(), c.header);
  }
  // Twice is refused.
  EXPECT_FALSE(receipt::deleteUnpostedReceipt(db(), journalKey(QStringLiteral("201"))));
}

TEST_F(ReceiptJournal, AFailedDeletionLeavesEveryRowAsItWas) {
  store([&] {
    Stored s;
    s.number = "301";
    s.freg1 = 0;
    s.freg2 = 7;
    s.date = day(3, 1);
    s.warehouse = kShopWarehouse;
    s.outflow = kMainWarehouse;
    return s;
  }());
  // Makes the update of the header fail, so marks already set on the journal rows must not outlive
  // the error.
  failOn(QStringLiteral("TDPRICHOD"), QStringLiteral("before update"));
  EXPECT_THROW(receipt::deleteUnpostedReceipt(db(), journalKey(QStringLiteral("301"))), shell::DbError);
  // Has to come before dropTrigger, which commits an open transaction and would thereby keep a
  // half-done deletion.
  db().rollback();
  dropTrigger();
  EXPECT_EQ(rows(QStringLiteral("select FREG1, FUD from TJPRICHOD where FNUMDOC = '301' order by FREG3")), "0|0; 0|0");
  EXPECT_EQ(value(QStringLiteral("select FUD from TDPRICHOD where FNUMDOC = '301'")).toInt(), 0);
}

// Stores every kind in both states and reopens each one by its journal key. The kind decides which
// window's document is filled, and FREG1 decides whether it opens as posted.
TEST_F(ReceiptJournal, ReopeningChoosesTheWindowAndStateFromTheDatabase) {
  services.settings.sklad = QStringLiteral("2");  // never the reopened document's warehouse
  // 6 is left out because no document kind has that code.
  const int kinds[] = {0, 1, 2, 3, 4, 5, 7};
  // Raised before use, so the documents run from 401, an unposted purchase, to 414; 401 is used
  // again after the loop.
  int number = 400;
  for (const int kind : kinds) {
    for (const int state : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "FREG2 " << kind << " FREG1 " << state);
      const QString n = QString::number(++number);
      store([&] {
        Stored s;
        s.number = n;
        s.freg1 = state;
        s.freg2 = kind;
        s.date = day(3, 2);
        s.firm = "1'x";
        s.sumz = 20;
        s.sumr = 30;
        // Both transfer kinds get an outflow row, though only kind 7 opens in the posting window.
        s.outflow = kind == 7 || kind == 4 ? std::optional<int>(kShopWarehouse) : std::nullopt;
        return s;
      }());
      // Two at 10 and at 15 make 20 and 30, the same sums as in the header above.
      storeLine(n, kTea, 1, 2, 15);
      const auto stored = receipt::readStoredReceipt(db(), journalKey(n));
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->posted(), state == 1);
      // Kinds 5 and 7 belong to the posting window; the others, transfer kind 4 included, open as
      // receipts.
      const bool posting = kind == 5 || kind == 7;
      EXPECT_EQ(stored->window() == receipt::StoredWindow::Posting, posting);
      if (posting) {
        receipt::PostingDocument opened;
        receipt::fillReopenedPosting(*stored, opened);
        // The combo box separates the two kinds of this window: 1 for the transfer, which also has
        // an outflow warehouse, and 0 for the plain posting.
        EXPECT_EQ(opened.ComboBox1, kind == 7 ? 1 : 0);
        EXPECT_EQ(opened.arrivalWarehouse(), kMainWarehouse);
        EXPECT_EQ(opened.outflowWarehouse, kind == 7 ? std::optional<int>(kShopWarehouse) : std::nullopt);
        EXPECT_EQ(opened.doc_posted, state == 1);
        EXPECT_TRUE(opened.doc_saved);
        continue;
      }
      receipt::ReceiptDocument opened;
      receipt::fillReopenedReceipt(*stored, opened);
      EXPECT_EQ(opened.cbx_s_p, kind);
      EXPECT_EQ(opened.warehouse, kMainWarehouse);
      EXPECT_EQ(opened.doc_posted, state == 1);
      EXPECT_TRUE(opened.doc_saved);
      EXPECT_EQ(opened.ed_num, n);
      // A firm code with a quote is found as it is, never taken from before.
      EXPECT_EQ(opened.vleValue(receipt::VleFirmCode), QStringLiteral("1'x"));
      EXPECT_EQ(opened.supplierName(), QStringLiteral("Поставщик"));
      // Lines start at row 1, so this is the first and only one.
      EXPECT_EQ(opened.cell(1, receipt::ColGoods), QString::number(kTea));
      // The purchase total is filled in only while the document is unposted; a posted one opens
      // with the field empty.
      EXPECT_EQ(opened.ed_itog_z, state == 1 ? QString() : QStringLiteral("20"));
    }
  }
  // The listed row may be stale: the state is read again.
  const qint64 key = journalKey(QStringLiteral("401"));
  // Changes the row behind the journal's back, as another desk would by posting it; the next read
  // by the same key must report it as posted.
  db().exec(QStringLiteral("update TJPRICHOD set FREG1 = 1 where FID = ?"), {key});
  db().commit();
  EXPECT_TRUE(receipt::readStoredReceipt(db(), key)->posted());
  // A key without a row gives an empty result, not an error.
  EXPECT_FALSE(receipt::readStoredReceipt(db(), 999999));
}

// The source is a posted write-off, so the test can tell what a copy takes over, the lines and the
// warehouse, from what it resets: kind, state, number and date.
TEST_F(ReceiptJournal, ACopyTakesEveryLineInNumberOrderAndSavesUnderANewNumber) {
  store([&] {
    Stored s;
    s.number = "501";
    s.freg1 = 1;
    s.freg2 = 1;
    s.date = day(3, 3);
    s.warehouse = kShopWarehouse;
    return s;
  }());
  // Numbers with a gap and a repeat, out of key order.
  storeLine(QStringLiteral("501"), kCoffee, 5, 1, 250);
  storeLine(QStringLiteral("501"), kTea, 2, 3, 100);
  storeLine(QStringLiteral("501"), kTea, 2, 4, 100);
  const auto stored = receipt::readStoredReceipt(db(), journalKey(QStringLiteral("501")));
  ASSERT_TRUE(stored);
  receipt::ReceiptDocument copy;
  // The moment is passed in, so the copy's date can be checked as 01.05.2026 whatever day the test
  // runs.
  receipt::fillReceiptCopy(*stored, copy, QDateTime(day(5, 1), QTime(9, 0)), QStringLiteral("Прямая поставка"));
  EXPECT_FALSE(copy.doc_saved);
  EXPECT_FALSE(copy.doc_posted);
  EXPECT_EQ(copy.cbx_s_p, receipt::Purchase);
  // Stays empty until the saving below gives the copy its own number.
  EXPECT_EQ(copy.ed_num, QString());
  EXPECT_EQ(copy.ed_date, QStringLiteral("01.05.2026"));
  EXPECT_EQ(copy.warehouse, kShopWarehouse);
  // Three lines plus row 0, which is not a line.
  ASSERT_EQ(copy.rowCount(), 4);
  // The two lines numbered 2 come first, in the order they were stored, then number 5. The copy
  // numbers them 1, 2, 3, closing the gap and the repeat.
  const char* quantities[] = {"3", "4", "1"};
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(copy.cell(row, receipt::ColNumber), QString::number(row));
    EXPECT_EQ(copy.cell(row, receipt::ColQuantity), QString::fromLatin1(quantities[row - 1]));
    EXPECT_EQ(copy.cell(row, receipt::ColSeries), QString());
  }
  ASSERT_EQ(receipt::SavePrichod(context, copy).status, receipt::SaveStatus::Saved);
  EXPECT_NE(copy.ed_num, QStringLiteral("501"));
  EXPECT_EQ(count(QStringLiteral("TDDPRICHOD"), QStringLiteral("FNUMDOC = ?"), {copy.ed_num}), 3);
  // The source must still have its three lines, so the copy's lines are new rows and not moved
  // ones.
  EXPECT_EQ(count(QStringLiteral("TDDPRICHOD"), QStringLiteral("FNUMDOC = '501'")), 3);
  EXPECT_EQ(value(QStringLiteral("select FREG2 from TJPRICHOD where FNUMDOC = ?"), {copy.ed_num}).toInt(), 0);
}

// ---- The movement history ----------------------------------------------------

class GoodsMovement : public ReceiptJournal {
 protected:
  // Adds a movement of the tea. Direction 1 brings goods in and 2 takes them out; the quantity is
  // positive either way. No balance is written here.
  void ledger(const QString& number, const QDate& date, int warehouse, const QString& firm, int direction,
              double quantity, int codeDoc) {
    db().exec(QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FTOVAR, FSCLAD, FPFIRM, FKODOB, FKOL, FDATE, "
                             "FCODEDOC) values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?)"),
              {number, kTea, warehouse, firm, direction, quantity, date, codeDoc});
    db().commit();
  }
  // Joins number and balance as "13/7", so one comparison covers both the selection and the
  // running figure.
  QStringList numbers(const stock::MovementRequest& request) {
    QStringList listed;
    for (const stock::MovementRow& row : stock::readMovement(db(), request))
      listed << row.number + u'/' + row.balance.toString();
    return listed;
  }
};

// Movements 11 to 13 lie in March and 14 in April. The balance runs per warehouse and across
// firms: main has 10, then 10 - 3 = 7 after the outflow of firm "2", while the shop has its own 4.
TEST_F(GoodsMovement, BothListingsTakeTheFirstDayAndTheirFilters) {
  ledger(QStringLiteral("11"), day(3, 1), kMainWarehouse, QStringLiteral("1"), 1, 10, 1);
  ledger(QStringLiteral("12"), day(3, 5), kShopWarehouse, QStringLiteral("1"), 1, 4, 1);
  ledger(QStringLiteral("13"), day(3, 6), kMainWarehouse, QStringLiteral("2"), 2, 3, 2);
  ledger(QStringLiteral("14"), day(4, 1), kMainWarehouse, QStringLiteral("1"), 2, 1, 2);
  const QString from = QStringLiteral("01.03.2026"), to = QStringLiteral("31.03.2026");
  EXPECT_EQ(numbers(stock::clickListing(kTea, from, to, false, kMainWarehouse)),
            (QStringList{"11/10", "12/4", "13/7"}));
  // The flag turns the warehouse filter on; in the call before, the same warehouse was passed with
  // false and the shop's row was listed.
  EXPECT_EQ(numbers(stock::clickListing(kTea, from, to, true, kMainWarehouse)), (QStringList{"11/10", "13/7"}));
  // This listing filters by warehouse and firm together, so 12 drops out by its warehouse and 13
  // by its firm.
  EXPECT_EQ(numbers(stock::enterListing(kTea, from, to, kMainWarehouse, QStringLiteral("1"))), (QStringList{"11/10"}));
  EXPECT_EQ(numbers(stock::clickListing(kTea, to, from, false, 0)), QStringList());
  EXPECT_EQ(numbers(stock::enterListing(kTea, from, to, kMainWarehouse, QStringLiteral("1' or '1'='1"))),
            QStringList());
  // An empty date is an error here, unlike in the receipts journal, where it means no period at
  // all.
  EXPECT_THROW(stock::readMovement(db(), stock::clickListing(kTea, QString(), to, false, 0)), stock::MovementError);
}

TEST(GoodsMovementTexts, EachCodePairHasItsTextColourAndDocument) {
  using stock::MovementColour;
  using stock::SourceDocument;
  // The text depends on both codes, the operation's colour and the source document on the document
  // code alone. That is why 3/0 has a colour but no text.
  const struct {
    int codeDoc, direction;
    const char* text;  // nullptr: the label keeps the previous text
    MovementColour operation;
    SourceDocument source;
  } cases[] = {
      {13, 1, "Переоценка", MovementColour::Teal, SourceDocument::None},
      {13, 0, "Переоценка", MovementColour::Teal, SourceDocument::None},
      {1, 1, "Закупка", MovementColour::Green, SourceDocument::Receipt},
      {1, 2, "Списание|Возврат поставщику", MovementColour::Green, SourceDocument::Receipt},
      {2, 2, "Продажа", MovementColour::Red, SourceDocument::Sale},
      {2, 1, "Возврат", MovementColour::Red, SourceDocument::Sale},
      {3, 1, "Ревизия (Срез БД)", MovementColour::Fuchsia, SourceDocument::None},
      {3, 2, "Ревизия (Срез БД)", MovementColour::Fuchsia, SourceDocument::None},
      {3, 0, nullptr, MovementColour::Fuchsia, SourceDocument::None},
      {5, 1, "Оприходование", MovementColour::SkyBlue, SourceDocument::None},
      {5, 2, "Списано", MovementColour::SkyBlue, SourceDocument::None},
      {7, 2, "Перемещение", MovementColour::Cream, SourceDocument::None},
      {7, 1, nullptr, MovementColour::Cream, SourceDocument::None},
      {9, 1, nullptr, MovementColour::None, SourceDocument::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codeDoc << "/" << c.direction);
    // An empty optional differs from an empty string: it tells the caller to leave the label as it
    // is.
    const std::optional<QString> text = stock::movementOperationText(c.codeDoc, c.direction);
    if (c.text)
      EXPECT_EQ(text, QString::fromUtf8(c.text));
    else
      EXPECT_FALSE(text);
    EXPECT_EQ(stock::operationColour(c.codeDoc), c.operation);
    EXPECT_EQ(stock::sourceDocumentOf(c.codeDoc), c.source);
  }
  EXPECT_EQ(stock::directionColour(1), MovementColour::Green);
  EXPECT_EQ(stock::directionColour(2), MovementColour::Red);
  EXPECT_EQ(stock::directionColour(0), MovementColour::None);
}

TEST_F(GoodsMovement, BarcodeSearchAndTheReceiptOfARow) {
  // Gives the coffee a barcode in the separate table, linked by the goods key as text; the tea's
  // barcode was set on the goods card by the fixture.
  db().exec(QStringLiteral("insert into TSHKOD (FID, FSHKOD, FKOD) values (1, '2999000000011', ?)"),
            {QString::number(kCoffee)});
  db().commit();
  // A leading "!" is ignored and the beginning of a code is enough, as "46000" shows. "0000"
  // occurs inside both barcodes and still finds nothing, so the match starts at the first
  // character. A lone quote or empty input finds no goods.
  const struct {
    const char* typed;
    std::optional<int> goods;
  } cases[] = {{"4600000000028", kTea}, {"!4600000000028", kTea}, {"46000", kTea},   {"2999000000011", kCoffee},
               {"0000", std::nullopt},  {"'", std::nullopt},      {"", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(stock::findGoodsByBarcode(db(), QString::fromLatin1(c.typed)), c.goods);
  }
  store([&] {
    Stored s;
    s.number = "601";
    s.freg1 = 1;
    s.freg2 = 0;
    s.date = day(3, 3);
    s.warehouse = kShopWarehouse;
    return s;
  }());
  store([&] {
    Stored s;
    s.number = "602";
    s.freg1 = 0;
    s.freg2 = 0;
    s.date = day(3, 3);
    return s;
  }());
  // Looks a receipt up by its document number, as a movement row carries it. The unposted 602
  // exists in the journal but gives an empty result.
  const auto posted = receipt::readPostedReceipt(db(), QStringLiteral("601"));
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->warehouse, kShopWarehouse);
  EXPECT_FALSE(receipt::readPostedReceipt(db(), QStringLiteral("602")));
}

}  // namespace
}  // namespace receipttest
