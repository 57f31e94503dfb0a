// The services back office without windows: the card's barcode and saves, the catalogue's lists and groups, the
// staff, the deletion of a posted document, the journals and the label list.
#include "service_fixture.h"

#include "catalog/ean13.h"
#include "reports/report.h"
#include "services/service_catalog.h"
#include "services/service_commands.h"
#include "services/service_journal.h"
#include "services/service_labels.h"
#include "services/service_staff.h"
#include "shell/db_error.h"

namespace servicestest {
namespace {

using services::CardCheck;
using services::CardMode;

// Keeps the order of the rows, so comparing keys checks the sorting as well as the selection.
std::vector<int> keysOf(const std::vector<services::ListRow>& rows) {
  std::vector<int> keys;
  for (const auto& r : rows) keys.push_back(r.key);
  return keys;
}

// The barcode is a prefix digit, the code cut to 11 digits or filled up with 7s, and an EAN-13
// check digit. Codes 17 and 7 end in the filler digit and get prefix 4 in place of 2; with the
// same prefix, 1 and 17 would both become 2177777777775. An empty code, or one with a letter,
// gives no barcode.
TEST(ServiceBarcode, PrefixPaddingAndCheckDigit) {
  const struct {
    const char* code;
    const char* barcode;
  } cases[] = {
      {"15", "2157777777777"},
      {"17", "4177777777773"},
      {"7", "4777777777775"},
      {"1", "2177777777775"},
      {"123456789012", "2123456789010"},  // a 12-digit code loses its last digit
      {"12345678901234", "2123456789010"},
      {"", ""},
      {"12a", ""},
  };
  for (const auto& c : cases) {
    const QString barcode = services::serviceBarcode(QString::fromLatin1(c.code));
    EXPECT_EQ(barcode.toStdString(), c.barcode) << c.code;
    // An empty barcode has no character 12 to compare.
    if (barcode.isEmpty()) continue;
    EXPECT_EQ(*catalog::CalcCheckSum(barcode.left(12)), barcode.at(12)) << c.code;
  }
  // Every length from 1 to 12 digits makes 13 digits with a sound check digit.
  QString code;
  for (int length = 1; length <= 12; ++length) {
    // The code grows by one digit a turn: 1, 12, 123 and so on; % 10 turns lengths 10, 11 and 12
    // into the digits 0, 1 and 2.
    code += QString::number(length % 10);
    const QString barcode = services::serviceBarcode(code);
    // Stops here on a wrong length, because the next line reads the thirteenth character.
    ASSERT_EQ(barcode.size(), 13) << length;
    EXPECT_EQ(*catalog::CalcCheckSum(barcode.left(12)), barcode.at(12)) << length;
  }
}

TEST(ServiceBarcode, TariffTokensAppendWithoutDeduplicatingAndRefuseOutOfRange) {
  // The token is added after whatever text is there, with its own ";" and no separator in front.
  // Tariffs run from 0 to 9; outside that range the result is empty.
  EXPECT_EQ(services::withTariff(QStringLiteral("долго,"), 3).value(), QStringLiteral("долго,tarif-3;"));
  EXPECT_EQ(services::withTariff(QStringLiteral("tarif-3;"), 3).value(), QStringLiteral("tarif-3;tarif-3;"));
  EXPECT_EQ(services::withTariff(QString(), 0).value(), QStringLiteral("tarif-0;"));
  EXPECT_FALSE(services::withTariff(QString(), 10));
  EXPECT_FALSE(services::withTariff(QString(), -1));
}

// Adds a ready service card to the common fixture. The tests call the service functions on the
// database directly and read the tables back.
class BackOfficeTest : public ServiceFixture {
 protected:
  // Price and discount are text, as typed. The spaces around the barcode are deliberate: the saved
  // row must come without them.
  services::ServiceCard card(int key, const QString& name, const QString& price, const QString& discount = "0") {
    services::ServiceCard c;
    c.key = key;
    c.group = 2;
    c.firm = 7;
    c.name = name;
    c.price = price;
    c.maxDiscount = discount;
    c.barcode = QStringLiteral(" 2157777777777 ");
    c.properties = QStringLiteral("VIN-X1 tarif-2;");
    c.comment = QStringLiteral("заметка");
    return c;
  }
};

TEST_F(BackOfficeTest, CardSavesPerModeWithQuotesAndRefusesBadFields) {
  // New, then the same key edited; a quote and a comma in the amounts go in bound.
  EXPECT_EQ(services::saveServiceCard(
                db(), card(300, QStringLiteral(" Мойка 'люкс' "), QStringLiteral("150,5"), QStringLiteral("7.5")),
                CardMode::New),
            CardCheck::Saved);
  // The saved row has the name and barcode trimmed and the comma turned into a point, "150,5" to
  // 150.5. The deletion mark 0 and today's date are not set by card(); saving supplies them.
  EXPECT_EQ(rows(QStringLiteral("select fid, fdescr, fcena, fmaxskidka, fshkod, fdopf, fcomment, ffirm, fgroup, fud, "
                                "fdate from tusluga where fid = 300")),
            "300|Мойка 'люкс'|150.5|7.5|2157777777777|VIN-X1 tarif-2;|заметка|7|2|0|" +
                QDate::currentDate().toString(Qt::ISODate).toStdString());
  EXPECT_EQ(services::saveServiceCard(db(), card(300, QStringLiteral("Мойка \"O'Neil\""), QStringLiteral("99")),
                                      CardMode::Edit),
            CardCheck::Saved);
  EXPECT_EQ(rows(QStringLiteral("select fdescr, fcena from tusluga where fid = 300")), "Мойка \"O'Neil\"|99");
  // Edit does not insert: a key that is not in the table is reported and nothing is added for it.
  EXPECT_EQ(services::saveServiceCard(db(), card(999, QStringLiteral("Нет"), QStringLiteral("1")), CardMode::Edit),
            CardCheck::NoSuchService);

  const struct {
    const char* name;
    const char* price;
    const char* discount;
  } bad[] = {{"  ", "10", "0"},  {"Имя", "abc", "0"}, {"Имя", "-1", "0"},
             {"Имя", "10", "x"}, {"Имя", "", "0"},    {"Имя", "10", "-5"}};
  // New tries the unused key 301, so a wrong save would show as an extra row. Edit tries the
  // existing 300, so it would show as a changed name or price. Both are looked at after the loop.
  for (const CardMode mode : {CardMode::New, CardMode::Edit}) {
    for (const auto& b : bad) {
      const services::ServiceCard c = card(mode == CardMode::New ? 301 : 300, QString::fromUtf8(b.name),
                                           QString::fromUtf8(b.price), QString::fromUtf8(b.discount));
      EXPECT_EQ(services::saveServiceCard(db(), c, mode), CardCheck::BadFields) << b.name << b.price << b.discount;
    }
  }
  EXPECT_EQ(count(QStringLiteral("tusluga where fid = 301")), 0);
  EXPECT_EQ(rows(QStringLiteral("select fdescr, fcena from tusluga where fid = 300")), "Мойка \"O'Neil\"|99");
  // The edit card reads back what was saved, in the separator given.
  const auto read = services::readServiceCard(db(), 102, u',');
  ASSERT_TRUE(read);
  // The price is stored as 250.5 and comes back with the comma passed in.
  EXPECT_EQ(read->price, QStringLiteral("250,5"));
  EXPECT_EQ(read->barcode, QStringLiteral("U102"));
}

TEST_F(BackOfficeTest, CatalogueViewsFiltersAndSoftDelete) {
  // The text has both LIKE wildcards in it, so the filters below can show that they match as
  // ordinary characters.
  db().exec(QStringLiteral("update tusluga set fdopf = 'VIN 50%_off' where fid = 103"));
  db().commit();
  using services::ServiceView;
  EXPECT_EQ(keysOf(services::serviceRows(db(), services::serviceListStatement(ServiceView::Active))),
            (std::vector<int>{103, 102, 101, 201}));
  // Deletion sets a mark: the service leaves the active list and appears in the deleted one with
  // its key unchanged.
  ASSERT_TRUE(services::setServiceDeleted(db(), 101, true));
  EXPECT_EQ(keysOf(services::serviceRows(db(), services::serviceListStatement(ServiceView::Deleted))),
            (std::vector<int>{101}));
  // The third argument names the sort column; without it the rows come by name.
  EXPECT_EQ(keysOf(services::serviceRows(db(), services::serviceListStatement(ServiceView::Active), "FCENA")),
            (std::vector<int>{201, 103, 102}));

  // Filters: wildcards and quotes typed are plain text; deleted services stay out.
  const struct {
    // As wildcards, "%" and "_" would also match service 102, whose properties contain tarif-1;
    // taken literally they find 103 alone. "x'y" must find nothing without breaking the statement.
    const char* text;
    std::vector<int> keys;
  } filters[] = {{"tarif-1", {102}}, {"50%", {103}}, {"%", {103}},    {"_", {103}},
                 {"%_o", {103}},     {"x'y", {}},    {"tarif", {102}}};
  // The two filters are built by different functions and read by different ones, yet must agree on
  // the same text.
  for (const auto& f : filters) {
    EXPECT_EQ(keysOf(services::serviceRows(db(), services::propertyFilterStatement(QString::fromUtf8(f.text)))), f.keys)
        << f.text;
    EXPECT_EQ(keysOf(services::catalogueRows(db(), services::vinFilterStatement(QString::fromUtf8(f.text)))), f.keys)
        << f.text;
  }
  // Service 101 is in group 1 too but is marked deleted at this point, so it is missing here.
  EXPECT_EQ(keysOf(services::serviceRows(db(), services::groupFilterStatement(1))), (std::vector<int>{103, 102, 201}));
  // Several groups may be asked for at once. Group 12 adds nothing here, so the result equals that
  // of group 1 alone.
  EXPECT_EQ(keysOf(services::catalogueRows(db(), services::groupsFilterStatement({1, 12}))),
            (std::vector<int>{103, 102, 201}));
  ASSERT_TRUE(services::setServiceDeleted(db(), 101, false));
  EXPECT_EQ(services::serviceRows(db(), services::serviceListStatement(ServiceView::Deleted)).size(), 0u);
  // An unknown key is reported as false, not passed over in silence.
  EXPECT_FALSE(services::setServiceDeleted(db(), 999, true));
}

TEST_F(BackOfficeTest, GroupsAddRenameDeleteAndRestore) {
  using services::ServiceView;
  // A name of spaces counts as empty and is refused; renaming to an empty name is refused below as
  // well.
  EXPECT_FALSE(services::addServiceGroup(db(), QStringLiteral("   ")));
  const std::optional<int> a = services::addServiceGroup(db(), QStringLiteral(" Ногти 'люкс' "));
  const std::optional<int> b = services::addServiceGroup(db(), QStringLiteral("Волосы"));
  // Both keys are dereferenced from here on, so the test cannot go on without them.
  ASSERT_TRUE(a && b);
  // "Волосы" sorts before "Ногти", so the group added second comes first; by FID the order turns
  // round.
  EXPECT_EQ(keysOf(services::groupRows(db(), ServiceView::Active)), (std::vector<int>{*b, *a}));
  EXPECT_EQ(keysOf(services::groupRows(db(), ServiceView::Active, "FID")), (std::vector<int>{*a, *b}));
  EXPECT_FALSE(services::renameServiceGroup(db(), *a, QString()));
  ASSERT_TRUE(services::renameServiceGroup(db(), *a, QStringLiteral("Аа%")));
  ASSERT_TRUE(services::setGroupDeleted(db(), *b, true));
  EXPECT_EQ(keysOf(services::groupRows(db(), ServiceView::Active)), (std::vector<int>{*a}));
  EXPECT_EQ(keysOf(services::groupRows(db(), ServiceView::Deleted)), (std::vector<int>{*b}));
  ASSERT_TRUE(services::setGroupDeleted(db(), *b, false));
  // The restored group has its mark back at 0, and the refused additions and renames left no
  // trace: two rows in the whole table.
  EXPECT_EQ(rows(QStringLiteral("select fdescr, fud from tgusluga order by fid")), "Аа%|0; Волосы|0");
}

TEST_F(BackOfficeTest, MastersTakeTheTablesDefaultsAndMoveBetweenViews) {
  using services::MasterView;
  // Called for its side effect: it uses up one generator value. Without it the first addMaster()
  // could be given key 1, which is already in use.
  db().idCounter(QStringLiteral("GEN_TMASTERS_ID"));  // the fixture's master took key 1 by hand
  // A master may be added with no name, unlike a service group; the name can be filled in by
  // renaming.
  const int empty = services::addMaster(db(), QString(), 7);
  const int quoted = services::addMaster(db(), QStringLiteral("О'Брайен Анна"), 8);
  EXPECT_EQ(rows(QStringLiteral("select ffio, ffirm, fud, fdate, fnumdoc, fsum from tmasters where fid = ?"), {quoted}),
            "О'Брайен Анна|8|0|" + QDate::currentDate().toString(Qt::ISODate).toStdString() + "||0");
  // Sorted by name, so the empty one comes first.
  EXPECT_EQ(keysOf(services::staffRows(db(), MasterView::Active)), (std::vector<int>{empty, quoted, 1}));
  // Renaming changes the firm too, from 7 to 8 here, and moves the master to the end of the list
  // by name.
  ASSERT_TRUE(services::renameMaster(db(), empty, QStringLiteral("Яковлева"), 8));
  ASSERT_TRUE(services::setMasterDeleted(db(), 1, true));
  EXPECT_EQ(keysOf(services::staffRows(db(), MasterView::Active)), (std::vector<int>{quoted, empty}));
  EXPECT_EQ(keysOf(services::staffRows(db(), MasterView::Deleted)), (std::vector<int>{1}));
  // A deletion mark other than 0 and 1 shows under "not deleted" only.
  db().exec(QStringLiteral("update tmasters set fud = 2 where fid = ?"), {quoted});
  db().commit();
  // The views differ on a mark of 2: NotDeleted leaves out master 1, whose mark is 1, and keeps
  // the 2, while Active drops both.
  EXPECT_EQ(keysOf(services::staffRows(db(), MasterView::NotDeleted)), (std::vector<int>{quoted, empty}));
  EXPECT_EQ(keysOf(services::staffRows(db(), MasterView::Active)), (std::vector<int>{empty}));
  ASSERT_TRUE(services::setMasterDeleted(db(), 1, false));
  EXPECT_EQ(rows(QStringLiteral("select ffio, ffirm from tmasters where fid = ?"), {empty}), "Яковлева|8");
}

// How many services the account pays for, as a quotient with two decimals. A tie goes to the even
// digit: 1 / 8 = 0.125 gives 0.12, while 3 / 8 = 0.375 gives 0.38. A price of 0 gives 0 and is not
// divided by.
TEST(ServicesCovered, AccountOverPriceToTwoPlacesHalvesToEven) {
  const struct {
    const char* account;
    const char* price;
    const char* covered;
  } cases[] = {{"1000", "300", "3.33"}, {"1000", "0", "0"},     {"0", "300", "0"},      {"1", "8", "0.12"},
               {"3", "8", "0.38"},      {"0.125", "1", "0.12"}, {"0.135", "1", "0.14"}, {"250.5", "0.5", "501"}};
  for (const auto& c : cases)
    EXPECT_EQ(services::servicesCovered(money(c.account), money(c.price)).toString().toStdString(), c.covered)
        << c.account << "/" << c.price;
}

TEST_F(BackOfficeTest, PostedDocumentDeletionNeedsLevelAndPasswordAndKeepsTheMoney) {
  const services::ServicePostingResult posted = post(input({101, 102}, 1));
  ASSERT_EQ(posted.status, services::ServicePostingStatus::Posted) << posted.message.toStdString();
  const int number = posted.number.toInt();
  // The day is passed in, so the password derived from it, the date as dd.MM.yyyy, does not depend
  // on when the test runs.
  const QDate today(2026, 3, 9);
  EXPECT_EQ(services::deletionPassword(today), QStringLiteral("09.03.2026"));
  // Taken after posting and compared after deletion: removing the document changes neither the
  // cash book nor the client's discount total and account.
  const std::string cashBefore = rows(QStringLiteral("select count(*), sum(fsumdoc) from tkassa"));
  const std::string clientBefore = rows(QStringLiteral("select fskidkam, fschet from tvip where fid = 1"));

  // Level 4 is refused even with the right password, and level 5 still needs the password. With
  // both in order, number 0 or an unknown number is reported as no document.
  const struct {
    int rights;
    const char* password;
    int number;
    services::DeletionOutcome outcome;
  } refused[] = {{4, "09.03.2026", number, services::DeletionOutcome::LowRights},
                 {5, "13.13.2013", number, services::DeletionOutcome::WrongPassword},
                 {5, "", number, services::DeletionOutcome::WrongPassword},
                 {5, "09.03.2026", 0, services::DeletionOutcome::NoDocument},
                 {5, "09.03.2026", 99999, services::DeletionOutcome::NoDocument}};
  for (const auto& r : refused)
    EXPECT_EQ(services::deletePostedDocument(db(), r.number, r.rights, QString::fromLatin1(r.password), today),
              r.outcome)
        << r.rights << r.password << r.number;
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 1);
  EXPECT_EQ(count(QStringLiteral("tddusluga where fnumdoc > 0")), 2);

