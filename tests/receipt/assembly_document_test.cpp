// The assembly document: header rule, lines from the catalogue, a line's quantity and the totals, saving and
// re-saving with the audit lines, a save that fails part-way.

#include "assembly_fixture.h"
#include "receipt/assembly_lines.h"
#include "receipt/assembly_quantity.h"
#include "receipt/assembly_saving.h"

#include <QFile>

namespace receipttest {
namespace {

using namespace receipt::assembly;

// Takes an assembly document from its header and lines to the stored rows, using the fixture's
// `context` and `assembly`. Lines come from the catalogue or from a transfer file, a quantity
// turns their prices into three sums, Itogo adds these up, and saveAssembly writes the document,
// its lines, a journal row and the audit log. Row 0 of the grid is its heading, so lines count
// from 1 and rowCount() is one more than their number. Refusals are checked twice: by what the
// operator is told and by what stays unchanged.
class AssemblyDocument : public AssemblyFixture {};

// The document keeps only the shown name; the key is found by comparing that name with the header
// rows. Outer spaces are ignored, and a name found in no row gives an empty key, not a default
// one.
TEST_F(AssemblyDocument, WarehouseAndFirmFollowTheHeaderRows) {
  assembly.setVle(VleSecondWarehouseKey, QStringLiteral("sklad2"), QStringLiteral("0"));
  assembly.setVle(VleSecondWarehouseName, QStringLiteral("Namesklad2"), QStringLiteral("Основной"));
  struct Case {
    const char* shown;
    const char* warehouse;
  };
  for (const Case& c : {Case{"Магазин", "2"}, Case{" Основной ", "0"}, Case{"Чужой", ""}}) {
    assembly.ed_sklad = QString::fromUtf8(c.shown);
    EXPECT_EQ(assembly.warehouseId(), QString::fromUtf8(c.warehouse)) << c.shown;
  }
  assembly.ed_firm = QStringLiteral("Другая");
  EXPECT_EQ(assembly.firmCode(), QString());
  // The header list has 14 entries of the form name=value, and index 8 is the ninth of them.
  EXPECT_EQ(assembly.VLE.size(), 14);
  EXPECT_EQ(assembly.VLE.at(8), QStringLiteral("9=9"));
}

TEST_F(AssemblyDocument, ALineIsFilledFromTheCatalogueAndAskedItsQuantity) {
  // vibor_n adds the line and returns what the quantity dialog needs: the row and the goods name.
  // Without a value there is nothing to ask.
  const std::optional<receipt::AssemblyQuantityRequest> request =
      receipt::vibor_n(context, assembly, QString::number(kTea));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->row, 1);
  EXPECT_EQ(request->name, QStringLiteral("Чай чёрный"));
  // The prices 80, 100 and 60 are filled at once, while the quantity and the sum after each price
  // stay empty until a quantity is given.
  QStringList cells;
  for (int column = 0; column < ColumnCount; ++column) cells << assembly.cell(1, column);
  EXPECT_EQ(cells.join(u'|'), QStringLiteral("1|5|Чай чёрный|шт.||80||100||60|"));
  // The same goods again select its line; an unknown key adds nothing.
  EXPECT_FALSE(receipt::vibor_n(context, assembly, QString::number(kTea)));
  // Each of the two refusals tells its own message, 46 for goods already in the list and 45 for an
  // unknown key, in the order of the calls.
  EXPECT_FALSE(receipt::vibor_n(context, assembly, QStringLiteral("999")));
  EXPECT_EQ(said, (QStringList{context.mess(46), context.mess(45)}));
  EXPECT_EQ(assembly.rowCount(), 2);
  // With this setting on, the same goods may stand on several lines, so the call that was refused
  // above now adds a second tea line.
  services.settings.usn = true;
  EXPECT_TRUE(receipt::vibor_n(context, assembly, QString::number(kTea)));
  EXPECT_EQ(assembly.rowCount(), 3);
}

// Line sums keep two decimals whatever SpinEdit1 says; it governs only the totals. 3 × 10.125 =
// 30.375 becomes 30.38 on the line and 30 in the total.
TEST_F(AssemblyDocument, QuantityGivesTheThreeSumsAndTheTotalsRoundToSpinEdit1) {
  assembly.SpinEdit1 = 0;
  const int row = assembly.appendLine();
  assembly.setCell(row, ColGoods, QString::number(kTea));
  assembly.setCell(row, ColWholesalePrice, QStringLiteral("10.125"));
  assembly.setCell(row, ColRetailPrice, QStringLiteral("12,5"));
  assembly.setCell(row, ColPurchasePrice, QStringLiteral("7"));
  // No value means the quantity was accepted; otherwise the returned text is the refusal.
  ASSERT_EQ(receipt::setLineQuantity(assembly, row, QStringLiteral("3"), false), std::nullopt);
  EXPECT_EQ(assembly.cell(row, ColWholesaleSum), QStringLiteral("30.38"));
  EXPECT_EQ(assembly.cell(row, ColRetailSum), QStringLiteral("37.5"));
  EXPECT_EQ(assembly.cell(row, ColPurchaseSum), QStringLiteral("21"));
  receipt::Itogo(context, assembly);
  // Halves go to the even neighbour: 30.38 → 30, 37.5 → 38.
  EXPECT_EQ(assembly.ed_itog_o + u'|' + assembly.ed_itog_r + u'|' + assembly.ed_itog_z, QStringLiteral("30|38|21"));

  // A quantity that is itself within the limit but whose sums are not: at the lowest price, 7, a
  // fifth of the limit already gives 1.4 times the limit. Kept in a named variable because the
  // table below holds only a pointer into it.
  const QByteArray nearLimit = receipt::Currency::limit().divided(receipt::Currency::fromInt(5)).toString().toUtf8();
  struct Refused {
    const char* typed;
    bool allowZero;
    const char* says;
  };
  // allowZero admits zero and nothing below it, so "-1" is refused even when it is set.
  for (const Refused& c : {Refused{"два", false, "— не число"}, Refused{"-1", true, "больше нуля"},
                           Refused{"0", false, "больше нуля"}, Refused{"99999999999999", false, "больше допустимого"},
                           Refused{nearLimit.constData(), false, "сумма строки больше допустимого"}}) {
    SCOPED_TRACE(c.typed);
    const std::optional<QString> text =
        receipt::setLineQuantity(assembly, row, QString::fromUtf8(c.typed), c.allowZero);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(QStringLiteral("Строка 1: "))) << text->toStdString();
    EXPECT_TRUE(text->contains(QString::fromUtf8(c.says))) << text->toStdString();
    // A refused quantity leaves the earlier 3 in place.
    EXPECT_EQ(assembly.cell(row, ColQuantity), QStringLiteral("3"));
  }
  // Leaving ed_kol empty writes 0 and zero sums.
  assembly.currentRow = row;
  // ed_kolExit works on currentRow, so that is set first. A field of spaces counts as empty, and
  // here zero is allowed, unlike in the calls above without allowZero.
  assembly.ed_kol = QStringLiteral(" ");
  EXPECT_EQ(receipt::ed_kolExit(context, assembly), QString());
  EXPECT_EQ(assembly.cell(row, ColQuantity) + u'|' + assembly.cell(row, ColPurchaseSum), QStringLiteral("0|0"));
}

// The line is added before the dialog opens, so leaving the dialog without a quantity has to
// remove it again.
TEST_F(AssemblyDocument, TheQuantityDialogWritesTheLineOrTakesItBack) {
  // Two lines stand beforehand, so the coffee under test is always row 3 and a wrong removal would
  // show in the count.
  component(kTea, QStringLiteral("2"));
  component(kRibbon, QStringLiteral("1"));
  struct Case {
    const char* what;
    std::vector<const char*> enters;  // Enter presses before the ending
    const char* ending;               // "esc", "close:<text>" or "" (the last Enter closes)
    int rows;                         // lines left
    const char* quantity;             // the new line's quantity and purchase sum when it stays
    int told;
  };
  // Coffee is bought at 150, so 3 gives 450 and 1.5 gives 225. "0" and "abc" are each told once
  // and the dialog goes on. Closing with an empty field takes the line back, while closing with
  // "0" keeps it with quantity and sum still blank.
  const std::vector<Case> cases = {
      {"typed", {"3"}, "", 3, "3|450", 0},
      {"refused then typed", {"0", "abc", "1,5"}, "", 3, "1.5|225", 2},
      {"esc", {}, "esc", 2, "", 0},
      {"closed empty", {}, "close: ", 2, "", 0},
      {"closed with zero", {}, "close:0", 3, "|", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (assembly.rowCount() > 3) assembly.removeLine(3);
    said.clear();
    const auto request = receipt::vibor_n(context, assembly, QString::number(kCoffee));
    ASSERT_TRUE(request);
    receipt::AssemblyQuantityRules rules(context, assembly, request->row);
    receipt::AssemblyQuantityRules::Step step;
    // Only the last step is checked for closing; an Enter that was refused is overwritten by the
    // next one.
    for (const char* typed : c.enters) step = rules.enter(QString::fromUtf8(typed));
    const QString ending = QString::fromUtf8(c.ending);
    if (ending == u"esc") step = rules.escape();
    // Cuts off the six characters of "close:", leaving the text that was in the field when the
    // window closed.
    if (ending.startsWith(u"close:")) step = rules.closing(ending.mid(6));
    EXPECT_TRUE(step.close);
    EXPECT_EQ(assembly.rowCount() - 1, c.rows);
    EXPECT_EQ(said.size(), c.told);
    if (c.rows == 3) {
      EXPECT_EQ(assembly.cell(3, ColQuantity) + u'|' + assembly.cell(3, ColPurchaseSum), QString::fromUtf8(c.quantity));
    }
  }
}

TEST_F(AssemblyDocument, SaveAndReSaveWriteTheRowsAndTheAuditLines) {
  component(kTea, QStringLiteral("2"));
  component(kRibbon, QStringLiteral("1.5"));
  bool hidden = false;
  // The last argument is a callback that a successful save runs; the second save below does
  // without it.
  ASSERT_EQ(receipt::saveAssembly(context, assembly, {}, [&] { hidden = true; }).status, receipt::SaveStatus::Saved)
      << said.join(u'\n').toStdString();
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(assembly.doc_saved);
  // The number is assigned by the save, so the expected rows are built from it and not from a
  // constant.
  const QString number = assembly.ed_num;
  EXPECT_EQ(assembly.doc_number, number.toLongLong());
  // FSUMZ is the purchase total, 2 × 60 + 1.5 × 4 = 126, and FSUMR the retail one, 2 × 100 + 1.5 ×
  // 10 = 215.
  EXPECT_EQ(rows(QStringLiteral("select FNUMDOC, FSUMZ, FSUMR, FOSN, FAVTOR, FFIRM, FPFIRM, FSCLAD, FRORDER, FUD from "
                                "TDPRICHOD")),
            number.toStdString() + "|126|215|Заказ от клиента|Кладовщик|1|1|2|0|0");
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOD, FIZM, FKOL, FCENAO, FSUMOS, FCENAR, FSUMRS, FCENAZ, FSUMZS, FNS, "
                                "FSHKOD, FKOLUP, FUP from TDDPRICHOD order by FID")),
            "5|5|шт.|2|80|160|100|200|60|120|1||1|1; 8|8|шт.|1.5|7|10.5|10|15|4|6|2||1|1");
  EXPECT_EQ(rows(QStringLiteral("select FNUMDOC, FSUMZ, FSUMR, FREG1, FREG2, FREG3, FREG4, FPFIRM, FSKLAD, FUD from "
                                "TJPRICHOD")),
            number.toStdString() + "|126|215|0|2|0|0|1|2|0");
  // The audit log has a heading with the number, basis and purchase total, and an entry for each
  // line with its retail price and quantity.
  const QString log = operationsLog();
  EXPECT_TRUE(log.contains(QStringLiteral(" ----Zsaved=-skl-2-nd-") + number +
                           QStringLiteral("-post-9-OSN-Заказ от клиента-sum-126")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("code-5-price-100-qw-2")));
  EXPECT_TRUE(log.contains(QStringLiteral("code-8-price-10-qw-1.5")));

  // Re-saving replaces the rows under the same number.
  const QVariant journalKey = value(QStringLiteral("select FID from TJPRICHOD"));
  // Leaves the tea alone; Itogo then brings the totals down to its 2 × 60 = 120.
  assembly.removeLine(2);
  receipt::Itogo(context, assembly);
  ASSERT_EQ(receipt::saveAssembly(context, assembly).status, receipt::SaveStatus::Saved);
  EXPECT_EQ(assembly.ed_num, number);
  EXPECT_EQ(rows(QStringLiteral("select FID, FSUMZ from TDPRICHOD")), number.toStdString() + "|120");
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR from TDDPRICHOD")), "5");
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD"), QStringLiteral("FNUMDOC = ? and FREG1 = 0"), {number}), 1);
  // The journal row is written anew on a re-save and gets another key. The document's number
  // survives, so links must go by FNUMDOC and not by this FID.
  EXPECT_NE(value(QStringLiteral("select FID from TJPRICHOD")), journalKey);
}

TEST_F(AssemblyDocument, AFailedSaveLeavesNothingAndTheDocumentAsItWas) {
  component(kTea, QStringLiteral("2"));
  struct Case {
    const char* table;
    const char* event;
  };
  // Each failure is compared with this one snapshot, so anything left by an earlier case would
  // fail the later ones as well.
  const std::string before = written();
  for (const Case& c :
       {Case{"TDPRICHOD", "before insert"}, Case{"TDDPRICHOD", "before insert"}, Case{"TJPRICHOD", "before insert"}}) {
    SCOPED_TRACE(c.table);
    // The trigger refuses the insert into one table at a time. A refusal at the lines or the
    // journal shows that rows already written to the other tables are taken back.
    failOn(QString::fromLatin1(c.table), QString::fromLatin1(c.event));
    said.clear();
    EXPECT_EQ(receipt::saveAssembly(context, assembly).status, receipt::SaveStatus::Failed);
    // Removed before the next case, which must fail at its own table and not at this one.
    dropTrigger();
    EXPECT_EQ(said.size(), 1);
    EXPECT_EQ(written(), before);
    EXPECT_FALSE(assembly.doc_saved);
    EXPECT_TRUE(assembly.save_failed);
    // The heading and the tea line: the operator's entries survive the failure and can be saved
    // again.
    EXPECT_EQ(assembly.rowCount(), 2);
  }
  // A line without a usable quantity is refused naming the line, before anything is written.
  assembly.setCell(1, ColQuantity, QStringLiteral("0"));
  said.clear();
  EXPECT_EQ(receipt::saveAssembly(context, assembly).status, receipt::SaveStatus::Refused);
  EXPECT_EQ(said, QStringList{QStringLiteral("Строка 1: количество «0» — нужно число больше нуля")});
  EXPECT_EQ(written(), before);
}

