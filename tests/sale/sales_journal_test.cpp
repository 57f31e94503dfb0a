// The sales journal's data: what each listing shows and totals, deleting an unposted sale as one unit, the print-queue
// marks, and the listing read page by page in either order.
#include "sale/sales_journal.h"
#include "fiscal/cash_shift.h"
#include "fiscal/print_service.h"
#include "sale/sales_journal_basis.h"
#include "sale_fixture.h"
#include "support/locale_for.h"
#include "support/statement_plan.h"
#include "support/test_values.h"

#include <QDate>

namespace saletest {
namespace {

using sale::SalesJournalModel;
using sale::SalesJournalRequest;
using sale::SalesJournalTotals;
using shell::Currency;

const QDate kDay(2024, 3, 15);

QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// One stored document as the saving and the posting leave it: header, journal
// row and one line. The journal key is the number plus 500, so that a mix-up
// of the two keys shows.
struct Document {
  int number = 0;
  QDate date = kDay;
  const char* sum = "0";
  int freg1 = 1;  // 0 saved, 1 posted, 2 deleted
  int freg2 = 0;  // 1 return
  int card = 0;
  QString firm = QStringLiteral("1");
  int warehouse = 0;
  int deleted = 0;  // FUD of both rows
  const char* discount = "0";
  QString author = QStringLiteral("продавец");
  QString basis = {};
};

int journalKey(int number) { return number + 500; }

class SalesJournal : public SaleFixture {
 protected:
  void add(const Document& d) {
    const QString number = QString::number(d.number);
    const QVariant sum = money(d.sum).toVariant();
    db().exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPORDER, "
                             "FOSN, FAVTOR, FPFIRM, FUD) values (?, ?, 0, ?, ?, '12:00:00', '77', ?, 0, ?, ?, ?, ?)"),
              {d.number, number, sum, d.date, d.warehouse,
               d.basis.isEmpty() ? QStringLiteral("Продажа-") + number : d.basis, d.author, d.firm, d.deleted});
    db().exec(
        QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, "
                       "FREG4, FPFIRM, FUD, FDOCKASS, FSKLAD, FNUMFR, FBEZNAL) values (?, ?, 0, ?, ?, '12:00:00', "
                       "?, ?, 0, 0, ?, ?, ?, ?, '', ?)"),
        {journalKey(d.number), number, sum, d.date, d.freg1, d.freg2, d.firm, d.deleted, d.number, d.warehouse,
         d.card});
    db().exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FKOL, FCENAR, FSUMRS, "
                             "FSKIDKAD) values (?, ?, 1, 5, 'Чай чёрный', 1, ?, ?, ?)"),
              {d.number, number, sum, sum, money(d.discount).toVariant()});
  }

  static SalesJournalRequest period(const QDate& from, const QDate& to = {}) {
    SalesJournalRequest request;
    request.from = dateText(from);
    request.to = dateText(to.isValid() ? to : from);
    return request;
  }

  // The listing read to its end, as journal keys in its order.
  std::vector<qint64> listed(const SalesJournalRequest& request) {
    SalesJournalModel model(db());
    model.open(request);
    while (model.fetchNext()) {
    }
    std::vector<qint64> keys;
    for (int row = 0; row < model.rowCount(); ++row) keys.push_back(model.key(row));
    return keys;
  }
};

