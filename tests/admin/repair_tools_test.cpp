// The special service tools on a test database: posting checks, the date move, number checks, price and barcode loads.
#include "admin/repair_tools.h"
#include "fiscal/cash_book.h"
#include "stock/kept_balances.h"
#include "support/cash_rows.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/small_disk.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStringEncoder>
#include <stdexcept>

namespace {

using testsupport::queryRows;

// Nearly every row starts on the 5th, and kDay is the day the date moves aim at, so whatever a
// test counts on kDay after a move has been moved there.
const QDate kDay(2024, 3, 1);
const QDate kMarch5(2024, 3, 5);

// Goods 5 and 7 share one name and goods 6 has an apostrophe in its name. The price load must
// therefore reach two rows through one line, and both loads must cope with a quote inside a name.
// The goods are committed in the constructor, so a rollback in a test doesn't remove them.
class SpecialService : public testing::Test {
 protected:
  SpecialService() {
    testsupport::addGoods(db(), testsupport::GoodsRow(5, QStringLiteral("Чай"), 100));
    testsupport::addGoods(db(), testsupport::GoodsRow(6, QStringLiteral("Кофе д'Арабика"), 200));
    testsupport::addGoods(db(), testsupport::GoodsRow(7, QStringLiteral("Чай"), 90));
    db().commit();
  }
  shell::Db& db() { return base.db(); }

  // The key serves as FID and, as text, as FNUMDOC; state goes to FREG1, where 1 is posted, 0
  // unposted and 2 deferred. The table name is spliced in because SQL can't bind one. Nothing is
  // committed here: the calling test does that.
  void journal(const char* table, int key, const QDate& date, int state) {
    db().exec(QStringLiteral("insert into %1 (FID, FNUMDOC, FDATE, FREG1, FUD) values (?, ?, ?, ?, 0)")
                  .arg(QLatin1String(table)),
              {key, QString::number(key), date, state});
  }
  // The bound values don't follow the parameter order: goods comes before direction and kind, to
  // match the column list. Direction lands in FKODOB and kind in FCODEDOC. The defaults give an
  // outgoing sale row of goods 5.
  void ledger(int number, const QDate& date, int direction = 2, int kind = 2, int goods = 5) {
    db().exec(QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FDATE, FTOVAR, FSCLAD, FKODOB, FKOL, FCODEDOC) "
                             "values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, 1, ?, 1, ?)"),
              {QString::number(number), date, goods, direction, kind});
  }
  // Ordering by the numeric FID puts 123 after 15; ordering by the text number would put it
  // between 12 and 14.
  std::string states(const char* table) {
    return queryRows(db(), QStringLiteral("select FNUMDOC, FREG1 from %1 order by FID").arg(QLatin1String(table)));
  }
  // The loaders read Windows-1251, so the text is encoded before it is written. A second call with
  // the same name is how a test replaces an earlier file.
  QString file(const QString& name, const QString& text) {
    QStringEncoder encoder("Windows-1251");
    folder.write(name, encoder(text));
    return folder.file(name);
  }

  testsupport::TestDatabase base;
  testsupport::TemporaryProgramFolder folder{false};
};

