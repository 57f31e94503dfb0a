// The repricing posting stopped dead at each of its steps: nothing of it is left, or all of it when it ran to the end.
#include "pricing_fixture.h"
#include "support/balance_chains.h"
#include "support/desk_process.h"

namespace pricingtest {
namespace {

class RepricingKillDrill : public PricingFixture, public testing::WithParamInterface<const char*> {};

TEST_P(RepricingKillDrill, LeavesTheDatabaseAsBeforeOrPostedWhole) {
  const QString step = QString::fromLatin1(GetParam());
  // Embedded: the drill's process needs the file to itself.
  const shell::ConnectionParams params = database.params();
  db().close();
  const testsupport::DeskRun run = testsupport::finish(testsupport::startDesk(
      QStringLiteral(REPRICING_DRILL), {QStringLiteral("--database"), params.databaseName}, step));
  db().open(params);
  // What is kept beside the ledger follows it whether the posting ran to its end or not.
  {
    const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db());
    EXPECT_EQ(kept, rebuilt);
    db().rollback();
  }
  if (step.isEmpty()) {
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.text();
    EXPECT_EQ(run.count(QStringLiteral("posted 2 1")), 1) << run.text();
    EXPECT_EQ(count(QStringLiteral("TPCN")), 2);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 13")), 2);
    EXPECT_EQ(prices(5), "135|90");
    return;
  }
  EXPECT_EQ(run.status, QProcess::CrashExit) << run.text();
  EXPECT_EQ(count(QStringLiteral("TPCN")), 0);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 13")), 0);
  EXPECT_EQ(prices(5), "120|80");
  EXPECT_EQ(prices(6), "50|30");
}

INSTANTIATE_TEST_SUITE_P(Steps, RepricingKillDrill,
                         testing::Values("repricing-log-written", "repricing-prices-written",
                                         "repricing-ledger-written", "repricing-before-commit", ""));

}  // namespace
}  // namespace pricingtest