TEST_F(SalesJournal, ADayListsItsDocumentsNewestFirstWithItsTotals) {
  const testsupport::LocaleFor shop(QLocale(QLocale::Russian, QLocale::Russia));
  add({.number = 101, .sum = "100.5", .discount = "1.5"});
  add({.number = 102, .sum = "50.25", .card = 1});
  add({.number = 103, .sum = "20", .freg2 = 1});
  add({.number = 104, .sum = "10", .freg2 = 1, .card = 1});
  add({.number = 105, .sum = "999", .freg1 = 0, .discount = "2"});  // saved, not posted: listed, in no sum
  add({.number = 106, .sum = "500", .deleted = 1, .discount = "4"});
  add({.number = 107, .sum = "700", .warehouse = 1100});
  add({.number = 108, .sum = "800", .firm = QString()});
  add({.number = 109, .date = kDay.addDays(1), .sum = "300", .discount = "8"});
  db().commit();

  EXPECT_EQ(listed(period(kDay)), (std::vector<qint64>{605, 604, 603, 602, 601}));
  const SalesJournalTotals totals = sale::readSalesJournalTotals(db(), period(kDay), {});
  EXPECT_EQ(totals.sales, money("150.75"));
  EXPECT_EQ(totals.returns, money("30"));
  EXPECT_EQ(totals.cardSales, money("50.25"));
  EXPECT_EQ(totals.cashSales, money("100.5"));
  EXPECT_EQ(totals.cardReturns, money("10"));
  EXPECT_EQ(totals.cashReturns, money("20"));
  // The discounts take every line dated in the period, deleted documents' too.
  EXPECT_EQ(totals.discounts, fiscal::shiftNumber(money("7.5")));

  SalesJournalModel model(db());
  model.open(period(kDay));
  EXPECT_EQ(model.value(0, QStringLiteral("SHORTNAME")).toString().trimmed(), QStringLiteral("Покупатель"));
  EXPECT_EQ(model.index(4, 4).data().toString(), QStringLiteral("100,5"));  // "Сумма (розн)" as the grid shows it
  const auto mark = [&](int row) { return model.index(row, 6).data(SalesJournalModel::kPostingMarkRole).toInt(); };
  EXPECT_EQ(mark(0), static_cast<int>(sale::PostingMark::None));
  EXPECT_EQ(mark(1), static_cast<int>(sale::PostingMark::Return));
  EXPECT_EQ(mark(4), static_cast<int>(sale::PostingMark::Sale));
}

TEST_F(SalesJournal, AnEmptyPeriodShowsEmptySumsZeroSplitAndNoDiscount) {
  add({.number = 101, .sum = "100"});
  db().commit();
  SalesJournalTotals shown;
  shown.cardSales = money("5");
  const SalesJournalTotals totals = sale::readSalesJournalTotals(db(), period(kDay.addDays(-3)), shown);
  EXPECT_TRUE(listed(period(kDay.addDays(-3))).empty());
  EXPECT_EQ(totals.sales, std::nullopt);
  EXPECT_EQ(totals.returns, std::nullopt);
  EXPECT_EQ(totals.cardSales, Currency());
  EXPECT_EQ(totals.discounts, QString());
  EXPECT_EQ(sale::journalAmountText(totals.sales), QString());
  EXPECT_EQ(sale::journalAmountText(totals.cashSales), QStringLiteral("0"));
}

TEST_F(SalesJournal, TheFirmAndWarehouseFilterListsThatPairOnlyWarehouse1100Included) {
  add({.number = 101, .sum = "10"});
  add({.number = 102, .sum = "20", .firm = QStringLiteral("2"), .warehouse = 5});
  add({.number = 103, .sum = "40", .firm = QStringLiteral("2"), .warehouse = 1100});
  db().commit();
  SalesJournalRequest request = period(kDay);
  request.byFirmAndWarehouse = true;
  request.firmCode = QStringLiteral("2");
  request.warehouseKey = 1100;
  EXPECT_EQ(listed(request), std::vector<qint64>{603});
  EXPECT_EQ(sale::readSalesJournalTotals(db(), request, {}).sales, money("40"));
  request.warehouseKey.reset();  // no warehouse shown: nothing matches
  EXPECT_TRUE(listed(request).empty());
}

TEST_F(SalesJournal, ASellersListingSpansEveryDateAndCountsUnpostedDocuments) {
  add({.number = 101, .date = kDay.addDays(-40), .sum = "10", .author = QStringLiteral("ivan")});
  add({.number = 102, .sum = "20", .freg1 = 0, .author = QStringLiteral("ivan")});
  add({.number = 103, .sum = "5", .freg2 = 1, .author = QStringLiteral("ivan")});
  add({.number = 104, .sum = "40", .author = QStringLiteral("petr")});
  add({.number = 105, .sum = "80", .deleted = 1, .author = QStringLiteral("ivan")});
  db().commit();
  SalesJournalRequest request;
  request.bySeller = true;
  request.unpostedOnly = true;  // not consulted with the seller filter
  request.seller = QStringLiteral(" ivan ");
  EXPECT_EQ(listed(request), (std::vector<qint64>{603, 602, 601}));
  SalesJournalTotals shown;
  shown.cashSales = money("1");
  shown.discounts = QStringLiteral("9");
  const SalesJournalTotals totals = sale::readSalesJournalTotals(db(), request, shown);
  EXPECT_EQ(totals.sales, money("30"));
  EXPECT_EQ(totals.returns, money("5"));
  EXPECT_EQ(totals.cashSales, money("1"));  // the split and the discounts stay as they were
  EXPECT_EQ(totals.discounts, QStringLiteral("9"));

  request.from = dateText(kDay);
  request.to = dateText(kDay);
  EXPECT_EQ(listed(request), (std::vector<qint64>{603, 602}));
}

