// A receipt of many lines on each register family and format: the emulated register reads and writes about as
// much per line on a long receipt as on a short one, counted by the process's own I/O, not timed.
#include "fiscal/sale_receipt.h"
#include "fiscal_fixture.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

using fiscaltest::FiscalFixture;
using shell::Currency;

// Bytes the process has read and written through system calls so far.
qint64 bytesMoved() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  qint64 total = 0;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:") || line.startsWith("wchar:")) total += line.mid(6).trimmed().toLongLong();
  return total;
}

fiscal::SaleReceipt receiptOf(int lines) {
  fiscal::SaleReceipt r;
  r.number = QStringLiteral("77");
  for (int i = 0; i < lines; ++i) {
    fiscal::ReceiptLine l;
    l.name = QStringLiteral("Товар %1").arg(i + 1);
    l.price = *Currency::parse(QStringLiteral("12.5"));
    l.quantity = Currency::fromInt(1 + i % 3);
    r.lines.push_back(l);
  }
  r.e_sum_r = QStringLiteral("0");
  r.Edit3 = r.Edit4 = QStringLiteral("0");
  return r;
}

struct LongCase {
  const char* name;
  int frType;
  bool atol10;
  bool checkformat;
  const char* unit;
};

void PrintTo(const LongCase& c, std::ostream* out) { *out << c.name; }

class LongReceipt : public testing::TestWithParam<LongCase> {};

TEST_P(LongReceipt, CostsTheRegisterAboutTheSameBytesPerLineAtAThousandLinesAsAtAHundred) {
  const LongCase& c = GetParam();
  FiscalFixture f;
  f.openShift(c.frType);
  f.useRegister(c.frType, c.atol10, c.checkformat);
  f.state.printfr_flag = true;
  f.services.session.smena_open = true;
  ASSERT_GE(bytesMoved(), 0) << "/proc/self/io is not readable";

  const auto perLine = [&](int lines) {
    const fiscal::SaleReceipt receipt = receiptOf(lines);
    const qint64 before = bytesMoved();
    const bool printed =
        c.checkformat ? fiscal::PrintFR105(f.context, receipt) == 1 : fiscal::PrintFR(f.context, receipt);
    EXPECT_TRUE(printed) << f.said.join(u'\n').toStdString();
    return static_cast<double>(bytesMoved() - before) / lines;
  };
  const double shortReceipt = perLine(100);
  const double longReceipt = perLine(1000);
  // Rewriting or rereading the whole receipt at each line would make the
  // long one cost ten times the short one per line.
  EXPECT_LT(longReceipt, 2 * shortReceipt)
      << "bytes per line: " << shortReceipt << " at 100, " << longReceipt << " at 1000";

  const fiscal::RegisterState state = f.registerState(QString::fromLatin1(c.unit));
  EXPECT_EQ(state.receiptNumber, 2);
  EXPECT_FALSE(state.receiptOpen);
  // 100 and 1000 lines of 12.50 x 1, 2, 3 in turn.
  EXPECT_EQ(state.grandTotal, *Currency::parse(QStringLiteral("2487.5")) + *Currency::parse(QStringLiteral("24987.5")));
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LongReceipt,
                         testing::Values(LongCase{"FirstFamily105", 0, false, true, "register1"},
                                         LongCase{"NewerDriver105", 1, true, true, "register2"},
                                         LongCase{"FirstFamilyOlder", 0, false, false, "register1"},
                                         LongCase{"OlderDriver", 1, false, false, "register2"}),
                         [](const testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

}  // namespace
