// A desk process stopped dead at each step of a service posting: the document whole or absent, the cash book's
// chain intact, the client card written once or not, at most one receipt, and what the next start says.
#include "service_fixture.h"

#include "fiscal/register_emulation.h"

#include <QProcess>

namespace servicestest {
namespace {

// One stopping point and what must be true after it. The document and the receipt are judged
// apart, since a stop between printing and commit leaves paper without a document.
struct KillCase {
  const char* step;
  bool posted;
  int printed;     // receipts on the register after the stop
  bool told;       // the next start tells the operator
  const char* as;  // a word of what it tells
};

// Runs the desk as a separate process on the fixture's folder and database file. A test closes its
// own connection before each run and opens it again to look at the rows.
class ServiceKillDrill : public ServiceFixture, public ::testing::WithParamInterface<KillCase> {
 protected:
  // Returns the non-empty lines of standard output. An empty killAt lets the process run to its
  // end, and status may be null when the caller does not need it.
  QStringList runDesk(const QStringList& arguments, const QString& killAt, QProcess::ExitStatus* status) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Drops a value inherited from the test's own environment, so that a run without killAt is not
    // stopped by it.
    environment.remove(QStringLiteral("DERADO7RE_KILL_AT"));
    if (!killAt.isEmpty()) environment.insert(QStringLiteral("DERADO7RE_KILL_AT"), killAt);
    process.setProcessEnvironment(environment);
    // Errors go straight to the test's output, which keeps them out of the lines parsed below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(DESK_DRILL),
                  QStringList{QStringLiteral("services"), QStringLiteral("--home"), folder.path(),
                              QStringLiteral("--database"), database.path()} +
                      arguments);
    // The limit is in milliseconds, so 300000 is five minutes.
    process.waitForFinished(300000);
    if (status) *status = process.exitStatus();
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }
};

TEST_P(ServiceKillDrill, LeavesTheDocumentWholeOrAbsent) {
  const KillCase& c = GetParam();
  db().close();  // the embedded file is the desk's alone while it runs
  QProcess::ExitStatus status;
  const QStringList posted = runDesk({}, QString::fromLatin1(c.step), &status);
  // Compared as std::string to match the text and not the pointers. The "none" case runs through
  // and is not required to crash.
  if (std::string(c.step) != "none") {
    ASSERT_EQ(status, QProcess::CrashExit) << "not stopped at " << c.step << ": " << posted.join(u'\n').toStdString();
  }

  db().open(database.params());
  EXPECT_EQ(count(QStringLiteral("tjusluga")), c.posted ? 1 : 0);
  EXPECT_EQ(count(QStringLiteral("tddusluga")), c.posted ? 2 : 0);
  // The opening receipt accounts for 2 rows, one in each table; a sale that stands adds one to
  // each, making 4.
  EXPECT_EQ(count(QStringLiteral("tkassa")) + count(QStringLiteral("tkassap")), c.posted ? 4 : 2);
  // The last balance is 1000 plus the sale's 350.5, or still the opening 1000.
  EXPECT_EQ(rows(QStringLiteral("select first 1 fitogo from tkassa order by fid desc")), c.posted ? "1350.5" : "1000");
  // The card's figure is 10 in both outcomes, so neither a finished nor a stopped posting may
  // change it here.
  EXPECT_EQ(clientColumn("fskidkam", 1), money("10"));
  EXPECT_EQ(fiscal::RegisterEmulation(devices, QStringLiteral("register2")).state().receiptNumber, c.printed);
  db().close();

  // The second start has no stopping point and only recovers; its "told" lines are what the
  // operator would see.
  const QStringList recovered = runDesk({QStringLiteral("--stage"), QStringLiteral("recover")}, {}, nullptr);
  const QStringList told = recovered.filter(QStringLiteral("told "));
  EXPECT_EQ(told.size(), c.told ? 1 : 0) << recovered.join(u'\n').toStdString();
  if (c.told) {
    EXPECT_TRUE(told.value(0).contains(QStringLiteral("на сумму 350.5"))) << told.value(0).toStdString();
    EXPECT_TRUE(told.value(0).contains(QString::fromUtf8(c.as))) << told.value(0).toStdString();
    QFile events(services.logs.eventLogPath());
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(events.readAll()).contains(QStringLiteral("на сумму 350.5")));
  }
  // Whatever the step, recovery must end with no note of a pending receipt and no receipt open on
  // the register.
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("devices/pending_receipt.json")));
  EXPECT_FALSE(fiscal::RegisterEmulation(devices, QStringLiteral("register2")).state().receiptOpen);
  db().open(database.params());
}

// The one-off service stopped after its cash rows: neither row stays, and
// the book goes on from its last balance.
TEST_F(ServiceKillDrill, AOneOffServiceStoppedAfterItsCashRowsLeavesNone) {
  db().close();
  QProcess::ExitStatus status;
  const QStringList posted =
      runDesk({QStringLiteral("--stage"), QStringLiteral("oneoff")}, QStringLiteral("oneoff-cash-written"), &status);
  ASSERT_EQ(status, QProcess::CrashExit) << posted.join(u'\n').toStdString();
  db().open(database.params());
  // Only the two opening rows remain, so the stopped process's uncommitted cash rows were rolled
  // back.
  EXPECT_EQ(count(QStringLiteral("tkassa")) + count(QStringLiteral("tkassap")), 2);
  db().close();
  const QStringList again = runDesk({QStringLiteral("--stage"), QStringLiteral("oneoff")}, {}, nullptr);
  EXPECT_EQ(again.filter(QStringLiteral("oneoff 0 ")).size(), 1) << again.join(u'\n').toStdString();
  db().open(database.params());
  // The repeated run adds 300 to the opening 1000. Had the stopped run's rows stayed, the balance
  // would be 1600.
  EXPECT_EQ(rows(QStringLiteral("select first 1 fitogo from tkassa order by fid desc")), "1300");
}

// The cases follow the order of the posting. Before "receipt-noted" nothing is printed and nothing
// told; from there until the commit the operator must be told; once "committed" is reached the
// document stands and there is nothing to tell.
INSTANTIATE_TEST_SUITE_P(
    Steps, ServiceKillDrill,
    ::testing::Values(KillCase{"none", true, 1, false, ""}, KillCase{"service-written", false, 0, false, ""},
                      KillCase{"service-cash-written", false, 0, false, ""},
                      KillCase{"service-account-written", false, 0, false, ""},
                      KillCase{"receipt-noted", false, 0, true, "не напечатан"},
                      KillCase{"receipt-printed", false, 1, true, "напечатан, но услуга не записана"},
                      KillCase{"before-commit", false, 1, true, "напечатан, но услуга не записана"},
                      KillCase{"committed", true, 1, false, ""}),
    [](const ::testing::TestParamInfo<KillCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so
      // "receipt-printed" becomes "receipt_printed".
      std::string name = info.param.step;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

}  // namespace
}  // namespace servicestest
