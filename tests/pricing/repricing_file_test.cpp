// The repricing list's CSV file both ways in Windows-1251, and the act's goods with their old and new prices.
#include "pricing/repricing_act.h"
#include "pricing_fixture.h"
#include "reports/report.h"
#include "shell/code_pages.h"

namespace pricingtest {
namespace {

TEST(RepricingCsv, WritesEachCellInWindows1251FollowedByASemicolon) {
  // True gives the grid a fifth column; appendLine() fills four cells and the fifth comes out as
  // 0.
  stock::RepricingDocument document(true);
  document.appendLine(QStringLiteral("5"), QStringLiteral("Чай «Цейлон» №1 ✓"), QStringLiteral("12,5"),
                      QStringLiteral("7"));
  document.appendLine(QStringLiteral("6"), QStringLiteral("Ёж"), QString(), QStringLiteral("3.3333"));
  // The literal is split after \xb9 because a hex escape takes every hex digit that follows, and
  // the 1 would be read as part of it. The tick has no place in Windows-1251 and becomes a
  // question mark; the missing price becomes an empty field.
  const QByteArray expected = QByteArray(
                                  "5;\xd7\xe0\xe9 \xab\xd6\xe5\xe9\xeb\xee\xed\xbb \xb9"
                                  "1 ?;12,5;7;0;\r\n") +
                              QByteArray("6;\xa8\xe6;;3.3333;0;\r\n");
  // Compared as hex so that a failure shows the bytes and not unreadable text.
  EXPECT_EQ(document.toCsv().toHex(' ').toStdString(), expected.toHex(' ').toStdString());

  // Read back into a grid of the same width: the same cells ("?" stays).
  stock::RepricingDocument again(true);
  again.fromCsv(document.toCsv());
  ASSERT_EQ(again.lineCount(), 2);
  EXPECT_EQ(again.line(0).join(u'|'), QStringLiteral("5|Чай «Цейлон» №1 ?|12,5|7|0"));
  EXPECT_EQ(again.line(1).join(u'|'), QStringLiteral("6|Ёж||3.3333|0"));
}

// A field counts only once its semicolon is read: in "5;A;1;2" without a last one, the 2 is lost
// and the fourth cell stays empty. Fields beyond the grid's width are dropped, missing ones are
// left empty, and an empty line still makes a line.
TEST(RepricingCsv, ReadsFieldsOnlyWhereASemicolonFollows) {
  const struct {
    const char* name;
    bool fiveColumns;
    QByteArray file;
    QStringList lines;  // cells joined by "|"
  } cases[] = {
      {"FiveIntoFour", false, "5;A;1;2;9;\r\n", {"5|A|1|2"}},
      {"FourIntoFive", true, "5;A;1;2;\r\n", {"5|A|1|2|"}},
      {"ThreeFieldsIntoFour", false, "5;A;1;\r\n", {"5|A|1|"}},
      {"LastFieldWithoutSemicolon", false, "5;A;1;2\r\n", {"5|A|1|"}},
      {"EmptyLineIsALine", false, "\r\n5;A;1;2;\r\n", {"|||", "5|A|1|2"}},
      {"BlanksTrimmedAndLastLineUnended", false, " 5 ; A ;1;2;", {"5|A|1|2"}},
      {"BareLineFeeds", false, "5;\xc1;1;2;\n6;B;3;4;\n", {"5|Б|1|2", "6|B|3|4"}},
  };
  for (const auto& c : cases) {
    stock::RepricingDocument document(c.fiveColumns);
    // A line already in the list, which must be gone after reading: fromCsv() replaces the
    // contents and does not append.
    document.appendLine(QStringLiteral("1"), QStringLiteral("прежняя строка"), QString(), QString());
    document.fromCsv(c.file);
    QStringList lines;
    for (int line = 0; line < document.lineCount(); ++line) lines << document.line(line).join(u'|');
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

class RepricingAct : public PricingFixture {};

// The lines go in as 6, 0, 5, 123 and the act lists 5, 6, 123: it is ordered by key, not by entry
// or by name.
TEST_F(RepricingAct, ListsEachGoodsWithItsOwnOldAndNewPrices) {
  document.appendLine(QStringLiteral("6"), QString(), QStringLiteral("55"), QStringLiteral("33"));
  // A line with key 0 does not stop the posting and gets no row in the act.
  document.appendLine(QStringLiteral("0"), QString(), QString(), QString());
  document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("135"), QStringLiteral("90"));
  // The retail price stays at 20, yet the goods is still listed; 12,5 is shown as 12.5.
  document.appendLine(QStringLiteral("123"), QString(), QStringLiteral("20"), QStringLiteral("12,5"));
  const stock::RepricingResult result = post();
  ASSERT_EQ(result.status, stock::RepricingStatus::Posted);
  // By now the catalogue holds the new prices, so the old ones have to come from the posting's
  // result.
  const reports::DataSource act = stock::repricingActSource(db(), services.messages, document, result.oldPrices);
  EXPECT_EQ(act.name, QStringLiteral("SQL_nn"));
  const qsizetype id = act.fields.indexOf(QStringLiteral("FID"));
  const qsizetype comment = act.fields.indexOf(QStringLiteral("FCOMMENT"));
  // indexOf() gives -1 for a missing field, so this is checked before the rows are read by index.
  ASSERT_GE(comment, 0);
  ASSERT_GE(act.fields.indexOf(QStringLiteral("FDESCR")), 0);
  QStringList shown;
  for (const auto& row : act.rows) shown << row.value(id).toString() + u':' + row.value(comment).toString();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("5:Было =120,стало=135;Было =80,стало=90"),
                                QStringLiteral("6:Было =50,стало=55;Было =30,стало=33"),
                                QStringLiteral("123:Было =20,стало=20;Было =10,стало=12.5")}));
  // Nothing of it reaches the catalogue.
  EXPECT_EQ(count(QStringLiteral("TNOMENKL"), QStringLiteral("FCOMMENT starting with 'Было'")), 0);

