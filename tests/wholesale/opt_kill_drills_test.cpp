// The wholesale posting stopped dead at each of its steps: the document is left unposted or posted whole, never half.
#include "support/balance_chains.h"
#include "support/desk_process.h"
#include "wholesale_fixture.h"

namespace wholesaletest {
namespace {

class OptKillDrill : public WholesaleFixture, public testing::WithParamInterface<const char*> {};

TEST_P(OptKillDrill, LeavesTheDocumentUnpostedOrPostedWhole) {
  const QString step = QString::fromLatin1(GetParam());
  // Embedded: the drill's process needs the file to itself.
  const shell::ConnectionParams params = database.params();
  db().close();
  const testsupport::DeskRun run = testsupport::finish(testsupport::startDesk(
      QStringLiteral(OPT_DRILL),
      {QStringLiteral("--home"), logFolder.path() + u'/', QStringLiteral("--database"), params.databaseName}, step));
  db().open(params);
  const bool killed = run.status == QProcess::CrashExit;
  EXPECT_TRUE(killed) << run.text();
  const int posted = count(QStringLiteral("TJOPT"), QStringLiteral("FREG1 = 1"));
  const int ledger = count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 5"));
  if (step == u"opt-committed") {
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(ledger, 2);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK_LAST"), QStringLiteral("FTOVAR in (5, 6) and FITOGO < 0")), 2);
  } else {
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(ledger, 0);
    // Written and committed by the save before the posting began.
    EXPECT_EQ(count(QStringLiteral("TJOPT"), QStringLiteral("FREG1 = 0 and FUD = 0")), 1);
  }
  // What is kept beside the ledger and the journals follows them either way.
  const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db());
  EXPECT_EQ(kept, rebuilt);
  db().rollback();
}

INSTANTIATE_TEST_SUITE_P(Steps, OptKillDrill,
                         testing::Values("opt-saved", "opt-ledger-written", "opt-journal-marked", "opt-before-commit",
                                         "opt-committed"));

}  // namespace
}  // namespace wholesaletest
