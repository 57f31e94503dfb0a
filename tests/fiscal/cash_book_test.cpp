// The cash book writer: the order row and the book row of each kind of cash document, the running balance, the
// links to the paid document, a failure that writes nothing, and two workstations writing at once.
#include "fiscal/cash_book.h"
#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "support/cash_rows.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using fiscal::CashDirection;
using fiscal::CashDocument;
using fiscal::PaidDocument;
using shell::Currency;
using shell::Db;

// Builds the document the tests start from, on one fixed date; the amount is decimal text turned
// into money, so kopecks such as 99.99 are written as they are meant. Each test then sets the
// fields it is about.
CashDocument document(CashDirection direction, const char* amount) {
  CashDocument d = testsupport::cashDocument(direction, money(amount), QDate(2026, 12, 12));
  d.firmName = QStringLiteral("Моя фирма с длинным именем");  // longer than the book row's firm code
  return d;
}

// A row of a table as "col|col|...", the amounts as the database holds them.
std::string row(Db& db, const QString& sql, const QVariantList& values) {
  // Reads the first row of the result and ignores the rest, so a query has to pick out its row by
  // key, by order or by being the only one.
  QSqlQuery q = db.exec(sql, values);
  // A query that finds no row gives "none", which differs from a row whose cells are all null.
  if (!Db::next(q)) return "none";
  QStringList cells;
  for (int i = 0; i < q.record().count(); ++i)
    cells << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString().trimmed());
  // Nulls have been spelled out and the padding of fixed-width columns trimmed, so an expected row
  // can be typed as plain text.
  return text(cells.join(u'|'));
}

// One kind of cash document and what it must leave in both tables. The expected rows end before
// fnumdoc, because the test appends the order key, known only after the write.
struct CashCase {
  const char* name;
  CashDirection direction;
  bool card;
  // Changes the sign of the book row's fsumdoc and nothing else: an outflow of 300 lowers 1200 to
  // 900 and is stored as -300, while an outflow by hand of 1500 stays 1500 although it takes the
  // balance to -300.
  bool saleReturn;  // negated in the book
  const char* amount;
  const char* expectedBalance;  // after a book standing at 1200
  const char* orderRow;         // fsumdoc|fitogo|fbeznal|fz|ffio
  const char* bookRow;          // fsumdoc|fitogo|foborot|ffirm|fpost
};

// Each kind written with its book row at once, and with the book row waiting
// for its balance until the book is settled.
class CashKinds : public testing::TestWithParam<std::tuple<CashCase, bool>> {};

// Runs each kind against a fresh database whose book stands at 1200. The balance expected is the
// same whether the book row is written at once or waits; what differs is when the row appears in
// tkassa.
TEST_P(CashKinds, WriteTheirRowsAndBalance) {
  const CashCase& c = std::get<0>(GetParam());
  const bool deferred = std::get<1>(GetParam());
  testsupport::TestDatabase database;
  Db& db = database.db();
  CashDocument opening = document(CashDirection::Receipt, "1200");
  fiscal::writeCashDocument(db, opening);

  CashDocument d = document(c.direction, c.amount);
  d.card = c.card;
  d.negativeInBook = c.saleReturn;
  d.typedName = QStringLiteral("Иванов");
  d.deferBalance = deferred;
  const fiscal::WrittenCash written = fiscal::writeCashDocument(db, d);
  // A waiting document already reports the balance it would have, and cashBalance counts it too,
  // so the next two checks need no branch on deferred.
  EXPECT_EQ(written.balance, money(c.expectedBalance));
  EXPECT_EQ(fiscal::cashBalance(db), money(c.expectedBalance));
  // While the document waits, tkassa holds only the opening row.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tkassa")).toInt(), deferred ? 1 : 2);
  // Returns how many waiting rows were given their place, hence 0 when the row was written at
  // once.
  EXPECT_EQ(fiscal::settleCashBook(db), deferred ? 1 : 0);
  EXPECT_EQ(fiscal::cashBalance(db), money(c.expectedBalance));

  // Receipts and outflows keep their order rows in separate tables; the book row goes to tkassa
  // for both.
  const QString table = c.direction == CashDirection::Receipt ? QStringLiteral("tkassap") : QStringLiteral("tkassar");
  // The order row carries its own key as its number: fnumdoc must equal fid.
  EXPECT_EQ(
      row(db, QStringLiteral("select fsumdoc, fitogo, fbeznal, fz, ffio, fnumdoc from %1 where fid = ?").arg(table),
          {written.orderKey}),
      std::string(c.orderRow) + "|" + std::to_string(written.orderKey));
  // A waiting document returns no usable book key, so its row is found as the newest in tkassa,
  // where settling has just put it. Its fnumdoc must be the order key, which ties the book to the
  // order.
  EXPECT_EQ(row(db, QStringLiteral("select fsumdoc, fitogo, foborot, ffirm, fpost, fnumdoc from tkassa where fid = ?"),
                {deferred ? db.scalar(QStringLiteral("select max(fid) from tkassa")).toInt() : written.bookKey}),
            std::string(c.bookRow) + "|" + std::to_string(written.orderKey));
}

