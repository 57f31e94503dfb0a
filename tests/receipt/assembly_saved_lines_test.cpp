// The assembly's saved lines as the hidden grid shows them: read after the posting, sorted only while posted, the
// type-ahead on code and name.
#include "receipt/assembly_saved_lines.h"
#include "assembly_fixture.h"

namespace receipttest {
namespace {

using receipt::AssemblySavedLines;
namespace saved = receipt::saved;

// Posts an assembly in its constructor, because the saved lines exist in the database only after a
// save.
class AssemblySavedLinesTest : public AssemblyFixture {
 protected:
  AssemblySavedLinesTest() {
    testsupport::addLedgerRow(db(), kTea, kShopWarehouse, 1, 5);
    testsupport::addLedgerRow(db(), kRibbon, kShopWarehouse, 1, 5);
    db().commit();
    component(kTea, QStringLiteral("2"));
    component(kRibbon, QStringLiteral("0.5"));
    answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
    // A constructor cannot use ASSERT, so a failed posting shows up as an empty number, which the
    // test checks first.
    number = post().number;
  }

  // Renders six cells of every line in the current order, "|" between cells and "; " between
  // lines, so one comparison covers both content and order.
  std::string shown(const AssemblySavedLines& lines) {
    QStringList text;
    for (int row = 0; row < lines.size(); ++row) {
      const auto& cells = lines.at(row).cells;
      text << QStringList{cells[saved::Ns],  cells[saved::Kod],   cells[saved::Descr],
                          cells[saved::Kol], cells[saved::CenaZ], cells[saved::SumRs]}
                  .join(u'|');
    }
    return text.join(QStringLiteral("; ")).toStdString();
  }

  QString number;
};

TEST_F(AssemblySavedLinesTest, ReadSortedAndSearched) {
  ASSERT_FALSE(number.isEmpty()) << said.join(u'\n').toStdString();
  AssemblySavedLines lines;
  lines.load(db(), number);
  EXPECT_EQ(shown(lines), "1|5|Чай чёрный|2|60|200; 2|8|Лента|0.5|4|5");

  // A title click sorts only a posted document's lines.
  EXPECT_FALSE(lines.sortBy(db(), saved::Descr, false));
  EXPECT_EQ(lines.at(0).cells[saved::Kod], QStringLiteral("5"));
  struct Sort {
    saved::Column column;
    const char* firstCode;
  };
  // The ribbon, code 8, comes first by name, quantity, sum and cost. The sum shows that the order
  // is numeric: as text "200" would come before "5". Line number is the one that puts the tea back
  // on top, right after a sort that had the ribbon there.
  for (const Sort& s : {Sort{saved::Descr, "8"}, Sort{saved::Kol, "8"}, Sort{saved::SumRs, "8"}, Sort{saved::Ns, "5"},
                        Sort{saved::CenaZ, "8"}}) {
    SCOPED_TRACE(receipt::kSavedLineColumns[s.column].field);
    ASSERT_TRUE(lines.sortBy(db(), s.column, true));
    EXPECT_EQ(lines.at(0).cells[saved::Kod].toStdString(), s.firstCode);
    // A sort must replace the lines: added to the old ones they would be 4.
    EXPECT_EQ(lines.size(), 2);
  }

  struct Search {
    saved::Column column;
    const char* text;
    int row;  // in the order of FNS
  };
  // The last sort left the ribbon on top. Loading again restores the order of FNS, on which the
  // expected rows 0 and 1 rest.
  lines.load(db(), number);
  // The prefix is case sensitive, so "Чай ч" finds row 0 and "чай" nothing. Quantity "2" gives -1
  // although row 0 holds it, because the type-ahead works on code and name alone.
  for (const Search& s :
       {Search{saved::Descr, "Л", 1}, Search{saved::Descr, "Чай ч", 0}, Search{saved::Descr, "чай", -1},
        Search{saved::Kod, "8", 1}, Search{saved::Kod, "9", -1}, Search{saved::Kol, "2", -1}}) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(lines.findPrefix(s.column, QString::fromUtf8(s.text)), s.row);
  }

  AssemblySavedLines empty;
  // Nothing was loaded, so there is no document to sort, even with the posted flag given as true.
  EXPECT_FALSE(empty.sortBy(db(), saved::Descr, true));
}

}  // namespace
}  // namespace receipttest