TEST_F(SalesJournal, TheUnpostedListingShowsEveryUnpostedRowAndEmptiesOnlyTheSums) {
  add({.number = 101, .date = kDay.addDays(-400), .sum = "10", .freg1 = 0, .firm = QString(), .warehouse = 1100});
  add({.number = 102, .sum = "20", .freg1 = 0, .deleted = 1});
  add({.number = 103, .sum = "40"});
  db().commit();
  SalesJournalRequest request;
  request.unpostedOnly = true;
  EXPECT_EQ(listed(request), (std::vector<qint64>{602, 601}));
  SalesJournalTotals shown;
  shown.sales = money("3");
  shown.cardReturns = money("4");
  const SalesJournalTotals totals = sale::readSalesJournalTotals(db(), request, shown);
  EXPECT_EQ(totals.sales, std::nullopt);
  EXPECT_EQ(totals.cardReturns, money("4"));
}

TEST_F(SalesJournal, SortingByAColumnBothTablesCarryTakesTheJournalsOwn) {
  // The header's date and number disagree with the journal's on purpose.
  add({.number = 103, .date = kDay.addDays(-1), .sum = "30", .basis = QStringLiteral("B")});
  add({.number = 101, .date = kDay, .sum = "10", .basis = QStringLiteral("C")});
  add({.number = 102, .date = kDay.addDays(-2), .sum = "20", .basis = QStringLiteral("A")});
  db().exec(QStringLiteral("update TDRASCHOD set FDATE = ?"), {kDay});
  db().commit();
  const struct {
    const char* field;
    std::vector<qint64> keys;
  } cases[] = {
      {"FNUMDOC", {601, 602, 603}},
      {"FDATE", {602, 603, 601}},
      {"FOSN", {602, 603, 601}},
      {"FSUMR", {601, 602, 603}},
  };
  for (const auto& c : cases) {
    SalesJournalRequest request = period(kDay.addDays(-2), kDay);
    request.sortField = QString::fromLatin1(c.field);
    EXPECT_EQ(listed(request), c.keys) << c.field;
  }
  SalesJournalRequest unknown = period(kDay);
  unknown.sortField = QStringLiteral("FID; drop table TJRASCHOD");
  EXPECT_THROW(listed(unknown), sale::SalesJournalError);
}

