// A stocktaking on a Firebird server while another desk sells the same goods between the fill and the posting.
#include "inventory/stocktaking_books.h"
#include "inventory/stocktaking_counting.h"
#include "inventory/stocktaking_posting.h"
#include "shell/shell_services.h"
#include "stock/ledger_rows.h"
#include "support/balance_chains.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <memory>

namespace inventorytest {
namespace {

using shell::Currency;

constexpr int kWarehouse = 0;
constexpr int kTea = 5;
constexpr int kSugar = 7;

// Builds one ledger row for these tests. The quantity is given without a sign, and the direction
// decides whether it adds to the stock or takes from it.
stock::LedgerRow movement(int goods, const char* quantity, stock::Direction direction, stock::LedgerDocument kind) {
  stock::LedgerRow row;
  row.number = QStringLiteral("1");
  row.date = QDate::currentDate();
  row.time = QTime::currentTime();
  row.goods = goods;
  row.quantity = money(quantity);
  row.purchasePrice = money("60");
  row.retailPrice = money("100");
  row.warehouse = kWarehouse;
  row.firmCode = QStringLiteral("1");
  row.direction = direction;
  row.document = kind;
  return row;
}

// One server is started for the whole suite, but each test works on its own copy of the template
// database, so the sales of one test do not reach the next.
class StocktakingOnAServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<testsupport::FirebirdServer>();
    // The failure is only noted here; SetUp then fails each test with this text, so the reason is
    // printed.
    if (!server_->start()) error_ = server_->error();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(error_.isEmpty()) << error_.toStdString();
    // Static, so it counts on from test to test and each copy gets a file name of its own:
    // stocktaking1.fdb, then stocktaking2.fdb.
    static int shops = 0;
    path_ =
        server_->copyDatabase(QStringLiteral("stocktaking%1.fdb").arg(++shops), testsupport::templateDatabasePath());
    ASSERT_FALSE(path_.isEmpty());
    db_.open(server_->params(path_));
    testsupport::addGoods(db_, testsupport::GoodsRow(kTea, QStringLiteral("Чай"), 100).withCost(60));
    testsupport::addGoods(db_, testsupport::GoodsRow(kSugar, QStringLiteral("Сахар"), 100).withCost(60));
    // The opening stock: 49 of tea and 55 of sugar.
    stock::writeLedgerRows(db_, {movement(kTea, "49", stock::Direction::In, stock::LedgerDocument::Receipt),
                                 movement(kSugar, "55", stock::Direction::In, stock::LedgerDocument::Receipt)});
    // Other desks open their own connections and could not see uncommitted goods or stock.
    db_.commit();
    services_.session.user_name = QStringLiteral("Кладовщик");
    document_.header.date = QDate::currentDate();
    document_.header.time = QTime::currentTime();
    document_.header.firm = 1;
    document_.header.firmCode = QStringLiteral("1");
    document_.header.warehouse = kWarehouse;
    document_.header.basis = QStringLiteral("Плановое мероприятие");
    document_.header.author = services_.session.user_name;
  }

  // Another desk sells and commits on a connection of its own.
  void sellElsewhere(int goods, const char* quantity) {
    shell::Db desk;
    desk.open(server_->params(path_));
    stock::writeLedgerRows(desk, {movement(goods, quantity, stock::Direction::Out, stock::LedgerDocument::Sale)});
    // The commit ends the hold on the goods and lets the other connection see the new stock.
    desk.commit();
  }

  // Finds the line by goods code, so a test need not know the order of the fill. A failed ASSERT
  // leaves only this helper; the test itself goes on.
  void count(int goods, const char* counted) {
    const int line = document_.findGoods(goods);
    ASSERT_GE(line, 0);
    document_.lines[static_cast<std::size_t>(line)].counted = money(counted);
  }

  // Goods without a ledger balance count as zero stock.
  Currency stockOf(int goods) { return stock::currentStock(db_, kWarehouse, goods).value_or(Currency()); }