// Five kinds, each with both values of the deferral flag, make ten tests.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CashKinds,
    testing::Combine(testing::Values(CashCase{"sale_cash", CashDirection::Receipt, false, false, "500", "1700",
                                              "500|1700|null|0|Иванов", "500|1700|Приход|1|0"},
                                     CashCase{"sale_card", CashDirection::Receipt, true, false, "99.99", "1299.99",
                                              "99.99|1299.99|1|0|Иванов", "99.99|1299.99|Приход|1|0"},
                                     CashCase{"return_cash", CashDirection::Outflow, false, true, "300", "900",
                                              "300|900|null|0|Иванов", "-300|900|Расход|1|0"},
                                     CashCase{"return_card", CashDirection::Outflow, true, true, "0.01", "1199.99",
                                              "0.01|1199.99|1|0|Иванов", "-0.01|1199.99|Расход|1|0"},
                                     CashCase{"outflow_by_hand", CashDirection::Outflow, false, false, "1500", "-300",
                                              "1500|-300|null|0|Иванов", "1500|-300|Расход|1|0"}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<CashCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_settled_later" : "_at_once");
    });

// Book rows waiting for their balance take their places in the order they
// are settled; a row written at once meanwhile chains from the book as it
// stands, and the waiting rows follow it.
TEST(CashBook, RowsWaitingForTheirBalanceChainWhenSettled) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  fiscal::writeCashDocument(db, document(CashDirection::Receipt, "1000"));
  CashDocument waiting = document(CashDirection::Receipt, "100.01");
  waiting.deferBalance = true;
  const fiscal::WrittenCash first = fiscal::writeCashDocument(db, waiting);
  // Provisional: 1000 + 100.01, as if nothing else were written before settling.
  EXPECT_EQ(first.balance, money("1100.01"));
  // Zero stands for a book row that does not exist yet.
  EXPECT_EQ(first.bookKey, 0);
  // Chains from 1000, the newest row in the book, and not from the provisional 1100.01: 1000 - 50
  // = 950.
  EXPECT_EQ(fiscal::writeCashDocument(db, document(CashDirection::Outflow, "50")).balance, money("950"));
  // The balance adds what waits to the newest book row: 950 + 100.01.
  EXPECT_EQ(fiscal::cashBalance(db), money("1050.01"));
  CashDocument returned = document(CashDirection::Outflow, "0.02");
  returned.deferBalance = true;
  returned.negativeInBook = true;
  const fiscal::WrittenCash second = fiscal::writeCashDocument(db, returned);
  EXPECT_EQ(second.balance, money("1049.99"));
  db.commit();

  EXPECT_EQ(fiscal::settleCashBook(db), 2);
  // Settling again finds nothing waiting, so a repeated call cannot enter a row twice.
  EXPECT_EQ(fiscal::settleCashBook(db), 0);
  QSqlQuery book = db.exec(QStringLiteral("select fsumdoc, fitogo, fnumdoc from tkassa order by fid"));
  QStringList rows;
  while (Db::next(book))
    rows << book.value(0).toString() + u'/' + book.value(1).toString() + u'/' + book.value(2).toString().trimmed();
  // The keys of the 1000 and 50 orders were not kept, so they are looked up as the lowest key of
  // their tables, each being the first order of its direction.
  EXPECT_EQ(rows.join(u' ').toStdString(), QStringLiteral("1000/1000/%1 50/950/%2 100.01/1050.01/%3 -0.02/1049.99/%4")
                                               .arg(db.scalar(QStringLiteral("select min(fid) from tkassap")).toInt())
                                               .arg(db.scalar(QStringLiteral("select min(fid) from tkassar")).toInt())
                                               .arg(first.orderKey)
                                               .arg(second.orderKey)
                                               .toStdString());
  // The order rows get the balance of their place.
  EXPECT_EQ(row(db, QStringLiteral("select fitogo from tkassap where fid = ?"), {first.orderKey}), "1050.01");
  // This one keeps the figure it was first given, since nothing was written between it and the
  // settling.
  EXPECT_EQ(row(db, QStringLiteral("select fitogo from tkassar where fid = ?"), {second.orderKey}), "1049.99");
  EXPECT_EQ(fiscal::cashBalance(db), money("1049.99"));
}