// Sorted by "Основание" the listing walks the headers' basis index rather
// than sorting the period: whatever the runs of equal bases and the page
// sizes, its rows and their order are the sorted statement's, both ways:
// the null basis first, then the empty one, equal bases by the journal key
// (here against the headers' order), other dates and deleted rows passed
// over. Runs are read whole and sorted, or walked by the journal's key once
// longer than a limit (two here forces that on most of them).
TEST_F(SalesJournal, TheBasisOrderIsTheSortedStatementsInPagesBothWays) {
  for (int n = 1; n <= 180; ++n) {
    const QString basis = n % 3 == 2   ? QStringLiteral("Заказ")
                          : n % 6 == 0 ? QStringLiteral("Я") + QString::number(n % 4)
                          : n % 6 == 1 ? QStringLiteral("Б-") + QString::number(n)
                                       : QStringLiteral("А");
    add({.number = n, .date = n % 5 == 0 ? kDay.addDays(-3) : kDay, .deleted = n % 11 == 0 ? 1 : 0, .basis = basis});
  }
  db().exec(QStringLiteral("update TDRASCHOD set FOSN = '' where mod(FID, 18) = 1"));
  db().exec(QStringLiteral("update TDRASCHOD set FOSN = null where mod(FID, 18) = 7"));
  db().exec(QStringLiteral("update TDRASCHOD set FOSN = 'Заказ  ' where mod(FID, 9) = 5"));  // the same basis
  // Journal keys against the headers' order.
  db().exec(QStringLiteral("update TJRASCHOD set FID = 2000 - FID"));
  db().commit();

  SalesJournalRequest request = period(kDay);
  request.sortField = QStringLiteral("FOSN");
  const sale::SalesJournalSource source = sale::salesJournalSource(request);
  ASSERT_NE(sale::basisOrderPages(db(), request, source), nullptr);
  // Where the rows are few the statement sorts; its ranges of the order keep
  // off the basis's index, which beside the join would be read again for
  // every journal row.
  const shell::KeyedCursor sorted(db(), sale::salesJournalCursor(db(), request, source));
  const QString range = QStringLiteral("select a.FID from ") + source.cursor.table + QStringLiteral(" where (") +
                        source.cursor.conditions.join(QStringLiteral(") and (")) + QStringLiteral(") and (") +
                        sorted.orderExpression() + QStringLiteral(" > ?)") + sorted.orderBy(false);
  EXPECT_FALSE(testsupport::statementPlan(db(), range).contains(QStringLiteral("OSN")))
      << testsupport::statementPlan(db(), range).toStdString();
  const auto statement = [&](const char* direction) {
    QSqlQuery query =
        db().exec(QStringLiteral("select a.FID from ") + source.cursor.table + QStringLiteral(" where (") +
                      source.cursor.conditions.join(QStringLiteral(") and (")) +
                      QStringLiteral(") order by b.FOSN %1, a.FID %1").arg(QLatin1String(direction)),
                  source.cursor.values);
    std::vector<qint64> keys;
    while (query.next()) keys.push_back(query.value(0).toLongLong());
    return keys;
  };
  const std::vector<qint64> expected = statement("asc");
  std::vector<qint64> descending = statement("desc");
  std::reverse(descending.begin(), descending.end());
  ASSERT_EQ(expected, descending);
  ASSERT_GT(expected.size(), 100u);
  const auto keysOf = [](const std::vector<shell::CursorRow>& rows) {
    std::vector<qint64> keys;
    for (const shell::CursorRow& row : rows) keys.push_back(row.position.key);
    return keys;
  };

  for (const int limit : {sale::BasisOrderPages::kGatheredRunUpTo, 2}) {
    sale::BasisOrderPages pages(db(), request, source, limit);
    for (const int size : {1, 3, 7, 40, 100}) {
      SCOPED_TRACE(QStringLiteral("limit %1, pages of %2").arg(limit).arg(size).toStdString());
      // Down from the first row, then up from the last.
      std::vector<shell::CursorRow> down = pages.first(size);
      for (std::vector<shell::CursorRow> page = down; static_cast<int>(page.size()) == size;) {
        page = pages.after(down.back().position, size);
        down.insert(down.end(), page.begin(), page.end());
      }
      EXPECT_EQ(keysOf(down), expected);
      ASSERT_FALSE(down.empty());
      std::vector<shell::CursorRow> up{down.back()};
      for (std::vector<shell::CursorRow> page; (page = pages.before(up.front().position, size)).size() > 0;)
        up.insert(up.begin(), page.begin(), page.end());
      EXPECT_EQ(keysOf(up), expected);
      // The shown columns come with the rows: the basis as the header holds it.
      EXPECT_EQ(down.front().values.value(11), down.front().position.order);
      // The last rows, as the listing ends.
      const std::size_t tail = std::min(expected.size(), static_cast<std::size_t>(size));
      EXPECT_EQ(keysOf(pages.last(size)),
                std::vector<qint64>(expected.end() - static_cast<std::ptrdiff_t>(tail), expected.end()));
    }
    // Around a row: the rows next to it in the order, the row read by its key.
    for (const std::size_t at : {std::size_t{0}, std::size_t{5}, expected.size() / 2, expected.size() - 1}) {
      const shell::KeyedCursor::Around around = pages.around(expected[at], 4, 4);
      const std::size_t from = at >= 4 ? at - 4 : 0;
      const std::size_t to = std::min(expected.size(), at + 5);
      EXPECT_EQ(keysOf(around.rows), std::vector<qint64>(expected.begin() + from, expected.begin() + to)) << at;
      EXPECT_EQ(around.at, static_cast<int>(at - from));
    }
    EXPECT_EQ(pages.around(2000 - journalKey(5), 4, 4).at, -1);  // another date's row
  }

  // The window's model pages by it: read to the end, and reopened around a
  // jump past its first page, read up to the top and down to the end.
  EXPECT_EQ(listed(request), expected);
  SalesJournalModel model(db());
  model.open(request);
  ASSERT_GE(model.jumpTo(expected.back()), 0);
  EXPECT_FALSE(model.atStart());
  while (model.fetchPrevious() > 0) {
  }
  while (model.fetchNext()) {
  }
  std::vector<qint64> shown;
  for (int row = 0; row < model.rowCount(); ++row) shown.push_back(model.key(row));
  EXPECT_EQ(shown, expected);
}

