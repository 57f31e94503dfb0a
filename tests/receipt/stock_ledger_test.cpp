// The stock ledger in the delivered database: the running balance FITOGO that
// the insert trigger fills, and the stock procedures, against balances
// worked out by hand for two goods in two warehouses.

#include "shell/currency.h"
#include "shell/db.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QSqlQuery>
#include <QTime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using shell::Currency;
using shell::Db;

QString rightTrimmed(QString s) {
  while (s.endsWith(u' ')) s.chop(1);
  return s;
}

constexpr int kMain = 0;  // the seeded warehouse
constexpr int kShop = 2;

constexpr int kCheese = 1;        // group 10
constexpr int kSausage = 2;       // group 20, a 400-character name
constexpr int kUnmoved = 3;       // in the catalogue, never in the ledger
constexpr int kUncatalogued = 9;  // in the ledger only: its card was deleted

const QString& sausageName() {
  static const QString name = [] {
    QString s;
    while (s.size() < 399) s += QStringLiteral("Колбаса «Докторская» варёная, в/с, ГОСТ 23670-2019; ");
    s.truncate(399);
    return s + u'!';
  }();
  return name;
}

struct Goods {
  int key;
  int group;
  QString name;
  const char* article;
};

const std::vector<Goods>& catalogue() {
  static const std::vector<Goods> goods = {
      {kCheese, 10, QStringLiteral("Сыр «Российский» 45%"), "ART-1"},
      {kSausage, 20, sausageName(), "ART-2"},
      {kUnmoved, 10, QStringLiteral("Масло сливочное"), "ART-3"},
  };
  return goods;
}

const Goods* findGoods(int key) {
  for (const Goods& g : catalogue())
    if (g.key == key) return &g;
  return nullptr;
}

// FCODEDOC: 1 receipt-table document, 2 sale, 3 stocktaking, 5 posting, 7 transfer out, 13 repricing.
// FKODOB: 1 in, 2 out, 0 neither.
struct LedgerRow {
  int key;
  int day;  // of March 2026
  int goods;
  int warehouse;
  int codeDoc;
  int direction;
  const char* quantity;
  const char* purchasePrice;
  const char* retailPrice;
  const char* balance;  // worked out by hand
};

// In key order, the order of posting; dates are not in order.
const std::vector<LedgerRow>& ledger() {
  static const std::vector<LedgerRow> rows = {
      {10, 1, kCheese, kMain, 1, 1, "10", "50.25", "80.10", "10"},       // purchase
      {20, 2, kSausage, kMain, 1, 1, "5.5", "100.50", "150.75", "5.5"},  // purchase
      {30, 3, kCheese, kShop, 5, 1, "4", "50.25", "80.10", "4"},         // posting
      {40, 5, kCheese, kMain, 2, 2, "3", "50.25", "80.10", "7"},         // sale
      {50, 6, kCheese, kMain, 3, 2, "2", "50.25", "80.10", "5"},         // stocktaking shortage
      {60, 9, kCheese, kMain, 1, 1, "6", "52.50", "84.00", "11"},        // purchase
      {70, 7, kCheese, kMain, 1, 2, "1", "52.50", "84.00", "10"},        // write-off dated before 60
      {80, 15, kSausage, kMain, 13, 0, "0", "110.40", "160.20", "5.5"},  // repricing
      {90, 16, kCheese, kShop, 3, 1, "3", "50.25", "80.10", "7"},        // stocktaking surplus
      {100, 20, kCheese, kMain, 3, 0, "0", "52.50", "84.00", "10"},      // stocktaking, no difference
      {110, 18, kSausage, kMain, 2, 1, "0.5", "110.40", "160.20", "6"},  // return at the cash desk
      {120, 26, kCheese, kMain, 2, 2, "15", "52.50", "84.00", "-5"},     // sale beyond the stock
      {130, 22, kCheese, kMain, 1, 1, "4", "53.00", "85.00", "-1"},      // purchase dated before 120
      {140, 28, kSausage, kShop, 7, 2, "2", "110.40", "160.20", "-2"},   // transfer out of nothing
      {150, 4, kUncatalogued, kShop, 1, 1, "2", "10.00", "15.00", "2"},  // purchase
  };
  return rows;
}

