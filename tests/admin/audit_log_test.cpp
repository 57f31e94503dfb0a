// The audit viewer's core: log lines as the sale posting and the receipt save write them read back, filters, archiving.
#include "admin/audit_log.h"
#include "fiscal/receipt_line.h"
#include "receipt/receipt_document.h"
#include "receipt/receipt_saving.h"
#include "sale/sale_document.h"
#include "sale/sale_posting.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <array>

namespace {

using admin::LoggedSale;
using shell::Currency;

// The text must be a valid amount, since the parsed value is taken without a test for none.
Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// A fixed moment, so that the tests can spell out the date and time they expect, as "05.03.2024"
// and "10:15:02".
const QDateTime kMoment(QDate(2024, 3, 5), QTime(10, 15, 2));

// The figures are kept as text with a decimal point; saleLine turns them into amounts through
// money.
struct Item {
  const char* key;
  const char* quantity;
  const char* price;
};

// The line the sale posting writes for a sale of `items`.
QString saleLine(const std::vector<Item>& items, bool isReturn = false, QChar shownSeparator = u'.') {
  sale::SaleDocument document;
  document.CBx_v_p = isReturn ? 1 : 0;
  // Only the window's display setting is varied here; the tests use it to show that the logged
  // line does not depend on it.
  document.decimalSeparator = shownSeparator;
  std::vector<fiscal::ReceiptLine> lines;
  for (const Item& item : items) {
    fiscal::ReceiptLine line;
    line.goodsKey = QString::fromLatin1(item.key);
    line.quantity = money(item.quantity);
    line.price = money(item.price);
    lines.push_back(line);
  }
  return sale::postingLogLine(document, lines, kMoment);
}

// Flattens a rebuilt sale into one string so that a whole case is compared at once: a return of
// one piece of goods 9 at 120 becomes "R9x1@120 ", with the trailing blank. The price is taken as
// the text the reader returned, so "30,5" and "30.5" would differ here.
std::string itemsOf(const LoggedSale& sale) {
  std::string text;
  for (const admin::LoggedSaleItem& item : sale.items)
    text += (item.isReturn ? "R" : "") + item.goodsKey.toStdString() + "x" + item.quantity.toString().toStdString() +
            "@" + item.price.toStdString() + " ";
  return text;
}

// A round trip: the lines come from the real posting routine and not from fixed strings, so a
// change of the log format that the reader does not follow fails here.
TEST(AuditSaleRebuild, LinesOfTheSalePostingComeBackItemByItem) {
  // One call of the reader gets all of a case's lines, and the items of several sales are expected
  // in one list, in the order of the lines.
  struct Case {
    const char* name;
    QStringList lines;
    std::string items;
  };
  const Case cases[] = {
      {"one goods line", {saleLine({{"17", "2", "45.5"}})}, "17x2@45.5 "},
      {"three goods lines",
       {saleLine({{"17", "2", "45.5"}, {"9", "1", "120"}, {"4", "0.25", "480"}})},
       "17x2@45.5 9x1@120 4x0.25@480 "},
      {"a return", {saleLine({{"9", "1", "120"}}, true)}, "R9x1@120 "},
      // The window's own separator is no part of the log: the point, as the
      // receipts' lines write it.
      {"shown with a comma", {saleLine({{"4", "0.25", "30.5"}}, false, u',')}, "4x0.25@30.5 "},
      {"two sales into one, the quantity dialog's line skipped",
       {saleLine({{"17", "1", "45.5"}}), QStringLiteral("vvod-minus-ost-05.03.2024-17"), saleLine({{"9", "3", "10"}})},
       "17x1@45.5 9x3@10 "},
  };
  for (const Case& c : cases) {
    const LoggedSale sale = admin::readLoggedSale(c.lines);
    EXPECT_TRUE(sale.error.isEmpty()) << c.name << ": " << sale.error.toStdString();
    EXPECT_EQ(itemsOf(sale), c.items) << c.name;
  }
  // The items above are seen only through the reader, which would hide a comma in the log if it
  // turned commas into points. This looks at the raw end of the line.
  EXPECT_TRUE(saleLine({{"4", "0.25", "30.5"}}, false, u',').endsWith(QStringLiteral("-qw=0.25-price=30.5")));
}

// The good line stands first in each case, so its item has already been readable when the second
// line is refused; the empty item list shows that a refusal gives back nothing, not the part
// before the bad line.
TEST(AuditSaleRebuild, ALineThatIsNoSaleLineIsRefusedByNumberAndNothingIsAdded) {
  const QString good = saleLine({{"17", "2", "45.5"}});
  struct Case {
    const char* name;
    QString bad;
  };
  // Each text fails in a different way: plain words, the line format of the receipt log, a sale
  // line whose price alone is spoilt, from 45.5 to 4x, and a correct time stamp with no goods
  // after it.
  const Case cases[] = {
      {"an instruction left in the list", QStringLiteral("Выделяем слева данные по утерянной операции и жмем кнопку-")},
      {"a receipt goods line", QStringLiteral("code-17-inprice-10-outprice-20-qw-1")},
      {"a price that is no number", QString(good).replace(QStringLiteral("45.5"), QStringLiteral("4x"))},
      {"a time stamp without goods", kMoment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" ---")},
  };
  for (const Case& c : cases) {
    const LoggedSale sale = admin::readLoggedSale({good, c.bad});
    EXPECT_TRUE(sale.items.empty()) << c.name;
    EXPECT_TRUE(sale.error.startsWith(QStringLiteral("Строка 2 «"))) << c.name << ": " << sale.error.toStdString();
  }
}

// A purchase as the receipt save logs it: header, then a line per goods.
QStringList receiptLines(const QString& supplierCode, const QString& basis) {
  receipt::ReceiptDocument document;
  document.warehouse = 3;
  // The supplier's code is the third argument; it is the part the tests expect back from the
  // header, not the text "Postav".
  document.setVle(receipt::VleSupplierCode, QStringLiteral("Postav"), supplierCode);
  document.ed_osn = basis;
  // The total agrees with the goods below: 2 x 60 + 1 x 150 = 270.
  document.ed_itog_z = QStringLiteral("270");
  // The three figures are the quantity, the purchase price and the retail price, in that order;
  // the cells below are filled by these positions.
  const std::pair<const char*, std::array<const char*, 3>> goods[] = {{"17", {"2", "60", "100.5"}},
                                                                      {"9", {"1", "150", "250"}}};
  for (const auto& [key, figures] : goods) {
    const int row = document.appendLine();
    document.setCell(row, receipt::ColGoods, QString::fromLatin1(key));
    document.setCell(row, receipt::ColQuantity, QString::fromLatin1(figures[0]));
    document.setCell(row, receipt::ColPurchasePrice, QString::fromLatin1(figures[1]));
    document.setCell(row, receipt::ColRetailPrice, QString::fromLatin1(figures[2]));
  }
  QStringList lines{receipt::headerAuditLine(document, QStringLiteral("1234"), kMoment)};
  // Goods rows count from 1. Starting at 0 would log a line that is no goods line and spoil the
  // count of two the test expects.
  for (int row = 1; row < document.rowCount(); ++row) lines.append(receipt::lineAuditLine(document, row));
  return lines;
}

// Both the supplier's code "A-17" and the basis "Накладная 5-б" hold a hyphen, which the log also
// puts between its fields. A reader that merely cut the header at every hyphen would break them
// apart.
TEST(AuditReceiptRebuild, TheSavedReceiptsLinesComeBackWithHeaderAndGoods) {
  const admin::LoggedReceipt logged =
      admin::readLoggedReceipt(receiptLines(QStringLiteral("A-17"), QStringLiteral("Накладная 5-б")));
  ASSERT_TRUE(logged.error.isEmpty()) << logged.error.toStdString();
  EXPECT_EQ(logged.date, QStringLiteral("05.03.2024"));
  EXPECT_EQ(logged.time, QStringLiteral("10:15:02"));
  EXPECT_EQ(logged.warehouse, QStringLiteral("3"));
  EXPECT_EQ(logged.number, QStringLiteral("1234"));
  EXPECT_EQ(logged.supplierCode, QStringLiteral("A-17"));
  EXPECT_EQ(logged.basis, QStringLiteral("Накладная 5-б"));
  // Stops the test before the indexing below if a line is missing, since reading past the end of
  // the list would be undefined.
  ASSERT_EQ(logged.lines.size(), 2u);
  EXPECT_EQ(logged.lines[0].goodsKey, QStringLiteral("17"));
  EXPECT_EQ(logged.lines[0].quantity, money("2"));
  EXPECT_EQ(logged.lines[0].purchasePrice, money("60"));
  EXPECT_EQ(logged.lines[0].retailPrice, money("100.5"));
  EXPECT_EQ(logged.lines[1].goodsKey, QStringLiteral("9"));
  EXPECT_EQ(logged.lines[1].retailPrice, money("250"));
}

