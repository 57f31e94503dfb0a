// Hostile codes at the desk's entry line: quotes, SQL text, over-long and control-character codes, a wrong check
// digit, goods deleted meanwhile, blanks. Each is refused with the desk's own message and writes nothing.
#include "scan_fixture.h"

#include "sale/sale_desk.h"

#include <memory>

namespace saletest {
namespace {

using sale::EntryRoute;

const QString kDeskNotFound =
    QStringLiteral("НЕ НАЙДЕНО|Не найдено в остатках! Повторить? Возможно дубликат с кодом - ");
const QString kDeskNoGoodsRow = QStringLiteral("НЕ НАЙДЕНО|Не найдено в остатках! Повторить?");

// Goods scanned once, then deleted by another workstation before the next scan.
enum class Meanwhile { Nothing, MarkedDeleted, RowDeleted };

struct DeskHostileCase {
  const char* name;
  QString code;
  bool shortCodes;  // "К.Ш." on
  EntryRoute route;
  QStringList questions;  // what the desk asked, "caption|text"
  bool typedKey = false;  // a typed goods key the desk took (the window asks again when it does not)
  Meanwhile meanwhile = Meanwhile::Nothing;
  int deletedGoods = 0;
};

class HostileCodes : public ScanFixture, public testing::WithParamInterface<DeskHostileCase> {
 protected:
  HostileCodes() {
    desk.document.VLE = document.VLE;
    // Goods with no ledger row, reached by an extra barcode: another desk may delete the row itself.
    testsupport::addGoods(
        db(), testsupport::GoodsRow(31, QStringLiteral("Хлеб"), 40).withBarcode(QStringLiteral("4600000000314")));
    addExtraBarcode(3, QStringLiteral("31"), QStringLiteral("4600000000321"));
    db().commit();
  }

  // The entry line's Enter, as the window routes it.
  void enter(const QString& code, bool shortCodes) {
    route = sale::entryRoute(code, shortCodes);
    switch (route) {
      case EntryRoute::TypedId:
        typedKey = desk.typedGoodsId(code);
        break;
      case EntryRoute::Code:
      case EntryRoute::ShortCode:
        desk.enterCode(route, code);
        break;
      default:
        break;
    }
  }

  // Everything a code could write: the catalogue, the sale tables, cards, containers.
  QString stored() {
    QStringList out;
    QSqlQuery goods =
        db().exec(QStringLiteral("select FID, FSHKOD, FUD, FDEL, FCENAR, FDESCR, FSKIDKA from TNOMENKL order by FID"));
    while (shell::Db::next(goods)) {
      QStringList row;
      for (int i = 0; i < 7; ++i) row << goods.value(i).toString().trimmed();
      out << row.join(u'|');
    }
    for (const char* table : {"TJRASCHOD", "TDRASCHOD", "TDDRASCHOD", "TTARA", "TSHKOD", "TFASOVKA"})
      out << QString::fromLatin1(table) + u'=' + QString::number(count(QString::fromLatin1(table)));
    out << QStringLiteral("TVIP=") + value(QStringLiteral("select sum(FSKIDKAM) from TVIP")).toString();
    return out.join(u'\n');
  }