const LedgerRow& ledgerRow(int key) {
  for (const LedgerRow& row : ledger())
    if (row.key == key) return row;
  throw std::logic_error("no such ledger row");
}

QDate march(int day) { return QDate(2026, 3, day); }

class StockLedger : public testing::Test {
 protected:
  void SetUp() override {
    db.exec(QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (?, ?, ?, '')"),
            {kShop, QString::number(kShop), QStringLiteral("Магазин")});
    for (int group : {10, 20})
      db.exec(QStringLiteral("insert into tpgroup (fid, fkod, fdescr) values (?, ?, ?)"),
              {group, QString::number(group), QStringLiteral("Группа ") + QString::number(group)});
    for (const Goods& g : catalogue())
      db.exec(
          QStringLiteral("insert into tnomenkl (fid, fkod, fgroup, fdescr, fshkod2, fud) values (?, ?, ?, ?, ?, 0)"),
          {g.key, QString::number(g.key), g.group, g.name, QString::fromLatin1(g.article)});
    for (const LedgerRow& row : ledger())
      insertRow(row.key, march(row.day), row.goods, row.warehouse, row.codeDoc, row.direction, row.quantity,
                row.purchasePrice, row.retailPrice);
  }

  // As a document writer does: every column but FITOGO.
  void insertRow(int key, const QDate& date, int goods, int warehouse, int codeDoc, int direction, const char* quantity,
                 const char* purchasePrice = "0", const char* retailPrice = "0") {
    const Currency kol = money(quantity);
    const Currency cz = money(purchasePrice);
    const Currency cr = money(retailPrice);
    db.exec(QStringLiteral("insert into tostatok (fid, fnumdoc, fdate, ftime, ftovar, fkol, fup, fcenaz, fcenar, "
                           "fsumzs, fsumrs, fns, fsclad, fpfirm, fkodob, fcodedoc) "
                           "values (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 1, ?, ?, ?, ?)"),
            {key, QString::number(key), date, QTime(12, 30), goods, kol.toVariant(), cz.toVariant(), cr.toVariant(),
             (kol * cz).toVariant(), (kol * cr).toVariant(), warehouse, QStringLiteral("1"), direction, codeDoc});
  }

  Currency storedBalance(int key) {
    return Currency::fromVariant(db.scalar(QStringLiteral("select fitogo from tostatok where fid=?"), {key}));
  }

  // The program's current-balance read: the newest row by key, no row reads as 0.
  Currency currentBalance(int goods, int warehouse) {
    return Currency::fromVariant(
        db.scalar(QStringLiteral("select fitogo from tostatok where ftovar=? and fsclad=? order by fid desc"),
                  {goods, warehouse}));
  }

  testsupport::TestDatabase database;
  Db& db = database.db();
};

TEST_F(StockLedger, EveryRowCarriesTheBalanceAfterIt) {
  for (const LedgerRow& row : ledger()) EXPECT_EQ(storedBalance(row.key), money(row.balance)) << "row " << row.key;
}

TEST_F(StockLedger, CurrentBalanceIsTheNewestRowByKeyPerWarehouse) {
  struct Case {
    int goods;
    int warehouse;
    const char* balance;
  };
  const Case cases[] = {
      {kCheese, kMain, "-1"},  // row 130, although row 120 has the later date
      {kCheese, kShop, "7"},       {kSausage, kMain, "6"}, {kSausage, kShop, "-2"},
      {kUncatalogued, kShop, "2"}, {kUnmoved, kMain, "0"}, {kCheese, 5, "0"},  // never moved there
  };
  for (const Case& c : cases)
    EXPECT_EQ(currentBalance(c.goods, c.warehouse), money(c.balance)) << "goods " << c.goods << " in " << c.warehouse;
  EXPECT_FALSE(db.scalar(QStringLiteral("select fitogo from tostatok where ftovar=? and fsclad=? order by fid desc"),
                         {kUnmoved, kMain})
                   .isValid());
}