TEST_F(SalesJournal, APeriodThatIsNoDateIsRefusedBeforeTheDatabase) {
  for (const char* from : {"31.02.2024", "", "15.03"}) {
    SalesJournalRequest request = period(kDay);
    request.from = QString::fromLatin1(from);
    EXPECT_THROW(listed(request), sale::SalesJournalError) << from;
    EXPECT_THROW(sale::readSalesJournalTotals(db(), request, {}), sale::SalesJournalError) << from;
  }
  EXPECT_THROW(sale::clearPrintQueue(db(), dateText(kDay), QStringLiteral("завтра")), sale::SalesJournalError);
}

TEST_F(SalesJournal, DeletingAnUnpostedSaleMarksItsJournalRowAndHeaderTogether) {
  add({.number = 101, .sum = "10", .freg1 = 0});
  add({.number = 102, .sum = "20"});
  db().commit();

  EXPECT_FALSE(sale::deleteUnpostedSale(db(), journalKey(102), QStringLiteral("102")));
  EXPECT_TRUE(sale::deleteUnpostedSale(db(), journalKey(101), QStringLiteral("101")));
  db().rollback();  // committed: a rollback now takes nothing back
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FUD = 1 and FREG1 = 2")), 1);
  EXPECT_EQ(value(QStringLiteral("select FUD from TJRASCHOD where FID = ?"), {journalKey(101)}).toInt(), 1);
  EXPECT_EQ(value(QStringLiteral("select FUD from TDRASCHOD where FID = 101")).toInt(), 1);
  EXPECT_EQ(value(QStringLiteral("select FUD from TDRASCHOD where FID = 102")).toInt(), 0);
  EXPECT_EQ(count(QStringLiteral("TDDRASCHOD")), 2);  // lines stay
  EXPECT_TRUE(listed(period(kDay)) == std::vector<qint64>{602});
}

TEST_F(SalesJournal, AFailedHeaderMarkLeavesTheJournalRowUnposted) {
  add({.number = 101, .sum = "10", .freg1 = 0});
  db().commit();
  failOn(QStringLiteral("TDRASCHOD"), QStringLiteral("before update"), QStringLiteral("new.FUD = 1"));
  EXPECT_THROW(sale::deleteUnpostedSale(db(), journalKey(101), QStringLiteral("101")), shell::DbError);
  db().rollback();
  EXPECT_EQ(value(QStringLiteral("select FREG1 from TJRASCHOD")).toInt(), 0);
  EXPECT_EQ(value(QStringLiteral("select FUD from TJRASCHOD")).toInt(), 0);
}

TEST_F(SalesJournal, ThePrintQueueIsSetForOneRowAndClearedForThePeriodWhateverItsState) {
  add({.number = 101, .sum = "10", .freg1 = 0});
  add({.number = 102, .sum = "20"});
  add({.number = 103, .sum = "30"});
  add({.number = 104, .date = kDay.addDays(1), .sum = "40"});
  db().exec(QStringLiteral("update TJRASCHOD set FREG3 = 3 where FID = ?"), {journalKey(103)});
  db().exec(QStringLiteral("update TJRASCHOD set FREG3 = 1 where FID = ?"), {journalKey(104)});
  db().commit();

  sale::queueReceipt(db(), journalKey(101));
  db().rollback();
  EXPECT_EQ(value(QStringLiteral("select FREG3 from TJRASCHOD where FID = ?"), {journalKey(101)}).toInt(), 1);
  // The print service takes only posted rows, so the unposted one waits.
  std::optional<fiscal::QueuedReceipt> next = fiscal::nextQueuedReceipt(db(), true);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->key, journalKey(104));

  EXPECT_EQ(sale::clearPrintQueue(db(), dateText(kDay), dateText(kDay)), 3);
  db().rollback();
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG3 = 0")), 3);  // processed ones too
  EXPECT_EQ(value(QStringLiteral("select FREG3 from TJRASCHOD where FID = ?"), {journalKey(104)}).toInt(), 1);
}

