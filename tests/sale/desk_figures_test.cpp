// Numbers a shop can type, and nothing beyond: hostile quantities and prices through every road into the sale (the
// quantity dialog, the grid's quantity cell, the direct price, the packs box, a repeated scan, the shipment list),
// refused with the text named and the sale as it was; store sales whose sums disagree; big files; and a document that
// still holds such a figure is neither saved nor posted.
#include "posting_fixture.h"
#include "scan_fixture.h"

#include "sale/quantity_entry.h"
#include "sale/sale_commands.h"
#include "sale/sale_desk.h"

#include <QFile>
#include <QTemporaryDir>

namespace saletest {
namespace {

using sale::ColPrice;
using sale::ColQuantity;
using sale::ColSum;
using shell::Currency;

class DeskFigures : public ScanFixture {
 protected:
  DeskFigures() {
    desk.document.VLE = document.VLE;
    desk.setHooks(hooks());
    desk.adder.hooks.quantityDialog = [this](const sale::QuantityRequest& request) { entry.open(request); };
  }

  // A line of `goods` entered through the dialog with quantity 1: coffee (250) by default.
  int dialogLine(int goods = 6) {
    desk.adder.vibor(Currency::fromInt(1), QString::number(goods));
    const int row = desk.document.currentRow;
    EXPECT_TRUE(entry.enter(QStringLiteral("1")).close);
    entry.closing();
    said.clear();
    sounds.clear();
    return row;
  }
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = folder.path() + u'/' + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  // The load as the window runs it: the refusal's text, or empty when the lines joined the sale.
  QString loadList(const QString& path) {
    try {
      sale::appendShipmentLines(desk, sale::readShipmentList(db(), path));
    } catch (const sale::LoadRefused& refused) {
      return refused.text();
    }
    return {};
  }
  QString cell(int row, int column) { return desk.document.cell(row, column); }