  sale::SaleDesk desk{context, hooks()};
  EntryRoute route = EntryRoute::Nothing;
  bool typedKey = false;
};

TEST_P(HostileCodes, AreRefusedWithTheDesksMessageAndWriteNothing) {
  const DeskHostileCase& c = GetParam();
  if (c.meanwhile != Meanwhile::Nothing) {
    // The desk finds the goods, so its look-ups are prepared; the sale is then dropped.
    enter(c.code, c.shortCodes);
    ASSERT_EQ(desk.document.rowCount(), 2);
    desk.document.clearLines();
    desk.document.currentRow = 0;
    desk.state = sale::DeskState();
    questions.clear();
    said.clear();
    auto other = std::make_unique<shell::Db>();
    other->open(database.params());
    other->exec(c.meanwhile == Meanwhile::MarkedDeleted ? QStringLiteral("update TNOMENKL set FUD = 1 where FID = ?")
                                                        : QStringLiteral("delete from TNOMENKL where FID = ?"),
                {c.deletedGoods});
    other->commit();
    // The desk sees another desk's work from its next transaction on, as after its last posting.
    db().commit();
  }
  const QString before = stored();

  enter(c.code, c.shortCodes);

  EXPECT_EQ(route, c.route);
  EXPECT_EQ(typedKey, c.typedKey);
  EXPECT_EQ(questions, c.questions);
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
  EXPECT_TRUE(desk.document.isEmpty()) << desk.document.cell(1, sale::ColGoods).toStdString();
  EXPECT_FALSE(desk.state.card.has_value());
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(stored(), before);
}

void PrintTo(const DeskHostileCase& c, std::ostream* out) { *out << c.name; }

QString digits(int count) {
  QString text;
  while (text.size() < count) text += QStringLiteral("1234567890");
  return text.left(count);
}

INSTANTIATE_TEST_SUITE_P(
    EntryLine, HostileCodes,
    testing::Values(
        DeskHostileCase{"SingleQuote", QStringLiteral("46'00000"), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{"DoubleQuote", QStringLiteral("46\"0000\"0"), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{"SqlAlwaysTrue", QStringLiteral("1' or '1'='1"), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{
            "SqlDelete", QStringLiteral("'; delete from TNOMENKL; --"), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{"SqlAsShortCode", QStringLiteral("5'--"), true, EntryRoute::ShortCode, {kDeskNotFound}},
        DeskHostileCase{"SqlAsTypedKey", QStringLiteral("5'--"), false, EntryRoute::TypedId, {}},
        DeskHostileCase{"TwoHundredDigits", digits(200), false, EntryRoute::Code, {kDeskNotFound}},
        // An in-store weight prefix and goods 5 in characters 3-7: no in-store code is that long.
        DeskHostileCase{"TwoHundredDigitsOfAWeightCode",
                        QStringLiteral("9800005") + digits(193),
                        false,
                        EntryRoute::Code,
                        {kDeskNoGoodsRow}},
        // A GS1 code scanned into the entry line: "01", a GTIN whose characters 3-7 name goods 10 (cheese by the
        // kilogram), a serial number.
        DeskHostileCase{"GS1CodeOfAWeightPrefix",
                        QStringLiteral("0100010123456789") + QChar(0x1d) + QStringLiteral("21ABC"),
                        false,
                        EntryRoute::Code,
                        {kDeskNoGoodsRow}},
        DeskHostileCase{
            "LongestCodeTheColumnsHold", QString(180, QChar(u'Ж')), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{"TabInside", QStringLiteral("2000000\t000107"), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{"NulInside",
                        QStringLiteral("2000000") + QChar(u'\0') + QStringLiteral("000107"),
                        false,
                        EntryRoute::Code,
                        {kDeskNotFound}},
        DeskHostileCase{
            "EscapeSequence", QStringLiteral("\x1b[2J2000000000107"), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{
            "CarriageReturnInside", QStringLiteral("2000000\r000107"), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{"ControlCharactersOnly", QStringLiteral("\t\r\n\t\r\n"), false, EntryRoute::Nothing, {}},
        // Milk's barcode is 2000000000107.
        DeskHostileCase{"WrongCheckDigit", QStringLiteral("2000000000108"), false, EntryRoute::Code, {kDeskNotFound}},
        DeskHostileCase{"MainBarcodeOfGoodsDeletedMeanwhile",
                        QStringLiteral("2000000000107"),
                        false,
                        EntryRoute::Code,
                        {kDeskNotFound},
                        false,
                        Meanwhile::MarkedDeleted,
                        20},
        DeskHostileCase{"ExtraBarcodeOfGoodsDeletedMeanwhile",
                        QStringLiteral("2012345000018"),
                        false,
                        EntryRoute::Code,
                        {kDeskNotFound + u'5'},
                        false,
                        Meanwhile::MarkedDeleted,
                        5},
        DeskHostileCase{"ExtraBarcodeOfAGoodsRowDeletedMeanwhile",
                        QStringLiteral("4600000000321"),
                        false,
                        EntryRoute::Code,
                        {kDeskNotFound + QStringLiteral("31")},
                        false,
                        Meanwhile::RowDeleted,
                        31},
        DeskHostileCase{"Empty", QString(), false, EntryRoute::Nothing, {}},
        DeskHostileCase{"EmptyWithShortCodes", QString(), true, EntryRoute::Nothing, {}},
        DeskHostileCase{"Spaces", QStringLiteral("        "), false, EntryRoute::Nothing, {}},
        DeskHostileCase{"SpacesWithShortCodes", QStringLiteral("    "), true, EntryRoute::Nothing, {}}),
    [](const testing::TestParamInfo<DeskHostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace saletest
