// The desk's routines without a window: the entry line's routing and hot keys, the number filter, the size barcode,
// the change, a new sale's header and the discount, price and packs boxes.
#include "sale/sale_desk.h"
#include "catalog/ean13.h"
#include "sale/entry_keys.h"
#include "sale_fixture.h"

namespace saletest {
namespace {

using sale::EntryRoute;

// The route depends on the text alone plus the short-code setting, which changes the meaning of
// four digits: "1234" is a typed id with it off and a short code with it on, while "123" stays an
// id even with it on.
TEST(EntryLine, RoutesAStringByItsLengthAndPrefix) {
  struct Case {
    const char* buffer;
    bool shortCodes;
    EntryRoute route;
  };
  // A second slash opens the whole picker, a number after the slash opens one group, and spaces
  // alone count as nothing typed.
  const Case cases[] = {
      {"4600000000017", false, EntryRoute::Code},
      {"123456", false, EntryRoute::Code},
      {"1234", false, EntryRoute::TypedId},
      {"1234", true, EntryRoute::ShortCode},
      {"123", true, EntryRoute::TypedId},
      {"//", false, EntryRoute::PickerAll},
      {"/12", false, EntryRoute::PickerGroup},
      {"  ", false, EntryRoute::Nothing},
      {"", true, EntryRoute::Nothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sale::entryRoute(QString::fromLatin1(c.buffer), c.shortCodes), c.route) << c.buffer;
  EXPECT_EQ(sale::pickerGroup(QStringLiteral("/12")), 12);
  // Text after the slash that is not a number gives no group, rather than group 0.
  EXPECT_FALSE(sale::pickerGroup(QStringLiteral("/ab")));
  // A scanner's "!" prefix and "M" never reach the buffer.
  EXPECT_FALSE(sale::joinsEntryBuffer(QStringLiteral("!")));
  // The test is case-sensitive: capital "M" is dropped, small "m" is kept.
  EXPECT_FALSE(sale::joinsEntryBuffer(QStringLiteral("M")));
  EXPECT_TRUE(sale::joinsEntryBuffer(QStringLiteral("m")));
}

// One key press can run several commands, and the lists are compared with their order, so moving a
// row in the key table can fail a case even when the same commands run.
TEST(EntryLine, HotKeysRunTheirRowsInTableOrder) {
  using sale::entryKeyCommands;
  // The flags, in order: the sale has lines, `otl` is on, and the state in which Enter runs
  // closeTablo.
  const sale::EntryKeyState lines{true, false, false};
  const sale::EntryKeyState empty{false, false, false};
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    sale::EntryKeyState state;
    QStringList commands;
  };
  // Qt reports keypad keys with this modifier, which is how the pad's plus posts the sale while
  // the plus of the main keyboard runs nothing.
  const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Case cases[] = {
      {Qt::Key_F5, {}, lines, {"postPrinting"}},
      // Ctrl+F5 is its own row: no printing, and the plain F5 row stays out.
      {Qt::Key_F5, ctrl, lines, {"postWithoutPrinting"}},
      // A row without a modifier takes any: Ctrl+Up also does what Up does.
      {Qt::Key_Up, ctrl, lines, {"headerUp", "postPrinting"}},
      {Qt::Key_Down, ctrl, lines, {"headerDown", "payment"}},
      {Qt::Key_Delete, ctrl, lines, {"deleteLine", "clearEntry"}},
      {Qt::Key_Plus, pad, lines, {"post"}},
      {Qt::Key_Plus, {}, lines, {}},
      {Qt::Key_Minus, pad, lines, {"quantityDialog"}},
      {Qt::Key_Minus, pad, empty, {}},
      {Qt::Key_Asterisk, pad, empty, {"closeAsk"}},
      {Qt::Key_F2, {}, empty, {"closeAsk"}},
      {Qt::Key_F9, {}, empty, {}},
      {Qt::Key_F9, {}, {false, true, false}, {"SpeedButton6Click"}},
      {Qt::Key_F9, ctrl, empty, {"SpeedButton11Click"}},
      // Ctrl+F9 shows the journal and never defers, also with `otl` on.
      {Qt::Key_F9, ctrl, {true, true, false}, {"SpeedButton11Click"}},
      {Qt::Key_G, ctrl, lines, {"SpeedButton13Click"}},
      {Qt::Key_Q, ctrl, lines, {"description"}},
      {Qt::Key_Left, Qt::ShiftModifier, empty, {"nextKind"}},
      {Qt::Key_Return, {}, empty, {}},
      {Qt::Key_Return, {}, {false, false, true}, {"closeTablo"}},
      {Qt::Key_Alt, ctrl | Qt::AltModifier, empty, {"toggleCard"}},
      {Qt::Key_F8, {}, empty, {"BitBtn1Click"}},
      {Qt::Key_Right, ctrl, empty, {"BitBtn1Click"}},
      {Qt::Key_J, ctrl, empty, {"m_jrn_rClick"}},
      {Qt::Key_7, {}, lines, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(entryKeyCommands(c.key, c.modifiers, c.state), c.commands) << c.key << " " << c.modifiers.toInt();
}

// The filter replaces characters rather than dropping them: the point, minus and equals sign
// become the separator and the letter becomes 0, while digits, the space, carriage return and
// backspace pass. So the output is as long as the input.
TEST(NumberBoxes, KlavaLetsDigitsThroughAndTurnsTheRestIntoSeparatorOrZero) {
  const QString typed = QStringLiteral("0129 ,.-=a\r\b");
  QString filtered;
  for (const QChar c : typed) filtered += sale::Klava(c, u',');
  EXPECT_EQ(filtered, QStringLiteral("0129 ,,,,0\r\b"));
}

// Twelve characters are built and a check digit makes thirteen. With a size: 4, the code 1234567,
// the fill 77, then the size 42. Without one: 2, the code 123 and eight sevens.
TEST(SizeBarcode, PrefixFillSizeAndCheckDigit) {
  const QString withSize = sale::sizeBarcode(QStringLiteral("1234567"), QStringLiteral("42"));
  EXPECT_EQ(withSize.left(12), QStringLiteral("412345677742"));
  // The check digit is taken from the catalogue's own routine, so this pins which twelve
  // characters it is computed over.
  EXPECT_EQ(withSize.right(1), QString(*catalog::CalcCheckSum(QStringLiteral("412345677742"))));
  EXPECT_EQ(sale::sizeBarcode(QStringLiteral("123"), QString()).left(12), QStringLiteral("212377777777"));
  EXPECT_EQ(sale::sizeBarcode(QStringLiteral("123"), QString()).size(), 13);
}

// An amount short of the total gives negative change, 100 − 350 = −250, not zero. Text that cannot
// be read on either side, empty included, gives no value, which a caller must tell apart from a
// change of 0.
TEST(Calculator, ChangeIsReceivedLessTotalAndNothingForUnreadableText) {
  EXPECT_EQ(sale::changeDue(QStringLiteral("500"), QStringLiteral("350,5")), shell::Currency::parse("149.5"));
  EXPECT_EQ(sale::changeDue(QStringLiteral("100"), QStringLiteral("350")), shell::Currency::parse("-250"));
  EXPECT_FALSE(sale::changeDue(QStringLiteral("abc"), QStringLiteral("350")));
  EXPECT_FALSE(sale::changeDue(QStringLiteral("500"), QString()));
}

TEST(Seller, NameIsTheLoginListTextBeforeItsFirstHyphen) {
  // Only the first hyphen counts; the second stays in the part cut off.
  EXPECT_EQ(sale::sellerName(QStringLiteral("Иван-Шеф-продавец")), QStringLiteral("Иван"));
  // Without a hyphen the result is empty, not the whole text.
  EXPECT_EQ(sale::sellerName(QStringLiteral("Иван")), QString());
}

// The desk works on its own document, so the constructor copies the header values the base fixture
// prepared.
class DeskFixture : public SaleFixture {
 protected:
  DeskFixture() { desk.document.VLE = document.VLE; }
  // A line as the add-line routines leave it, recalculated.
  void deskLine(const QString& goods, const QString& quantity, const QString& price) {
    const int row = desk.document.appendLine();
    desk.document.setCell(row, sale::ColGoods, goods);
    desk.document.setCell(row, sale::ColQuantity, quantity);
    desk.document.setCell(row, sale::ColPrice, price);
    // The price and packs boxes act on the current row, so the line just added has to become it.
    desk.document.currentRow = row;
    // Fills in the sum and totals, which setting the cells alone does not do.
    desk.recalculate(row);
  }

  sale::SaleDesk desk{context, {}};
};

TEST_F(DeskFixture, NewSaleReadsTheHeaderFromTheSettingsAndForgetsTheLastSale) {
  services.settings.pokup = QStringLiteral("77");
  services.settings.osnprod = QStringLiteral("Продажа");
  // The discount is set on the counterparty with code 1, the firm of the header, and not on the
  // buyer 77.
  db().exec(QStringLiteral("update TFIRM set FSKIDKA_POKUP = 2.5 where FOBJECT = '1'"));
  // Traces of an earlier sale: a line, the return kind, the journal view and half-typed entry
  // text. Each is checked to be gone after newSale().
  desk.document.appendLine();
  desk.document.CBx_v_p = 1;
  desk.document.journalView = true;
  desk.entryBuffer = QStringLiteral("123");
  const sale::NewSaleHeader header = desk.newSale();
  EXPECT_EQ(header.e_firm1, QStringLiteral("Моя фирма"));
  EXPECT_EQ(header.e_skl1, QStringLiteral("Основной склад"));
  EXPECT_EQ(header.e_pokup, QStringLiteral("Покупатель"));
  // VLE entries are "name=value" texts at fixed positions, so the checks compare the name part as
  // well.
  EXPECT_EQ(desk.document.VLE.at(sale::VleFirmCode), QStringLiteral("Firm1=1"));
  EXPECT_EQ(desk.document.VLE.at(sale::VleWarehouseKey), QStringLiteral("sklad1=0"));
  EXPECT_EQ(desk.document.VLE.at(sale::VleBuyerCode), QStringLiteral("pokup=77"));
  // 2.5 kept as a whole number scaled by 10,000.
  EXPECT_EQ(desk.document.pokup_skidka, 25000);
  EXPECT_TRUE(desk.document.isEmpty());
  EXPECT_FALSE(desk.document.isReturn());
  EXPECT_FALSE(desk.document.journalView);
  EXPECT_TRUE(desk.entryBuffer.isEmpty());
  EXPECT_EQ(desk.document.e_osn, QStringLiteral("Продажа"));

  // A buyer code naming no counterparty leaves the rows' values empty.
  services.settings.pokup = QStringLiteral("нет такого");
  EXPECT_TRUE(desk.newSale().e_pokup.isEmpty());
  EXPECT_EQ(desk.document.VLE.at(sale::VleBuyerCode), QStringLiteral("pokup="));
}

TEST_F(DeskFixture, KindAndPrepaymentSetTheBasisText) {
  services.settings.osnvozv = QStringLiteral("Возврат товара");
  // Text typed by hand does not survive a change of kind: setKind() overwrites it.
  desk.document.e_osn = QStringLiteral("набрано рукой");
  // Kind 1 is a return, so the text comes from the return setting.
  desk.setKind(1);
  EXPECT_EQ(desk.document.e_osn, QStringLiteral("Возврат товара"));
  desk.setPrepayment(true);
  EXPECT_EQ(desk.document.e_osn, context.mess(3, 75));
  desk.setPrepayment(false);
  // Switching prepayment off brings in the sale's text from the settings, not the return text that
  // stood before it was switched on.
  EXPECT_EQ(desk.document.e_osn, services.settings.osnprod);
}

TEST_F(DeskFixture, PercentBoxCapsByTheGoodsLimitAndRefusesLongText) {
  // FSKIDKA is the largest discount in percent for the goods: below the 10 asked for on goods 5,
  // above it on goods 6.
  db().exec(QStringLiteral("update TNOMENKL set FSKIDKA = 5 where FID = 5"));
  db().exec(QStringLiteral("update TNOMENKL set FSKIDKA = 20 where FID = 6"));
  deskLine(QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("100"));
  deskLine(QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("250"));
  // A refusal returns no value and leaves the prices as they were.
  EXPECT_FALSE(desk.percentDiscount(QStringLiteral("100")));
  EXPECT_FALSE(desk.percentDiscount(QStringLiteral("x")));
  EXPECT_FALSE(desk.percentDiscount(QStringLiteral("-5")));  // would raise the prices
  EXPECT_EQ(desk.document.cell(1, sale::ColPrice), QStringLiteral("100"));

  // 10 %: tea by its own 5 % limit (3 × 5), coffee by 10 % (25).
  EXPECT_EQ(desk.percentDiscount(QStringLiteral("10")), shell::Currency::fromInt(40));
  // The line is cut by 5 % to 95, so 3 × 95 = 285; with the coffee's 225 the total is 510, which
  // is 40 less than the 550 before.
  EXPECT_EQ(desk.document.cell(1, sale::ColPrice), QStringLiteral("95"));
  EXPECT_EQ(desk.document.cell(1, sale::ColSum), QStringLiteral("285"));
  EXPECT_EQ(desk.document.cell(2, sale::ColPrice), QStringLiteral("225"));
  EXPECT_EQ(desk.state.totals->e_sum_r, QStringLiteral("510"));
}

TEST_F(DeskFixture, DirectPriceAndPacksWorkOnTheCurrentLine) {
  // Twelve pieces to a pack, the factor the packs box multiplies by.
  db().exec(QStringLiteral("update TNOMENKL set FKOLUP = 12 where FID = 5"));
  deskLine(QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("100"));
  EXPECT_TRUE(desk.directPrice(QStringLiteral("90,5")));
  // 2 × 90.5 = 181. The discount cell holds the money taken off the whole line, 200 − 181 = 19,
  // not a percentage.
  EXPECT_EQ(desk.document.cell(1, sale::ColSum), QStringLiteral("181"));
  EXPECT_EQ(desk.document.cell(1, sale::ColDiscount), QStringLiteral("19"));
  EXPECT_FALSE(desk.directPrice(QStringLiteral("1234567")));

  EXPECT_TRUE(desk.packs(QStringLiteral("3")));
  // 3 packs × 12 replace the quantity 2 entered before.
  EXPECT_EQ(desk.document.cell(1, sale::ColQuantity), QStringLiteral("36"));
  EXPECT_EQ(desk.document.cell(1, sale::ColPacks), QStringLiteral("3"));
  EXPECT_FALSE(desk.packs(QStringLiteral("abc")));
  // Unreadable packs are refused before the line is touched, so the quantity stays 36.
  EXPECT_EQ(desk.document.cell(1, sale::ColQuantity), QStringLiteral("36"));
}

}  // namespace
}  // namespace saletest
