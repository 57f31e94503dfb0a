// The emulated register stopped at any step of a receipt: a new start finds the receipt as the last whole call left
// it, open and cancellable, and a receipt already closed is never found open again.
#include "fiscal_fixture.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QFile>
#include <functional>

namespace {

using fiscal::ReceiptKind;
using fiscal::RegisterEmulation;
using fiscal::RegisterRefusal;
using fiscal::RegisterState;
using fiscaltest::FiscalFixture;
using shell::Currency;

const QString kUnit = QStringLiteral("register1");

fiscal::RegisterLine item(const char* name, const char* price, int quantity) {
  fiscal::RegisterLine l;
  l.name = QString::fromUtf8(name);
  l.price = money(price);
  l.quantity = Currency::fromInt(quantity);
  l.sum = l.price.multiplied(l.quantity);
  return l;
}

// The calls of one receipt in order; a case stops after the first `steps` of them.
void runSteps(RegisterEmulation& r, int steps) {
  const std::function<void()> calls[] = {
      [&] { ASSERT_EQ(r.openReceipt(ReceiptKind::Sale), RegisterRefusal::None); },
      [&] { ASSERT_EQ(r.addLine(ReceiptKind::Sale, item("Хлеб", "10", 2)), RegisterRefusal::None); },
      [&] { ASSERT_EQ(r.markLastLine(QByteArray("\x01\x02", 2)), RegisterRefusal::None); },
      [&] { ASSERT_EQ(r.addLine(ReceiptKind::Sale, item("Соль", "5.5", 1)), RegisterRefusal::None); },
      [&] { r.addNote(QStringLiteral("Покупатель: +79990000000")); },
      [&] { ASSERT_EQ(r.addPayment(fiscal::Card, money("5")), RegisterRefusal::None); },
      [&] { ASSERT_EQ(r.addPayment(fiscal::Cash, money("10")), RegisterRefusal::None); },
      [&] {
        r.setPayments({{fiscal::Cash, money("30")}});
      },
  };
  for (int i = 0; i < steps; ++i) calls[i]();
}

struct StopCase {
  const char* name;
  int steps;
  size_t lines;
  const char* total;
  bool marked;
  int notes;
  const char* cash;
  const char* card;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StoppedReceipt : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedReceipt, IsFoundOpenAsTheLastCallLeftItAndCancelsOnce) {
  const StopCase& c = GetParam();
  FiscalFixture f;
  f.openShift(0);
  int receipts = 0;
  {
    RegisterEmulation before(f.devices, kUnit);
    receipts = before.state().receiptNumber;
    runSteps(before, c.steps);
  }
  // A new start: a new object reads the files alone.
  RegisterEmulation after(f.devices, kUnit);
  const RegisterState s = after.state();
  ASSERT_TRUE(s.receiptOpen);
  EXPECT_EQ(s.receiptKind, ReceiptKind::Sale);
  EXPECT_EQ(s.lines.size(), c.lines);
  EXPECT_EQ(s.linesTotal, money(c.total));
  EXPECT_EQ(!s.lines.empty() && s.lines.front().marking == QByteArray("\x01\x02", 2), c.marked);
  EXPECT_EQ(s.receiptNotes.size(), c.notes);
  EXPECT_EQ(s.payments.value(fiscal::Cash), money(c.cash));
  EXPECT_EQ(s.payments.value(fiscal::Card), money(c.card));

  after.cancelReceipt();
  EXPECT_FALSE(RegisterEmulation(f.devices, kUnit).state().receiptOpen);
  // The next receipt starts empty and is counted once.
  RegisterEmulation next(f.devices, kUnit);
  ASSERT_EQ(next.addLine(ReceiptKind::Sale, item("Чай", "7", 1)), RegisterRefusal::None);
  ASSERT_EQ(next.addPayment(fiscal::Cash, money("7")), RegisterRefusal::None);
  ASSERT_EQ(next.closeReceipt(), RegisterRefusal::None);
  const RegisterState closed = RegisterEmulation(f.devices, kUnit).state();
  EXPECT_FALSE(closed.receiptOpen);
  EXPECT_EQ(closed.receiptNumber, receipts + 1);
  EXPECT_EQ(closed.grandTotal, money("7"));
  EXPECT_EQ(closed.salesCash, money("7"));
}

INSTANTIATE_TEST_SUITE_P(Steps, StoppedReceipt,
                         testing::Values(StopCase{"opened", 1, 0, "0", false, 0, "0", "0"},
                                         StopCase{"one_item", 2, 1, "20", false, 0, "0", "0"},
                                         StopCase{"item_marked", 3, 1, "20", true, 0, "0", "0"},
                                         StopCase{"two_items", 4, 2, "25.5", true, 0, "0", "0"},
                                         StopCase{"with_a_note", 5, 2, "25.5", true, 1, "0", "0"},
                                         StopCase{"paid_by_card", 6, 2, "25.5", true, 1, "0", "5"},
                                         StopCase{"paid_in_cash_too", 7, 2, "25.5", true, 1, "10", "5"},
                                         StopCase{"payments_replaced", 8, 2, "25.5", true, 1, "30", "0"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A stop after the close saved the register's state but before its journal
// was removed: the journal's receipt is over and no new start opens it again.
TEST(RegisterJournal, AReceiptClosedBeforeAStopIsNotFoundOpenAgain) {
  FiscalFixture f;
  f.openShift(0);
  const QString journal = f.folder.file(QStringLiteral("devices/register1.receipt.jsonl"));
  QByteArray left;
  {
    RegisterEmulation r(f.devices, kUnit);
    runSteps(r, 8);
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    left = file.readAll();
    ASSERT_EQ(r.closeReceipt(), RegisterRefusal::None);
  }
  ASSERT_FALSE(QFile::exists(journal));
  QFile file(journal);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(left);
  file.close();

  RegisterEmulation later(f.devices, kUnit);
  EXPECT_FALSE(later.state().receiptOpen);
  EXPECT_EQ(later.state().receiptNumber, 1);
  EXPECT_EQ(later.state().grandTotal, money("25.5"));
  // The next receipt holds its own line alone.
  ASSERT_EQ(later.addLine(ReceiptKind::Sale, item("Чай", "7", 1)), RegisterRefusal::None);
  const RegisterState s = RegisterEmulation(f.devices, kUnit).state();
  ASSERT_TRUE(s.receiptOpen);
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines.front().name, QStringLiteral("Чай"));
}

// An older state file kept the open receipt's payments and notes in it:
// they stay with the receipt after it moves to the journal, at every start.
TEST(RegisterJournal, AnOpenReceiptOfAnOlderStateFileKeepsItsPaymentsAndNotes) {
  FiscalFixture f;
  f.folder.write(QStringLiteral("devices/register1.state.json"),
                 R"({"shiftOpen": true, "shiftOpenedAt": "2026-12-12T09:00:00", "shiftNumber": 3,
      "receiptOpen": true, "receiptKind": 0, "receiptId": 8, "receiptNumber": 4, "documentNumber": 9,
      "payments": {"0": "15", "1": "5"}, "receiptNotes": ["Покупатель"],
      "lines": [{"name": "Хлеб", "price": "10", "quantity": "2", "sum": "20", "department": 1, "tax": "0",
                 "marking": ""}]})");
  for (int start = 0; start < 2; ++start) {
    const RegisterState s = RegisterEmulation(f.devices, kUnit).state();
    ASSERT_TRUE(s.receiptOpen) << start;
    EXPECT_EQ(s.receiptId, 8);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.linesTotal, money("20"));
    EXPECT_EQ(s.payments.value(fiscal::Cash), money("15"));
    EXPECT_EQ(s.payments.value(fiscal::Card), money("5"));
    EXPECT_EQ(s.receiptNotes, QStringList{QStringLiteral("Покупатель")});
  }
  RegisterEmulation r(f.devices, kUnit);
  ASSERT_EQ(r.closeReceipt(), RegisterRefusal::None);
  const RegisterState s = RegisterEmulation(f.devices, kUnit).state();
  EXPECT_FALSE(s.receiptOpen);
  EXPECT_EQ(s.receiptNumber, 5);
  EXPECT_EQ(s.salesCard, money("5"));
  EXPECT_EQ(s.salesCash, money("15"));
}

}  // namespace
