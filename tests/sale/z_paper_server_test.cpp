// A Z report between a refused press and the next, on a server, with "Автоматически удалять не проведенные": a sale
// whose receipt may be on paper (the register's answer lost, or the server lost after the print) is never purged;
// it is named, and the next press posts it with its lines and no second receipt.
#include "relayed_server_fixture.h"

#include "admin/desk_names.h"
#include "fiscal/cash_shift.h"
#include "fiscal/desk_identity.h"
#include "fiscal/pending_receipt.h"
#include "sale/sale_saving.h"

#include <QFile>

namespace saletest {
namespace {

using sale::PostingStatus;

const QString kReceiptHeading = QStringLiteral("КАССОВЫЙ ЧЕК");

struct ZCase {
  const char* name;
  bool newer;          // the second family's newer driver; else the first family
  const char* script;  // the register's faults
  bool serverLost;     // the server stops right after the print, and is back for the Z
  bool cashierWord;    // only the cashier's reading of the tape settles it
};

void PrintTo(const ZCase& c, std::ostream* out) { *out << c.name; }

class ZBetweenPresses : public RelayedServerFixture, public testing::WithParamInterface<ZCase> {
 protected:
  void SetUp() override {
    RelayedServerFixture::SetUp();
    if (HasFatalFailure()) return;
    // Named as the main window names a desk at log-in and at each connect.
    const auto name = [this] {
      admin::nameDesk(db(), fiscal::deskIdentity(folder.path(), fiscal::thisWorkplace()),
                      fiscal::formerDeskName(services.settings.nkas));
    };
    name();
    QObject::connect(&db(), &shell::Db::afterConnect, name);
  }

  QString paper(bool newer) {
    QFile file(devices.filePath((newer ? QStringLiteral("register2") : QStringLiteral("register1")) +
                                QStringLiteral(".paper.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // The cashier's Z: the tape read where asked, every other question "Да".
  fiscal::ZStart takeZ(bool purge, bool newer) {
    fiscal::ZStartOptions options;
    options.purgeUnposted = purge;
    fiscal::ZQuestions questions;
    questions.caption = QStringLiteral("Z-отчёт");
    questions.ask = [this, newer](const QString&, const QString& text) {
      zAsked << text;
      if (text.contains(QStringLiteral("есть на ленте?"))) return paper(newer).count(kReceiptHeading) > 0;
      return true;
    };
    questions.askDefaultNo = [this](const QString&, const QString& text) {
      zAsked << text;
      return true;  // going on: the purge runs
    };
    return fiscal::startZ(db(), QDate::currentDate(), options, questions, &fiscalContext);
  }

  QStringList zAsked;
};

TEST_P(ZBetweenPresses, KeepsTheSaleThatMayBeOnPaperAndItPostsWithOneReceipt) {
  const ZCase& c = GetParam();
  useRegister(c.newer);
  script(QString::fromUtf8(c.script));
  oneLine();
  int calls = 0;
  if (c.serverLost)
    fiscalContext.hooks.processEvents = [this, &calls] {
      if (++calls == 2) server.stop();  // the posting's transaction after the print
    };
  const sale::PostingResult refused = post();
  ASSERT_NE(refused.status, PostingStatus::Posted);
  EXPECT_EQ(receiptsPrinted(c.newer), 1) << said.join(u'\n').toStdString();
  EXPECT_TRUE(fiscal::readPendingReceipt(devices).has_value());
  if (c.serverLost) {
    fiscalContext.hooks.processEvents = {};
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    relay.setTarget(server.port());
  }
  const QString number =
      text(QStringLiteral("select FNUMDOC from TJRASCHOD where FREG1 = 0 and FUD = 0 order by FID desc"));
  ASSERT_FALSE(number.isEmpty());

  // A deferred sale of the same desk goes with the purge, as before.
  const QString typed = document.e_numdoc;
  const std::vector<sale::SaleLine> lines = document.lines();
  document.e_numdoc.clear();
  document.clearLines();
  oneLine();
  ASSERT_EQ(sale::deferSale(context, document, nullptr).status, sale::SaveStatus::Saved);
  document.e_numdoc = typed;
  for (const sale::SaleLine& line : lines) document.line(document.appendLine()) = line;

  said.clear();
  const fiscal::ZStart z = takeZ(true, c.newer);
  ASSERT_EQ(z.outcome, fiscal::ZStart::Outcome::GoOn) << (z.failure + said.join(u'\n')).toStdString();
  EXPECT_EQ(z.purged, 1);
  ASSERT_EQ(z.printed.size(), 1u) << zAsked.join(u'\n').toStdString();
  EXPECT_EQ(z.printed.front().number, number);
  EXPECT_TRUE(zAsked.join(u'\n').contains(QStringLiteral("№ ") + number)) << zAsked.join(u'\n').toStdString();
  EXPECT_EQ(zAsked.join(u'\n').contains(QStringLiteral("есть на ленте?")), c.cashierWord);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FNUMDOC = ? and FUD = 0"), {number}), 1);
  EXPECT_EQ(count(QStringLiteral("TDDRASCHOD"), QStringLiteral("FNUMDOC = ?"), {number}), 1);
  EXPECT_FALSE(fiscal::readPendingReceipt(devices).has_value());
  EXPECT_FALSE(text(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {number}).isEmpty());
  // Nothing told the cashier to post a deleted sale.
  EXPECT_FALSE(said.join(u'\n').contains(QStringLiteral("удалён"))) << said.join(u'\n').toStdString();

  // The cashier posts it from the journal: its lines, its one receipt.
  if (document.isEmpty()) {
    document.e_numdoc = number;
    oneLine();
  }
  said.clear();
  const sale::PostingResult posted = post();
  ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(receiptsPrinted(c.newer), 1);
  EXPECT_EQ(paper(c.newer).count(kReceiptHeading), 1);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {posted.last_posted_number}), 1);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 1);
  EXPECT_FALSE(fiscal::readPendingReceipt(devices).has_value());

  // The cashier's word stays on the posted sale, and the next Z names it.
  EXPECT_EQ(journal(QStringLiteral("FTAPE"), posted.last_posted_number), c.cashierWord ? 1 : 0);
  const fiscal::ZStart next = takeZ(false, c.newer);
  EXPECT_TRUE(next.printed.empty());
  EXPECT_EQ(next.notes().join(u'\n').contains(QStringLiteral("По слову кассира")), c.cashierWord)
      << next.notes().join(u'\n').toStdString();
  EXPECT_EQ(next.notes().join(u'\n').contains(QStringLiteral("№ ") + posted.last_posted_number), c.cashierWord);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ZBetweenPresses,
                         testing::Values(ZCase{"FirstFamilyAnswerLost", false, "fail FNCloseCheckEx 1 after", false,
                                               true},
                                         ZCase{"NewerAnswerLostCountUnread", true,
                                               "fail closeReceipt 1 after\nfail queryData every", false, true},
                                         ZCase{"NewerServerLostAfterThePrint", true, "receipt delay 300", true, false}),
                         [](const testing::TestParamInfo<ZCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace saletest
