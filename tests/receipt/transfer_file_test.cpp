// The store transfer file read into a new receipt: a Windows-1251 file of three lines, markups, bad lines refused
// whole with the file, line and field named, and a receipt that is not new and empty left alone.

#include "receipt/transfer_file.h"
#include "receipt_fixture.h"

#include <QFile>

namespace receipttest {
namespace {

// The Windows Cyrillic code page for the fixture's letters.
QByteArray windows1251(const QString& text) {
  // Characters outside the cases below become '?' without any error, so a test text must keep to
  // ASCII, Russian letters and the two angle quotes or its expected value will not match.
  QByteArray bytes;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // The letters А to я lie in the same order in Unicode and in the code page, so a fixed shift
    // is enough: Ч is U+0427, which gives 0xC0 + 0x17 = 0xD7. Ё and ё sit outside that run and
    // need their own branches. A NUL passes through the first branch as a zero byte, which the NUL
    // case below relies on.
    if (u < 0x80)
      bytes += static_cast<char>(u);
    else if (u >= 0x0410 && u <= 0x044F)
      bytes += static_cast<char>(0xC0 + (u - 0x0410));
    else if (u == 0x0401)
      bytes += static_cast<char>(0xA8);
    else if (u == 0x0451)
      bytes += static_cast<char>(0xB8);
    else if (u == 0x00AB || u == 0x00BB)  // « and » keep their places
      bytes += static_cast<char>(u);
    else
      bytes += '?';
  }
  return bytes;
}

// FID;FNUMDOC;FSHKOD;FTOVAR;FKOD;FDESCR;FKOL;FIZM;FKOLUP;FCENAR;FCENAZ;FSUMZS;FSUMRS;FUP;FNS;FPROZ;FSUMOS;FCENAO;
QString fileLine(const QString& goods, const QString& name, const QString& quantity, const QString& retail,
                 const QString& purchase, const QString& purchaseSum, const QString& retailSum) {
  // Gives 18 fields, each closed by a semicolon, and no line ending, so the caller chooses one.
  // The goods code fills both fields 4 and 5. The line number (1) and markup (25) are the same in
  // every line, so rows that show other values did not take them from there.
  return QStringLiteral("11;7;4600000000028;%1;%1;%2;%3;шт.;1;%4;%5;%6;%7;1;1;25;0;0;")
      .arg(goods, name, quantity, retail, purchase, purchaseSum, retailSum);
}

class TransferFile : public ReceiptFixture {
 protected:
  // Reuses one path and truncates it, so each call replaces the previous file.
  QString write(const QString& text) {
    const QString path = folder.file(QStringLiteral("sp0-240301_240331_240401_10-15.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(windows1251(text));
    // The local QFile closes as the function returns, which flushes the bytes before the caller
    // reads the path.
    return path;
  }
};

TEST_F(TransferFile, FillsANewReceiptLineByLine) {
  // The second line carries extra text after its 18th semicolon and must still load.
  const QString path =
      write(fileLine(QStringLiteral("5"), QStringLiteral("Чай «Ёлка»"), QStringLiteral("2"), QStringLiteral("100"),
                     QStringLiteral("80"), QStringLiteral("160"), QStringLiteral("200")) +
            QStringLiteral("\r\n") +
            fileLine(QStringLiteral("6"), QStringLiteral("Кофе"), QStringLiteral("1.5"), QStringLiteral("4"),
                     QStringLiteral("3"), QStringLiteral("4.5"), QStringLiteral("6")) +
            QStringLiteral("лишнее\r\n") +
            fileLine(QStringLiteral("1234567"), QStringLiteral("Подарок"), QStringLiteral("1"), QStringLiteral("10"),
                     QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10")) +
            QStringLiteral("\r\n"));
  ASSERT_TRUE(receipt::loadTransferFile(context, document, path)) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said.isEmpty());
  // Row 0 is not a goods line, so three file lines make four rows and the loop below starts at 1.
  ASSERT_EQ(document.rowCount(), 4);
  struct Expected {
    const char* number;
    const char* goods;
    const char* name;
    const char* quantity;
    const char* markup;
  };
  // Markup follows the prices, not the file's fixed 25: (100 - 80) / 80 is 25%, (4 - 3) / 3 is
  // 33.3% shown as 33, and a zero purchase price gives 100.
  const std::vector<Expected> expected = {
      {"1", "5", "Чай «Ёлка»", "2", "25"}, {"2", "6", "Кофе", "1.5", "33"}, {"3", "1234567", "Подарок", "1", "100"}};
  for (int row = 1; row <= 3; ++row) {
    const Expected& e = expected.at(static_cast<size_t>(row - 1));
    EXPECT_EQ(document.cell(row, receipt::ColNumber).toStdString(), e.number);
    EXPECT_EQ(document.cell(row, receipt::ColGoods).toStdString(), e.goods);
    EXPECT_EQ(document.cell(row, receipt::ColName).toStdString(), e.name);
    EXPECT_EQ(document.cell(row, receipt::ColQuantity).toStdString(), e.quantity);
    EXPECT_EQ(document.cell(row, receipt::ColMarkup).toStdString(), e.markup);
    EXPECT_EQ(document.cell(row, receipt::ColBarcode), QStringLiteral("4600000000028"));
    EXPECT_EQ(document.cell(row, receipt::ColUnit), QStringLiteral("шт."));
  }
  // Totals of the lines' sums: 160 + 4.5 + 0 for purchase and 200 + 6 + 10 for retail.
  EXPECT_EQ(document.ed_itog_z, QStringLiteral("164.5"));
  EXPECT_EQ(document.ed_itog_r, QStringLiteral("216"));
}

TEST_F(TransferFile, ABadLineLoadsNothingAndNamesFileLineAndField) {
  const QString good = fileLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("2"), QStringLiteral("100"),
                                QStringLiteral("80"), QStringLiteral("160"), QStringLiteral("200"));
  struct Case {
    QString second;
    const char* message;
  };
  QString shortLine = good;
  // Leaves 17 closed fields, so the message names field 18, the first one absent.
  shortLine.chop(2);  // "0;" of the last field
  // Field numbers count from 1 in the order of the heading above fileLine. An empty line between
  // others is an error too, reported as 0 fields at field 1.
  const std::vector<Case> cases = {
      {shortLine, "строка 2, поле 18: в строке 17 полей вместо 18"},
      {QString(), "строка 2, поле 1: в строке 0 полей вместо 18"},
      {fileLine(QStringLiteral("чай"), QStringLiteral("Чай"), QStringLiteral("2"), QStringLiteral("1"),
                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")),
       "строка 2, поле 4: код товара «чай» — не целое число"},
      {fileLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("2 шт"), QStringLiteral("1"),
                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")),
       "строка 2, поле 7: «2 шт» — не число"},
      {fileLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("2"), QStringLiteral("1"),
                QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral("2")),
       "строка 2, поле 11: -1 — отрицательное число"},
      {fileLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("2"), QStringLiteral("1"),
                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("100000000000")),
       "строка 2, поле 13: 100000000000 больше допустимого"},
      // Read as 0, an empty quantity or price loaded a line of nothing.
      {fileLine(QStringLiteral("5"), QStringLiteral("Чай"), QString(), QStringLiteral("1"), QStringLiteral("1"),
                QStringLiteral("2"), QStringLiteral("2")),
       "строка 2, поле 7: пустое поле, а нужно число"},
      {fileLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("2"), QStringLiteral("1"),
                QStringLiteral(" "), QStringLiteral("2"), QStringLiteral("2")),
       "строка 2, поле 11: пустое поле"},
      // A NUL cut the name where it was stored.
      {fileLine(QStringLiteral("5"), QStringLiteral("Ч\u0000ай"), QStringLiteral("2"), QStringLiteral("1"),
                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")),
       "строка 2, поле 6: управляющий знак (код 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The messages and the document are shared by all cases of this test, so old messages must go
    // before the count below.
    said.clear();
    // The bad line stands between two good ones, so a loader that stored lines as it read them
    // would leave the first behind and fail the isEmpty check.
    const QString path = write(good + QStringLiteral("\n") + c.second + QStringLiteral("\n") + good);
    EXPECT_FALSE(receipt::loadTransferFile(context, document, path));
    // Stops the test here when there is no message, since at(0) below needs one.
    ASSERT_EQ(said.size(), 1);
    // The message gives the bare file name, without its folder.
    EXPECT_TRUE(said.at(0).startsWith(QStringLiteral("Файл sp0-240301_240331_240401_10-15.csv, ")))
        << said.at(0).toStdString();
    EXPECT_TRUE(said.at(0).contains(QString::fromUtf8(c.message))) << said.at(0).toStdString();
    EXPECT_TRUE(document.isEmpty());
  }
}

TEST_F(TransferFile, OnlyANewEmptyReceiptIsFilled) {
  const QString path =
      write(fileLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("2"), QStringLiteral("100"),
                     QStringLiteral("80"), QStringLiteral("160"), QStringLiteral("200")));
  addLine(kCoffee, QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("250"));
  EXPECT_FALSE(receipt::loadTransferFile(context, document, path));
  // The row added by hand is still the only line: the file was neither appended nor put in its
  // place.
  EXPECT_EQ(document.rowCount(), 2);
  document.clearLines();
  // With the lines cleared, the saved mark alone must cause the second refusal.
  document.doc_saved = true;
  EXPECT_FALSE(receipt::loadTransferFile(context, document, path));
  EXPECT_TRUE(document.isEmpty());
  // Unlike a bad line, both refusals are silent: loadTransferFile returns false and leaves no
  // message.
  EXPECT_TRUE(said.isEmpty());
}

}  // namespace
}  // namespace receipttest
