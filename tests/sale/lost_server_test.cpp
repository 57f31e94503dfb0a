// A desk whose server stops under a sale: one message saying the connection is lost and what was kept, the lines
// still on the desk, and the next posting after the server is back connecting again on the same Db.
#include "relayed_server_fixture.h"

#include "fiscal/pending_receipt.h"
#include "fiscal/print_service.h"

namespace saletest {
namespace {

using sale::PostingStatus;

struct StopCase {
  const char* name;
  bool withRegister;  // the second family's newer driver prints the receipt
  // The server stops before the posting (0), or as the posting's n-th
  // transaction begins: 1 right after the save, 2 after the receipt printed
  // between the two transactions of a registered sale.
  int stopAt;
  bool savedBefore;  // the save had committed when the server went
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class ServerStopsUnderASale : public RelayedServerFixture, public testing::WithParamInterface<StopCase> {
 protected:
  void stopServerAt(int call) {
    calls_ = 0;
    fiscalContext.hooks.processEvents = [this, call] {
      if (++calls_ == call) server.stop();
    };
  }

  void restartServer() {
    fiscalContext.hooks.processEvents = {};
    server.stop();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    relay.setTarget(server.port());
  }

 private:
  int calls_ = 0;
};

TEST_P(ServerStopsUnderASale, OneMessageTheLinesKeptAndTheNextPostingConnectsAgain) {
  const StopCase& c = GetParam();
  if (c.withRegister) useRegister(true);
  oneLine();
  const shell::Db* desk = &db();
  if (c.stopAt == 0)
    server.stop();
  else
    stopServerAt(c.stopAt);

  const sale::PostingResult lost = post();
  EXPECT_EQ(lost.status, c.stopAt == 2 ? PostingStatus::PrintedNotPosted : PostingStatus::Failed);
  ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
  const QString message = said.first();
  EXPECT_TRUE(message.contains(QStringLiteral("потеряна связь с базой данных"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("строки остались на экране"))) << message.toStdString();
  for (const char* raw : {"Error", "Ошибка при", "Не удалось начать транзакцию"})
    EXPECT_FALSE(message.contains(QString::fromUtf8(raw))) << message.toStdString();
  EXPECT_EQ(message.contains(QStringLiteral("Чек ККМ напечатан")), c.stopAt == 2) << message.toStdString();
  // The line is on the desk; a saved document is the one the next posting replaces.
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.cell(1, sale::ColGoods), QStringLiteral("5"));
  EXPECT_EQ(document.e_numdoc.isEmpty(), !c.savedBefore);
  EXPECT_TRUE(db().connectionLost());
  EXPECT_EQ(fiscal::readPendingReceipt(devices).has_value(), c.stopAt == 2);

  // Meanwhile nothing works, and says so plainly, without a restart.
  EXPECT_THROW(db().scalar(QStringLiteral("select 1 from RDB$DATABASE")), shell::DbError);

  restartServer();
  said.clear();
  const sale::PostingResult posted = post();
  ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(&db(), desk);
  EXPECT_FALSE(db().connectionLost());
  const QString number = posted.last_posted_number;
  EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 1);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 1);
  // One sale in the journal: the unposted one the lost posting left is replaced.
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FUD = 0")), 1);
  if (c.withRegister) {
    // One receipt on paper, kept with the posted sale; the note has done its work.
    EXPECT_EQ(receiptsPrinted(true), 1);
    EXPECT_FALSE(text(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {number}).isEmpty());
    EXPECT_FALSE(fiscal::readPendingReceipt(devices).has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, ServerStopsUnderASale,
                         testing::Values(StopCase{"BeforeThePosting", false, 0, false},
                                         StopCase{"AfterTheSave", false, 1, true},
                                         StopCase{"AfterTheReceiptPrinted", true, 2, true}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The line breaks during the print, and again under the posting that follows
// (right after its save): the third press posts the sale with the receipt
// the first one printed, and prints none.
TEST_F(ServerStopsUnderASale, TwoBreaksInARowLeaveOneReceiptWithThePostedSale) {
  useRegister(true);
  oneLine();
  stopServerAt(2);
  ASSERT_EQ(post().status, PostingStatus::PrintedNotPosted) << said.join(u'\n').toStdString();
  ASSERT_EQ(receiptsPrinted(true), 1);

  restartServer();
  stopServerAt(1);
  said.clear();
  EXPECT_EQ(post().status, PostingStatus::Failed) << said.join(u'\n').toStdString();
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said.first().contains(QStringLiteral("потеряна связь с базой данных"))) << said.first().toStdString();
  EXPECT_EQ(receiptsPrinted(true), 1);

  restartServer();
  said.clear();
  const sale::PostingResult posted = post();
  ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(receiptsPrinted(true), 1);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FUD = 0")), 1);
  EXPECT_EQ(text(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {posted.last_posted_number}),
            posted.fiscalNumber);
  EXPECT_FALSE(posted.fiscalNumber.isEmpty());
  EXPECT_FALSE(fiscal::readPendingReceipt(devices).has_value());
}

// A desk left idle while the server stopped and started again works at its
// first command: the line scanned (a kept statement's read) or the sale
// posted finds the old connection gone before anything was written, and
// runs on a new one, once. The desk's transaction either ended with its
// last sale or was kept open (committed retaining).
TEST_F(ServerStopsUnderASale, AfterARestartWhileIdleTheFirstCommandGoesThroughOnce) {
  struct Case {
    const char* name;
    bool commitEach;
    bool scannedAfter;  // the sale's line is scanned after the restart, else it waited on the screen
  };
  int sales = 0;
  for (const Case c :
       {Case{"kept, posted", false, false}, Case{"ended, posted", true, false}, Case{"kept, scanned", false, true}}) {
    SCOPED_TRACE(c.name);
    services.settings.commit_it = c.commitEach;
    document.journalView = false;
    document.e_numdoc.clear();
    oneLine();
    ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    EXPECT_EQ(db().inTransaction(), !c.commitEach);
    said.clear();
    document.journalView = false;
    document.e_numdoc.clear();
    if (!c.scannedAfter) oneLine();
    restartServer();

    if (c.scannedAfter) {
      ASSERT_NO_THROW(oneLine());
    }
    const sale::PostingResult posted = post();
    ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    sales += 2;
    EXPECT_FALSE(said.join(u'\n').contains(QStringLiteral("потеряна связь"))) << said.join(u'\n').toStdString();
    EXPECT_FALSE(db().connectionLost());
    EXPECT_EQ(journal(QStringLiteral("FREG1"), posted.last_posted_number), 1);
    EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FNUMDOC = ?"), {posted.last_posted_number}), 1);
    EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FUD = 0")), sales);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), sales);
  }
}

// The print service's pass runs by itself on a desk whose seller does
// nothing: a stopped server, and the same server back, are no message on
// that seller's screen, the timer goes on, and the queued sale prints once
// the server answers.
TEST_F(ServerStopsUnderASale, TheBackgroundPrintPassWaitsSilentlyForTheServer) {
  oneLine();
  const sale::PostingResult posted = post();
  ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  db().exec(QStringLiteral("update TJRASCHOD set FREG3 = 1 where FNUMDOC = ?"), {posted.last_posted_number});
  db().commit();
  useRegister(true);
  int stops = 0;
  fiscalContext.hooks.stopPrintTimer = [&stops] { ++stops; };

  said.clear();
  server.stop();
  for (int tick = 0; tick < 3; ++tick) fiscal::Button2Click(fiscalContext);
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(receiptsPrinted(true), 0);

  restartServer();
  fiscalContext.hooks.stopPrintTimer = [&stops] { ++stops; };
  fiscal::Button2Click(fiscalContext);
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(receiptsPrinted(true), 1);
  EXPECT_EQ(journal(QStringLiteral("FREG3"), posted.last_posted_number), 3);
}

}  // namespace
}  // namespace saletest
