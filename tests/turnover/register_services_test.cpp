// The operations register by kind, firm, warehouse and counterparty; an item's turnover; the services report.
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"
#include "turnover/goods_pages.h"
#include "turnover/operations_register.h"
#include "turnover/services_report.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringDecoder>

using shell::Currency;
using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// Both end days belong to the period: the register documents that must be listed are dated 30
// April, and the one dated 1 May must stay out.
const reports::Period kApril{QDate(2024, 4, 1), QDate(2024, 4, 30)};

// Each document holds one line whose quantity names it.
void addRegisterDocuments(shell::Db& db) {
  // The documents below all use goods 1. Goods 2 has a card but no lines, which gives the turnover
  // test its empty case. The codes A1 and B1 serve the search by code.
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15).withWarehouse(1).withCode("A1"));
  testsupport::addGoods(db, testsupport::GoodsRow(2, QStringLiteral("Кофе"), 15).withWarehouse(2).withCode("B1"));
  // The defaults describe a document that counts: posted, not deleted, on the last day of the
  // period. Rows are filled by position, so one that differs in a late field must spell out the
  // fields before it, and reordering the fields would change what the rows mean.
  struct Doc {
    bool sale;
    // The number means different things on the two sides. Among receipts the turnover test counts
    // 0 as purchased and 1 and 3 as written off; among sales 0 is sold and 1 is returned.
    int kind;
    double quantity;
    int warehouse = 1;
    const char* firm = "F1";
    const char* counterparty = "P1";
    int posted = 1;
    int deleted = 0;
    QDate date = QDate(2024, 4, 30);
  };
  const Doc docs[] = {
      {false, 0, 10},
      {false, 1, 1},
      {false, 3, 2},
      {false, 0, 7, 1, "F1", "P2"},
      {true, 0, 4},
      {true, 1, 1},
      {true, 0, 3, 1, "F1", "P2"},
      {true, 0, 100, 2},                                       // another warehouse
      {true, 0, 200, 1, "F2"},                                 // another own firm
      {true, 0, 300, 1, "F1", "P1", 0},                        // saved only
      {true, 0, 400, 1, "F1", "P1", 1, 1},                     // deleted
      {true, 0, 500, 1, "F1", "P1", 1, 0, QDate(2024, 5, 1)},  // after the period
  };
  for (const Doc& d : docs) {
    DocumentRow row;
    row.date = d.date;
    row.kind = d.kind;
    row.warehouse = d.warehouse;
    row.firm = QString::fromLatin1(d.firm);
    row.counterparty = QString::fromLatin1(d.counterparty);
    row.posted = d.posted;
    row.deleted = d.deleted;
    // Cost price 10, retail price 15, no discount. Quantity 1 occurs twice, but once among
    // receipts and once among sales, so a list of one side still tells which document is in it.
    row.lines = {LineRow{1, d.quantity, 10, 15, 0, {}}};
    d.sale ? turnovertest::addSale(db, row) : turnovertest::addReceipt(db, row);
  }
}

// Value 5 of a row is the quantity, the sixth heading in the CSV. One page of 100 is enough
// because the fixture writes twelve lines. The order is kept, as the tests compare it too.
QList<double> quantities(shell::Db& db, const turnover::RegisterRequest& request) {
  shell::KeyedCursor cursor(db, turnover::goodsSource(request));
  QList<double> result;
  for (const shell::CursorRow& row : cursor.first(100)) result << row.values[5].toDouble();
  return result;
}

TEST(OperationsRegister, ListsPostedLinesOfTheFirmWarehouseAndCounterparty) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRegisterDocuments(db);
  struct Case {
    turnover::RegisterKind kind;
    bool byCounterparty;
    const char* counterparty;
    QList<double> quantities;
  };
  // Purchases lists receipts of kinds 0, 1 and 3 together, and Sales lists returns beside sales.
  // Firm F1 at warehouse 1 keeps 4, 1 and 3, in order of creation; restricting to P1 drops the 3,
  // which belongs to P2.
  const Case cases[] = {
      {turnover::RegisterKind::Purchases, false, "", {10, 1, 2, 7}},
      {turnover::RegisterKind::Purchases, true, "P2", {7}},
      {turnover::RegisterKind::Sales, false, "", {4, 1, 3}},
      {turnover::RegisterKind::Sales, true, "P1", {4, 1}},
  };
  for (const Case& c : cases) {
    turnover::RegisterRequest request;
    request.period = kApril;
    request.kind = c.kind;
    request.firmCode = QStringLiteral("F1");
    request.warehouse = 1;
    request.byCounterparty = c.byCounterparty;
    request.counterpartyCode = QString::fromLatin1(c.counterparty);
    EXPECT_EQ(quantities(db, request), c.quantities) << int(c.kind) << c.counterparty;
  }
}

