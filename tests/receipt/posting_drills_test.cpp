// A transfer desk as a process of its own, stopped dead at every named step of its posting and between the posting's
// commit and its package rows: the transfer is whole or absent, every balance chains, and the next start writes the
// package rows a stop left due.
#include "support/balance_chains.h"
#include "support/desk_process.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QProcess>

namespace receipttest {
namespace {

using testsupport::DeskRun;
using testsupport::finish;
using testsupport::startDesk;

int scalarInt(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  return db.scalar(sql, values).toInt();
}

struct KillCase {
  const char* step;
  bool posted;    // the transfer is posted after the stop
  bool packages;  // its package rows are written before the next start
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.step; }

class PostingKillDrill : public testing::TestWithParam<KillCase> {};

TEST_P(PostingKillDrill, LeavesTheTransferWholeOrAbsent) {
  const KillCase& c = GetParam();
  const bool none = std::string(c.step) == "none";
  testsupport::TestDatabase database;
  {
    shell::Db& db = database.db();
    using testsupport::GoodsRow;
    testsupport::addGoods(db, GoodsRow(5, QStringLiteral("Чай чёрный"), 100).withCost(60));
    testsupport::addGoods(db, GoodsRow(6, QStringLiteral("Кофе"), 250).withCost(150));
    db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Магазин', '')"));
    testsupport::addLedgerRow(db, 5, 0, 1, 1000);
    testsupport::addLedgerRow(db, 6, 0, 1, 1000);
    db.commit();
    db.close();  // the embedded file is the desk's alone while it runs
  }
  testsupport::TemporaryProgramFolder home(false);
  const QStringList desk{QStringLiteral("--home"), home.path(), QStringLiteral("--database"), database.path()};

  const DeskRun killed = finish(startDesk(QStringLiteral(POSTING_DRILL), QStringList{QStringLiteral("transfer")} + desk,
                                          none ? QString() : QString::fromLatin1(c.step)));
  if (none)
    ASSERT_EQ(killed.code, 0) << killed.text();
  else
    ASSERT_EQ(killed.status, QProcess::CrashExit) << "not stopped at " << c.step << ": " << killed.text();

  shell::Db& db = database.db();
  const auto check = [&](bool posted, bool packages) {
    db.open(database.params());
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TDPRICHOD")), posted ? 1 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TDDPRICHOD")), posted ? 2 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJPRICHOD where FREG1 = 1")), posted ? 2 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TJPRICHOD")), posted ? 2 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TOSTATOK where FCODEDOC in (5, 7)")), posted ? 4 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 0")),
              posted ? 998 : 1000);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select FCENAZ from TNOMENKL where FID = 5")), posted ? 61 : 60);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TUPAK")), packages ? 4 : 0);
    EXPECT_EQ(scalarInt(db, QStringLiteral("select coalesce(max(FREG4), 0) from TJPRICHOD")), posted && !packages);
    EXPECT_EQ(testsupport::brokenChains(db), "");
    const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
    EXPECT_EQ(kept, rebuilt);
    db.rollback();
    db.close();
  };
  check(c.posted, c.packages);

  // The next start writes the package rows a stop left due, and only those.
  const DeskRun start = finish(startDesk(QStringLiteral(POSTING_DRILL), QStringList{QStringLiteral("start")} + desk));
  EXPECT_EQ(start.code, 0) << start.text();
  EXPECT_EQ(start.count(QStringLiteral("packages ")), c.posted && !c.packages ? 1 : 0) << start.text();
  check(c.posted, c.posted);
}

INSTANTIATE_TEST_SUITE_P(Steps, PostingKillDrill,
                         testing::Values(KillCase{"none", true, true}, KillCase{"receipt-saved", false, false},
                                         KillCase{"receipt-ledger-written", false, false},
                                         KillCase{"receipt-prices-written", false, false},
                                         KillCase{"receipt-before-commit", false, false},
                                         KillCase{"receipt-committed", true, false},
                                         KillCase{"packages-written", true, false}),
                         [](const testing::TestParamInfo<KillCase>& info) {
                           std::string name = info.param.step;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace receipttest
