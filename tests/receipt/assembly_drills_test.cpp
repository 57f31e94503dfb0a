// An assembly desk as a process of its own, stopped dead at every named step of its posting: the database is as
// before the posting (no document, no card, no ledger row, the balances chained), and the next posting makes one
// product.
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

// A null result, such as a sum over no rows, becomes 0 through toInt(), so the checks can expect 0
// where nothing was written.
int assemblyScalarInt(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  return db.scalar(sql, values).toInt();
}

// The parameter is the name of the step to stop at, or "none" for a run that goes through to the
// end.
class AssemblyKillDrill : public testing::TestWithParam<const char*> {};

TEST_P(AssemblyKillDrill, LeavesTheDatabaseAsBeforeThePosting) {
  const QString step = QString::fromLatin1(GetParam());
  const bool none = step == u"none";
  testsupport::TestDatabase database;
  {
    shell::Db& db = database.db();
    using testsupport::GoodsRow;
    testsupport::addGoods(db, GoodsRow(5, QStringLiteral("Чай чёрный"), 100).withCost(60));
    testsupport::addGoods(db, GoodsRow(8, QStringLiteral("Лента"), 10).withCost(4));
    db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Магазин', '')"));
    // Each component starts with one ledger row and a balance of 5 in warehouse 2, which gives the
    // 2 rows in TOSTATOK that an unposted database must still show.
    testsupport::addLedgerRow(db, 5, 2, 1, 5);
    testsupport::addLedgerRow(db, 8, 2, 1, 5);
    // The two cards were added under fixed keys, so the generator is moved past them. The product
    // then gets a key above 8, and the balance query on FTOVAR > 8 below finds the product and
    // neither component.
    db.exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 16"));
    db.commit();
    db.close();  // the embedded file is the desk's alone while it runs
  }
  testsupport::TemporaryProgramFolder home(false);
  const QStringList desk{QStringLiteral("--home"), home.path(), QStringLiteral("--database"), database.path()};
  const QStringList post = QStringList{QStringLiteral("post")} + desk;

  const DeskRun killed = finish(startDesk(QStringLiteral(ASSEMBLY_DRILL), post, none ? QString() : step));
  // A stopped desk must end as a crash. If a step name were no longer reached, the desk would
  // finish normally, and this assertion reports that instead of letting the checks run on a
  // database nobody interrupted.
  if (none)
    ASSERT_EQ(killed.code, 0) << killed.text();
  else
    ASSERT_EQ(killed.status, QProcess::CrashExit) << "not stopped at " << step.toStdString() << ": " << killed.text();

  shell::Db& db = database.db();
  // Opens and closes the database on each call, because the second desk process needs the file to
  // itself between the two checks.
  const auto check = [&](bool posted) {
    db.open(database.params());
    // Two component cards, and a third for the product once it is posted.
    EXPECT_EQ(assemblyScalarInt(db, QStringLiteral("select count(*) from TNOMENKL")), posted ? 3 : 2);
    EXPECT_EQ(assemblyScalarInt(db, QStringLiteral("select count(*) from TJPRICHOD")), posted ? 1 : 0);
    EXPECT_EQ(assemblyScalarInt(db, QStringLiteral("select count(*) from TJPRICHOD where FREG1 = 1")), posted ? 1 : 0);
    EXPECT_EQ(assemblyScalarInt(db, QStringLiteral("select count(*) from TDPRICHOD")), posted ? 1 : 0);
    EXPECT_EQ(assemblyScalarInt(db, QStringLiteral("select count(*) from TDDPRICHOD")), posted ? 2 : 0);
    // The 2 opening rows, plus 2 outgoing component rows and 1 incoming product row, make 5.
    EXPECT_EQ(assemblyScalarInt(db, QStringLiteral("select count(*) from TOSTATOK")), posted ? 5 : 2);
    EXPECT_EQ(assemblyScalarInt(db, QStringLiteral("select FITOGO from TOSTATOK_LAST where FTOVAR = 5 and FSCLAD = 2")),
              posted ? 3 : 5);
    // The desk answers 2 to the quantity box, so 2 pieces of the product are in stock. Before the
    // posting the sum has no rows and reads as 0.
    EXPECT_EQ(assemblyScalarInt(db, QStringLiteral("select sum(FITOGO) from TOSTATOK_LAST where FTOVAR > 8")),
              posted ? 2 : 0);
    EXPECT_EQ(testsupport::brokenChains(db), "");
    const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
    EXPECT_EQ(kept, rebuilt);
    // Ends the transaction the queries opened, so nothing is pending when the connection closes.
    db.rollback();
    db.close();
  };
  check(none);
  // The run without a stop has already posted. A second run would make a second product and break
  // the counts.
  if (none) return;

  // The operator posts the assembly again: one product, the components out once.
  const DeskRun again = finish(startDesk(QStringLiteral(ASSEMBLY_DRILL), post));
  EXPECT_EQ(again.code, 0) << again.text();
  // Exactly one "posted" line, so the second run cannot have posted twice.
  EXPECT_EQ(again.count(QStringLiteral("posted ")), 1) << again.text();
  check(true);
}

INSTANTIATE_TEST_SUITE_P(Steps, AssemblyKillDrill,
                         testing::Values("none", "assembly-saved", "assembly-outflows-written", "assembly-card-written",
                                         "assembly-inflow-written", "assembly-before-commit"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // GoogleTest allows no hyphens in a parameter name, so "assembly-saved"
                           // becomes "assembly_saved".
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace receipttest
