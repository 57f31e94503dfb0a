// The cash journal's listings over a few cash documents: periods, order, the cash book's balances and sorting, the
// rights rule, paging past one page, the type-ahead look-up, and periods the database must never see.
#include "fiscal/cash_journal.h"
#include "fiscal/cash_book.h"
#include "support/cash_rows.h"
#include "support/locale_for.h"
#include "support/statement_plan.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

using fiscal::CashDirection;
using fiscal::CashJournalList;
using fiscal::CashJournalModel;
using fiscal::CashJournalRequest;

// Three receipts and two outflows over three days, written in date order, shown in a Russian shop.
class CashJournalRows : public testing::Test {
 protected:
  // Declared ahead of the database, so the Russian locale is in force before it is built and until
  // after it is gone; the expected texts such as "250,5" depend on it.
  const testsupport::LocaleFor shop_{QLocale(QLocale::Russian, QLocale::Russia)};
  void SetUp() override {
    // The balance after each write is 500, then 500 - 300 = 200, 450.5, 550.5 and 510.5. The tests
    // below rely on these values, so a changed amount or order here changes their expected lists.
    write(CashDirection::Receipt, "500", QDate(2026, 12, 10));
    write(CashDirection::Outflow, "300", QDate(2026, 12, 11));
    write(CashDirection::Receipt, "250.5", QDate(2026, 12, 12), true);
    write(CashDirection::Receipt, "100", QDate(2026, 12, 12));
    write(CashDirection::Outflow, "40", QDate(2026, 12, 12));
  }

  void write(CashDirection direction, const char* amount, const QDate& date, bool card = false) {
    // The parse result is dereferenced without a check, so an amount must be a valid number,
    // written with a point as in "250.5".
    testsupport::addCash(database.db(), direction, *shell::Currency::parse(QString::fromLatin1(amount)), date, card);
  }

  // One column of every row of a listing, as the grid shows it.
  QStringList column(const CashJournalRequest& request, const QString& field) {
    CashJournalModel model(database.db(), request.list);
    model.open(request);
    QStringList cells;
    // Only the rows that open() has read are walked; nothing here calls fetchMore(), so this
    // helper suits listings that fit in one page.
    for (int row = 0; row < model.rowCount(); ++row) cells << fiscal::cashJournalText(model.value(row, field));
    return cells;
  }

  testsupport::TestDatabase database;
};

// One request, the column to read from its listing and the cells expected from top to bottom; the
// name is printed when the case fails.
struct ListingCase {
  const char* name;
  CashJournalRequest request;
  const char* field;
  QStringList expected;
};

TEST_F(CashJournalRows, ListingsShowTheirPeriodInTheirOrder) {
  // With a period the cash book runs newest first, while empty dates give the whole book oldest
  // first. A balance still counts what came before the period: the row of 11.12 shows 200, which
  // includes the 500 received on 10.12. A sort field orders the rows ascending instead.
  const ListingCase cases[] = {
      {"receipts of one day, newest first",
       {CashJournalList::Receipts, "12.12.2026", "12.12.2026", {}},
       "FSUMDOC",
       {"100", "250,5"}},
      {"receipts of three days",
       {CashJournalList::Receipts, "10.12.2026", "12.12.2026", {}},
       "FSUMDOC",
       {"100", "250,5", "500"}},
      {"card mark of the receipts",
       {CashJournalList::Receipts, "10.12.2026", "12.12.2026", {}},
       "FBEZNAL",
       {"", "1", ""}},
      {"outflows", {CashJournalList::Outflows, "11.12.2026", "12.12.2026", {}}, "FSUMDOC", {"40", "300"}},
      {"no outflow in the period", {CashJournalList::Outflows, "01.12.2026", "09.12.2026", {}}, "FSUMDOC", {}},
      // The cash book's running balance, newest first.
      {"cash book balances of a period",
       {CashJournalList::Book, "11.12.2026", "12.12.2026", {}},
       "FITOGO",
       {"510,5", "550,5", "450,5", "200"}},
      {"cash book direction words",
       {CashJournalList::Book, "12.12.2026", "12.12.2026", {}},
       "FOBOROT",
       {"Расход", "Приход", "Приход"}},
      {"the whole cash book in its own order",
       {CashJournalList::Book, "", "", {}},
       "FITOGO",
       {"500", "200", "450,5", "550,5", "510,5"}},
      {"cash book sorted by sum keeps its period",
       {CashJournalList::Book, "11.12.2026", "12.12.2026", "FSUMDOC"},
       "FSUMDOC",
       {"40", "100", "250,5", "300"}},
  };
  for (const ListingCase& c : cases) EXPECT_EQ(column(c.request, c.field), c.expected) << c.name;
}