// An empty text and a blank one are refused alike, whichever end of the period they stand at.
TEST_F(SpecialService, ThePeriodMustBeTwoDates) {
  EXPECT_FALSE(admin::readPeriod(QString(), QStringLiteral("01.03.2024")));
  EXPECT_FALSE(admin::readPeriod(QStringLiteral("01.03.2024"), QStringLiteral(" ")));
  EXPECT_TRUE(admin::readPeriod(QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024")));
}

TEST_F(SpecialService, TheSalesCheckComparesWholeNumbersAndLeavesDeferredSalesAlone) {
  // If numbers were matched by their beginning, the ledger row of 123 would count for 12 as well,
  // and the check would find nothing.
  journal("TJRASCHOD", 12, kMarch5, 1);            // its number is only the start of 123's
  journal("TJRASCHOD", 123, kMarch5, 1);           // posted with its rows
  journal("TJRASCHOD", 14, kMarch5, 2);            // deferred, no rows
  journal("TJRASCHOD", 15, QDate(2024, 4, 2), 1);  // outside the period
  ledger(123, kMarch5);
  db().commit();
  const admin::Period march{kDay, QDate(2024, 3, 31)};
  const QStringList found = admin::postingsWithoutLedger(db(), admin::CheckedJournal::Sales, march);
  EXPECT_EQ(found, QStringList{QStringLiteral("12")});

  const QString report = folder.file(QStringLiteral("spisok13.txt"));
  // The list the check returned goes straight into the marking, so only 12 is touched.
  const admin::ServiceOutcome done = admin::markUnposted(db(), admin::CheckedJournal::Sales, found, report);
  EXPECT_TRUE(done.ok);
  // The folder's path stands between the two checked parts of the message, so only its beginning
  // and end are compared.
  EXPECT_TRUE(done.message.startsWith(QStringLiteral("Сбойные продажи отмечены как не проведенные. Файл  ")));
  EXPECT_TRUE(done.message.endsWith(QStringLiteral("spisok13.txt создан")));
  // 12 went from 1 to 0. The deferred 14 keeps its 2, and 15 keeps its 1 because it was never in
  // the list.
  EXPECT_EQ(states("TJRASCHOD"), "12|0; 14|2; 15|1; 123|1");
  EXPECT_EQ(folder.read(QStringLiteral("spisok13.txt")), QByteArray("12\r\n"));
  // Nothing left to find on the second run.
  EXPECT_TRUE(admin::postingsWithoutLedger(db(), admin::CheckedJournal::Sales, march).isEmpty());
}

TEST_F(SpecialService, AMarkingWithABadLineOrAFailureBeforeTheCommitChangesNothing) {
  journal("TJPRICHOD", 21, kMarch5, 1);
  journal("TJPRICHOD", 22, kMarch5, 1);
  db().commit();
  const QString report = folder.file(QStringLiteral("spisok14.txt"));
  // One bad line refuses the whole list: 21 is a valid number, yet it must stay posted too. The
  // message counts lines from one, so the second entry is "Строка 2".
  const admin::ServiceOutcome refused = admin::markUnposted(
      db(), admin::CheckedJournal::Purchases, {QStringLiteral("21"), QStringLiteral("22 or 1=1")}, report);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.message.contains(QStringLiteral("Строка 2"))) << refused.message.toStdString();
  // The last argument is called before the commit; throwing from it stands for a failure at the
  // latest moment when nothing is stored yet.
  EXPECT_THROW(admin::markUnposted(db(), admin::CheckedJournal::Purchases, {QStringLiteral("21")}, report,
                                   [] { throw std::runtime_error("stopped"); }),
               std::runtime_error);
  // Ends whatever the thrown call left in the transaction, so that states() reads committed rows.
  db().rollback();
  EXPECT_EQ(states("TJPRICHOD"), "21|1; 22|1");
  EXPECT_FALSE(QFile::exists(report));
}

// The list of marked documents over an earlier one on a disk with no room:
// the marks stand (they are committed), the earlier list stays byte for byte,
// and the message says the list was not written, naming it and the full disk.
TEST_F(SpecialService, AFullDiskKeepsTheEarlierListAndSaysSo) {
  journal("TJRASCHOD", 12, kMarch5, 1);
  db().commit();
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  disk.fillHolding(QStringLiteral("spisok13.txt"));
  const admin::ServiceOutcome done =
      admin::markUnposted(db(), admin::CheckedJournal::Sales, {QStringLiteral("12")}, disk.file("spisok13.txt"));
  // The outcome is ok although the list could not be written: the marks are already committed, and
  // only the message tells of the file.
  EXPECT_TRUE(done.ok);
  EXPECT_TRUE(done.message.startsWith(QStringLiteral("Отметки сделаны, но"))) << done.message.toStdString();
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("spisok13.txt"), done.message));
  EXPECT_EQ(states("TJRASCHOD"), "12|0");
}

// The flag picks the source: false reads the numbers of TDRASCHOD, true the document keys of cash
// outflows. Both have rows on the same day, so a mixed-up source would show 77 among the headers
// or 100 among the outflows.
TEST_F(SpecialService, TheDayRangeReadsHeadersOrCashOutflows) {
  for (int key : {100, 120})
    db().exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FDATE) values (?, ?, ?)"),
              {key, QString::number(key), kMarch5});
  fiscal::CashDocument outflow =
      testsupport::cashDocument(fiscal::CashDirection::Outflow, shell::Currency::fromInt(5), kMarch5);
  outflow.documentKey = 77;
  fiscal::writeCashDocument(db(), outflow);
  db().commit();
  const admin::NumberRange headers = admin::dayNumberRange(db(), false, kMarch5);
  EXPECT_EQ(headers.first, QStringLiteral("100"));
  EXPECT_EQ(headers.last, QStringLiteral("120"));
  EXPECT_EQ(admin::dayNumberRange(db(), true, kMarch5).first, QStringLiteral("77"));
  // A day without documents gives an empty first number rather than an error.
  EXPECT_TRUE(admin::dayNumberRange(db(), false, kDay).first.isEmpty());
}

