// The reports' files on a full disk: every writer keeps the older file whole, leaves nothing beside it and says why.
#include "reports/group_report.h"
#include "reports/prepared_report.h"
#include "reports/seller_debts.h"
#include "reports/ui/office_writer.h"
#include "reports/ui/report_output.h"
#include "shell/whole_file.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

reports::PreparedReport onePage() {
  reports::PreparedItem item;
  item.rect = {5, 5, 90, 10};
  item.text = QStringLiteral("Итого 125,50");
  reports::PreparedPage page;
  page.items = {item};
  reports::PreparedReport report;
  report.title = QStringLiteral("Отчёт");
  report.pages = {page};
  return report;
}

// A writer as its callers call it: the message for the operator, empty when written.
using Writer = std::function<QString(const QString& path)>;

struct WriterCase {
  const char* name;
  const char* file;
  Writer write;
};
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

QString exported(reports::ExportFormat format, const QString& path) {
  QString error;
  return reports::exportReport(onePage(), format, path, &error) ? QString() : error;
}

const WriterCase kWriters[] = {
    {"GroupReportCsv", "group.csv",
     [](const QString& path) {
       const reports::CsvWriteResult result = reports::writeCsvFile(path, "Маржа;1,5;\r\n");
       return result.ok ? QString() : result.message;
     }},
    {"SellerDebts", "debts.csv",
     [](const QString& path) {
       reports::DebtRow row;
       row.document = QStringLiteral("42");
       row.date = QDate(2024, 3, 6);
       row.client = QStringLiteral("Клиентка Анна");
       QString error;
       return reports::writeDebtsFile(path, {row}, &error) ? QString() : error;
     }},
    {"PreparedReport", "tmp.frp",
     [](const QString& path) {
       QString error;
       return onePage().save(path, &error) ? QString() : error;
     }},
    {"Pdf", "report.pdf", [](const QString& path) { return exported(reports::ExportFormat::Pdf, path); }},
    {"Html", "report.htm", [](const QString& path) { return exported(reports::ExportFormat::Html, path); }},
    {"Csv", "report.csv", [](const QString& path) { return exported(reports::ExportFormat::Csv, path); }},
    {"Text", "report.txt", [](const QString& path) { return exported(reports::ExportFormat::Text, path); }},
    {"OfficeDocument", "invoice.odt",
     [](const QString& path) {
       reports::OfficeDocument document;
       document.insertString(QStringLiteral("Счёт"));
       QString error;
       return reports::writeOdt(document, path, &error) ? QString() : error;
     }},
};

class ReportFileOnAFullDisk : public testing::TestWithParam<WriterCase> {};

// Written over an older file on a disk with no room: the older file stays
// byte for byte, no temporary file is left, and the message names the file
// and the full disk. With room again the same call writes the file.
TEST_P(ReportFileOnAFullDisk, KeepsTheOlderFileAndSaysTheDiskIsFull) {
  const WriterCase& c = GetParam();
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QString name = QString::fromLatin1(c.file);
  disk.fillHolding(name);
  EXPECT_TRUE(disk.keptOlder(name, c.write(disk.file(name))));

  disk.release();
  const QString again = c.write(disk.file(name));
  EXPECT_TRUE(again.isEmpty()) << again.toStdString();
  EXPECT_NE(disk.read(name), testsupport::SmallDisk::kOlderFile);
  EXPECT_FALSE(disk.read(name).isEmpty());
  EXPECT_EQ(disk.entries(), QStringList{name});
}

INSTANTIATE_TEST_SUITE_P(Writers, ReportFileOnAFullDisk, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace
