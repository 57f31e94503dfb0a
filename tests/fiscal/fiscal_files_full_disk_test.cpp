// The register's and the desk's files on a full disk: every writer keeps what was there whole, leaves nothing beside it
// and says why.
#include "fiscal/cash_shift.h"
#include "fiscal/devices.h"
#include "fiscal/pending_receipt.h"
#include "fiscal/register_emulation.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <QMap>
#include <functional>
#include <ostream>

namespace {

using fiscal::RegisterEmulation;
using fiscal::RegisterRefusal;

// The emulators' files live in the disk's folder, on a fixed clock.
fiscal::Devices devicesOn(const testsupport::SmallDisk& disk) {
  return fiscal::Devices({disk.path(), [] { return QDateTime(QDate(2026, 12, 12), QTime(10, 0)); },
                          disk.file(QStringLiteral("script.txt"))});
}

// A register call as its driver makes it: the DeviceError's text, empty when done.
QString registerCall(const std::function<void()>& call) {
  try {
    call();
  } catch (const fiscal::DeviceError& error) {
    return error.message();
  }
  return {};
}

struct WriterCase {
  const char* name;
  const char* file;                                           // the file the message must name
  std::function<void(const testsupport::SmallDisk&)> before;  // what lies there, with room on the disk
  std::function<QString(fiscal::Devices&, const testsupport::SmallDisk&)> write;
};
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

const WriterCase kWriters[] = {
    {"RegisterState", "register1.state.json",
     [](const testsupport::SmallDisk& disk) {
       fiscal::Devices devices = devicesOn(disk);
       ASSERT_EQ(RegisterEmulation(devices, QStringLiteral("register1")).openShift(), RegisterRefusal::None);
     },
     [](fiscal::Devices& devices, const testsupport::SmallDisk&) {
       return registerCall([&] { RegisterEmulation(devices, QStringLiteral("register1")).openDrawer(); });
     }},
    // An older state file holds the open receipt: at the start it moves to a
    // journal of today's form, which the full disk refuses.
    {"RegisterReceiptJournal", "register1.receipt.jsonl",
     [](const testsupport::SmallDisk& disk) {
       ASSERT_TRUE(disk.put(QStringLiteral("register1.state.json"),
                            R"({"shiftOpen": true, "shiftOpenedAt": "2026-12-12T09:00:00", "shiftNumber": 3,
      "receiptOpen": true, "receiptKind": 0, "receiptId": 8, "receiptNumber": 4, "documentNumber": 9,
      "lines": [{"name": "Хлеб", "price": "10", "quantity": "2", "sum": "20", "department": 1, "tax": "0",
                 "marking": ""}]})"));
     },
     [](fiscal::Devices& devices, const testsupport::SmallDisk&) {
       return registerCall([&] { RegisterEmulation(devices, QStringLiteral("register1")); });
     }},
    {"PendingReceiptNote", "pending_receipt.json",
     [](const testsupport::SmallDisk& disk) {
       fiscal::Devices devices = devicesOn(disk);
       fiscal::PendingReceipt note;
       note.number = QStringLiteral("41");
       ASSERT_EQ(fiscal::writePendingReceipt(devices, note), QString());
     },
     [](fiscal::Devices& devices, const testsupport::SmallDisk&) {
       fiscal::PendingReceipt note;
       note.number = QStringLiteral("42");
       note.printed = true;
       note.fiscalNumber = QStringLiteral("17");
       return fiscal::writePendingReceipt(devices, note);
     }},
    // Never written over, so only a new one: no part of it may stand as the report.
    {"ZReportFile", "z.txt", [](const testsupport::SmallDisk&) {},
     [](fiscal::Devices&, const testsupport::SmallDisk& disk) {
       QString error;
       const fiscal::ZFileResult result =
           fiscal::writeZReportFile(disk.file(QStringLiteral("z.txt")), {QStringLiteral("Выручка:100")}, &error);
       return result == fiscal::ZFileResult::Written ? QString() : error;
     }},
};

class FiscalFileOnAFullDisk : public testing::TestWithParam<WriterCase> {};

// On a disk with no room every file there stays byte for byte, nothing is left
// beside them, and the message names the file and the full disk. With room
// again the same call writes it.
TEST_P(FiscalFileOnAFullDisk, KeepsWhatWasThereAndSaysSo) {
  const WriterCase& c = GetParam();
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  c.before(disk);
  const auto files = [&] {
    QMap<QString, QByteArray> found;
    for (const QString& name : disk.entries()) found.insert(name, disk.read(name));
    return found;
  };
  const QMap<QString, QByteArray> earlier = files();
  fiscal::Devices devices = devicesOn(disk);
  disk.fill();

  const QString error = c.write(devices, disk);
  EXPECT_TRUE(error.contains(disk.file(QString::fromUtf8(c.file)))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("недостаточно места на диске"))) << error.toStdString();
  EXPECT_EQ(files(), earlier);

  disk.release();
  fiscal::Devices again = devicesOn(disk);
  EXPECT_EQ(c.write(again, disk), QString());
  EXPECT_NE(disk.read(QString::fromUtf8(c.file)), earlier.value(QString::fromUtf8(c.file)));
}

INSTANTIATE_TEST_SUITE_P(Writers, FiscalFileOnAFullDisk, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace
