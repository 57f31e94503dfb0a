// The supplier request list's data: the period list, the lines, deleting, the text file, the printed form and the
// upload of the saved page.
#include "zp_fixture.h"

#include "reports/prepared_report.h"
#include "wholesale/zp_form.h"
#include "wholesale/zp_list.h"

#include <QDir>
#include <QFile>

namespace wholesaletest {
namespace {

using namespace wholesale;
using shell::Currency;

// Writes TZP lines directly instead of through writeRequest, so a test can choose number, date,
// supplier and deleted mark freely.
class SupplierRequestListTest : public SupplierRequestFixture {
 protected:
  // One TZP line as the builder writes it.
  void addLine(qint64 number, int goods, const char* name, double quantity, double price, const QDate& date,
               const QString& post, int deleted = 0) {
    // FID is drawn from GEN_TZP_ID, so lines get rising keys in the order they are added. FSUMZ is
    // worked out here, for example 2 × 60 = 120, and the customer in FFIRM is the constant '5'.
    db().exec(QStringLiteral("insert into TZP (FID, FNUMDOC, FTOVAR, FDESCR, FIZM, FKOL, FCENAZ, FSUMZ, FDATE, FTIME, "
                             "FFIRM, FPOST, FUD) values (gen_id(GEN_TZP_ID, 1), ?, ?, ?, 'шт.', ?, ?, ?, ?, "
                             "current_time, '5', ?, ?)"),
              {number, goods, QString::fromUtf8(name), quantity, price, quantity * price, date, post, deleted});
    db().commit();
  }

  const QDate day{2026, 5, 10};
};

// A list row stands for a distinct number, date and supplier. Request 1 has two lines on one day
// and gives one row; request 2 has lines on two days and gives two.
TEST_F(SupplierRequestListTest, PeriodListsEachRequestOncePerDateAndSupplier) {
  addLine(1, 5, "Чай чёрный", 2, 60, day, QStringLiteral("21"));
  addLine(1, 6, "Сахар", 1, 40, day, QStringLiteral("21"));
  addLine(2, 9, "Мёд", 1, 250, day.addDays(1), QStringLiteral("22"));
  addLine(2, 9, "Мёд", 1, 250, day.addDays(2), QStringLiteral("22"));  // a line of another day
  addLine(3, 5, "Чай чёрный", 1, 60, day, QStringLiteral("21"), 1);    // deleted
  addLine(4, 5, "Чай чёрный", 1, 60, day.addDays(-1), QStringLiteral("5"));

  struct Case {
    QDate from, to;
    const char* listed;
  };
  // Both ends of the period count. The higher number comes first, and within one number the
  // earlier date, hence 11.05 before 12.05 for request 2. Request 3 has a deleted line only and
  // appears in no case, though its day is covered.
  const Case cases[] = {
      {day, day, "1 10.05 Поставщик чая"},
      {day, day.addDays(2), "2 11.05 Пасека; 2 12.05 Пасека; 1 10.05 Поставщик чая"},
      {day.addDays(-1), day.addDays(-1), "4 09.05 Моя фирма"},
      {day.addDays(5), day.addDays(6), ""},
  };
  for (const Case& c : cases) {
    QStringList listed;
    for (const RequestListRow& row : listRequests(db(), c.from, c.to))
      listed << QStringLiteral("%1 %2 %3")
                    .arg(row.number)
                    .arg(row.date.toString(QStringLiteral("dd.MM")), row.supplierName);
    // The rows are joined into one string, so a wrong order or an extra row fails as plainly as a
    // wrong value. The start date tells which case failed.
    EXPECT_EQ(listed.join(QStringLiteral("; ")), QString::fromUtf8(c.listed)) << c.from.toString().toStdString();
  }

  const std::vector<RequestLine> lines = requestLines(db(), 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, QStringLiteral("Чай чёрный"));
  EXPECT_EQ(lines[1].sum, Currency::fromInt(40));
  // 2 × 60 + 1 × 40 = 160.
  EXPECT_EQ(requestLinesTotal(lines), Currency::fromInt(160));
}

// Request 1 is spread over two days here: deletion goes by number alone, so both of its lines go,
// while request 2 stays even though it shares a day with one of them.
TEST_F(SupplierRequestListTest, DeletingRemovesEveryLineOfThatRequestOnly) {
  addLine(1, 5, "Чай чёрный", 2, 60, day, QStringLiteral("21"));
  addLine(1, 6, "Сахар", 1, 40, day.addDays(1), QStringLiteral("21"));
  addLine(2, 9, "Мёд", 1, 250, day, QStringLiteral("22"));
  EXPECT_EQ(deleteRequest(db(), 1), 2);
  EXPECT_EQ(count(QStringLiteral("TZP"), QStringLiteral("FNUMDOC = 1")), 0);
  EXPECT_EQ(count(QStringLiteral("TZP"), QStringLiteral("FNUMDOC = 2")), 1);
  // A number without lines is no error; the result is simply zero lines removed.
  EXPECT_EQ(deleteRequest(db(), 77), 0);
}

TEST_F(SupplierRequestListTest, TextFileBytes) {
  // A price with three decimals makes the sum need four: 2.5 × 60.125 = 150.3125, which the file
  // must show unrounded.
  addLine(7, 5, "Чай чёрный", 2.5, 60.125, day, QStringLiteral("21"));
  addLine(7, 6, "Сахар", 1, 40, day, QStringLiteral("21"));
  RequestText header;
  header.number = 7;
  header.date = day;
  header.customer = firmLine(db(), QStringLiteral("5"));
  header.supplier = firmLine(db(), QStringLiteral("21"));
  // The total is ready-made text and is copied as it stands, so it keeps its point, while the
  // numbers in the lines take the decimalPoint set below. The lines add up to 190.3125.
  header.total = QStringLiteral("190.31");
  header.decimalPoint = QStringLiteral(",");
  const QByteArray bytes = requestTextFile(services.messages, header, requestLines(db(), 7));
  EXPECT_EQ(bytes.toStdString(),
            "Заявка_N  7 от 10.05.2026\r\n"
            "Заказчик: ООО Моя фирма адрес Москва\r\n"
            "Поставщик: 'ООО Поставщик чая адрес Тула\r\n"
            "N;Наименование;Изм.;Цена;Количество;Сумма\r\n"
            "1;Чай чёрный;шт.;60,125;2,5;150,3125\r\n"
            "2;Сахар;шт.;40;1;40\r\n"
            "Итого :190.31\r\n");
  EXPECT_EQ(requestFileName(services.messages, 7), QStringLiteral("Заявка_N  7"));
}

// Request 8 exists only to show that the form filters by number: its honey must not turn up in the
// print of request 7. Both lines of request 7 come to 120, as 2 × 60 and 3 × 40.
TEST_F(SupplierRequestListTest, FormPrintsTheRequestsLinesAndFirms) {
  addLine(7, 5, "Чай чёрный", 2, 60, day, QStringLiteral("21"));
  addLine(7, 6, "Сахар", 3, 40, day, QStringLiteral("21"));
  addLine(8, 9, "Мёд", 1, 250, day, QStringLiteral("22"));
  reports::Report report;
  QString error;
  ASSERT_TRUE(loadRequestForm(db(), QStringLiteral(RUNTIME_FOLDER), 7, report, &error)) << error.toStdString();
  reports::PreparedReport prepared;
  ASSERT_TRUE(report.prepare(&prepared));
  const QString text = reports::exportText(prepared);
  for (const char* expected :
       {"Заявка поставщику № 7 от 10.05.2026", "ООО Моя фирма", "ООО Поставщик чая", "Чай чёрный", "Сахар", "120.00"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << '\n' << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Мёд")));
}

TEST_F(SupplierRequestListTest, UploadSendsThePageJustSaved) {
  QTemporaryDir folder;
  const QString exchange = folder.filePath(QStringLiteral("exchange"));
  QDir().mkpath(exchange);
  // The ASSERT leaves only this lambda, not the test around it, and needs the lambda to return
  // void.
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  const auto read = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  };
  // The two files share a name but differ in content, so the bytes found in the exchange folder
  // tell which page is there.
  write(QDir(exchange).filePath(QStringLiteral("zp.htm")), "old page");
  write(folder.filePath(QStringLiteral("zp.htm")), "new page");

  struct Case {
    const char* name;
    QString saved;
    QString exchange;
    bool sent;
  };
  // The order matters. The first case replaces the old page in the exchange folder; the second
  // takes that very file as the saved page and expects the new content. The third passes a file
  // where a folder is needed, so the copy cannot be made.
  const Case cases[] = {
      {"saved outside", folder.filePath(QStringLiteral("zp.htm")), exchange, true},
      {"saved in the exchange folder", QDir(exchange).filePath(QStringLiteral("zp.htm")), exchange, true},
      {"exchange folder is a file", folder.filePath(QStringLiteral("zp.htm")),
       QDir(exchange).filePath(QStringLiteral("zp.htm")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList sent;
    QString error;
    EXPECT_EQ(uploadSavedPage(
                  c.saved, c.exchange, [&](const QString& name) { sent << name; }, &error),
              c.sent);
    // The three outcomes must agree: on success the bare file name is sent once and the error
    // stays empty, on failure nothing is sent and the error has text.
    EXPECT_EQ(sent, c.sent ? QStringList{QStringLiteral("zp.htm")} : QStringList{});
    EXPECT_EQ(error.isEmpty(), c.sent);
    // Holds for the failing case as well: the page copied earlier must survive it.
    EXPECT_EQ(read(QDir(exchange).filePath(QStringLiteral("zp.htm"))), QByteArray("new page"));
  }
}

}  // namespace
}  // namespace wholesaletest