// Pages read document by document hold the rows of the one sorted read, in
// its order, wherever a page ends: inside a document, at a document without
// lines, past a step of documents.
TEST(OperationsRegister, PagesInTheOrderOfCreationMatchTheSortedRead) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15).withWarehouse(1));
  // The remainders mix the conditions so that they fail in different combinations. Dates run from
  // 27 March to 5 May. A document gets d % 4 lines, so sales, the even ones, have none or two, and
  // receipts have one or three.
  for (int d = 0; d < 130; ++d) {
    DocumentRow row;
    row.date = QDate(2024, 4, 1).addDays(d % 40 - 5);  // some outside the period
    row.kind = d % 7 == 0 ? 1 : 0;
    row.warehouse = d % 5 == 0 ? 2 : 1;
    row.counterparty = d % 3 == 0 ? QStringLiteral("P2") : QStringLiteral("P1");
    // The quantity differs for every line, so a repeated or swapped row shows up: document 15
    // gives 150, 151 and 152.
    for (int l = 0; l < d % 4; ++l) row.lines.push_back(LineRow{1, double(d * 10 + l), 10, 15, 0, {}});
    d % 2 == 0 ? turnovertest::addSale(db, row) : turnovertest::addReceipt(db, row);
  }
  for (const turnover::RegisterKind kind : {turnover::RegisterKind::Sales, turnover::RegisterKind::Purchases})
    for (const bool byCounterparty : {false, true}) {
      turnover::RegisterRequest request;
      request.period = kApril;
      request.kind = kind;
      request.firmCode = QStringLiteral("F1");
      request.warehouse = 1;
      request.byCounterparty = byCounterparty;
      request.counterpartyCode = QStringLiteral("P2");
      // The reference is a single read; its limit of 10000 is far above the 193 lines written, so
      // nothing is cut off.
      shell::KeyedCursor sorted(db, turnover::goodsSource(request));
      const std::vector<shell::CursorRow> expected = sorted.first(10000);
      // Keeps the comparison from passing on nearly empty lists. Sales to P2, for example, come
      // from documents 6, 18, 54, 66, 102, 114 and 126 with two lines each, 14 rows.
      ASSERT_GT(expected.size(), 10u);
      // Sizes 1 and 7 end pages inside two-line sales, while 200 exceeds the 193 lines and takes
      // everything at once.
      for (const int page : {1, 2, 7, 200}) {
        turnover::GoodsPages pages(db, request);
        std::vector<shell::CursorRow> read = pages.first(page);
        // Stops when a page adds nothing, or once there are more rows than expected, so a page
        // that repeats itself cannot loop forever. When the counts match, one more page is still
        // requested, and it has to be empty.
        for (std::size_t before = 0; read.size() > before && read.size() < expected.size() + 1;) {
          before = read.size();
          // The call is evaluated once, before the body runs, so its reference into read is no
          // longer needed when push_back moves the storage.
          for (shell::CursorRow& row : pages.after(read.back().position, page)) read.push_back(std::move(row));
        }
        // Must be an ASSERT: the loop below indexes expected by the length of read.
        ASSERT_EQ(read.size(), expected.size()) << int(kind) << byCounterparty << page;
        for (std::size_t i = 0; i < read.size(); ++i) {
          EXPECT_EQ(read[i].values, expected[i].values) << int(kind) << byCounterparty << page << " row " << i;
          // Positions matter as much as values, since the next page is requested from the last
          // row's position.
          EXPECT_EQ(read[i].position, expected[i].position) << int(kind) << byCounterparty << page << " row " << i;
        }
      }
    }
}

TEST(OperationsRegister, SortByAColumnKeepsEveryCondition) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRegisterDocuments(db);
  turnover::RegisterRequest request;
  request.period = kApril;
  request.firmCode = QStringLiteral("F1");
  request.warehouse = 1;
  // The kind is left at its default, and the expected quantities are those of the sales. Sorting
  // by FKOL turns 4, 1, 3 into 1, 3, 4; losing a condition would let in one of 100 to 500.
  shell::KeyedCursor cursor(db, turnover::goodsSource(request, QStringLiteral("FKOL")));
  QList<double> sorted;
  for (const auto& row : cursor.first(100)) sorted << row.values[5].toDouble();
  EXPECT_EQ(sorted, (QList<double>{1, 3, 4}));
}