  static std::unique_ptr<testsupport::FirebirdServer> server_;
  static QString error_;
  QString path_;
  shell::Db db_;
  // Built on db_, and context_ below on services_, so the order of these members matters.
  shell::ShellServices services_{db_};
  QStringList said_;
  QStringList asked_;
  bool answer_ = true;
  stock::StocktakingContext context_{services_, [this](const QString& text) { said_ << text; },
                                     [this](const QString&, const QString& text) {
                                       asked_ << text;
                                       return answer_;
                                     }};
  stock::StocktakingDocument document_;
};

std::unique_ptr<testsupport::FirebirdServer> StocktakingOnAServer::server_;
QString StocktakingOnAServer::error_;

TEST_F(StocktakingOnAServer, TheStockAfterThePostingIsTheCountWhenADeskSoldSinceTheFill) {
  // The fill reads the books before the sales: 49 and 55.
  stock::fillFromBalances(db_, document_, {});
  ASSERT_EQ(document_.lines.size(), 2u);
  sellElsewhere(kTea, "2");
  sellElsewhere(kSugar, "1");
  // Counted from the shelf after those sales: one Чай really missing.
  count(kTea, "46");
  count(kSugar, "54");
  ASSERT_EQ(stock::postCommand(context_, document_), stock::StocktakingOutcome::Done) << said_.join(u'|').toStdString();
  // Posting the difference from the fill, 46 - 49 = -3, would have brought the 47 on stock down to
  // 44.
  EXPECT_EQ(stockOf(kTea), money("46"));
  EXPECT_EQ(stockOf(kSugar), money("54"));
  // Named before the posting, with what moved them.
  ASSERT_EQ(asked_.size(), 2) << asked_.join(u'|').toStdString();  // the backup question, then the goods
  EXPECT_TRUE(asked_[1].contains(QStringLiteral("Чай: остаток был 49, сейчас 47 (продажа -2), факт 46")))
      << asked_[1].toStdString();
  // Sugar is named although its count fits the new stock: what matters is that it moved, not that
  // a difference remains.
  EXPECT_TRUE(asked_[1].contains(QStringLiteral("Сахар: остаток был 55, сейчас 54 (продажа -1), факт 54")))
      << asked_[1].toStdString();
  // The stored lines say what was posted: the books of the posting, one Чай written off.
  EXPECT_EQ(testsupport::queryRows(db_, QStringLiteral("select FTOVAR, FKOLPC, FKOLF, FKOLD, FSUMRD from TINVS order "
                                                       "by FTOVAR")),
            "5|47|46|-1|-100; 7|54|54|0|0");
  EXPECT_EQ(testsupport::queryRows(db_, QStringLiteral("select FSUMD from TINV")), "-100");
  // Sugar comes out at 54 - 54 = 0 and gets no ledger row. Tea is one piece going out, FKODOB 2.
  EXPECT_EQ(testsupport::queryRows(db_, QStringLiteral("select FTOVAR, FKOL, FKODOB from TOSTATOK where FCODEDOC = 3")),
            "5|1|2");
  // The document in memory now holds the 47 of the posting instead of the 49 of the fill.
  EXPECT_EQ(document_.lines[static_cast<std::size_t>(document_.findGoods(kTea))].book, money("47"));
  EXPECT_EQ(testsupport::brokenChains(db_), "");
}

TEST_F(StocktakingOnAServer, MovedGoodsRefusedAtTheQuestionLeaveNothingWritten) {
  stock::fillFromBalances(db_, document_, {});
  sellElsewhere(kTea, "2");
  count(kTea, "46");
  answer_ = true;
  // Agrees to the backup question and declines only the one about moved goods, told apart by its
  // caption.
  context_.ask = [this](const QString& caption, const QString& text) {
    asked_ << text;
    return caption != stock::kMovedCaption;
  };
  EXPECT_EQ(stock::postCommand(context_, document_), stock::StocktakingOutcome::Refused);
  // The question about moved goods comes before the save, so a "no" there leaves neither header
  // nor flag.
  EXPECT_FALSE(services_.session.inv_saved);
  EXPECT_EQ(testsupport::queryRows(db_, QStringLiteral("select count(*) from TINV")), "0");
  // Only the other desk's sale is in the stock: 49 - 2 = 47.
  EXPECT_EQ(stockOf(kTea), money("47"));
}

}  // namespace
}  // namespace inventorytest