TEST_F(StockLedger, ARowBelowExistingKeysTakesThePredecessorByKey) {
  // The ledger trimming inserts opening rows with keys counted down below rows already there.
  struct Case {
    int key;
    int goods;
    int warehouse;
    int direction;
    const char* quantity;
    const char* balance;
  };
  const Case cases[] = {
      {45, kCheese, kMain, 1, "100", "107"},  // after row 40 (7), not the newest row 130
      {25, kSausage, kShop, 1, "3", "3"},     // the only other row of it there, 140, lies above
      {5, kCheese, kShop, 2, "1", "-1"},      // nothing below
  };
  for (const Case& c : cases) insertRow(c.key, march(1), c.goods, c.warehouse, 3, c.direction, c.quantity);
  for (const Case& c : cases) EXPECT_EQ(storedBalance(c.key), money(c.balance)) << "row " << c.key;
}

TEST_F(StockLedger, TheDatabaseAlwaysComputesTheBalance) {
  // A NULL balance would blank every later balance of the goods in that warehouse.
  struct Case {
    int key;
    QVariant quantity;
    QVariant direction;
    QVariant suppliedBalance;
    const char* balance;
  };
  const Case cases[] = {
      {161, QVariant(), 1, QVariant(), "-1"},                           // no quantity: nothing moves
      {162, money("2").toVariant(), QVariant(), QVariant(), "-1"},      // no direction: nothing moves
      {163, money("1").toVariant(), 1, money("999").toVariant(), "0"},  // a supplied value is not taken
  };
  for (const Case& c : cases) {
    db.exec(QStringLiteral("insert into tostatok (fid, fnumdoc, fdate, ftime, ftovar, fkol, fns, fsclad, fkodob, "
                           "fcodedoc, fitogo) values (?, ?, ?, ?, ?, ?, 1, ?, ?, 1, ?)"),
            {c.key, QString::number(c.key), march(30), QTime(9, 0), kCheese, c.quantity, kMain, c.direction,
             c.suppliedBalance});
    EXPECT_EQ(storedBalance(c.key), money(c.balance)) << "row " << c.key;
    EXPECT_EQ(
        db.scalar(QStringLiteral("select count(*) from tostatok where fid=? and fitogo is null"), {c.key}).toInt(), 0)
        << "row " << c.key;
  }
}

TEST_F(StockLedger, ARewrittenBalanceIsKeptAndTheChainGoesOnFromIt) {
  // The balance repair and the trimming rewrite FITOGO; maintenance moves rows between warehouses.
  db.exec(QStringLiteral("update tostatok set fitogo=? where fid=?"), {money("42.5").toVariant(), 130});
  db.exec(QStringLiteral("update tostatok set fsclad=?, fkol=? where fid=?"), {5, money("16").toVariant(), 120});
  EXPECT_EQ(storedBalance(130), money("42.5"));
  EXPECT_EQ(storedBalance(120), money("-5"));

  insertRow(160, march(30), kCheese, kMain, 2, 2, "0.5");
  EXPECT_EQ(storedBalance(160), money("42"));
}

// ---- stock on a date through the procedures ----

struct Expected {
  int warehouse;
  int goods;
  int newestKey;  // the goods' newest row in the warehouse up to the date
  const char* balance;
};

struct StockCall {
  const char* name;
  const char* sql;
  // Dates go in as QDate: the driver reads text bound to a DATE marker as an
  // ISO date and turns 'dd.mm.yyyy' into 17.11.1858 without an error. The
  // program's 'dd.mm.yyyy' text works when the marker itself is typed as text.
  QVariantList values;
  std::vector<Expected> expected;
};
void PrintTo(const StockCall& call, std::ostream* os) { *os << call.name; }

