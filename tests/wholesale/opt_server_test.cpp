// A wholesale desk and a sale desk posting the same goods at once through a Firebird server: every document posts and
// every running balance chains.
#include "fiscal/cash_book.h"
#include "support/balance_chains.h"
#include "support/desk_process.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QTime>

namespace wholesaletest {
namespace {

// Prepares one database, lets both desks work on it as separate processes, then checks the outcome
// over the test's own connection.
TEST(WholesaleAndSaleOnAServer, PostTheSameGoodsAndEveryBalanceChains) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  shell::Db db;
  db.open(server.params(path));
  using testsupport::GoodsRow;
  testsupport::addGoods(db, GoodsRow(5, QStringLiteral("Чай чёрный"), 100).withCost(60));
  testsupport::addGoods(db, GoodsRow(6, QStringLiteral("Кофе"), 250).withCost(150));
  testsupport::addFirm(db, 7, QStringLiteral("77"), QStringLiteral("Покупатель"));
  // The stock lies in warehouse 0, and the wholesale desk is started with --warehouse 0 to match,
  // so that both desks move the same two balances. 1000 of each is more than the run can use up.
  testsupport::addLedgerRow(db, 5, 0, 1, 1000);
  testsupport::addLedgerRow(db, 6, 0, 1, 1000);
  // The drill puts client 3 on every document.
  db.exec(QStringLiteral("insert into TCLIOPT (FID, FSHORTNAME, FUD) values (3, 'ООО Опт', 0)"));
  fiscal::CashDocument opening;
  opening.amount = shell::Currency::fromInt(1000);
  opening.date = QDate::currentDate();
  opening.time = QTime::currentTime();
  opening.directionWord = QStringLiteral("Приход");
  fiscal::writeCashDocument(db, opening);
  // Committed before the desks start, since their connections cannot see rows that are still
  // uncommitted here.
  db.commit();

  constexpr int kDocuments = 20;
  // Each desk has a home folder of its own, so they share nothing but the database.
  testsupport::TemporaryProgramFolder saleHome(false), optHome(false);
  const QStringList server_ = {QStringLiteral("--database"), path,
                               QStringLiteral("--host"),     server.host(),
                               QStringLiteral("--password"), testsupport::FirebirdServer::password()};
  // Both processes are started before either is waited for; finishing the sale first would leave
  // the two nothing to contend for.
  QProcess* sale = testsupport::startDesk(
      QStringLiteral(DESK_DRILL),
      QStringList{QStringLiteral("post"), QStringLiteral("--home"), saleHome.path(), QStringLiteral("--sales"),
                  QString::number(kDocuments), QStringLiteral("--goods"), QStringLiteral("5,6")} +
          server_);
  QProcess* wholesale = testsupport::startDesk(
      QStringLiteral(OPT_DRILL),
      QStringList{QStringLiteral("--home"), optHome.path(), QStringLiteral("--documents"), QString::number(kDocuments),
                  QStringLiteral("--warehouse"), QStringLiteral("0")} +
          server_);
  const testsupport::DeskRun saleRun = testsupport::finish(sale);
  const testsupport::DeskRun optRun = testsupport::finish(wholesale);
  ASSERT_EQ(saleRun.code, 0) << saleRun.text();
  ASSERT_EQ(optRun.code, 0) << optRun.text();
  // The wholesale drill ends with 0 even when a document fails, so the exit codes above are not
  // enough and the "posted" lines are counted.
  EXPECT_EQ(saleRun.count(QStringLiteral("posted ")), kDocuments) << saleRun.text();
  EXPECT_EQ(optRun.count(QStringLiteral("posted ")), kDocuments) << optRun.text();

  // Ends any transaction this connection still holds, so that the reads below see what the desks
  // have committed.
  db.rollback();
  EXPECT_EQ(testsupport::brokenChains(db), "");
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TJOPT where FREG1 = 1")).toInt(), kDocuments);
  // The sales took one of tea and one of coffee by turns, each shipment 3 of tea.
  EXPECT_EQ(db.scalar(QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 0")).toDouble(),
            1000.0 - kDocuments / 2 - 3.0 * kDocuments);
}

}  // namespace
}  // namespace wholesaletest
