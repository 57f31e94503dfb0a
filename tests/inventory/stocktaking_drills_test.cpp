// A stocktaking desk as a process of its own, stopped dead at every named step of its save and posting: the
// stocktaking is saved and unposted or posted whole, the balances chain, and the kept rows equal a rebuild.
#include "support/balance_chains.h"
#include "support/desk_process.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QProcess>

namespace inventorytest {
namespace {

using testsupport::DeskRun;
using testsupport::finish;
using testsupport::startDesk;

// Goods 5 with 10 and goods 6 with 4 in warehouse 0.
void prepareShop(shell::Db& db) {
  using testsupport::GoodsRow;
  testsupport::addGoods(db, GoodsRow(5, QStringLiteral("Чай"), 100).withCost(60));
  testsupport::addGoods(db, GoodsRow(6, QStringLiteral("Кофе"), 250).withCost(150).withPackSize(2));
  testsupport::addLedgerRow(db, 5, 0, 1, 10);
  testsupport::addLedgerRow(db, 6, 0, 1, 4);
  // The desk is another process with its own connection, so it sees these rows only once they are
  // committed.
  db.commit();
}

// A null value converts to 0, so an expected 0 doesn't tell null from a stored zero.
int scalarInt(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  return db.scalar(sql, values).toInt();
}

// The step at which the desk is stopped, and whether the stocktaking must be found posted right
// after that stop. The step "none" lets the desk run to its end.
struct KillCase {
  const char* step;
  bool posted;
};

// GoogleTest finds this overload by argument-dependent lookup and names the step in its messages
// instead of dumping the struct's bytes.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.step; }

class StocktakingKillDrill : public testing::TestWithParam<KillCase> {};

// Runs the desk up to the step, checks the database it left, posts again if the stocktaking was
// left unposted, and checks that the end state is the same for every step.
TEST_P(StocktakingKillDrill, LeavesTheStocktakingSavedOrPostedWhole) {
  const KillCase& c = GetParam();
  // Converted to std::string because comparing two const char* would compare addresses.
  const bool none = std::string(c.step) == "none";
  testsupport::TestDatabase database;
  prepareShop(database.db());
  database.db().close();  // the embedded file is the desk's alone while it runs
  testsupport::TemporaryProgramFolder home(false);
  const QStringList desk{QStringLiteral("--home"), home.path(), QStringLiteral("--database"), database.path()};

  const DeskRun killed = finish(startDesk(QStringLiteral(STOCKTAKING_DRILL), QStringList{QStringLiteral("post")} + desk,
                                          none ? QString() : QString::fromLatin1(c.step)));
  if (none) {
    ASSERT_EQ(killed.code, 0) << killed.text();
  } else {
    // The crash exit proves the step was reached. A step name the desk no longer knows would let
    // it finish normally and fail here, instead of testing nothing.
    ASSERT_EQ(killed.status, QProcess::CrashExit) << "not stopped at " << c.step << ": " << killed.text();
  }

  shell::Db& db = database.db();
  db.open(database.params());
  ASSERT_EQ(scalarInt(db, QStringLiteral("select count(*) from TINV")), 1) << "saved before its posting begins";
  const int number = scalarInt(db, QStringLiteral("select FID from TINV"));
  // Posted means FREG 1 and one ledger row per goods: goods 5 goes from 10 to 12 and goods 6 from
  // 4 to 1. Unposted means both lines are saved but the balances are still 10 and 4.
  const auto check = [&](bool posted) {
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TINVS where FNUMDOC = ?"), {number}), 2);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FREG from TINV")), posted ? 1 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 3")), posted ? 2 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 0")),
              posted ? 12 : 10);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 6 and FSCLAD = 0")),
              posted ? 1 : 4);
    EXPECT_EQ(testsupport::brokenChains(db), "");
    const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
    EXPECT_EQ(kept, rebuilt);
    db.commit();
  };
  check(c.posted);
  // Closed again so that the second desk can have the embedded file to itself.
  db.close();

  // The stop must leave nothing that blocks a later posting. Cases already posted skip this, and
  // the last check only reads them again after reopening.
  if (!c.posted) {
    const DeskRun again = finish(
        startDesk(QStringLiteral(STOCKTAKING_DRILL),
                  QStringList{QStringLiteral("repost"), QStringLiteral("--number"), QString::number(number)} + desk));
    EXPECT_EQ(again.code, 0) << again.text();
  }
  db.open(database.params());
  check(true);
}

// Only a stop after the commit leaves the posting in place. At the marked, ledger-written and
// before-commit steps its changes are still uncommitted, so they vanish with the process.
INSTANTIATE_TEST_SUITE_P(Steps, StocktakingKillDrill,
                         testing::Values(KillCase{"none", true}, KillCase{"stocktaking-saved", false},
                                         KillCase{"stocktaking-marked", false},
                                         KillCase{"stocktaking-ledger-written", false},
                                         KillCase{"stocktaking-before-commit", false},
                                         KillCase{"stocktaking-committed", true}),
                         [](const testing::TestParamInfo<KillCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in parameter
                           // names, so "stocktaking-saved" becomes "stocktaking_saved".
                           std::string name = info.param.step;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace inventorytest