  // A failure at the unit's last step leaves header and lines.
  EXPECT_THROW(
      services::deletePostedDocument(db(), number, 5, QStringLiteral("09.03.2026"), today,
                                     [] { throw shell::DbError(QStringLiteral("сбой"), QString(), QString()); }),
      shell::DbError);
  // The exception leaves the transaction to the caller; it is this rollback that ends it before
  // the rows are counted again.
  db().rollback();
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 1);
  EXPECT_EQ(count(QStringLiteral("tddusluga where fnumdoc > 0")), 2);

  EXPECT_EQ(services::deletePostedDocument(db(), number, 5, QStringLiteral("09.03.2026"), today),
            services::DeletionOutcome::Deleted);
  db().rollback();  // committed already: a rollback keeps the deletion
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 0);
  EXPECT_EQ(count(QStringLiteral("tddusluga where fnumdoc > 0")), 0);
  EXPECT_EQ(rows(QStringLiteral("select count(*), sum(fsumdoc) from tkassa")), cashBefore);
  EXPECT_EQ(rows(QStringLiteral("select fskidkam, fschet from tvip where fid = 1")), clientBefore);
}

TEST_F(BackOfficeTest, RepeatedReceiptIsNeverTheSubscriptionPrintout) {
  const services::ServicePostingResult posted = post(input({101}, 2, {false, true, false}));
  ASSERT_EQ(posted.status, services::ServicePostingStatus::Posted) << posted.message.toStdString();
  // The receipt is rebuilt from the stored document, not from the posting result. The third
  // argument makes it a return receipt, and the subscription flag stays off.
  const services::ServiceReceipt receipt = services::postedReceipt(db(), posted.number.toInt(), true, "Кассир");
  EXPECT_EQ(receipt.number, posted.number);
  EXPECT_FALSE(receipt.subscription);
  EXPECT_TRUE(receipt.isReturn);
  ASSERT_EQ(receipt.lines.size(), 1u);
  EXPECT_EQ(receipt.lines[0].name, QStringLiteral("Стрижка"));
  EXPECT_EQ(receipt.amount, money("100"));
  // An unknown document gives a receipt with an empty number, which a caller can test for.
  EXPECT_TRUE(services::postedReceipt(db(), 99999, false, {}).number.isEmpty());
}