TEST(CashBook, BalanceChainsFromTheNewestRowOfEitherDirection) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  // An empty book stands at zero.
  EXPECT_EQ(fiscal::cashBalance(db), Currency());
  // The first document of an empty book: minus its amount for an outflow.
  EXPECT_EQ(fiscal::writeCashDocument(db, document(CashDirection::Outflow, "200")).balance, money("-200"));
  EXPECT_EQ(fiscal::writeCashDocument(db, document(CashDirection::Receipt, "1400")).balance, money("1200"));
  EXPECT_EQ(fiscal::writeCashDocument(db, document(CashDirection::Receipt, "500")).balance, money("1700"));
  EXPECT_EQ(fiscal::writeCashDocument(db, document(CashDirection::Outflow, "300")).balance, money("1400"));
  // Balances are stored, never recomputed: deleting the first rows leaves the others as they were.
  db.exec(QStringLiteral("delete from tkassa where fid < 3"));
  // Rows 3 and 4 remain, with amounts 500 and 300. A balance summed from them would be 200; the
  // stored one is still 1400.
  EXPECT_EQ(fiscal::cashBalance(db), money("1400"));
  EXPECT_EQ(row(db, QStringLiteral("select first 1 fitogo from tkassa order by fid"), {}), "1700");
}

// The journal rows have keys of their own (7 and 8) and name their document by number in fnumdoc,
// so a link made through the wrong column would miss them.
TEST(CashBook, LinksThePaidSaleOrPurchase) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  db.exec(QStringLiteral("insert into tdraschod (fid) values (41)"));
  db.exec(QStringLiteral("insert into tjraschod (fid, fnumdoc) values (7, '41')"));
  db.exec(QStringLiteral("insert into tdprichod (fid) values (42)"));
  db.exec(QStringLiteral("insert into tjprichod (fid, fnumdoc) values (8, '42')"));

  CashDocument sale = document(CashDirection::Receipt, "10");
  sale.paid = PaidDocument::Sale;
  sale.documentKey = 41;
  const int saleOrder = fiscal::writeCashDocument(db, sale).orderKey;
  CashDocument purchase = document(CashDirection::Outflow, "20");
  purchase.paid = PaidDocument::Purchase;
  purchase.documentKey = 42;
  const int purchaseOrder = fiscal::writeCashDocument(db, purchase).orderKey;

  // The sale and the purchase keep the order key in differently named columns, fporder and
  // frorder; both journals use fdockass.
  EXPECT_EQ(row(db, QStringLiteral("select fporder from tdraschod where fid = 41"), {}), std::to_string(saleOrder));
  EXPECT_EQ(row(db, QStringLiteral("select fdockass from tjraschod where fid = 7"), {}), std::to_string(saleOrder));
  EXPECT_EQ(row(db, QStringLiteral("select frorder from tdprichod where fid = 42"), {}), std::to_string(purchaseOrder));
  EXPECT_EQ(row(db, QStringLiteral("select fdockass from tjprichod where fid = 8"), {}), std::to_string(purchaseOrder));
  // The link also runs back: the book row holds the key of the paid document.
  EXPECT_EQ(row(db, QStringLiteral("select fdocsclad from tkassa where fnumdoc = ?"), {QString::number(saleOrder)}),
            "41");
}