const QDate kMiddle = march(15);
const QDate kEnd = march(31);
const QDate kBefore = QDate(2026, 2, 28);
const QString kFirm = QStringLiteral("1");

const char* const kA = "select * from SP_GETOSTATOK_A(?, ?, ?)";
const char* const kO = "select * from SP_GETOSTATOK_O(?)";
const char* const kGA = "select * from SP_GETOSTATOK_GA(?, ?, ?, ?)";

// Balances by hand. On 15.03 row 80 (dated that day) counts; row 70 is newer
// than row 60 though dated earlier. Goods without a card still appear.
std::vector<StockCall> stockCalls() {
  return {
      {"A_Main_Middle", kA, {kFirm, kMain, kMiddle}, {{kMain, kCheese, 70, "10"}, {kMain, kSausage, 80, "5.5"}}},
      {"A_Shop_Middle", kA, {kFirm, kShop, kMiddle}, {{kShop, kCheese, 30, "4"}, {kShop, kUncatalogued, 150, "2"}}},
      {"A_Main_End", kA, {kFirm, kMain, kEnd}, {{kMain, kCheese, 130, "-1"}, {kMain, kSausage, 110, "6"}}},
      {"A_Shop_End",
       kA,
       {kFirm, kShop, kEnd},
       {{kShop, kCheese, 90, "7"}, {kShop, kSausage, 140, "-2"}, {kShop, kUncatalogued, 150, "2"}}},
      {"A_Main_BeforeAnyRow", kA, {kFirm, kMain, kBefore}, {}},
      {"O_Middle_AsText",
       "select * from SP_GETOSTATOK_O(cast(? as varchar(10)))",
       {QStringLiteral("15.03.2026")},
       {{kMain, kCheese, 70, "10"},
        {kMain, kSausage, 80, "5.5"},
        {kShop, kCheese, 30, "4"},
        {kShop, kUncatalogued, 150, "2"}}},
      {"O_Middle",
       kO,
       {kMiddle},
       {{kMain, kCheese, 70, "10"},
        {kMain, kSausage, 80, "5.5"},
        {kShop, kCheese, 30, "4"},
        {kShop, kUncatalogued, 150, "2"}}},
      {"O_End",
       kO,
       {kEnd},
       {{kMain, kCheese, 130, "-1"},
        {kMain, kSausage, 110, "6"},
        {kShop, kCheese, 90, "7"},
        {kShop, kSausage, 140, "-2"},
        {kShop, kUncatalogued, 150, "2"}}},
      {"GA_Main_Group20_Middle", kGA, {kFirm, kMain, 20, kMiddle}, {{kMain, kSausage, 80, "5.5"}}},
      {"GA_Shop_Group10_End", kGA, {kFirm, kShop, 10, kEnd}, {{kShop, kCheese, 90, "7"}}},
      {"GA_Shop_Group20_Middle", kGA, {kFirm, kShop, 20, kMiddle}, {}},
  };
}

class StockOnADate : public StockLedger, public testing::WithParamInterface<StockCall> {};