// A line typed with a comma is logged with a point, as every other; an older
// log that holds commas still gives its receipt back.
TEST(AuditReceiptRebuild, TheLogWritesAPointAndAnOlderLogWithCommasStillServes) {
  receipt::ReceiptDocument document;
  document.warehouse = 3;
  // The total is not 2.5 x 89.9 = 224.75, and the receipt is still read without an error: the
  // reader does not check the header's sum against the goods lines.
  document.ed_itog_z = QStringLiteral("179,8");
  const int row = document.appendLine();
  document.setCell(row, receipt::ColGoods, QStringLiteral("17"));
  document.setCell(row, receipt::ColQuantity, QStringLiteral("2,5"));
  document.setCell(row, receipt::ColPurchasePrice, QStringLiteral("89,9"));
  // Typed with a point while the other figures have commas, so that one line covers both ways of
  // typing.
  document.setCell(row, receipt::ColRetailPrice, QStringLiteral("120.5"));
  const QString header = receipt::headerAuditLine(document, QStringLiteral("7"), kMoment);
  const QString line = receipt::lineAuditLine(document, row);
  EXPECT_TRUE(header.endsWith(QStringLiteral("-sum-179.8"))) << header.toStdString();
  EXPECT_EQ(line, QStringLiteral("code-17-inprice-89.9-outprice-120.5-qw-2.5"));
  // The same header serves both rounds; only the goods line changes, first as logged now, then
  // written by hand with commas. Both must give equal amounts.
  for (const QString& goods : {line, QStringLiteral("code-17-inprice-89,9-outprice-120,5-qw-2,5")}) {
    const admin::LoggedReceipt logged = admin::readLoggedReceipt({header, goods});
    ASSERT_TRUE(logged.error.isEmpty()) << logged.error.toStdString();
    ASSERT_EQ(logged.lines.size(), 1u);
    EXPECT_EQ(logged.lines[0].quantity, money("2.5"));
    EXPECT_EQ(logged.lines[0].purchasePrice, money("89.9"));
    EXPECT_EQ(logged.lines[0].retailPrice, money("120.5"));
  }
}

TEST(AuditReceiptRebuild, AFirstLineThatIsNoHeaderOrABadGoodsLineIsRefused) {
  QStringList lines = receiptLines(QStringLiteral("17"), QStringLiteral("x"));
  EXPECT_TRUE(admin::readLoggedReceipt(lines.mid(1)).error.startsWith(QStringLiteral("Строка 1 «code-17")));
  lines.insert(1, QStringLiteral("Отфильтровать выделенное"));
  const admin::LoggedReceipt logged = admin::readLoggedReceipt(lines);
  EXPECT_TRUE(logged.error.startsWith(QStringLiteral("Строка 2 «Отфильтровать"))) << logged.error.toStdString();
  EXPECT_TRUE(logged.lines.empty());
  // An empty list has no line to name, so it is told by its own message.
  EXPECT_TRUE(admin::readLoggedReceipt({}).error.contains(QStringLiteral("пуст")));
}

TEST(AuditReceiptRebuild, TheSupplierIsFoundByItsCodeFirstThenByItsKey) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  // The keys and codes are chosen to be told apart: code "A17" belongs to key 5, and key 17
  // belongs to the firm with code "B9". The text "17" is no firm's code, so it can only be found
  // as a key.
  testsupport::addFirm(db, 5, QStringLiteral("A17"), QStringLiteral("Поставщик А"), 0, 1);
  testsupport::addFirm(db, 17, QStringLiteral("B9"), QStringLiteral("Поставщик Б"), 0, 1);
  testsupport::addFirm(db, 60, QStringLiteral("OWN"), QStringLiteral("Наша фирма"), 0, 0);
  db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (3, '3', 'Склад 3', '')"));
  db.commit();
  // Fills in only the supplier's code and the warehouse, the two fields of the receipt these
  // checks depend on.
  const auto parties = [&db](const QString& code) {
    admin::LoggedReceipt receipt;
    receipt.supplierCode = code;
    receipt.warehouse = QStringLiteral("3");
    return admin::lookUpReceiptParties(db, receipt, QStringLiteral("OWN"));
  };
  const admin::ReceiptParties byCode = parties(QStringLiteral("A17"));
  EXPECT_EQ(byCode.supplierCode, QStringLiteral("A17"));
  EXPECT_EQ(byCode.supplierName, QStringLiteral("Поставщик А"));
  EXPECT_EQ(byCode.firmName, QStringLiteral("Наша фирма"));
  EXPECT_EQ(byCode.warehouseName, QStringLiteral("Склад 3"));
  // An older log holding the key: the firm of key 17, whose code is B9.
  EXPECT_EQ(parties(QStringLiteral("17")).supplierCode, QStringLiteral("B9"));
  // Pasted into a statement between quotes, this text would read 'x' or ''='' and hold for every
  // firm. Compared as a plain value it is nobody's code, so the result is empty.
  EXPECT_TRUE(parties(QStringLiteral("x' or ''='")).supplierCode.isEmpty());
}