TEST_F(AssemblyDocument, TheTransferFileFillsTheWholesaleColumnsOrNothing) {
  // FID;FNUMDOC;FSHKOD;FTOVAR;FKOD;FDESCR;FKOL;FIZM;FKOLUP;FCENAR;FCENAZ;FSUMZS;FSUMRS;FUP;FNS;FPROZ;FSUMOS;FCENAO;
  const QByteArray good =
      "11;7;46;5;5;Tea;2;pc;1;100;60;120;200;1;1;25;160;80;\r\n"
      "12;7;;8;8;Ribbon;1.5;m;1;10;4;6;15;1;2;25;10.5;7;\r\n";
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* told;  // empty: loaded
  };
  // The faulty line comes third, after two good ones, so an empty document proves that nothing is
  // kept from a partly read file. The short line has 4 fields, and the message points at field 5,
  // the first one absent. The sound file must come last, because loading needs an empty document.
  const std::vector<Case> cases = {
      {"field 18 not a number", good + "13;7;;5;5;X;1;pc;1;1;1;1;1;1;3;0;1;abc;\r\n",
       "Файл sp1.csv, строка 3, поле 18: «abc» — не число в допустимых пределах"},
      {"short line", good + "13;7;;5;\r\n",
       "Файл sp1.csv, строка 3, поле 5: в строке 4 полей вместо 18, каждое с \";\" в конце"},
      {"sound", good, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile file(folder.path() + QStringLiteral("/sp1.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    // Closing writes the bytes out before the loader opens the same file.
    file.close();
    said.clear();
    const bool loaded = receipt::loadAssemblyTransferFile(context, assembly, file.fileName());
    EXPECT_EQ(loaded, QString::fromUtf8(c.told).isEmpty());
    EXPECT_EQ(said.join(u'\n'), QString::fromUtf8(c.told));
    if (!loaded) {
      EXPECT_TRUE(assembly.isEmpty());
    }
  }
  // The file's field order differs from the grid's: the wholesale price 7 is field 18 and its sum
  // 10.5 is field 17, yet they come before the retail 10 and 15 here.
  QStringList cells;
  for (int column = 0; column < ColumnCount; ++column) cells << assembly.cell(2, column);
  EXPECT_EQ(cells.join(u'|'), QStringLiteral("2|8|Ribbon|m|1.5|7|10.5|10|15|4|6"));
  // Totals are computed on loading: 120 + 6, 200 + 15 and 160 + 10.5.
  EXPECT_EQ(assembly.ed_itog_z + u'|' + assembly.ed_itog_r + u'|' + assembly.ed_itog_o,
            QStringLiteral("126|215|170.5"));
  // Only into a new, empty document.
  EXPECT_FALSE(receipt::loadAssemblyTransferFile(context, assembly, folder.path() + QStringLiteral("/sp1.csv")));
  // The refused second load neither adds to the two loaded lines nor replaces them.
  EXPECT_EQ(assembly.rowCount(), 3);
}

}  // namespace
}  // namespace receipttest