TEST(SalesJournalRules, PostingMarksGatesAndSellerNames) {
  const struct {
    int freg1, freg2;
    sale::PostingMark mark;
  } marks[] = {{0, 0, sale::PostingMark::None},
               {1, 0, sale::PostingMark::Sale},
               {1, 1, sale::PostingMark::Return},
               {2, 0, sale::PostingMark::Deleted},
               {2, 1, sale::PostingMark::Deleted}};
  for (const auto& m : marks) EXPECT_EQ(sale::postingMark(m.freg1, m.freg2), m.mark) << m.freg1 << m.freg2;

  shell::Settings settings;
  settings.checkfr = true;
  settings.vbs_on = true;
  const struct {
    int rights;
    bool deleteEnabled, purchaseSumShown;
  } gates[] = {{1, false, false}, {3, true, false}, {5, true, true}, {7, true, true}, {12, false, true}};
  for (const auto& g : gates) {
    const sale::SalesJournalGates got = sale::salesJournalGates(g.rights, settings);
    EXPECT_EQ(got.deleteEnabled, g.deleteEnabled) << g.rights;
    EXPECT_EQ(got.purchaseSumShown, g.purchaseSumShown) << g.rights;
    EXPECT_TRUE(got.receiptQueueVisible);
  }
  settings.vbs_on = false;
  EXPECT_FALSE(sale::salesJournalGates(7, settings).receiptQueueVisible);

  EXPECT_EQ(sale::sellerNames({QStringLiteral("ivan-Кассир"), QStringLiteral("admin"), QStringLiteral("a-b-c")}),
            (QStringList{QStringLiteral("ivan"), QString(), QStringLiteral("a")}));
}

// Enough rows for several pages, keys with a wide gap: the old period lies
// far below the new one's keys, and one key was saved past the generator.
class SalesJournalPages : public SalesJournal {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 30; ++n) add({.number = n, .date = kOld, .sum = "1"});
    for (int n = 100001; n <= 100250; ++n)
      add({.number = n, .sum = n == 100010 ? "7777.25" : "10", .freg2 = n % 7 == 0 ? 1 : 0});
    db().commit();
  }
  const QDate kOld = kDay.addMonths(-2);

  static std::vector<qint64> range(qint64 from, qint64 to) {
    std::vector<qint64> keys;
    for (qint64 k = from; from <= to ? k <= to : k >= to; k += from <= to ? 1 : -1) keys.push_back(journalKey(k));
    return keys;
  }
};

TEST_F(SalesJournalPages, EachOrderReadsEveryRowOnceAcrossPages) {
  EXPECT_EQ(listed(period(kDay)), range(100250, 100001));
  EXPECT_EQ(listed(period(kOld)), range(30, 1));  // below 100,000 empty keys
  SalesJournalRequest request;
  request.bySeller = true;  // both periods, every date
  request.seller = QStringLiteral("продавец");
  std::vector<qint64> both = range(100250, 100001);
  for (qint64 key : range(30, 1)) both.push_back(key);
  EXPECT_EQ(listed(request), both);

  SalesJournalRequest sorted = period(kDay);
  sorted.sortField = QStringLiteral("FSUMR");
  std::vector<qint64> bySum = range(100001, 100250);
  bySum.erase(std::find(bySum.begin(), bySum.end(), journalKey(100010)));
  bySum.push_back(journalKey(100010));
  EXPECT_EQ(listed(sorted), bySum);
}

TEST_F(SalesJournalPages, AJumpOrATypedPrefixReopensAroundItsRowAndReadsOnBothWays) {
  for (const bool sortedBySum : {false, true}) {
    SalesJournalRequest request = period(kDay);
    if (sortedBySum) request.sortField = QStringLiteral("FSUMR");
    SalesJournalModel model(db());
    model.open(request);
    std::optional<int> row = model.locate(QStringLiteral("FSUMR"), QStringLiteral("7777,2"));
    ASSERT_TRUE(row) << sortedBySum;
    EXPECT_EQ(model.key(*row), journalKey(100010));
    EXPECT_FALSE(model.locate(QStringLiteral("FSUMR"), QStringLiteral("7777,3")));
    // The grid shows a point here (the tests' locale is C): the sum typed so is found too.
    row = model.locate(QStringLiteral("FSUMR"), QStringLiteral("7777.2"));
    ASSERT_TRUE(row) << sortedBySum;
    EXPECT_EQ(model.key(*row), journalKey(100010));
    row = model.locate(QStringLiteral("FNUMDOC"), QStringLiteral("100123"));
    ASSERT_TRUE(row);
    EXPECT_EQ(model.key(*row), journalKey(100123));
    ASSERT_FALSE(model.atStart());
    // Upwards to the top, then down to the end: the listing's order, whole.
    while (model.fetchPrevious() > 0) {
    }
    while (model.fetchNext()) {
    }
    std::vector<qint64> keys;
    for (int r = 0; r < model.rowCount(); ++r) keys.push_back(model.key(r));
    if (sortedBySum) {
      EXPECT_EQ(keys.back(), journalKey(100010));
      EXPECT_EQ(keys.size(), 250u);
    } else {
      EXPECT_EQ(keys, range(100250, 100001));
    }
  }
}

