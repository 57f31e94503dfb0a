// The sale invoice for the office programs: the firms read by their short names, the closing words, the rows of a
// new and of a stored sale, the word processor's document and the Word page.

#include "stock/ost_invoice.h"
#include "reports/report.h"
#include "shell/message_table.h"
#include "support/goods_rows.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

// The closing line repeats the total exactly as given, while the words come from its numeric
// value. "1234,5" and "1234.5" therefore keep their own separators but both read as 50 kopecks.
// The zero case pins its two spaces after "рублей", so the strings must match to the character.
TEST(SaleInvoice, ClosingWordsComeFromTheAmountsValue) {
  const shell::MessageTable messages;
  struct Case {
    const char* total;
    const char* closing;
  };
  const Case cases[] = {
      {"1500", "Итого: 1500 руб. /одна тысяча пятьсот рублей 00 копеек/\r\nМенеджер  "},
      {"1234,5", "Итого: 1234,5 руб. /одна тысяча двести тридцать четыре рубля 50 копеек/\r\nМенеджер  "},
      {"1234.5", "Итого: 1234.5 руб. /одна тысяча двести тридцать четыре рубля 50 копеек/\r\nМенеджер  "},
      {"0", "Итого: 0 руб. /ноль рублей  00 копеек/\r\nМенеджер  "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stock::invoiceClosing(QString::fromUtf8(c.total), messages), QString::fromUtf8(c.closing)) << c.total;
}

TEST(SaleInvoice, DocumentsOfNewAndStoredSales) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  testsupport::addFirm(db, 5, QStringLiteral("F1"), QStringLiteral("Продавец"), 0, 0);
  // The apostrophe in this name goes through both the lookup by short name and the HTML page, so
  // quoting is exercised in each.
  testsupport::addFirm(db, 6, QStringLiteral("B1"), QStringLiteral("О'Кей"));
  // The spaces around the address are there to be trimmed: the party read back must hold "Тверь"
  // alone.
  db.exec(QStringLiteral("update TFIRM set FADDRESS = ' Тверь ', FINN = '6900' where FID = 6"));
  stock::InvoiceValues values;
  values.supplier = stock::invoiceParty(db, QStringLiteral("Продавец"));
  values.recipient = stock::invoiceParty(db, QStringLiteral("О'Кей"));
  EXPECT_EQ(values.recipient.address, QStringLiteral("Тверь"));
  EXPECT_EQ(values.recipient.inn, QStringLiteral("6900"));
  // A name with no firm behind it gives a party with an empty address.
  EXPECT_TRUE(stock::invoiceParty(db, QStringLiteral("Нет такой")).address.isEmpty());
  values.numberLine = stock::invoiceNumberLine(QStringLiteral("12"), QStringLiteral("01.02.2024"));
  values.closing = QStringLiteral("Итого");

  // A new sale: the grid's rows as they stand.
  values.rows = {
      {"1", "Чай", "шт.", "2", "10", "20"}, {"2", "Сахар", "кг", "1,5", "4", "6"}, {"3", "Соль", "шт.", "1", "3", "3"}};
  const reports::OfficeDocument writer = stock::writerInvoice(values);
  int tableRows = 0;
  // Steps of other kinds are skipped, and if there were several tables the last one's row count
  // would remain.
  for (const auto& step : writer.steps())
    if (const auto* table = std::get_if<reports::office::Table>(&step)) tableRows = table->rows;
  // Three goods lines and one row more, where the Word page below has two rows above its lines.
  EXPECT_EQ(tableRows, 4);
  const QString text = writer.plainText();
  for (const char* part : {"Поставщик    Продавец", "Получатель   О'Кей", "Адрес  Тверь", "ИНН 6900", "СЧЕТ",
                           " № 12 от 01.02.2024", "Сахар", "1,5", "Итого"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
  const QString html = stock::wordInvoiceHtml(values);
  EXPECT_EQ(html.count(QStringLiteral("<tr>")), 5);  // headings, numbering, three lines
  // Either spelling of the apostrophe passes, escaped or plain.
  EXPECT_TRUE(html.contains(QStringLiteral("О&#x27;Кей")) || html.contains(QStringLiteral("О'Кей")));
  EXPECT_TRUE(html.contains(QStringLiteral("width=\"200\"")));

  // A stored sale: its printed lines, trimmed, numbers in plain form.
  reports::DataSource lines;
  lines.fields = {"FNS", "FDESCR", "FIZM", "FKOL", "FCENAR", "FSUMRS"};
  // Cells follow the order of the field names above. With the comma passed in, 1.5 becomes "1,5"
  // and 120.0 becomes "120", with no trailing zeros.
  lines.rows = {{1, QStringLiteral("Чай   "), QStringLiteral("шт. "), 1.5, 120.0, 180.0},
                {2, QStringLiteral("Соль"), QStringLiteral("кг"), 2.0, 3.25, 6.5}};
  const auto stored = stock::storedInvoiceRows(lines, u',');
  // Stops the test here on a wrong count, since the next checks index both rows.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].join(u'|'), QStringLiteral("1|Чай|шт.|1,5|120|180"));
  EXPECT_EQ(stored[1].join(u'|'), QStringLiteral("2|Соль|кг|2|3,25|6,5"));
}

}  // namespace