TEST(OperationsRegister, ItemTurnoverByKind) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRegisterDocuments(db);
  turnover::RegisterRequest request;
  request.period = kApril;
  request.firmCode = QStringLiteral("F1");
  request.warehouse = 1;
  // No counterparty is set, so P1 and P2 add up: purchased 10 + 7, written off 1 + 2 from kinds 1
  // and 3, sold 4 + 3.
  const turnover::ItemTurnover t = turnover::itemTurnover(db, request, 1);
  EXPECT_EQ(t.purchased, Currency::fromInt(17));
  EXPECT_EQ(t.writtenOff, Currency::fromInt(3));
  EXPECT_EQ(t.sold, Currency::fromInt(7));
  EXPECT_EQ(t.returned, Currency::fromInt(1));
  EXPECT_EQ(t.total(), Currency::fromInt(8));
  // Without lines the purchased amount tests false, yet total() can still be called and gives
  // zero.
  const turnover::ItemTurnover none = turnover::itemTurnover(db, request, 2);
  EXPECT_FALSE(none.purchased);
  EXPECT_TRUE(none.total().isZero());
}

TEST(OperationsRegister, HomeWarehouseOfTheFirstCardWithTheCode) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRegisterDocuments(db);
  testsupport::addGoods(db, testsupport::GoodsRow(3, QStringLiteral("Чай 2"), 15).withWarehouse(3).withCode("A12"));
  // The spaces around the code are ignored. A1 also begins A12, whose card was added later with
  // warehouse 3, and the earlier card wins. Part of a code is enough: B finds B1.
  EXPECT_EQ(turnover::homeWarehouseOfCode(db, QStringLiteral(" A1 ")), 1);
  EXPECT_EQ(turnover::homeWarehouseOfCode(db, QStringLiteral("B")), 2);
  EXPECT_FALSE(turnover::homeWarehouseOfCode(db, QStringLiteral("Z")));
}

TEST(OperationsRegister, CsvReadsBackQuotedInWindows1251) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15));
  DocumentRow d;
  d.date = QDate(2024, 4, 3);
  d.kind = 0;
  // The code contains the separator, so it must come out quoted. The sums are 1.5 × 10 = 15 and
  // 1.5 × 15.25 = 22.875, which the file shows without rounding to kopecks.
  d.lines = {LineRow{1, 1.5, 10, 15.25, 0, QStringLiteral("K;1")}};
  const QString number = turnovertest::addSale(db, d);
  // Puts quotes into the stored name, which the file has to double. The number returned by addSale
  // picks the line to change.
  db.exec(QStringLiteral("update TDDRASCHOD set FDESCR = ? where FNUMDOC = ?"),
          {QStringLiteral("Чай \"Утро\", 1,5 кг"), number});
  turnover::RegisterRequest request;
  request.period = kApril;
  request.firmCode = QStringLiteral("F1");
  request.warehouse = 1;
  auto decode = QStringDecoder("windows-1251");
  const QString text = decode(turnover::goodsCsv(db, request));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 2);
  // The four quoted headings are the ones with a space in them.
  EXPECT_EQ(lines[0],
            QStringLiteral("Номер;Дата;Время;Код;Товар;Кол-во;\"Цена з.\";\"Сумма з.\";\"Цена р.\";\"Сумма р.\""));
  // Numbers take the system's separator, as the spreadsheet that opens the file reads them.
  const QString numbers = QStringLiteral("1.5;10;15;15.25;22.875").replace(u'.', QLocale::system().decimalPoint());
  // The numbers are built apart from the rest: replacing the point throughout the line would also
  // alter the date 03.04.2024 where the system uses a comma.
  EXPECT_EQ(lines[1],
            QStringLiteral("%1;03.04.2024;10:00:00;\"K;1\";\"Чай \"\"Утро\"\", 1,5 кг\";").arg(number) + numbers);
}