// Loads the journal with sums that tell the kinds apart: kind k is 10k + 0.25, so 10.25, 20.25,
// 30.25 and 40.25. Keys grow with the date, so newest first means falling keys.
class ServiceJournalTest : public BackOfficeTest {
 protected:
  // Three months of documents: every day of January to March 2026 one per
  // kind 1..4, the last day of each month also one whose client card is gone.
  ServiceJournalTest() {
    const QString sql = QStringLiteral(
        "insert into tjusluga (fid, ffirm, fclient, ftime, fdate, fsum, fko, fmast) values (?, 7, ?, '10:00:00', ?, "
        "?, ?, 1)");
    // Incremented before use, so the first document gets key 1001.
    int key = 1000;
    for (QDate day(2026, 1, 1); day <= QDate(2026, 3, 31); day = day.addDays(1)) {
      for (int kind = 1; kind <= 4; ++kind) db().exec(sql, {++key, 1, day, 10.0 * kind + 0.25, kind});
      // The day before a 1st is the last of its month. Client 777 has no card, and this row comes
      // after the four kinds, which gives it the highest key of its day.
      if (day.addDays(1).day() == 1) db().exec(sql, {++key, 777, day, 1.5, 1});
    }
    db().commit();
  }
};

TEST_F(ServiceJournalTest, ListingPagingCountAndTotalsPerKind) {
  // Both ends belong to the period: 28 days x 4 kinds plus one orphan make 113 documents.
  const services::JournalPeriod february{QDate(2026, 2, 1), QDate(2026, 2, 28)};
  EXPECT_EQ(services::journalCount(db(), february), 28 * 4 + 1);
  // Pages newest first, none repeated or skipped; the orphan listed without a name.
  services::ServiceJournalPages pages(db(), february);
  std::vector<services::ListRow> all;
  // Advances by the number of rows received and stops at a page shorter than 10. The 113 rows take
  // eleven full pages and one of 3.
  for (int first = 0;;) {
    std::vector<services::ListRow> page = pages.page(first, 10);
    first += static_cast<int>(page.size());
    all.insert(all.end(), page.begin(), page.end());
    if (page.size() < 10) break;
  }
  ASSERT_EQ(all.size(), 28u * 4 + 1);
  // Strictly falling keys rule out repeats; together with the size checked above, they also rule
  // out gaps.
  for (std::size_t i = 1; i < all.size(); ++i) ASSERT_GT(all[i - 1].key, all[i].key);
  // The first row is the orphan of 28 February, with its client name empty; the last is kind 1 of
  // 1 February, at 10.25.
  EXPECT_EQ(all.front().cells.value(1).toString(), QStringLiteral("28.02.2026"));
  EXPECT_EQ(all.front().cells.value(3).toString(), QString());
  EXPECT_EQ(all.back().cells.value(3).toString(), QStringLiteral("Иванова Анна"));
  EXPECT_EQ(all.back().cells.value(4).toString(), QStringLiteral("10.25"));
  // Totals: 28 days x (10k + 0.25), the orphan in the cash total.
  const struct {
    // The item is a position in a choice, not the payment kind: 1 gives kind 3 (28 x 30.25 = 847)
    // and 2 gives kind 2 (28 x 20.25 = 567). Item 0 is 28 x 10.25 = 287 plus the orphan's 1.5, and
    // -1 adds up all four kinds.
    int item;
    const char* total;
  } totals[] = {{0, "288.5"}, {1, "847"}, {2, "567"}, {-1, "2829.5"}};
  for (const auto& t : totals)
    EXPECT_EQ(services::journalTotal(db(), february, t.item).value().toString().toStdString(), t.total) << t.item;
  const services::JournalPeriod empty{QDate(2025, 1, 1), QDate(2025, 1, 31)};
  EXPECT_EQ(services::journalCount(db(), empty), 0);
  // No documents gives no value, which differs from a total of zero.
  EXPECT_FALSE(services::journalTotal(db(), empty, 0));
  EXPECT_TRUE(services::ServiceJournalPages(db(), empty).page(0, 10).empty());
  // A quarter: every day listed.
  EXPECT_EQ(services::journalCount(db(), {QDate(2026, 1, 1), QDate(2026, 3, 31)}), 90 * 4 + 3);

  EXPECT_TRUE(services::periodError(february).isEmpty());
  EXPECT_FALSE(services::periodError({QDate(2026, 2, 2), QDate(2026, 2, 1)}).isEmpty());
  // A missing date is an error of the period, just like a start after its end.
  EXPECT_FALSE(services::periodError({QDate(), QDate(2026, 2, 1)}).isEmpty());
  EXPECT_EQ(services::paymentKindLook(4).text, QStringLiteral("безнал."));
  // An unknown kind has no text and does not fail.
  EXPECT_TRUE(services::paymentKindLook(9).text.isEmpty());
}