TEST(CashBook, AFailureWritesNothing) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  fiscal::writeCashDocument(db, document(CashDirection::Receipt, "100"));
  CashDocument bad = document(CashDirection::Receipt, "50");
  bad.firmCode = QStringLiteral("a code longer than twelve");  // the book row refuses it, after the order row
  EXPECT_THROW(fiscal::writeCashDocument(db, bad), shell::DbError);
  // Committing after the failure would make permanent anything the refused write had left in the
  // transaction, such as its order row; the counts below then show only the first document.
  db.commit();
  EXPECT_EQ(row(db, QStringLiteral("select count(*) from tkassap"), {}), "1");
  EXPECT_EQ(row(db, QStringLiteral("select count(*) from tkassa"), {}), "1");
  EXPECT_EQ(fiscal::cashBalance(db), money("100"));
}

TEST(CashBook, AmountsBeyondTheLimitAreRefusedAndWideNamesCut) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  fiscal::writeCashDocument(db, document(CashDirection::Receipt, "99999999999.99"));
  // Neither the amount nor the balance after it may leave what the book holds to the kopeck.
  for (const auto& [direction, amount] :
       {std::pair{CashDirection::Receipt, "0.01"}, std::pair{CashDirection::Outflow, "100000000000"},
        std::pair{CashDirection::Receipt, "92233720368547"}}) {
    // Each amount meets the limit differently. The receipt of 0.01 is small, but would raise the
    // balance to 100000000000. The outflow of 100000000000 would leave only -0.01, so there the
    // amount itself is refused.
    try {
      fiscal::writeCashDocument(db, document(direction, amount));
      ADD_FAILURE() << amount << " was written";
    } catch (const shell::DbError& error) {
      EXPECT_TRUE(error.text().contains(QStringLiteral("больше допустимого 99999999999.9999"))) << text(error.text());
    }
  }
  EXPECT_EQ(row(db, QStringLiteral("select count(*) from tkassa"), {}), "1");
  EXPECT_EQ(fiscal::cashBalance(db), money("99999999999.99"));

  // Brings the balance to 99999999999 exactly, which is why the expected text has no decimals.
  CashDocument wide = document(CashDirection::Outflow, "0.99");
  wide.firmName = QString(300, u'Ф');
  wide.counterpartyName = QString(300, u'П');
  wide.author = QString(100, u'А');
  wide.typedName = QString(300, u'И');
  fiscal::writeCashDocument(db, wide);
  // Over-long names are cut to their column, unlike the firm code, which makes the write fail.
  // Lengths are counted in characters, not bytes, which matters for Cyrillic. The refused outflow
  // left no order row, so this is the only one in tkassar.
  EXPECT_EQ(row(db,
                QStringLiteral("select char_length(ffirm), char_length(fpost), char_length(favtor), "
                               "char_length(ffio), fitogo from tkassar"),
                {}),
            "200|200|80|250|99999999999");
}

// Two connections to one database stand for the two desks.
TEST(CashBook, TwoDesksNeverChainFromTheSameBalance) {
  testsupport::TestDatabase database;
  Db& first = database.db();
  fiscal::writeCashDocument(first, document(CashDirection::Receipt, "1000"));
  // Without this commit the second connection would not see the 1000.
  first.commit();
  Db second;
  shell::ConnectionParams params;
  params.databaseName = database.path();
  params.password = QStringLiteral("quartzfog");
  second.open(params);

  // Both desks have begun; the first writes a receipt and commits.
  EXPECT_EQ(fiscal::cashBalance(second), money("1000"));
  fiscal::writeCashDocument(first, document(CashDirection::Receipt, "200"));
  first.commit();

  // The second desk's transaction began at 1000: chaining from that would
  // give 1050 and lose the 200; it chains from what the first committed.
  EXPECT_EQ(fiscal::writeCashDocument(second, document(CashDirection::Receipt, "50")).balance, money("1250"));
  // The first desk can count this row only once it is committed: 1000, 200 and 50 make three.
  second.commit();
  EXPECT_EQ(row(first, QStringLiteral("select count(*) from tkassa"), {}), "3");
}

}  // namespace