TEST(OperationsRegister, MoneyViewByFirmNameAndClient) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  // The table name goes in through arg because a statement parameter cannot stand for an
  // identifier. FFIRM and FPOST hold names, which is what the money view filters by, where the
  // goods register uses codes.
  const auto order = [&](int fid, const char* table, const char* firm, const char* client, double sum) {
    db.exec(
        QStringLiteral("insert into %1 (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FPOST, "
                       "FSCLAD, FAVTOR, FFIO, FUD) values (?, 0, ?, ?, ?, ?, '10:00:00', ?, ?, 1, 'a', 'b', 0)")
            .arg(QString::fromLatin1(table)),
        {fid, QString::number(fid), sum, sum, QDate(2024, 4, 2), QString::fromUtf8(firm), QString::fromUtf8(client)});
  };
  order(1, "TKASSAP", "Магазин", "Иванов", 10);
  order(2, "TKASSAP", "Магазин", "Петров", 20);
  order(3, "TKASSAP", "Другая", "Иванов", 30);
  order(4, "TKASSAR", "Магазин", "Иванов", 40);
  struct Case {
    turnover::RegisterKind kind;
    bool byClient;
    QList<double> sums;
  };
  // Sales reads TKASSAP and Purchases reads TKASSAR. The 30 belongs to another firm and appears in
  // no case.
  const Case cases[] = {{turnover::RegisterKind::Sales, false, {10, 20}},
                        {turnover::RegisterKind::Sales, true, {10}},
                        {turnover::RegisterKind::Purchases, false, {40}}};
  for (const Case& c : cases) {
    turnover::RegisterRequest request;
    request.period = kApril;
    request.kind = c.kind;
    request.firmName = QStringLiteral("Магазин");
    request.warehouse = 1;
    request.byCounterparty = c.byClient;
    // Set in every case but used only with byCounterparty: the first case still lists the 20 from
    // Петров.
    request.counterpartyName = QStringLiteral("Иванов");
    shell::KeyedCursor cursor(db, turnover::moneySource(request));
    QList<double> sums;
    for (const auto& row : cursor.first(10)) sums << row.values[3].toDouble();
    EXPECT_EQ(sums, c.sums);
  }
}

// Services: clients 1 and 2, masters 5 and 6, groups 7 and 8.
void addServiceRows(shell::Db& db) {
  // The clients' balance is 100.5 + 20 = 120.5; the 999 of the deleted client must not enter it.
  db.exec(QStringLiteral("insert into TVIP (FID, FSHORTNAME, FUD, FSCHET) values (1, 'Анна', 0, 100.5)"));
  db.exec(QStringLiteral("insert into TVIP (FID, FSHORTNAME, FUD, FSCHET) values (2, 'Борис', 0, 20)"));
  db.exec(QStringLiteral("insert into TVIP (FID, FSHORTNAME, FUD, FSCHET) values (3, 'Удалён', 1, 999)"));
  db.exec(QStringLiteral("insert into TUSLUGA (FID, FDESCR, FGROUP, FCENA, FUD) values (11, 'Стрижка', 7, 300, 0)"));
  db.exec(QStringLiteral("insert into TUSLUGA (FID, FDESCR, FGROUP, FCENA, FUD) values (12, 'Бритьё', 8, 150, 0)"));
  struct Doc {
    int id, client, master, ko;
    QDate date;
    std::vector<std::pair<int, double>> lines;
  };
  // Document 2 charges 280 for a service whose card says 300, so the totals show that the line's
  // price counts. Document 4 falls after the period.
  const Doc docs[] = {
      {1, 1, 5, 1, QDate(2024, 4, 1), {{11, 300}, {12, 150.25}}},
      {2, 2, 6, 2, QDate(2024, 4, 15), {{11, 280}}},
      {3, 1, 6, 3, QDate(2024, 4, 30), {{12, 150}}},
      {4, 2, 5, 1, QDate(2024, 5, 1), {{11, 999}}},
  };
  // Runs on across documents, because it supplies the key of every service line.
  int line = 0;
  for (const Doc& d : docs) {
    double sum = 0;
    for (const auto& [service, price] : d.lines) {
      db.exec(QStringLiteral("insert into TDDUSLUGA (FID, FNUMDOC, FUSLUGA, FDATE, FDESCR, FCENA, FCLIENT, FMAST) "
                             "values (?, ?, ?, ?, (select FDESCR from TUSLUGA where FID = ?), ?, ?, ?)"),
              {++line, d.id, service, d.date, service, price, d.client, d.master});
      sum += price;
    }
    // The header follows its lines because its sum is known only then. FKO is written here and not
    // on the lines.
    db.exec(QStringLiteral("insert into TJUSLUGA (FID, FCLIENT, FDATE, FTIME, FSUM, FKO, FMAST) values (?, ?, ?, "
                           "'09:00:00', ?, ?, ?)"),
            {d.id, d.client, d.date, sum, d.ko, d.master});
  }
}