// Sorted by any column over both periods (the whole journal): the first page
// walks the column's index, and the listing read to its end is the full
// sorted statement's. Over one day of a long journal its rows are sorted.
TEST_F(SalesJournalPages, ASortedListingWalksItsColumnsIndexUnlessItsRowsAreFew) {
  for (const QString& field : sale::salesJournalFields()) {
    SCOPED_TRACE(field.toStdString());
    SalesJournalRequest request = period(kOld, kDay);
    request.sortField = field;
    const sale::SalesJournalSource source = sale::salesJournalSource(request);
    const shell::KeyedCursor cursor(db(), sale::salesJournalCursor(db(), request, source));
    const QString plan = testsupport::statementPlan(db(), cursor.firstStatement());
    if (field == QStringLiteral("FOSN")) {
      EXPECT_TRUE(plan.contains(QStringLiteral("SORT"))) << plan.toStdString();  // the header's column
    } else {
      EXPECT_TRUE(plan.contains(QStringLiteral("ORDER IDX_TJRASCHOD_") + field.mid(1) + QStringLiteral("_ID")))
          << plan.toStdString();
      EXPECT_FALSE(plan.contains(QStringLiteral("SORT"))) << plan.toStdString();
    }
    // The row of a jump by its key alone.
    const QString rowPlan = testsupport::statementPlan(db(), cursor.rowStatement());
    EXPECT_FALSE(rowPlan.contains(QStringLiteral("ORDER")) || rowPlan.contains(QStringLiteral("SORT")))
        << rowPlan.toStdString();

    QSqlQuery all = db().exec(QStringLiteral("select a.FID from ") + source.cursor.table + QStringLiteral(" where (") +
                                  source.cursor.conditions.join(QStringLiteral(") and (")) +
                                  QStringLiteral(") order by ") + source.cursor.order + QStringLiteral(", a.FID"),
                              source.cursor.values);
    std::vector<qint64> expected;
    while (all.next()) expected.push_back(all.value(0).toLongLong());
    EXPECT_EQ(listed(request), expected);

    SalesJournalRequest day = period(kDay);
    day.sortField = field;
    const shell::KeyedCursor few(db(), sale::salesJournalCursor(db(), day, sale::salesJournalSource(day)));
    EXPECT_TRUE(testsupport::statementPlan(db(), few.firstStatement()).contains(QStringLiteral("SORT")));
  }
}