// The cash book sorted by any column over a period that is most of it walks
// the column's index and lists the period's rows in the sorted statement's
// order; the whole book walks it too.
TEST_F(CashJournalRows, ASortedCashBookWalksItsColumnsIndex) {
  for (const QString& field : fiscal::cashJournalFields(CashJournalList::Book)) {
    SCOPED_TRACE(field.toStdString());
    for (const bool period : {true, false}) {
      // Empty dates ask for the whole book, so each column is tried both with and without a
      // period.
      const CashJournalRequest request{CashJournalList::Book, period ? "11.12.2026" : "", period ? "12.12.2026" : "",
                                       field};
      // The cursor is built from the request directly, without a model, to get at the text of its
      // first statement and ask the database for that statement's plan.
      const shell::KeyedCursor cursor(database.db(), fiscal::cashJournalCursor(database.db(), request));
      const QString plan = testsupport::statementPlan(database.db(), cursor.firstStatement());
      // The index name is derived from the column by dropping its leading F: FSUMDOC gives
      // IDX_TKASSA_SUMDOC_ID. A new book column needs an index named this way for the test to
      // pass.
      EXPECT_TRUE(plan.contains(QStringLiteral("ORDER IDX_TKASSA_") + field.mid(1) + QStringLiteral("_ID")))
          << plan.toStdString();
      // A SORT in the plan would mean that the rows are collected and sorted before the first one
      // is returned.
      EXPECT_FALSE(plan.contains(QStringLiteral("SORT"))) << plan.toStdString();
      // The reference order comes from a plain sorted statement. FID settles ties, such as the
      // three rows dated 12.12, whose order would otherwise be undefined.
      QSqlQuery all = database.db().exec(
          QStringLiteral("select %1 from TKASSA %2 order by %1, FID")
              .arg(field, period ? QStringLiteral("where FFIRM <> '' and FDATE between '2026-12-11' and '2026-12-12'")
                                 : QString()));
      QStringList expected;
      while (all.next()) expected << fiscal::cashJournalText(all.value(0));
      EXPECT_EQ(column(request, field), expected);
    }
  }
}

TEST_F(CashJournalRows, BookRowsWithoutAFirmCodeStayOutOfAPeriodButNotOutOfTheWholeBook) {
  // The sum 300 occurs once, so exactly one row, the outflow of 11.12, loses its firm code.
  database.db().exec(QStringLiteral("update TKASSA set FFIRM = '' where FSUMDOC = 300"));
  EXPECT_EQ(column({CashJournalList::Book, "10.12.2026", "12.12.2026", {}}, "FSUMDOC"),
            (QStringList{"40", "100", "250,5", "500"}));
  EXPECT_EQ(column({CashJournalList::Book, "", "", {}}, "FSUMDOC").size(), 5);
}

TEST_F(CashJournalRows, PeriodsTheDatabaseMustNotSeeAreRefusedAndTheListStaysClosed) {
  // Receipts and outflows need both dates, unlike the cash book, which may leave both empty. The
  // other entries fail because the text is no date, because February has no 31st, and because the
  // sort text is more than a single column name.
  const CashJournalRequest refused[] = {
      {CashJournalList::Receipts, "", "12.12.2026", {}},  // no start date
      {CashJournalList::Outflows, "", "", {}},
      {CashJournalList::Receipts, "12.12.2026' or '1'='1", "12.12.2026", {}},
      {CashJournalList::Book, "31.02.2026", "12.12.2026", {}},
      {CashJournalList::Book, "10.12.2026", "12.12.2026", "FSUMDOC desc, FID"},
  };
  for (const CashJournalRequest& request : refused) {
    // A new model for each request, so the closed state checked below is what the refused open()
    // itself leaves behind.
    CashJournalModel model(database.db(), request.list);
    EXPECT_THROW(model.open(request), fiscal::CashJournalError) << request.from.toStdString();
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(model.rowCount(), 0);
  }
}

TEST(CashJournalRights, BelowLevelFourOnlyTodaysReceipts) {
  const QDate today(2026, 12, 12);
  // Asks for something other than today's receipts in list and period alike, so any replacement
  // shows. Levels 3 and 4 in the cases stand on either side of the limit.
  const CashJournalRequest asked{CashJournalList::Outflows, "01.01.2026", "31.12.2026", {}};
  struct Case {
    int rights;
    CashJournalList list;
    const char* from;
  } cases[] = {{1, CashJournalList::Receipts, "12.12.2026"},
               {3, CashJournalList::Receipts, "12.12.2026"},
               {4, CashJournalList::Outflows, "01.01.2026"},
               {7, CashJournalList::Outflows, "01.01.2026"},
               {12, CashJournalList::Outflows, "01.01.2026"}};
  for (const Case& c : cases) {
    // The date is passed in, so the result does not depend on the day the test runs.
    const CashJournalRequest got = fiscal::applyCashJournalRights(asked, c.rights, today);
    EXPECT_EQ(got.list, c.list) << c.rights;
    EXPECT_EQ(got.from, QString::fromLatin1(c.from)) << c.rights;
    EXPECT_EQ(got.to, c.rights < 4 ? QStringLiteral("12.12.2026") : QStringLiteral("31.12.2026")) << c.rights;
  }
  // The cash book keeps its kind but not its period.
  const CashJournalRequest book = fiscal::applyCashJournalRights({CashJournalList::Book, "", "", {}}, 3, today);
  EXPECT_EQ(book.list, CashJournalList::Book);
  EXPECT_EQ(book.from, QStringLiteral("12.12.2026"));
}