TEST_P(StockOnADate, GivesTheHandComputedBalances) {
  const StockCall& call = GetParam();
  std::map<std::pair<int, int>, const Expected*> expected;
  for (const Expected& e : call.expected) expected[{e.warehouse, e.goods}] = &e;

  QSqlQuery q = db.exec(QString::fromLatin1(call.sql), call.values);
  int rows = 0;
  while (q.next()) {
    ++rows;
    const int warehouse = q.value(QStringLiteral("FSCLAD")).toInt();
    const int goods = q.value(QStringLiteral("FTOVAR")).toInt();
    const auto found = expected.find({warehouse, goods});
    if (found == expected.end()) {
      ADD_FAILURE() << "unexpected goods " << goods << " in warehouse " << warehouse;
      continue;
    }
    const Expected& e = *found->second;
    const LedgerRow& newest = ledgerRow(e.newestKey);
    const std::string where = "goods " + std::to_string(goods) + " in warehouse " + std::to_string(warehouse);
    const Currency balance = money(e.balance);
    EXPECT_EQ(q.value(QStringLiteral("FID")).toInt(), e.newestKey) << where;
    EXPECT_EQ(q.value(QStringLiteral("FDATE")).toDate(), march(newest.day)) << where;
    EXPECT_EQ(q.value(QStringLiteral("FKODOB")).toInt(), newest.direction) << where;
    EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("FITOGO"))), balance) << where;
    EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("FCENAZ"))), money(newest.purchasePrice)) << where;
    EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("FCENAR"))), money(newest.retailPrice)) << where;
    // The value of the balance, not the newest row's own sums.
    EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("FSUMZS"))), balance * money(newest.purchasePrice)) << where;
    EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("FSUMRS"))), balance * money(newest.retailPrice)) << where;

    const Goods* card = findGoods(goods);
    EXPECT_EQ(text(rightTrimmed(q.value(QStringLiteral("FDESCR")).toString())), card ? text(card->name) : "") << where;
    EXPECT_EQ(text(rightTrimmed(q.value(QStringLiteral("FKOD")).toString())), card ? std::to_string(goods) : "")
        << where;
    EXPECT_EQ(text(rightTrimmed(q.value(QStringLiteral("FSHKOD2")).toString())), card ? card->article : "") << where;
    if (card) {
      EXPECT_EQ(q.value(QStringLiteral("FGROUP")).toInt(), card->group) << where;
    }
    expected.erase(found);
  }
  for (const auto& [key, e] : expected)
    ADD_FAILURE() << "missing goods " << e->goods << " in warehouse " << e->warehouse;
  EXPECT_EQ(rows, static_cast<int>(call.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Procedures, StockOnADate, testing::ValuesIn(stockCalls()),
                         [](const testing::TestParamInfo<StockCall>& info) { return std::string(info.param.name); });

// A purchase receipt of goods keyed past six digits: its header, lines,
// journal row and ledger rows as the receipt's posting writes them, the code
// columns holding the whole key, and the stock procedures giving it back.
TEST_F(StockLedger, AReceiptOfGoodsKeyedPastSixDigitsIsSavedAndPosted) {
  const int honey = 1234567;
  const QString code = QString::number(honey);
  db.exec(QStringLiteral("insert into tnomenkl (fid, fkod, fgroup, fdescr, fud) values (?, ?, 10, ?, 0)"),
          {honey, code, QStringLiteral("Мёд гречишный")});
  db.exec(QStringLiteral("insert into tdprichod (fid, fnumdoc, fsumz, fsumr, fdate, ftime, ffirm, fsclad, frorder, "
                         "fosn, favtor, fpfirm, fud) values (500, '500', 2500, 4000, ?, ?, '7', ?, 0, ?, ?, '1', 0)"),
          {march(30), QTime(9, 0), kMain, QStringLiteral("Закупка"), QStringLiteral("Кладовщик")});
  db.exec(QStringLiteral("insert into tddprichod (fid, fnumdoc, ftovar, fkod, fdescr, fkol, fizm, fcenar, fcenaz, "
                         "fsumzs, fsumrs, fns) values (500, '500', ?, ?, ?, 10, ?, 400, 250, 2500, 4000, 1)"),
          {honey, code, QStringLiteral("Мёд гречишный"), QStringLiteral("шт.")});
  db.exec(QStringLiteral("insert into tjprichod (fid, fnumdoc, fsumz, fsumr, fdate, ftime, freg1, freg2, freg3, freg4, "
                         "fpfirm, fud, fsklad) values (500, '500', 2500, 4000, ?, ?, 1, 0, 0, 0, '1', 0, ?)"),
          {march(30), QTime(9, 0), kMain});
  insertRow(500, march(30), honey, kMain, 1, 1, "10", "250", "400");
  db.commit();

  EXPECT_EQ(text(db.scalar(QStringLiteral("select trim(fkod) from tddprichod where fnumdoc = '500'")).toString()),
            "1234567");
  EXPECT_EQ(storedBalance(500), money("10"));
  QSqlQuery stock =
      db.exec(QStringLiteral("select ftovar, fkod, fitogo from SP_GETOSTATOK_A('1', ?, ?) where ftovar = ?"),
              {kMain, march(31), honey});
  ASSERT_TRUE(stock.next());
  EXPECT_EQ(text(stock.value(1).toString().trimmed()), "1234567");
  EXPECT_EQ(Currency::fromVariant(stock.value(2)), money("10"));
  // Readers that find the receipt's lines by the goods' code.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tddprichod d join tnomenkl n on n.fkod = d.fkod "
                                     "where n.fid = ?"),
                      {honey})
                .toInt(),
            1);
}