TEST(AuditLogFile, LinesAreReadWholeAndFilteredByTheTextAsTyped) {
  testsupport::TemporaryProgramFolder folder(false);
  // The line ends are mixed on purpose, CR LF and a bare LF. Both must end a line, and no CR may
  // stay in the text.
  folder.write(QStringLiteral("log.txt"), QByteArray("01.02.2024 Продажа\r\nвход admin\nпродажа 2\r\nlast\r\n"));
  qint64 lastDone = 0;
  const std::optional<admin::LogLines> lines = admin::readLogLines(
      folder.file(QStringLiteral("log.txt")), [&lastDone](qint64 done, qint64) { lastDone = done; });
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->all(), (QStringList{QStringLiteral("01.02.2024 Продажа"), QStringLiteral("вход admin"),
                                       QStringLiteral("продажа 2"), QStringLiteral("last")}));
  EXPECT_GT(lastDone, 0);
  // Case counts: "продажа 2" is left out because it begins with a small letter.
  EXPECT_EQ(lines->filtered(QStringLiteral("Продажа")), QStringList{lines->line(0)});
  EXPECT_EQ(lines->filtered(QStringLiteral("а")).size(), 2);  // one line once, however many hits
  EXPECT_TRUE(lines->filtered(QStringLiteral("  ")).isEmpty());
  // A file that cannot be found gives none, which the caller can tell from a log with no lines.
  EXPECT_FALSE(admin::readLogLines(folder.file(QStringLiteral("missing.log"))));
}

TEST(AuditLogFile, ArchivingReplacesTodaysCopyAndKeepsTheLogWhenTheFolderIsMissing) {
  testsupport::TemporaryProgramFolder folder(false);
  const shell::Logs logs(folder.path());
  const QDate today(2024, 3, 5);
  ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("arch"))));
  // A copy under today's name is already there, so the archiving below has to replace it;
  // appending would leave both texts in the file.
  folder.write(QStringLiteral("arch/20240305_derado7re_p.log"), "an earlier copy\r\n");
  ASSERT_TRUE(logs.WriteLogP(QStringLiteral("line 1")));

  // True picks the operations log, whose archived name ends in "_p"; false picks the event log,
  // named without it.
  admin::ArchiveOutcome done = admin::archiveLog(logs, true, folder.file(QStringLiteral("arch")), today);
  EXPECT_TRUE(done.archived);
  EXPECT_TRUE(done.error.isEmpty());
  EXPECT_EQ(folder.read(QStringLiteral("arch/20240305_derado7re_p.log")), QByteArray("line 1\r\n"));
  EXPECT_FALSE(QFile::exists(logs.operationsLogPath()));
  logs.WriteLogP(QStringLiteral("line 2"));  // a new log begins
  EXPECT_EQ(QFile(logs.operationsLogPath()).size(), 8);

  ASSERT_TRUE(logs.WriteLog(QStringLiteral("24-03-05 10:00:00"), QStringLiteral("Вход")));
  // Neither folder of this path exists. The archiving must report that and leave the log where it
  // is, not create the folders.
  const QString missing = folder.file(QStringLiteral("nowhere/deeper"));
  done = admin::archiveLog(logs, false, missing, today);
  EXPECT_FALSE(done.archived);
  EXPECT_EQ(done.error, QStringLiteral("Uncorrect archive folder-") + missing);
  EXPECT_TRUE(QFile::exists(logs.eventLogPath()));
  EXPECT_EQ(admin::archivedLogName(today, false), QStringLiteral("20240305_derado7re.log"));
}

}  // namespace