  QTemporaryDir folder;
  sale::SaleDesk desk{context, {}};
  sale::QuantityEntry entry{desk.adder};
};

// A hostile text at each road; true where the road refuses it. The dialog
// and the grid take quantities above 0, the direct price takes 0 and up,
// and a shipment list keeps a zero quantity as the list has it (an empty
// one is a damaged line).
struct HostileCase {
  const char* name;
  const char* text;
  bool quantity;  // the dialog and the grid cell
  bool price;     // the direct price box
  bool list;      // the quantity of a shipment list line
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileFigures : public DeskFigures, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFigures, AreRefusedOnEveryRoadAndLeaveTheSaleAsItWas) {
  const HostileCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  const QString named = text.trimmed();
  const int row = dialogLine();
  const auto unchanged = [&](const char* road) {
    EXPECT_EQ(cell(row, ColQuantity), QStringLiteral("1")) << road;
    EXPECT_EQ(cell(row, ColPrice), QStringLiteral("250")) << road;
    EXPECT_EQ(cell(row, ColSum), QStringLiteral("250")) << road;
    EXPECT_EQ(desk.document.rowCount(), 2) << road;
  };

  // The quantity dialog over the line (the keypad minus): it stays open and the line keeps its quantity.
  desk.state.repeatFlag = true;
  entry.open({row, QStringLiteral("6"), QStringLiteral("Кофе"), sale::QuantityColour::Tooltip, false});
  const sale::QuantityStep step = entry.enter(text);
  EXPECT_EQ(!step.close, c.quantity);
  if (c.quantity) {
    unchanged("dialog");
    ASSERT_FALSE(said.isEmpty());
    // Ten characters and more, or blanks, get the dialog's own words.
    if (text.size() < 10 && !text.trimmed().isEmpty()) {
      EXPECT_TRUE(said.join(u'|').contains(named)) << said.join(u'|').toStdString();
    }
  }
  entry.escape();
  entry.closing();

  // The grid's quantity cell.
  said.clear();
  EXPECT_EQ(desk.editQuantity(row, text), !c.quantity);
  if (c.quantity) {
    unchanged("cell");
    ASSERT_EQ(said.size(), 1);
    if (!text.trimmed().isEmpty()) {
      EXPECT_TRUE(said.last().contains(named)) << said.last().toStdString();
    }
  }
  desk.editQuantity(row, QStringLiteral("1"));

  // The direct price of the current line (the window names the text when refused).
  desk.document.currentRow = row;
  EXPECT_EQ(desk.directPrice(text), !c.price);
  if (c.price) unchanged("price");
  desk.directPrice(QStringLiteral("250"));

  // A shipment list line of coffee with this quantity.
  const QString refusal = loadList(file(QStringLiteral("list.txo"), "5;1;1;\r\n6;1;" + text.toUtf8() + ";\r\n"));
  EXPECT_EQ(!refusal.isEmpty(), c.list) << refusal.toStdString();
  if (c.list) {
    unchanged("list");
    EXPECT_TRUE(refusal.contains(QStringLiteral("list.txo, строка 2"))) << refusal.toStdString();
    if (!text.trimmed().isEmpty()) {
      EXPECT_TRUE(refusal.contains(named)) << refusal.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileFigures,
    testing::Values(HostileCase{"QuantityThatWrappedTheLineSum", "92233720368547", true, true, true},
                    HostileCase{"BeyondADouble", "1e309", true, true, true},
                    HostileCase{"Letters", "abc", true, true, true}, HostileCase{"Negative", "-5", true, true, true},
                    HostileCase{"Zero", "0", true, false, false},
                    HostileCase{"UnderTheFourthDecimal", "0.00001", true, true, true},
                    HostileCase{"Exponent", "1e15", true, true, true}, HostileCase{"Blank", " ", true, true, true},
                    HostileCase{"NotANumber", "NaN", true, true, true},
                    HostileCase{"Infinity", "inf", true, true, true},
                    HostileCase{"TooManyDecimals", "1,123456", true, true, true},
                    HostileCase{"BeyondTheLimit", "100000000000", true, true, true},
                    // Each inside the limit, but 999999999 × 250 is not.
                    HostileCase{"ProductBeyondTheLimit", "999999999", true, true, true}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(DeskFigures, LinesEachWithinTheLimitMayNotCarryTheTotalBeyondIt) {
  const int first = dialogLine(6);
  ASSERT_TRUE(desk.editQuantity(first, QStringLiteral("300000000")));  // 75 000 000 000 of coffee
  const int second = dialogLine(5);
  EXPECT_FALSE(desk.editQuantity(second, QStringLiteral("300000000")));  // and 30 000 000 000 of tea
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("Итог документа больше допустимого"))) << said[0].toStdString();
  EXPECT_EQ(cell(second, ColQuantity), QStringLiteral("1"));
  EXPECT_EQ(desk.state.totals->e_sum_r, QStringLiteral("75000000100"));

  // A shipment list that would carry it beyond is refused whole.
  const QString refusal = loadList(file(QStringLiteral("big.txo"), "6;1;200000000;\r\n"));
  EXPECT_TRUE(refusal.contains(QStringLiteral("больше допустимого"))) << refusal.toStdString();
  EXPECT_EQ(desk.document.rowCount(), 3);
}

TEST_F(DeskFigures, RepeatedScansAndPacksStopAtTheLimit) {
  db().exec(QStringLiteral("update TNOMENKL set FCENAR = 99999999999, FKOLUP = 2 where FID = 20"));
  db().commit();
  services.settings.nomess = true;
  EXPECT_EQ(desk.adder.vibor2(Currency::fromInt(1), QStringLiteral("20")).outcome, sale::AddOutcome::Added);
  EXPECT_EQ(desk.adder.vibor2(Currency::fromInt(1), QStringLiteral("20")).outcome, sale::AddOutcome::Refused);
  EXPECT_EQ(cell(1, ColQuantity), QStringLiteral("1"));
  ASSERT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.last().contains(QStringLiteral("больше допустимого"))) << said.last().toStdString();

  said.clear();
  desk.document.currentRow = 1;
  EXPECT_FALSE(desk.packs(QStringLiteral("-5")));
  EXPECT_FALSE(desk.packs(QStringLiteral("3")));
  EXPECT_EQ(cell(1, ColQuantity), QStringLiteral("1"));
  EXPECT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
}

TEST_F(DeskFigures, ANegativeCataloguePriceAddsNoLine) {
  db().exec(QStringLiteral("update TNOMENKL set FCENAR = -5 where FID = 20"));
  db().commit();
  EXPECT_EQ(desk.adder.vibor2(Currency::fromInt(1), QStringLiteral("20")).outcome, sale::AddOutcome::Refused);
  EXPECT_EQ(desk.adder.vibor_ex(Currency::fromInt(1), QStringLiteral("5"), QStringLiteral("-5")).outcome,
            sale::AddOutcome::Refused);
  EXPECT_TRUE(desk.document.isEmpty());
  ASSERT_EQ(said.size(), 2);
  EXPECT_TRUE(said[1].contains(QStringLiteral("«-5»"))) << said[1].toStdString();
}

// ---- Store sales: the sums must be the lines' own ----------------------------------

struct StoreSumCase {
  const char* name;
  const char* values;   // FKOL;FCENAR;FSUMRS;FCENAZ;FSUMZS
  const char* refusal;  // a part of the refusal; nullptr: the line loads
};
void PrintTo(const StoreSumCase& c, std::ostream* os) { *os << c.name; }

class StoreSums : public DeskFigures, public testing::WithParamInterface<StoreSumCase> {};

TEST_P(StoreSums, AgreeWithQuantityTimesPriceByTheLineRule) {
  const StoreSumCase& c = GetParam();
  const QStringList v = QString::fromLatin1(c.values).split(u';');
  const QByteArray line = "1;5;Чай;шт;1;" + v[0].toUtf8() + ';' + v[1].toUtf8() + ';' + v[2].toUtf8() + ';' +
                          v[3].toUtf8() + ';' + v[4].toUtf8() + ";;77;0;0;0;9;;5;0;0;;\r\n";
  const QString path =
      file(QStringLiteral("sr1-01012026.csv"), "1;5;Чай;шт;1;1;100;100;60;60;;77;0;0;0;9;;5;0;0;;\r\n" + line);
  QString refusal;
  try {
    sale::appendStoreSales(desk, sale::readStoreSales(db(), path));
  } catch (const sale::LoadRefused& refused) {
    refusal = refused.text();
  }
  if (c.refusal) {
    EXPECT_TRUE(refusal.contains(QStringLiteral("sr1-01012026.csv, строка 2"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
    EXPECT_TRUE(desk.document.isEmpty());
  } else {
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    EXPECT_EQ(desk.document.rowCount(), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StoreSums,
    testing::Values(StoreSumCase{"Agrees", "2;75;150;50;100", nullptr},
                    // The book would get 0.01 while the register prints 50.00.
                    StoreSumCase{"SumOfAKopeck", "1;50;0.01;30;30",
                                 "сумма 0.01 не равна количеству 1 × цену 50 = 50.00"},
                    StoreSumCase{"CostSumDisagrees", "1;50;50;30;3", "сумма по закупке 3 не равна"},
                    // 3 × 0.335 is 1.005 exactly: either rounding of the half passes, nothing further.
                    StoreSumCase{"HalfRoundedDown", "3;0.335;1.00;0;0", nullptr},
                    StoreSumCase{"HalfRoundedUp", "3;0.335;1.01;0;0", nullptr},
                    StoreSumCase{"AKopeckOff", "3;0.335;1.02;0;0", "сумма 1.02 не равна"},
                    StoreSumCase{"NegativeQuantity", "-1;50;-50;30;-30", "«-1»: отрицательное число не принимается"},
                    StoreSumCase{"PriceNoNumber", "1;1e309;50;30;30", "«1e309» не число"},
                    StoreSumCase{"ProductBeyondTheLimit", "99999999999;99999999999;1;0;0", "больше допустимого"}),
    [](const testing::TestParamInfo<StoreSumCase>& info) { return std::string(info.param.name); });

// ---- File sizes ------------------------------------------------------------------------

TEST_F(DeskFigures, AShipmentListOfThousandsOfLinesLoadsWhole) {
  QByteArray list;
  for (int i = 0; i < 4000; ++i) list += i % 2 ? "5;1;2;\r\n" : "6;1;1,5;\n";
  ASSERT_EQ(loadList(file(QStringLiteral("shipment.txo"), list)), QString());
  ASSERT_EQ(desk.document.rowCount(), 4001);
  EXPECT_EQ(cell(4000, sale::ColNumber), QStringLiteral("4000"));
  EXPECT_EQ(cell(4000, ColSum), QStringLiteral("200"));
  EXPECT_EQ(cell(3999, ColSum), QStringLiteral("375"));
  // 2000 × 200 + 2000 × 375
  EXPECT_EQ(desk.state.totals->e_sum_r, QStringLiteral("1150000"));
}

TEST_F(DeskFigures, FilesBeyondWhatASaleHoldsAreRefusedUnread) {
  QByteArray lines;
  for (int i = 0; i < 100000; ++i) lines += "5;1;1;\n";
  const QString refusal = loadList(file(QStringLiteral("huge.txo"), lines));
  EXPECT_TRUE(refusal.contains(QStringLiteral("huge.txo слишком велик"))) << refusal.toStdString();

  QFile big(file(QStringLiteral("sr1-big.csv"), {}));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(sale::kMaxLoadedBytes + 1));
  big.close();
  try {
    sale::readStoreSales(db(), big.fileName());
    ADD_FAILURE() << "the big file was read";
  } catch (const sale::LoadRefused& refused) {
    EXPECT_TRUE(refused.text().contains(QStringLiteral("sr1-big.csv слишком велик"))) << refused.text().toStdString();
  }
  EXPECT_TRUE(desk.document.isEmpty());
}

// ---- What reaches a posting ----------------------------------------------------------------

struct PostedCase {
  const char* name;
  const char* quantity;
  int kind;  // CBx_v_p: 0 sale, 1 return
  const char* refusal;
};
void PrintTo(const PostedCase& c, std::ostream* os) { *os << c.name; }

class PostedFigures : public PostingFixture, public testing::WithParamInterface<PostedCase> {};

// "-5" used to post a sale that added stock and took cash out, and a huge
// quantity wrapped the line sum; a document holding such a figure (put there
// by any road) is refused at saving, and nothing of it is written.
TEST_P(PostedFigures, AreRefusedBeforeAnyRowIsWritten) {
  const PostedCase& c = GetParam();
  document.CBx_v_p = c.kind;
  oneLine(QString::fromLatin1(c.quantity));
  const QString book = text(QStringLiteral("select max(fid) from tkassa"));
  const QString stock = text(QStringLiteral("select fitogo from tostatok_last where ftovar = 5"));

  EXPECT_EQ(post().status, sale::PostingStatus::Failed);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD")), 0);
  EXPECT_EQ(count(QStringLiteral("TDDRASCHOD")), 0);
  EXPECT_EQ(text(QStringLiteral("select max(fid) from tkassa")), book);
  EXPECT_EQ(text(QStringLiteral("select fitogo from tostatok_last where ftovar = 5")), stock);
  EXPECT_TRUE(said.join(u'\n').contains(QString::fromUtf8(c.refusal))) << said.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Quantities, PostedFigures,
    testing::Values(PostedCase{"NegativeSale", "-5", 0, "«-5»: отрицательное число не принимается"},
                    PostedCase{"NegativeReturn", "-5", 1, "«-5»: отрицательное число не принимается"},
                    PostedCase{"WrappingQuantity", "92233720368547", 0, "больше допустимого"},
                    PostedCase{"NotANumber", "1e309", 0, "«1e309» не число"}),
    [](const testing::TestParamInfo<PostedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace saletest