TEST(ServicesReport, FiltersTotalAndCount) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addServiceRows(db);
  struct Case {
    const char* name;
    bool byClient, byMaster, byGroups;
    QList<int> groups;
    turnover::ServicesOrder order;
    const char* total;
    qint64 count;
  };
  // April has four lines: 300 + 150.25 + 280 + 150 = 880.25. By service, document 2 with FKO 2
  // drops out, leaving 450.25 + 150 = 600.25. Filtering by groups with none ticked gives nothing,
  // not everything.
  const Case cases[] = {
      {"all", false, false, false, {}, turnover::ServicesOrder::ByNumber, "880.25", 4},
      {"client 1", true, false, false, {}, turnover::ServicesOrder::ByNumber, "600.25", 3},
      {"master 6", false, true, false, {}, turnover::ServicesOrder::ByNumber, "430", 2},
      {"client 1 and master 6", true, true, false, {}, turnover::ServicesOrder::ByNumber, "150", 1},
      {"group 8", false, false, true, {8}, turnover::ServicesOrder::ByNumber, "300.25", 2},
      {"no group ticked", false, false, true, {}, turnover::ServicesOrder::ByNumber, "0", 0},
      {"by service: cash and card only", false, false, false, {}, turnover::ServicesOrder::ByService, "600.25", 3},
  };
  for (const Case& c : cases) {
    turnover::ServicesRequest request;
    request.period = kApril;
    request.byClient = c.byClient;
    // Client and master are filled in for every case; the flags alone decide whether they restrict
    // the result.
    request.client = 1;
    request.byMaster = c.byMaster;
    request.master = 6;
    request.byGroups = c.byGroups;
    request.groups = c.groups;
    request.order = c.order;
    const auto totals = turnover::servicesTotals(db, request);
    EXPECT_EQ(totals.total, *Currency::parse(QString::fromLatin1(c.total))) << c.name;
    EXPECT_EQ(totals.count, c.count) << c.name;
    // The list and the totals are separate calls and must agree on the number of lines.
    shell::KeyedCursor cursor(db, turnover::servicesSource(request));
    EXPECT_EQ(static_cast<qint64>(cursor.first(100).size()), c.count) << c.name;
  }
  EXPECT_EQ(turnover::clientsBalance(db), *Currency::parse(QStringLiteral("120.5")));
  // The group is the number at the start of the item's text, after any space; text without one
  // gives no group.
  EXPECT_EQ(turnover::serviceGroupOfItem(QStringLiteral(" 7 Стрижки")), 7);
  EXPECT_FALSE(turnover::serviceGroupOfItem(QStringLiteral("Стрижки")));
}

TEST(ServicesReport, ServicesInAPeriodAndTheirClients) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addServiceRows(db);
  // One row per service, by name: Бритьё has 150.25 + 150, Стрижка has 300 + 280.
  const auto all = turnover::servicesInPeriod(db, kApril);
  ASSERT_EQ(all.rows.size(), 2u);
  EXPECT_EQ(all.rows[0].name, QStringLiteral("Бритьё"));
  EXPECT_EQ(all.rows[0].count, 2);
  EXPECT_EQ(all.rows[0].sum, *Currency::parse(QStringLiteral("300.25")));
  EXPECT_EQ(all.rows[1].count, 2);
  EXPECT_EQ(all.total, *Currency::parse(QStringLiteral("880.25")));
  // The last argument is the client. Client 2 keeps the 280 of April; the 999 of May stays out.
  const auto ofClient = turnover::servicesInPeriod(db, kApril, 2);
  ASSERT_EQ(ofClient.rows.size(), 1u);
  EXPECT_EQ(ofClient.total, Currency::fromInt(280));
  const auto clients = turnover::serviceClients(db, kApril, 11);
  ASSERT_EQ(clients.size(), 2u);
  EXPECT_EQ(clients[0].name, QStringLiteral("Анна"));
  EXPECT_EQ(clients[1].name, QStringLiteral("Борис"));
}

}  // namespace