TEST_F(BackOfficeTest, CashJournalByDirectionTotalNetOfReturnsAndSort) {
  const QString sql = QStringLiteral(
      "insert into tkassau (fid, fnumdoc, fsum, fdate, ftime, favtor, fz) values (?, ?, ?, ?, '09:00:00', 'Кассир', "
      "0)");
  const QDate day(2026, 4, 10);
  db().exec(sql, {1, 11, 100.0, day});
  db().exec(sql, {2, 12, 50.5, day});
  db().exec(sql, {3, 13, -30.0, day});
  // A zero sum belongs to neither direction, so document 4 appears in neither list below.
  db().exec(sql, {4, 14, 0.0, day});
  db().exec(sql, {5, 15, 70.0, day.addDays(1)});
  db().commit();
  const services::JournalPeriod period{day, day};
  EXPECT_EQ(keysOf(services::cashJournalRows(db(), period, true)), (std::vector<int>{2, 1}));
  EXPECT_EQ(keysOf(services::cashJournalRows(db(), period, false)), (std::vector<int>{3}));
  // By sum, 50.5 then 100, the order is the same as without a sort column. The next check uses two
  // days to tell them apart: 50.5, 70, 100. It also shows that the column name may be in lower
  // case.
  EXPECT_EQ(keysOf(services::cashJournalRows(db(), period, true, "FSUM")), (std::vector<int>{2, 1}));
  EXPECT_EQ(keysOf(services::cashJournalRows(db(), {day, day.addDays(1)}, true, "fsum")), (std::vector<int>{2, 5, 1}));
  // Returns are stored negative and lower the total: 100 + 50.5 - 30 = 120.5.
  EXPECT_EQ(services::cashJournalTotal(db(), period).value(), money("120.5"));
  EXPECT_FALSE(services::cashJournalTotal(db(), {day.addDays(5), day.addDays(5)}));
}

