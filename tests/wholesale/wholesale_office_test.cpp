// The wholesale document as an office text document: its values for a shipment and a return and the steps built.
#include "wholesale_fixture.h"

#include "wholesale/wholesale_office.h"

namespace wholesaletest {
namespace {

using namespace wholesale;
namespace office = reports::office;

// A wholesale document is first turned into plain values, with the firm and client details looked
// up in the database, and those values are then turned into an ordered list of document steps. The
// tests check both stages and the plain text made from the steps. The order of the steps matters,
// since the checks find the table and count onwards from it. A separate test without a database
// covers cell names such as AB3 and the refusal of bad ones.
class WholesaleOfficeTest : public WholesaleFixture {
 protected:
  // Gives the firm and the client the addresses and tax numbers expected below. The single line is
  // 3 at 100, which makes the sum 300.
  WholesaleOfficeTest() {
    db().exec(
        QStringLiteral("update TFIRM set FADDRESS = 'ул. Ленина, 1', FINN = '7701' where FSHORTNAME = 'Моя фирма'"));
    db().exec(QStringLiteral("update TCLIOPT set FADDRESS = 'пр. Мира, 2', FINN = '5402' where FID = ?"), {kClient});
    db().commit();
    addLine(5, QStringLiteral("3"));
    document.e_numdoc = QStringLiteral("42");
    document.e_date = QStringLiteral("01.02.2026");
  }
};

TEST_F(WholesaleOfficeTest, ShipmentAndReturnTitlesAndTheTable) {
  struct Case {
    int kind;
    const char* supplier;
    const char* title;
    const char* address;
  };
  // The third supplier is not among the firms: its name is still printed, its address stays empty
  // and nothing is refused.
  const Case cases[] = {{0, "Моя фирма", "Накладная", "ул. Ленина, 1"},
                        {1, "Моя фирма", "Накладная (возврат)", "ул. Ленина, 1"},
                        {0, "Нет такой", "Накладная", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    document.CBx_v_p = c.kind;
    const OfficeValues values = officeValues(db(), services.messages, document, QString::fromUtf8(c.supplier),
                                             QStringLiteral("Накладная"), QStringLiteral("300"));
    EXPECT_EQ(values.title, QString::fromUtf8(c.title));
    EXPECT_EQ(values.numberLine, QStringLiteral(" № 42 от 01.02.2026"));
    EXPECT_EQ(values.supplierAddress, QString::fromUtf8(c.address));
    EXPECT_EQ(values.recipientName, QStringLiteral("ООО Опт"));
    EXPECT_EQ(values.recipientInn, QStringLiteral("5402"));
    // The heading is not among the lines. Index 1 is the name and index 5, the last of six
    // columns, is the sum.
    ASSERT_EQ(values.lines.size(), 1u);
    EXPECT_EQ(values.lines[0][1], QStringLiteral("Чай чёрный"));
    EXPECT_EQ(values.lines[0][5], QStringLiteral("300"));
    EXPECT_EQ(values.words, QStringLiteral("Триста рублей 00 копеек"));

    const reports::OfficeDocument doc = officeDocument(values);
    const std::vector<office::Step>& steps = doc.steps();
    const auto table = std::find_if(steps.begin(), steps.end(),
                                    [](const office::Step& s) { return std::holds_alternative<office::Table>(s); });
    // Must stop the test here, since the checks below dereference the iterator and count on from
    // it.
    ASSERT_NE(table, steps.end());
    // Two rows are the heading and one line of goods, with six columns. Five separators are enough
    // to divide them.
    EXPECT_EQ(std::get<office::Table>(*table), (office::Table{2, 6, 20, 20}));
    EXPECT_EQ(std::get<office::ColumnSeparators>(*(table + 1)).positions,
              (std::vector<int>{750, 4750, 5550, 6350, 7850}));
    EXPECT_EQ(std::get<office::Cell>(*(table + 3)), (office::Cell{1, 0, QStringLiteral("Наименование")}));
    // Ranges are given as first column, first row, last column, last row, counted from zero: this
    // one is C1 to F2, the next A1 to A2.
    EXPECT_EQ(std::get<office::CentredRange>(*(table + 8)), (office::CentredRange{2, 0, 5, 1}));
    EXPECT_EQ(std::get<office::CentredRange>(*(table + 9)), (office::CentredRange{0, 0, 0, 1}));
    const QString text = doc.plainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Поставщик    ") + QString::fromUtf8(c.supplier) + u'\n'));
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.title) + QStringLiteral(" № 42 от 01.02.2026\n")))
        << text.toStdString();
    // The total's line ends with a carriage return and a line feed, the title's with a line feed
    // alone, so the two expected strings differ on purpose.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Итого: 300 руб. /Триста рублей 00 копеек/\r\nМенеджер  ")))
        << text.toStdString();
  }
}

TEST(OfficeDocumentCells, NamesAndRanges) {
  struct Case {
    const char* name;
    bool ok;
    int column;
    int row;
  };
  // Letters count in base 26 from A = 1, and both results start at zero: AB is 1 * 26 + 2 = 28, so
  // column 27, and row 3 becomes 2. Row 0 does not exist, so A0 is refused.
  const Case cases[] = {{"A1", true, 0, 0},  {"F12", true, 5, 11}, {"AB3", true, 27, 2},
                        {"A0", false, 0, 0}, {"1A", false, 0, 0},  {"", false, 0, 0}};
  for (const Case& c : cases) {
    int column = -1;
    int row = -1;
    EXPECT_EQ(office::cellOfName(QString::fromLatin1(c.name), &column, &row), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(std::pair(column, row), std::pair(c.column, c.row)) << c.name;
    }
  }
  reports::OfficeDocument doc;
  // One cell is not a range. A refused call must add no step, which the empty list below confirms.
  EXPECT_FALSE(doc.centreRange(QStringLiteral("C1")));
  EXPECT_FALSE(doc.setCellByName(QStringLiteral("?"), QStringLiteral("x")));
  EXPECT_TRUE(doc.steps().empty());
}

}  // namespace
}  // namespace wholesaletest