// Ctrl+Home and Ctrl+End: the listing's first and last pages whatever the
// rows held, in each way the listing is read; the old period's rows lie far
// below the new one's keys, and one of them above them.
TEST_F(SalesJournalPages, TheFirstAndTheLastPageAreTheListingsWhereverTheRowsHeldAre) {
  add({.number = 150000, .date = kOld, .sum = "3"});
  for (int n = 100001; n <= 100250; n += 3)
    db().exec(QStringLiteral("update TDRASCHOD set FOSN = ? where FID = ?"),
              {n % 2 ? QVariant(QStringLiteral("Заказ ") + QString::number(n % 5)) : QVariant(), n});
  db().commit();
  SalesJournalRequest both = period(kOld, kDay);
  SalesJournalRequest bySum = period(kDay);
  bySum.sortField = QStringLiteral("FSUMR");
  SalesJournalRequest byBasis = period(kOld, kDay);
  byBasis.sortField = QStringLiteral("FOSN");
  SalesJournalRequest seller;
  seller.bySeller = true;
  seller.seller = QStringLiteral("продавец");
  const struct {
    const char* name;
    SalesJournalRequest request;
  } cases[] = {{"a day, newest first", period(kDay)},
               {"two periods, newest first", both},
               {"the old period", period(kOld)},
               {"by sum", bySum},
               {"by basis", byBasis},
               {"a seller's", seller}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<qint64> expected = listed(c.request);
    ASSERT_FALSE(expected.empty());
    SalesJournalModel model(db());
    model.open(c.request);
    model.toLast();
    const std::size_t held = std::min(expected.size(), static_cast<std::size_t>(SalesJournalModel::kPage));
    std::vector<qint64> keys;
    for (int row = 0; row < model.rowCount(); ++row) keys.push_back(model.key(row));
    EXPECT_EQ(keys, std::vector<qint64>(expected.end() - static_cast<std::ptrdiff_t>(held), expected.end()));
    EXPECT_TRUE(model.atEnd());
    EXPECT_EQ(model.atStart(), expected.size() <= held);
    // Up from there to the top: the whole listing once.
    while (model.fetchPrevious() > 0) {
    }
    keys.clear();
    for (int row = 0; row < model.rowCount(); ++row) keys.push_back(model.key(row));
    EXPECT_EQ(keys, expected);
    model.toLast();
    model.toFirst();
    keys.clear();
    for (int row = 0; row < model.rowCount(); ++row) keys.push_back(model.key(row));
    EXPECT_EQ(keys, std::vector<qint64>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(held)));
    EXPECT_TRUE(model.atStart());
  }
}

// An old period whose newest row carries a key above the new period's rows,
// and a period without rows.
TEST_F(SalesJournalPages, APeriodIsListedFromItsHighestKeyWhateverTheNewerKeysAbove) {
  add({.number = 150000, .date = kOld, .sum = "3"});
  db().commit();
  std::vector<qint64> old = range(30, 1);
  old.insert(old.begin(), journalKey(150000));
  EXPECT_EQ(listed(period(kOld)), old);
  EXPECT_TRUE(listed(period(kOld.addDays(1))).empty());
  EXPECT_EQ(listed(period(kOld, kDay)).size(), 281u);
}

// "Касса" typed ahead: the first row of the listing, in its order, whose
// number as shown begins with the text, whatever its length or sign.
TEST_F(SalesJournalPages, TheCashDeskTypeAheadFindsTheFirstRowWhoseNumberBeginsWithTheText) {
  add({.number = 1002, .sum = "10"});
  db().exec(QStringLiteral("update TJRASCHOD set FDOCKASS = -12 where FID = ?"), {journalKey(100100)});
  db().exec(QStringLiteral("update TJRASCHOD set FDOCKASS = 0 where FID = ?"), {journalKey(100101)});
  db().commit();
  const int column = static_cast<int>(sale::salesJournalFields().indexOf(QStringLiteral("FDOCKASS")));
  for (const QString& sortField : {QString(), QStringLiteral("FSUMR"), QStringLiteral("FDOCKASS")}) {
    SalesJournalRequest request = period(kDay);
    request.sortField = sortField;
    SalesJournalModel whole(db());
    whole.open(request);
    while (whole.fetchNext()) {
    }
    ASSERT_EQ(whole.rowCount(), 251);
    for (const char* typed : {"100", "1002", "10020", "1001", "5", "0", "00", "-", "-1", "-12", "-0", "12x",
                              "2147483647", "99999999999999999999"}) {
      const QString text = QString::fromUtf8(typed);
      SCOPED_TRACE((sortField + u' ' + text).toStdString());
      std::optional<qint64> expected;
      for (int row = 0; row < whole.rowCount() && !expected; ++row)
        if (whole.data(whole.index(row, column)).toString().startsWith(text)) expected = whole.key(row);
      SalesJournalModel model(db());
      model.open(request);
      const std::optional<int> row = model.locate(QStringLiteral("FDOCKASS"), text);
      ASSERT_EQ(row.has_value(), expected.has_value());
      if (row) {
        EXPECT_EQ(model.key(*row), *expected);
      }
    }
  }
}

TEST_F(SalesJournalPages, ARowSavedPastTheGeneratorIsListedFirst) {
  db().exec(QStringLiteral("set generator GEN_TJRASCHOD_ID to %1").arg(journalKey(100250)));
  add({.number = 200000, .sum = "5"});
  db().commit();
  EXPECT_EQ(listed(period(kDay)).front(), journalKey(200000));
}

}  // namespace
}  // namespace saletest