// Seeds 23 sales, 99 to 121, while the tests move 100 to 120. One sale is left over at each end,
// so a bound taken wrongly changes the expected count of 21.
class DateMove : public SpecialService {
 protected:
  DateMove() {
    // Sales 99..121 on the 5th, each with a sale row and a return row in
    // the ledger, a cash receipt and a book outflow of its number.
    testsupport::addLedgerRow(db(), 5, 1, 1, 1000);
    for (int key = 99; key <= 121; ++key) {
      db().exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FDATE) values (?, ?, ?)"),
                {key, QString::number(key), kMarch5});
      journal("TJRASCHOD", key, kMarch5, 1);
      ledger(key, kMarch5);
      // The return row has the same number, date and kind as the sale row; besides the goods, only
      // its direction, 1 instead of 2, tells them apart.
      ledger(key, kMarch5, 1, 2, 6);
      for (fiscal::CashDirection direction : {fiscal::CashDirection::Receipt, fiscal::CashDirection::Outflow}) {
        fiscal::CashDocument cash = testsupport::cashDocument(direction, shell::Currency::fromInt(10), kMarch5);
        cash.documentKey = key;
        fiscal::writeCashDocument(db(), cash);
      }
    }
    db().commit();
  }
  // Counts the rows dated kDay in five tables. The queries without "group by" give a row even for
  // zero, while the grouped ones for TOSTATOK and TKASSA give none. Before a move the text is
  // therefore "h|0; j|0; p|0", with no "o" or "k" part. Each ":d" becomes a "?", hence five equal
  // values.
  std::string dates() {
    return queryRows(db(),
                     QStringLiteral("select 'h', count(*) from TDRASCHOD where FDATE = :d union all "
                                    "select 'j', count(*) from TJRASCHOD where FDATE = :d union all "
                                    "select 'o' || FKODOB, count(*) from TOSTATOK where FDATE = :d group by FKODOB "
                                    "union all select 'p', count(*) from TKASSAP where FDATE = :d union all "
                                    "select 'k' || FOBOROT, count(*) from TKASSA where FDATE = :d group by FOBOROT")
                         .replace(QStringLiteral(":d"), QStringLiteral("?")),
                     {kDay, kDay, kDay, kDay, kDay});
  }
  // Both balance tables as one text in a fixed order, so two states can be compared as strings.
  std::string kept() {
    return queryRows(db(), QStringLiteral("select * from TOSTATOK_LAST order by 1, 2")) + " / " +
           queryRows(db(), QStringLiteral("select * from TOSTATOK_CLOSE order by FSCLAD, FYEAR, FTOVAR"));
  }
};

TEST_F(DateMove, TheRangeMovesWithItsJournalSaleRowsAndCashAndTheKeptBalancesFollow) {
  const admin::ServiceOutcome done = admin::moveSalesDate(db(), kDay, QStringLiteral("100"), QStringLiteral("120"));
  EXPECT_TRUE(done.ok);
  EXPECT_EQ(done.message, QStringLiteral("Выполнено для 01.03.2024"));
  // 21 headers and their entries and sale rows; the return rows stay.
  EXPECT_EQ(dates(), "h|21; j|21; o2|21; p|21; kРасход|21");
  // The move has to keep the balances current by itself: rebuilding them from scratch afterwards
  // must give the same text.
  const std::string afterMove = kept();
  stock::rebuildKeptBalances(db());
  EXPECT_EQ(kept(), afterMove);
}

TEST_F(DateMove, ABadRangeOrAFailureBeforeTheCommitLeavesEveryRow) {
  const std::string before = dates() + kept();
  // A range whose first number is above its last is refused, not swapped and not taken as empty.
  EXPECT_FALSE(admin::moveSalesDate(db(), kDay, QStringLiteral("120"), QStringLiteral("100")).ok);
  EXPECT_FALSE(admin::moveSalesDate(db(), kDay, QStringLiteral("100;"), QStringLiteral("120")).ok);
  EXPECT_THROW(admin::moveSalesDate(db(), kDay, QStringLiteral("100"), QStringLiteral("120"),
                                    [] { throw std::runtime_error("stopped"); }),
               std::runtime_error);
  // Must come before the comparison, which would otherwise read inside the transaction the
  // exception interrupted.
  db().rollback();
  EXPECT_EQ(dates() + kept(), before);
  EXPECT_EQ(dates(), "h|0; j|0; p|0");
}

TEST_F(SpecialService, TheNumberCheckListsEachDocumentLineByWholeNumber) {
  // Two lines carry the number 12, and both are expected in the missing list: the check reports
  // lines and doesn't merge equal numbers. 12 also begins 123, which is in the ledger, and must
  // not be taken as present for that.
  for (const auto& [key, number] : std::vector<std::pair<int, const char*>>{{1, "12"}, {2, "12"}, {3, "123"}, {4, "7"}})
    db().exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FTOVAR) values (?, ?, 5)"),
              {key, QString::fromLatin1(number)});
  ledger(123, kMarch5);
  ledger(7, kMarch5);
  db().commit();
  const admin::NumberCheck check = admin::checkDocumentNumbers(db(), false);
  EXPECT_EQ(check.missing, (QStringList{QStringLiteral("12"), QStringLiteral("12")}));
  EXPECT_EQ(check.present, (QStringList{QStringLiteral("123"), QStringLiteral("7")}));
}