TEST_F(BackOfficeTest, LabelListFindsServicesRepeatsRowsAndSplitsThePrice) {
  db().exec(
      QStringLiteral("update tusluga set fdescr = 'Стрижка_модельная', fshkod = '2101777777771' where fid = 101"));
  db().exec(QStringLiteral("update tusluga set fcena = 0 where fid = 103"));
  db().commit();
  // An item is the key, two spaces and the name, listed here by key and not by name.
  EXPECT_EQ(services::labelGroupItems(db(), 1),
            (QStringList{"101  Стрижка_модельная", "102  Окраска", "103  Маникюр", "201  Чужая"}));
  EXPECT_EQ(services::labelCodeItems(db(), QStringLiteral(" 102 ")), QStringList{"102  Окраска"});
  // Text that is not a number finds nothing, while spaces around a number are ignored.
  EXPECT_TRUE(services::labelCodeItems(db(), QStringLiteral("1 or 1=1")).isEmpty());
  EXPECT_EQ(services::labelBarcodeItems(db(), QStringLiteral("2101777777771")), QStringList{"101  Стрижка_модельная"});
  EXPECT_TRUE(services::labelBarcodeItems(db(), QStringLiteral("' or ''='")).isEmpty());

  // One scanner object serves all the cases, so text left over from one would spoil the next.
  services::LabelScan scan;
  const struct {
    const char* typed;
    // Without "!" five digits are dropped and six are accepted; with it five are enough. Escape
    // discards what came before, leaving "34", which is too short. The literal is split after \x1b
    // because a hex escape would otherwise take in the digits 3 and 4.
    const char* code;
  } scans[] = {{"12345\r", ""},
               {"!12345\r", "12345"},
               {"123456\r", "123456"},
               {"12\x1b"
                "34\r",
                ""}};
  for (const auto& s : scans) {
    QString code;
    // feed() is called for each character, but what counts is its result for the last one, the
    // carriage return.
    for (const QChar c : QString::fromLatin1(s.typed)) code = scan.feed(c);
    EXPECT_EQ(code.toStdString(), s.code) << s.typed;
    EXPECT_TRUE(scan.text().isEmpty());
  }

  // The separator affects how the price is written as text; the rubles and kopecks split from it
  // must be the same for both.
  for (const QChar separator : {QChar(u','), QChar(u'.')}) {
    services::ServiceLabelList list;
    // Rows keep the order of the keys given, 102, 101, 103. The zero price of 103 brings a
    // warning, but its row is still added.
    const QStringList warnings = list.add(db(), {102, 101, 103}, separator);
    EXPECT_EQ(warnings, QStringList{"!!! Price = 0 ?!!! - Маникюр"});
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.rows()[0].parts.rubles, QStringLiteral("250"));
    EXPECT_EQ(list.rows()[0].parts.kopecks, QStringLiteral("50"));
    // The underscore in the stored name is printed as a space.
    EXPECT_EQ(list.rows()[1].name, QStringLiteral("Стрижка модельная"));
    EXPECT_EQ(list.rows()[1].parts.kopecks, QStringLiteral("00"));
    // Adding a service that is already in the list appends another row: 102, 101, 103, 102.
    list.add(db(), {102}, separator);
    // Appends two copies of row 0 to the four rows and returns 5, the index of the last one.
    EXPECT_EQ(list.repeat(0, 2, separator), 5);
    EXPECT_EQ(list.rows()[5].key, 102);
    // Removes by position: row 2 is the one for service 103.
    list.remove(2);
    EXPECT_EQ(list.size(), 5);
    // The labels get their data through existing field names: the rubles travel in FCOMMENT and
    // the kopecks in FDOPF. The columns are looked up by name, so the test does not depend on
    // their order.
    const reports::DataSource source = list.source();
    EXPECT_EQ(source.rows.size(), 5);
    const int comment = static_cast<int>(source.fields.indexOf("FCOMMENT"));
    const int fraction = static_cast<int>(source.fields.indexOf("FDOPF"));
    EXPECT_EQ(source.rows[0][comment].toString(), QStringLiteral("250"));
    EXPECT_EQ(source.rows[0][fraction].toString(), QStringLiteral("50"));
  }
}

}  // namespace
}  // namespace servicestest
