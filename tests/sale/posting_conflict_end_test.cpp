// A posting behind another desk that holds the cash book through the whole wait: what the seller is told, and that
// posting the sale again from the journal works once the other desk is done.
#include "fiscal/cash_book.h"
#include "posting_fixture.h"
#include "sale/shown_sale.h"
#include "shell/posting_unit.h"

#include <optional>

namespace saletest {
namespace {

using sale::PostingStatus;

class PostingConflictEnd : public PostingFixture {};

TEST_F(PostingConflictEnd, SaysAnotherDeskWasPostingAndTheRepeatPosts) {
  std::unique_ptr<shell::Db> other = secondDesk();
  db().commit();
  db().setSharedLockWait(1);
  // The other desk writes cash and holds the book through this posting's wait.
  std::optional<shell::PostingUnit> held;
  fiscalContext.hooks.processEvents = [&] {
    if (held) return;
    held.emplace(*other);
    fiscal::CashDocument cash;
    cash.amount = money("200");
    cash.date = QDate::currentDate();
    cash.time = QTime::currentTime();
    fiscal::writeCashDocument(*other, cash);
  };
  oneLine();
  const sale::PostingResult refused = post();
  held->commit();
  held.reset();
  ASSERT_EQ(refused.status, PostingStatus::Failed);
  // Held through the whole wait: not tried again, it would only wait for the same holder.
  EXPECT_EQ(refused.attempts, 1);
  ASSERT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.last().contains(QStringLiteral("Другое рабочее место держит деньги кассы и не отпускает")))
      << said.last().toStdString();
  EXPECT_TRUE(said.last().contains(QStringLiteral("проведите её ещё раз"))) << said.last().toStdString();
  const QString number = document.documentNumber();
  EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 0);

  fiscalContext.hooks.processEvents = {};
  const std::optional<sale::StoredSaleHeader> stored = sale::readStoredSaleHeader(db(), number);
  ASSERT_TRUE(stored);
  sale::SaleDocument again;
  sale::loadSaleForEditing(db(), *stored, again);
  const sale::PostingResult posted = sale::ProvedRaschod(context, fiscalContext, again, request);
  ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(posted.attempts, 1);
  // The book counts the other desk's order of 200 before this sale's 100.
  EXPECT_EQ(shell::Currency::fromVariant(value(QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc"))),
            money("1300"));
}

}  // namespace
}  // namespace saletest