TEST_F(SpecialService, PeriodErrorsListOutgoingRowsWithoutTheirTddsRow) {
  ledger(40, kMarch5);
  ledger(41, kMarch5);
  // Row 42 has no TDDS row either, yet it isn't expected in the result. Apart from its number,
  // only its 2015 date sets it apart from 40.
  ledger(42, QDate(2015, 7, 19));
  db().exec(QStringLiteral("insert into TDDS (FID, FTOVAR, FNUMDOC) values (1, 5, '41')"));
  db().commit();
  // Each entry reads goods key, date, document number.
  EXPECT_EQ(admin::periodErrors(db()), QStringList{QStringLiteral("5 05.03.2024 40")});
}

TEST_F(SpecialService, PricesLoadFromTheWindowsCodePageOrNotAtAll) {
  // Covers a decimal comma, a name with an apostrophe and a name no goods have. "45,50" becomes
  // 45.5 for both goods 5 and 7, and the unknown name is passed over without failing the load.
  const QString good =
      file(QStringLiteral("prices.csv"), QStringLiteral("Чай;45,50\r\nКофе д'Арабика;120\r\nНет;1\r\n"));
  const admin::ServiceOutcome done = admin::loadPurchasePrices(db(), good);
  EXPECT_TRUE(done.ok) << done.message.toStdString();
  EXPECT_EQ(queryRows(db(), QStringLiteral("select FID, FCENAZ from TNOMENKL order by FID")), "5|45.5; 6|120; 7|45.5");

  struct Case {
    const char* name;
    QString text;
    const char* line;
  };
  // Each file opens with a valid line that would set goods 5 and 7 to 1. If a refused load kept
  // its earlier lines, the last query of this test would show it.
  const Case bad[] = {
      {"no separator", QStringLiteral("Чай;1\r\nКофе 3\r\n"), "строка 2"},
      {"a price that is no number", QStringLiteral("Чай;1\r\nКофе д'Арабика;дорого\r\n"), "строка 2"},
  };
  for (const Case& c : bad) {
    const admin::ServiceOutcome refused = admin::loadPurchasePrices(db(), file(QStringLiteral("bad.csv"), c.text));
    EXPECT_FALSE(refused.ok) << c.name;
    EXPECT_TRUE(refused.message.contains(QStringLiteral("bad.csv"))) << c.name;
    EXPECT_TRUE(refused.message.contains(QString::fromUtf8(c.line))) << c.name << refused.message.toStdString();
  }
  EXPECT_THROW(admin::loadPurchasePrices(db(), file(QStringLiteral("p2.csv"), QStringLiteral("Чай;1")),
                                         [] { throw std::runtime_error("stopped"); }),
               std::runtime_error);
  db().rollback();
  EXPECT_EQ(queryRows(db(), QStringLiteral("select FID, FCENAZ from TNOMENKL order by FID")), "5|45.5; 6|120; 7|45.5");
}

TEST_F(SpecialService, BarcodesLoadForTheFirstGoodsOfTheNameAndRefuseOnesHeldElsewhere) {
  // Goods 7 holds this barcode, so giving it to goods 6 must be refused.
  db().exec(
      QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (gen_id(GEN_TSHKOD, 1), '7', '2000000000001')"));
  db().commit();
  const admin::ServiceOutcome held = admin::loadBarcodes(
      db(), file(QStringLiteral("codes.csv"), QStringLiteral("Нет;1\r\nКофе д'Арабика;2000000000001\r\n")));
  EXPECT_FALSE(held.ok);
  EXPECT_TRUE(held.message.contains(QStringLiteral("строка 2"))) << held.message.toStdString();
  EXPECT_EQ(queryRows(db(), QStringLiteral("select count(*) from TSHKOD")), "1");

  // The unknown name now comes last, and the barcode before it must still be stored.
  const admin::ServiceOutcome done = admin::loadBarcodes(
      db(), file(QStringLiteral("codes.csv"), QStringLiteral("Кофе д'Арабика;4600000000001\r\nНет;1\r\n")));
  EXPECT_TRUE(done.ok) << done.message.toStdString();
  EXPECT_EQ(queryRows(db(), QStringLiteral("select FKOD, FSHKOD from TSHKOD order by FID")),
            "7|2000000000001; 6|4600000000001");
}

}  // namespace