TEST(CashJournalPaging, ReadsPageByPageWithoutGapsOrRepeats) {
  testsupport::TestDatabase database;
  // Two full pages and a part of a third, so that the last fetch comes back short.
  const int rows = 2 * CashJournalModel::kPage + 37;
  // Key, number and sum are all equal to i, while date and time are the same in every row, so the
  // key alone can tell the rows' order.
  for (int i = 1; i <= rows; ++i)
    database.db().exec(QStringLiteral("insert into TKASSAP (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, "
                                      "FFIRM, FPOST, FSCLAD, FAVTOR, FFIO) values (?, 0, ?, 0, ?, ?, ?, 'Ф', 'П', 0, "
                                      "'К', ' ')"),
                       {i, QString::number(i), i, QDate(2026, 12, 12), QTime(10, 0)});
  CashJournalModel model(database.db(), CashJournalList::Receipts);
  model.open({CashJournalList::Receipts, "12.12.2026", "12.12.2026", {}});
  EXPECT_EQ(model.rowCount(), CashJournalModel::kPage);
  while (model.canFetchMore()) model.fetchMore();
  // Stops the test on a wrong count, since the next loop reads rows by index up to that number.
  ASSERT_EQ(model.rowCount(), rows);
  // Newest first means that row 0 has key `rows` and the last row key 1; a skipped or repeated row
  // would shift every key after it.
  for (int row = 0; row < rows; ++row) ASSERT_EQ(model.key(row), rows - row);

  // The type-ahead reads on to a row beyond the first page.
  model.open({CashJournalList::Receipts, "12.12.2026", "12.12.2026", {}});
  // The look-up matches the start of the cell. Going down from the highest sum, the first one
  // starting with 5 is 59, at row `rows - 59`. This holds while `rows` is below 500, so a kPage
  // above 231 would need another expected row.
  EXPECT_EQ(model.locate(QStringLiteral("FSUMDOC"), QStringLiteral("5")), rows - 59);
  EXPECT_EQ(model.locate(QStringLiteral("FSUMDOC"), QStringLiteral("x")), std::nullopt);
}

TEST_F(CashJournalRows, TypeAheadFindsTheFirstRowInTheListingsOrder) {
  CashJournalModel model(database.db(), CashJournalList::Book);
  model.open({CashJournalList::Book, "10.12.2026", "12.12.2026", {}});
  // The rows run 40, 100, 250,5, 300, 500 from the top, which puts 250,5 at index 2.
  EXPECT_EQ(model.locate(QStringLiteral("FSUMDOC"), QStringLiteral("250,5")), 2);
  EXPECT_EQ(model.locate(QStringLiteral("FSUMDOC"), QStringLiteral("250.5")), 2);  // either separator typed
  EXPECT_EQ(model.locate(QStringLiteral("FSUMDOC"), QStringLiteral("250,6")), std::nullopt);
  // Row 0 is the outflow of 40, "Расход"; the receipt of 100 below it is the first "Приход".
  EXPECT_EQ(model.locate(QStringLiteral("FOBOROT"), QStringLiteral("При")), 1);
  EXPECT_EQ(model.locate(QStringLiteral("FOBOROT"), QStringLiteral("при")), std::nullopt);  // case-sensitive
}

// Amounts with the regional separator, as the grid paints them: a comma in a Russian shop, a point under C.
TEST(CashJournalText, CellsAsTheGridsShowThem) {
  // Numbers are rounded to two decimals and lose trailing zeros, and a tiny negative one must come
  // out as "0", not "-0". Padding after a text is cut, and a null value gives an empty cell.
  const std::pair<QVariant, const char*> cases[] = {
      {12.5, "12,5"},
      {1700.0, "1700"},
      {0.004, "0"},
      {-0.001, "0"},
      {250.126, "250,13"},
      {QDate(2026, 12, 1), "01.12.2026"},
      {QTime(9, 5, 7), "09:05:07"},
      {QStringLiteral("1           "), "1"},
      {QVariant(), ""},
  };
  for (const bool russian : {true, false}) {
    const testsupport::LocaleFor shop(russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    for (const auto& [value, expected] : cases) {
      QString text = QString::fromUtf8(expected);
      // Only numbers follow the locale. Dates and times keep the same text in both passes, so
      // their expected values stay as written.
      if (!russian && value.typeId() == QMetaType::Double) text.replace(u',', u'.');
      EXPECT_EQ(fiscal::cashJournalText(value), text) << value.toString().toStdString() << (russian ? " ru" : " C");
    }
  }
}

}  // namespace
