// Package accounting after a posting: running totals per goods and warehouse from today's rows, a transfer's outflow,
// a failure that leaves the posting posted, and the package rows a stop left due written at the next start.

#include "receipt/posting_packages.h"
#include "posting_fixture.h"
#include "receipt/posting_posting.h"

#include <QFile>

namespace receipttest {
namespace {

// Posts tea with package accounting switched on and compares the resulting TUPAK rows, as text in
// insertion order, with expected strings. Each test goes through postTea, which fills the window's
// document and runs the post command; that command first posts the document and then writes the
// package rows as a separate step. A failure in the second step therefore leaves the ledger in
// place, and writeDuePackageRows supplies the rows later.
class PostingPackages : public PostingFixture {
 protected:
  PostingPackages() { services.settings.upak = true; }

  receipt::PostCommandResult postCommand() { return receipt::SpeedButton3Click(context, posting, hooks); }
  // A posting of tea (packages, quantity) dated `date`.
  receipt::PostCommandResult postTea(const QString& packages, const QString& quantity, bool transfer = false,
                                     const QDate& date = QDate::currentDate()) {
    if (transfer)
      transferHeader();
    else
      postingHeader();
    posting.ed_date = date.toString(QStringLiteral("dd.MM.yyyy"));
    addPostingLine(kTea, quantity, QStringLiteral("60"), QStringLiteral("100"), packages);
    return postCommand();
  }
  std::string packageRows() {
    // The date is read as an offset from the server's current day, so the expected strings hold
    // whenever the tests run: 0 is today, -3 three days back.
    return rows(QStringLiteral("select FSKLAD, FTOVAR, FUPAK, FKOLVO, FDATE - current_date from TUPAK order by FID"));
  }
};

TEST_F(PostingPackages, RunningTotalsFromTodaysRows) {
  struct Step {
    const char* name;
    const char* packages;
    const char* quantity;
    bool transfer;
    int daysAgo;
    const char* newRows;  // the rows this step adds
  };
  // Each new row carries the sum of today's rows plus its own amount: 2 and 12, then 2+1=3 and
  // 12+6=18. The back-dated row adds 5 and 30 to that, giving 8 and 48, but is not one of today's
  // rows, so the transfer goes on from 3 and 18 to 5 and 30. Warehouse 0 has no row yet and starts
  // from zero, hence -2 and -12.
  const std::vector<Step> steps = {
      {"a day's first row", "2", "12", false, 0, "2|5|2|12|0"},
      {"the same day again", "1", "6", false, 0, "2|5|3|18|0"},
      {"a past date: its own row, no total", "5", "30", false, 3, "2|5|8|48|-3"},
      {"a transfer: arrival up, outflow down", "2", "12", true, 0, "2|5|5|30|0; 0|5|-2|-12|0"},
  };
  std::string all;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const receipt::PostCommandResult result = postTea(QString::fromLatin1(s.packages), QString::fromLatin1(s.quantity),
                                                      s.transfer, QDate::currentDate().addDays(-s.daysAgo));
    ASSERT_EQ(result.posting.status, receipt::PostingStatus::Posted) << said.join(u'|').toStdString();
    EXPECT_TRUE(result.packagesWritten);
    // Expected rows pile up over the steps, which also proves that a later posting adds rows and
    // leaves the earlier ones unchanged.
    all += (all.empty() ? "" : "; ") + std::string(s.newRows);
    EXPECT_EQ(packageRows(), all);
    EXPECT_EQ(
        value(QStringLiteral("select max(FREG4) from TJPRICHOD where FNUMDOC = ?"), {result.posting.number}).toInt(),
        0);
  }
}

TEST_F(PostingPackages, NothingWithoutPackageAccounting) {
  services.settings.upak = false;
  const receipt::PostCommandResult result = postTea(QStringLiteral("2"), QStringLiteral("12"));
  ASSERT_EQ(result.posting.status, receipt::PostingStatus::Posted);
  EXPECT_FALSE(result.packagesWritten);
  EXPECT_EQ(count(QStringLiteral("TUPAK")), 0);
  EXPECT_EQ(receipt::writeDuePackageRows(context), QStringList());
}

TEST_F(PostingPackages, FailureLeavesThePostingPostedAndTheStartWritesThem) {
  // Only the outflow row is refused, so the arrival row of warehouse 2 is already inserted when
  // the failure comes.
  failOn(QStringLiteral("TUPAK"), QStringLiteral("before insert"), QStringLiteral("new.FSKLAD = 0"));
  const receipt::PostCommandResult result = postTea(QStringLiteral("2"), QStringLiteral("12"), true);
  // The trigger has to go before the retry below, or the due rows would fail again.
  dropTrigger();
  ASSERT_EQ(result.posting.status, receipt::PostingStatus::Posted);
  EXPECT_TRUE(result.packagesFailed);
  EXPECT_EQ(said.last(), receipt::packagesFailureText());
  EXPECT_EQ(count(QStringLiteral("TUPAK")), 0) << "the arrival rows are taken back too";
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD"), QStringLiteral("FREG1 = 1 and FNUMDOC = ?"), {result.posting.number}),
            2);
  EXPECT_EQ(ledger(result.posting.number), "5|2|5|1|12|12|1; 5|0|7|2|12|-12|1");

  // The next start finds the transfer and writes its rows, once.
  EXPECT_EQ(receipt::writeDuePackageRows(context), QStringList{result.posting.number});
  EXPECT_EQ(packageRows(), "2|5|2|12|0; 0|5|-2|-12|0");
  // A second run finds nothing due; otherwise each start would count the same packages again.
  EXPECT_EQ(receipt::writeDuePackageRows(context), QStringList());
  EXPECT_EQ(count(QStringLiteral("TUPAK")), 2);
  QFile log(services.logs.eventLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("№ ") + result.posting.number));
}

}  // namespace
}  // namespace receipttest