  // Before any posting the old prices are the present ones.
  const reports::DataSource fresh = stock::repricingActSource(db(), services.messages, document, {});
  // With no old prices passed, the catalogue's present ones stand in. The posting above has
  // already set goods 5 to 135 and 90, so old and new are equal.
  ASSERT_EQ(fresh.rows.size(), 3);
  EXPECT_EQ(fresh.rows[0].value(comment).toString(), QStringLiteral("Было =135,стало=135;Было =90,стало=90"));
}

// Runs the whole way from posting through the report template to text, so a template that no
// longer fits the act's fields shows up here.
TEST_F(RepricingAct, TheShippedTemplatePrintsTheAct) {
  document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("135"), QStringLiteral("90"));
  const stock::RepricingResult result = post();
  ASSERT_EQ(result.status, stock::RepricingStatus::Posted);
  reports::Report report;
  reports::ReportError error;
  ASSERT_TRUE(report.loadFromFile(QStringLiteral(PRICING_FORMS_DIR "/pricechange.lrf"), &error))
      << error.text().toStdString();
  report.setDataSource(stock::repricingActSource(db(), services.messages, document, result.oldPrices));
  // Must be the name that repricingActSource() gives its source, since the template's rows are
  // driven by it.
  report.setMasterSource(QStringLiteral("SQL_nn"));
  reports::PreparedReport prepared;
  ASSERT_TRUE(report.prepare(&prepared, &error)) << error.text().toStdString();
  // Exported as text, so the printed content can be checked without a printer.
  const QString text = reports::exportText(prepared);
  EXPECT_TRUE(text.contains(QStringLiteral("Чай чёрный"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Было =120,стало=135;Было =80,стало=90"))) << text.toStdString();
}

}  // namespace
}  // namespace pricingtest