TEST_F(StockLedger, PackageBalanceIsTheNewestPackageRowUpToTheDate) {
  struct Package {
    int key;
    int goods;
    int day;
    int packages;
    const char* quantity;
    int warehouse;
  };
  // Running totals as the posting writes them.
  const Package packages[] = {
      {1, kCheese, 1, 2, "20", kMain}, {2, kSausage, 5, 5, "2.5", kMain}, {3, kCheese, 10, 3, "30", kMain},
      {4, kCheese, 5, 9, "90", kShop}, {5, kCheese, 20, 1, "10", kMain},
  };
  for (const Package& p : packages)
    db.exec(QStringLiteral("insert into tupak (fid, ftovar, fdate, fdescr, fupak, fkolvo, fud, fsklad) "
                           "values (?, ?, ?, ?, ?, ?, 0, ?)"),
            {p.key, p.goods, march(p.day), findGoods(p.goods)->name, p.packages, money(p.quantity).toVariant(),
             p.warehouse});

  struct Call {
    int warehouse;
    QVariant date;
    std::vector<int> newestKeys;
  };
  const Call calls[] = {{kMain, kMiddle, {3, 2}},
                        {kMain, QStringLiteral("15.03.2026"), {3, 2}},
                        {kMain, kEnd, {5, 2}},
                        {kShop, kMiddle, {4}},
                        {kMain, kBefore, {}}};
  for (const Call& call : calls) {
    const std::string where = "warehouse " + std::to_string(call.warehouse) + " on " + text(call.date.toString());
    std::map<int, const Package*> expected;
    for (int key : call.newestKeys)
      for (const Package& p : packages)
        if (p.key == key) expected[p.goods] = &p;

    const QString sql = call.date.typeId() == QMetaType::QString
                            ? QStringLiteral("select * from SP_GETOSTATOK_U(?, cast(? as varchar(10)))")
                            : QStringLiteral("select * from SP_GETOSTATOK_U(?, ?)");
    QSqlQuery q = db.exec(sql, {call.warehouse, call.date});
    int rows = 0;
    while (q.next()) {
      ++rows;
      const int goods = q.value(QStringLiteral("FTOVAR")).toInt();
      const auto found = expected.find(goods);
      if (found == expected.end()) {
        ADD_FAILURE() << "unexpected goods " << goods << ", " << where;
        continue;
      }
      const Package& p = *found->second;
      EXPECT_EQ(q.value(QStringLiteral("FID")).toInt(), p.key) << where;
      EXPECT_EQ(q.value(QStringLiteral("FDATE")).toDate(), march(p.day)) << where;
      EXPECT_EQ(q.value(QStringLiteral("FUPAK")).toInt(), p.packages) << where;
      EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("FKOLVO"))), money(p.quantity)) << where;
      EXPECT_EQ(q.value(QStringLiteral("FSKLAD")).toInt(), call.warehouse) << where;
      EXPECT_EQ(text(rightTrimmed(q.value(QStringLiteral("FDESCR")).toString())), text(findGoods(goods)->name))
          << where;
    }
    EXPECT_EQ(rows, static_cast<int>(call.newestKeys.size())) << where;
  }
}

}  // namespace
