// The sale's goods picker: its openings, views, groups, filter, type-ahead, sort, hand-over and the keys that hide it.
#include "sale/ui/podbor2.h"
#include "catalog/ui/gallery.h"
#include "sale/sale_picker.h"
#include "sale_fixture.h"
#include "support/program_folder.h"
#include "support/typing.h"

#include <QHeaderView>
#include <QTest>
#include <memory>
#include <vector>

namespace saletest {
namespace {

using testsupport::GoodsRow;

// The title while no search is typed; typing replaces it and Esc brings it back.
const QString kCaption = QStringLiteral("Подбор при продаже");
// Stands after the typed text in the title, which is why it starts with a space.
const QString kHint = QStringLiteral(" Нажмите Esc для очистки условия поиска");
// The picker takes the top (50) and the height (700) from this rectangle. Its left edge comes from
// the screen, not from the 100 here.
const QRect kSaleWindow(100, 50, 800, 700);
constexpr int kScreenWidth = 1920;

// Beside the fixture's tea (5, 100) and coffee (6, 250): groups 10 and 11,
// goods 21-24, a deleted item (25) and one taken off sale (26). Beer (24)
// carries the code "5", the tea's key, and is marked.
class Picker : public SaleFixture {
 protected:
  // Fills the catalogue and the ledger first and builds the picker last, with hooks that count or
  // record in place of a sale window. Group 12 is deleted, so two groups are left to show.
  Picker() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (10, '10', 'Бакалея', 0)"));
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (11, '11', 'Напитки', 0)"));
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (12, '12', 'Старое', 1)"));
    testsupport::addGoods(db(), GoodsRow(21, QStringLiteral("Гречка"), 80).withGroup(10).withExtra("_"));
    // The apostrophe is there for the property filter, which has to find this text as it was
    // typed.
    testsupport::addGoods(db(), GoodsRow(22, QStringLiteral("Рис"), 90).withGroup(10).withExtra("vin O'Neil"));
    testsupport::addGoods(db(), GoodsRow(23, QStringLiteral("Сигареты"), 150).withGroup(11).withExtra("marka;"));
    testsupport::addGoods(db(),
                          GoodsRow(24, QStringLiteral("Пиво"), 120).withGroup(11).withCode("5").withExtra("marka;"));
    testsupport::addGoods(db(), GoodsRow(25, QStringLiteral("Удалённый"), 10).withGroup(10));
    testsupport::addGoods(db(), GoodsRow(26, QStringLiteral("Снятый"), 20).withGroup(10));
    // Deleted (FUD) and off sale (FDEL) are separate marks: the first keeps goods out of each list
    // tested here, the second only out of the list opened from the entry line and out of the stock
    // lists, where 26 has no ledger row either.
    db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 25"));
    db().exec(QStringLiteral("update TNOMENKL set FDEL = 1 where FID = 26"));
    // Stock: 21 5, 22 0, 23 -3 (2 and -5 in two warehouses), 24 5 (4 and 1), 25 7 (deleted).
    for (const auto& [goods, warehouse, direction, quantity] :
         std::vector<std::tuple<int, int, int, double>>{{21, 1, 1, 5},
                                                        {22, 1, 1, 3},
                                                        {22, 1, 2, 3},
                                                        {23, 1, 1, 2},
                                                        {23, 2, 2, 5},
                                                        {24, 1, 1, 4},
                                                        {24, 2, 1, 1},
                                                        {25, 1, 1, 7}})
      testsupport::addLedgerRow(db(), goods, warehouse, direction, quantity);
    // In the ledger direction 1 adds and 2 takes away, summed over the warehouses: 22 has 3 - 3 =
    // 0 and 23 has 2 - 5 = -3. Goods 5 and 6 get no rows here and so are missing from the stock
    // lists.
    db().commit();

    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { messages << text; };
    picker = std::make_unique<sale::Tf_podbor2>(environment, services);
    // Records the goods' key and the marking in the order they are handed over, so one comparison
    // checks both the values and the sequence.
    picker->hooks.handOver = [this](int goods, bool marked) { handed.emplace_back(goods, marked); };
    picker->hooks.focusEntryLine = [this] { ++entryFocused; };
    picker->hooks.putDeskAside = [this] { ++deskAside; };
    picker->hooks.afterClose = [this] { ++afterClose; };
  }

  void openButton() { picker->openFromButton(kSaleWindow, kScreenWidth); }

  // Gives the goods' keys in the order shown. It asks shown(), so the same helper reads the
  // catalogue or the stock list, whichever the picker is on.
  std::vector<int> keys() {
    std::vector<int> result;
    for (int row = 0; row < picker->shown().rowCount(); ++row) result.push_back(picker->shown().fid(row));
    return result;
  }
  // Reads the text of the cells, which for the code column may differ from the key: the beer is 24
  // by key and "5" by code.
  QStringList column(int at) {
    QStringList result;
    for (int row = 0; row < picker->shown().rowCount(); ++row)
      result << picker->shown().index(row, at).data().toString();
    return result;
  }
  // Puts the cursor on the goods, in the name column unless told otherwise; the column matters
  // because the type-ahead searches by it. The assertion leaves this helper and not the calling
  // test, which goes on with the failure recorded.
  void goToGoods(int key, int atColumn = sale::kPickerNameColumn) {
    const int row = picker->shown().rowOfFid(key);
    ASSERT_GE(row, 0) << key;
    picker->DBGrid1->setCurrentIndex(picker->shown().index(row, atColumn));
  }
  void goToGroup(int fid) { picker->selectGroupRow(picker->groups().rowOfFid(fid)); }
  // Clicks the middle of a cell. The event goes to the viewport, since that is the widget of an
  // item view that receives the mouse and the one whose coordinates visualRect() uses.
  void click(QTableView* grid, int row, int at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(grid->viewport(), button, {}, grid->visualRect(grid->model()->index(row, at)).center());
  }
  bool stockColumnShown() const { return !picker->DBGrid1->isColumnHidden(sale::kPickerStockColumn); }
  // The typed text is in the session, so both grids of the picker are checked through this one
  // value.
  QString search() const { return services.session.typeAheadText; }

  std::unique_ptr<sale::Tf_podbor2> picker;
  QStringList messages;
  std::vector<std::pair<int, bool>> handed;
  int entryFocused = 0;
  int deskAside = 0;
  int afterClose = 0;
};

// By name: Гречка, Кофе, Пиво, Рис, Сигареты, Снятый, Чай. Goods 26, off sale, are included and
// the deleted 25 are not.
const std::vector<int> kCatalogue = {21, 6, 24, 22, 23, 26, 5};
// Also by name. Zero and negative stock are in, and 25 stays out although its ledger says 7.
const std::vector<int> kStockAll = {21, 24, 22, 23};
const std::vector<int> kStockAboveZero = {21, 24};

TEST_F(Picker, ButtonOpensTheCatalogueAtTheScreensRightEdgeAndFarmTheStockView) {
  openButton();
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->windowTitle(), kCaption);
  // The right edge stays 5 pixels short of the screen's: with 1920 it is at 1915, whatever the
  // picker's width.
  EXPECT_EQ(picker->pos(), QPoint(kScreenWidth - picker->width() - 5, kSaleWindow.top()));
  EXPECT_EQ(picker->height(), kSaleWindow.height());
  QStringList titles;
  for (int at = 0; at < 4; ++at) titles << picker->shown().headerData(at, Qt::Horizontal).toString();
  EXPECT_EQ(titles, QStringList({"Код", "Цена", "Ост.", "Наименование"}));
  EXPECT_FALSE(picker->stockView());
  EXPECT_FALSE(stockColumnShown());
  EXPECT_EQ(keys(), kCatalogue) << "live goods by name, the one off sale too";
  // Two rows show "5": the beer by its own code and the tea. The code alone therefore does not
  // tell which goods a row is.
  EXPECT_EQ(column(0), QStringList({"21", "6", "5", "22", "23", "26", "5"})) << "the codes";
  EXPECT_EQ(picker->groups().rowCount(), 2);
  EXPECT_EQ(picker->groups().row(0).fdescr.trimmed(), QStringLiteral("Бакалея"));

  // A sale window on a second screen keeps the picker on its screen.
  picker->openFromButton(QRect(2000, 40, 800, 500), kScreenWidth, QRect(1920, 0, 1280, 1024));
  EXPECT_EQ(picker->pos(), QPoint(3200 - picker->width() - 5, 40));

  // With farm set, the same button opens straight into the stock view, and the code column is
  // bound to FTOVAR.
  services.settings.farm = true;
  openButton();
  EXPECT_TRUE(picker->stockView());
  EXPECT_TRUE(stockColumnShown());
  EXPECT_EQ(picker->codeField(), QStringLiteral("FTOVAR"));
  EXPECT_EQ(keys(), kStockAll);
  EXPECT_EQ(picker->DBGrid1->columnWidth(sale::kPickerNameColumn), 400);
}

TEST_F(Picker, EntryLineOpensTheGoodsOnSaleOrAGroupInTheCatalogueView) {
  openButton();
  // Goes to the stock view first, so that the opening below has both a view to leave and a binding
  // of the code column to keep.
  picker->SpeedButton5Click();
  ASSERT_TRUE(picker->stockView());

  picker->openFromEntryLine(std::nullopt, kSaleWindow, kScreenWidth);
  EXPECT_FALSE(picker->stockView());
  EXPECT_FALSE(stockColumnShown());
  // Unlike the button's list, this one runs by key and leaves out 26.
  EXPECT_EQ(keys(), (std::vector<int>{5, 6, 21, 22, 23, 24})) << "by key, without the one off sale";
  EXPECT_EQ(picker->codeField(), QStringLiteral("FTOVAR")) << "an opening does not rebind the code column";
  // The last row is the beer. Bound to FTOVAR it shows 24, where its own code would be "5".
  EXPECT_EQ(column(0).last(), QStringLiteral("24")) << "it shows the key";
  EXPECT_EQ(picker->pos(), QPoint(kScreenWidth - picker->width() - 5, kSaleWindow.top()));

  // A group in place of nullopt narrows the list to that group's goods and also puts the groups'
  // cursor on it.
  picker->openFromEntryLine(11, kSaleWindow, kScreenWidth);
  EXPECT_EQ(keys(), (std::vector<int>{23, 24}));
  EXPECT_EQ(picker->currentGroupFid(), 11);
}

TEST_F(Picker, StockViewShowsTodaysStockAndKeepsTheGoodsItWasOn) {
  // With shownull set, zero and negative stock are left out; without it they are listed. The name
  // suggests the opposite, so the expected lists are worth a second look before changing this.
  for (const bool shownull : {false, true}) {
    services.settings.shownull = shownull;
    openButton();
    // The beer has stock above zero, so it is in the list under both settings and the cursor can
    // stay on it.
    goToGoods(24);
    picker->SpeedButton5Click();
    EXPECT_TRUE(picker->stockView());
    EXPECT_TRUE(stockColumnShown());
    EXPECT_EQ(picker->codeField(), QStringLiteral("FTOVAR"));
    EXPECT_EQ(keys(), shownull ? kStockAboveZero : kStockAll) << shownull;
    // In name order: 21 and 24 have 5 each, 22 has 0 and 23 has -3.
    EXPECT_EQ(column(sale::kPickerStockColumn),
              shownull ? QStringList({"5", "5"}) : QStringList({"5", "5", "0", "-3"}));
    EXPECT_EQ(picker->currentGoodsKey(), 24);

    // The same button leads back. The code column returns to FKOD and the cursor is still on the
    // beer.
    picker->SpeedButton5Click();
    EXPECT_FALSE(picker->stockView());
    EXPECT_FALSE(stockColumnShown());
    EXPECT_EQ(picker->codeField(), QStringLiteral("FKOD"));
    EXPECT_EQ(keys(), kCatalogue);
    EXPECT_EQ(picker->currentGoodsKey(), 24);
  }
}

TEST_F(Picker, GroupClickAndEnterGiveItsGoodsRightClickItsStockAndEscAllGoodsAgain) {
  openButton();
  // A left click on a group lists its goods from the catalogue, so 26 is there too, and the code
  // column is bound to FID.
  click(picker->DBGrid2, picker->groups().rowOfFid(10), 1);
  const std::vector<int> clicked = keys();
  EXPECT_EQ(clicked, (std::vector<int>{21, 22, 26}));
  EXPECT_EQ(picker->codeField(), QStringLiteral("FID"));
  EXPECT_FALSE(stockColumnShown());

  // Opening again gives the whole catalogue, so Enter has to narrow it by itself and must end with
  // the same list as the click.
  picker->openFromButton(kSaleWindow, kScreenWidth);
  goToGroup(10);
  QTest::keyClick(picker->DBGrid2, Qt::Key_Return);
  EXPECT_EQ(keys(), clicked);
  EXPECT_FALSE(stockColumnShown());
  QTest::keyClick(picker->DBGrid2, Qt::Key_Escape);
  EXPECT_EQ(keys(), kCatalogue);

  // The right button asks for the stock of the group instead of its catalogue: Пиво before
  // Сигареты, by name.
  click(picker->DBGrid2, picker->groups().rowOfFid(11), 1, Qt::RightButton);
  EXPECT_TRUE(picker->stockView());
  EXPECT_TRUE(stockColumnShown());
  EXPECT_EQ(keys(), (std::vector<int>{24, 23}));
  QTest::keyClick(picker->DBGrid2, Qt::Key_Escape);
  // Esc lifts the group but not the view: after a right click it leads to all the stock, after
  // Enter to the whole catalogue.
  EXPECT_TRUE(picker->stockView());
  EXPECT_EQ(keys(), kStockAll);

  // Keypad + and - move through the groups.
  goToGroup(10);
  // The modifier makes it the key of the number pad. Groups stand by name, so Бакалея (10) is
  // followed by Напитки (11).
  QTest::keyClick(picker->DBGrid2, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(picker->currentGroupFid(), 11);
  QTest::keyClick(picker->DBGrid2, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(picker->currentGroupFid(), 10);
}

TEST_F(Picker, PropertyFilterTakesTheTextAsTypedQuotesIncluded) {
  // Each case gives the state before filtering, the text typed and the keys expected. The spaces
  // around O'Neil have to be trimmed, as nothing follows the name in the property of 22. The
  // second text is in no property, so taken literally it finds nothing. In the stock view 22 is
  // found although its stock is 0.
  const struct {
    const char* name;
    std::function<void()> before;
    const char* typed;
    std::vector<int> keys;
  } cases[] = {
      {"catalogue", [] {}, " O'Neil ", {22}},
      {"a statement as the text", [] {}, "%' or ''='", {}},
      {"a chosen group", [this] { click(picker->DBGrid2, picker->groups().rowOfFid(11), 1); }, "marka", {24, 23}},
      {"stock view", [this] { picker->SpeedButton5Click(); }, "O'Neil", {22}},
      {"the stock of a group stays",
       [this] { click(picker->DBGrid2, picker->groups().rowOfFid(11), 1, Qt::RightButton); },
       "marka",
       {24, 23}},
  };
  for (const auto& c : cases) {
    openButton();
    c.before();
    // Noted after the case has chosen its view, since the filter must not change it.
    const bool stock = picker->stockView();
    picker->Edit1->setText(QString::fromUtf8(c.typed));
    picker->SpeedButton2Click();
    EXPECT_EQ(keys(), c.keys) << c.name;
    EXPECT_EQ(picker->stockView(), stock) << c.name;
    // A filtered catalogue binds the code column to FID, just as a chosen group does. The stock
    // view is not held to that here.
    if (!stock) {
      EXPECT_EQ(picker->codeField(), QStringLiteral("FID")) << c.name;
    }
  }
  // A failed query would have been reported through showMessage; an apostrophe in the text must
  // not lead to one.
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(Picker, TypeAheadFollowsTheColumnsRulesAndTheCaptionShowsTheText) {
  openButton();
  goToGoods(5, sale::kPickerCodeColumn);
  // The x is ignored and does not end the search, so 2 and 1 join to 21 and the cursor goes to
  // that row.
  QTest::keyClicks(picker->DBGrid1, "2x1");
  EXPECT_EQ(search(), QStringLiteral("21")) << "a letter is dropped in the code column";
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Ключевая строка= 21") + kHint);
  EXPECT_EQ(picker->currentGoodsKey(), 21);
  // Nine more digits after 21 would make eleven; the last one, 9, is dropped.
  QTest::keyClicks(picker->DBGrid1, "123456789");
  EXPECT_EQ(search(), QStringLiteral("2112345678")) << "ten characters at most";
  QTest::keyClick(picker->DBGrid1, Qt::Key_Escape);
  EXPECT_EQ(search(), QString());
  EXPECT_EQ(picker->windowTitle(), kCaption);

  goToGoods(5, sale::kPickerNameColumn);
  testsupport::typeText(picker->DBGrid1, QStringLiteral("Си"));
  EXPECT_EQ(picker->currentGoodsKey(), 23);
  // The stock column between name and price is hidden in the catalogue view, so one step to the
  // left reaches the price.
  QTest::keyClick(picker->DBGrid1, Qt::Key_Left);  // to the price column
  EXPECT_EQ(search(), QString()) << "a column change clears the search";
  EXPECT_EQ(picker->windowTitle(), kCaption);
  // The price column drops letters as well: 9a0 becomes 90, the price of goods 22.
  QTest::keyClicks(picker->DBGrid1, "9a0");
  EXPECT_EQ(search(), QStringLiteral("90"));
  EXPECT_EQ(picker->currentGoodsKey(), 22) << "the row with that price";

  QTest::keyClick(picker->DBGrid1, Qt::Key_Backspace);
  picker->SpeedButton5Click();
  goToGoods(21, sale::kPickerCodeColumn);
  QTest::keyClicks(picker->DBGrid1, "23");
  // The stock view writes its title without a space after the equals sign, the catalogue with one.
  // The two texts are compared exactly.
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Ключевая строка=23") + kHint);
  EXPECT_EQ(picker->currentGoodsKey(), 23) << "by the key in the stock view";

  // The groups: by the selected column, Esc clears.
  QTest::keyClick(picker->DBGrid1, Qt::Key_Escape);
  // Column 1 holds the group's name. The search goes by the column of the current cell, so the
  // cell is set before typing.
  picker->DBGrid2->setCurrentIndex(picker->groups().index(0, 1));
  testsupport::typeText(picker->DBGrid2, QStringLiteral("На"));
  EXPECT_EQ(picker->currentGroupFid(), 11);
  QTest::keyClick(picker->DBGrid2, Qt::Key_Escape);
  EXPECT_EQ(search(), QString());
}

TEST_F(Picker, TitleClickSortsTheShownList) {
  openButton();
  // Emits the header's signal directly, so the test does not depend on where a title is drawn.
  auto title = [this](int at) { picker->DBGrid1->horizontalHeader()->sectionClicked(at); };
  title(sale::kPickerCodeColumn);
  // The beer stands at 24 and not beside the tea, though both show "5": the order comes from the
  // key behind the code.
  EXPECT_EQ(keys(), (std::vector<int>{5, 6, 21, 22, 23, 24, 26})) << "the code column sorts by the key";
  title(1);
  // By price: 20, 80, 90, 100, 120, 150, 250.
  EXPECT_EQ(keys(), (std::vector<int>{26, 21, 22, 5, 24, 23, 6}));
  picker->SpeedButton5Click();
  title(sale::kPickerStockColumn);
  // Lowest stock first: -3, 0, then the two with 5.
  EXPECT_EQ(keys(), (std::vector<int>{23, 22, 21, 24}));
  title(sale::kPickerNameColumn);
  EXPECT_EQ(keys(), kStockAll);
  EXPECT_TRUE(picker->stockView());
}

TEST_F(Picker, HandOverSendsTheRowsGoodsWithItsMarkingAndThePickerStays) {
  openButton();
  goToGoods(21);
  testsupport::typeText(picker->DBGrid1, QStringLiteral("Г"));
  QTest::keyClick(picker->DBGrid1, Qt::Key_Return);
  EXPECT_EQ(search(), QString()) << "Enter resets the search";
  // A hand-over that looked the goods up by the code shown would send the tea (5) in place of the
  // beer (24).
  goToGoods(24);  // its code is the tea's key: the goods are still the beer, marked
  QTest::keyClick(picker->DBGrid1, Qt::Key_Equal);
  // The cursor is still on the beer when the tea is clicked, so the right button must first move
  // to the row it hits and then hand that one over.
  click(picker->DBGrid1, picker->shown().rowOfFid(5), sale::kPickerNameColumn, Qt::RightButton);
  EXPECT_EQ(picker->currentGoodsKey(), 5) << "the row under the pointer";
  picker->SpeedButton5Click();
  goToGoods(23);
  QTest::keyClick(picker->DBGrid1, Qt::Key_Enter, Qt::KeypadModifier);
  // Enter, the equals key, the right button and the keypad's Enter each send one entry. The marked
  // ones are 24 and 23, whose extra property is "marka;"; the "_" of 21 does not count as a
  // marking.
  EXPECT_EQ(handed, (std::vector<std::pair<int, bool>>{{21, false}, {24, true}, {5, false}, {23, true}}));
  EXPECT_TRUE(picker->isVisible());

  // F3 shows the goods' extra property, F7 its picture by its code.
  catalog::Tf_gal pictures({}, services);
  sale::PickerNeighbours neighbours;
  neighbours.pictures = &pictures;
  picker->setNeighbours(neighbours);
  // Returns from the stock view to the catalogue before the property and the picture are asked
  // for.
  picker->SpeedButton5Click();
  goToGoods(24);
  QTest::keyClick(picker->DBGrid1, Qt::Key_F3);
  EXPECT_EQ(messages, QStringList{"marka;"});
  QTest::keyClick(picker->DBGrid1, Qt::Key_F7);
  // The gallery is asked for "5", the beer's code, and not for its key 24.
  EXPECT_EQ(pictures.galleryCode(), QStringLiteral("5"));
}

// One key press with the state it starts from and all that must follow. The name becomes part of
// the test's name, so it has to be unique and made of letters, digits or underscores.
struct KeyCase {
  const char* name;
  bool inGroups;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int kyby;
  bool hidden;
  // Set aside is not hidden: the window stays shown but stands at x = -width - 2, just past the
  // left edge of the screen.
  bool aside;  // moved off the screen
  int entry;   // entry line focused
  int desk;    // the sale window put aside
  bool focusOther;
};

class PickerKeys : public Picker, public testing::WithParamInterface<KeyCase> {};

TEST_P(PickerKeys, HideMoveOrSwitchTheGrid) {
  const KeyCase& c = GetParam();
  // Set before the opening and the key press, since kyby decides what the keypad's divide and
  // Backspace do in the goods grid.
  services.settings.kyby = c.kyby;
  openButton();
  // The cast gives both branches of the conditional one type, as each has to yield a plain
  // QTableView pointer.
  QTableView* from = c.inGroups ? static_cast<QTableView*>(picker->DBGrid2) : picker->DBGrid1;
  QTableView* other = c.inGroups ? static_cast<QTableView*>(picker->DBGrid1) : picker->DBGrid2;
  from->setFocus();
  QTest::keyClick(from, c.key, c.modifiers);
  EXPECT_EQ(picker->isHidden(), c.hidden);
  // Compared as a yes or no, so a case that expects no move also fails if the window is put aside.
  EXPECT_EQ(picker->x() == -picker->width() - 2, c.aside);
  EXPECT_EQ(entryFocused, c.entry);
  EXPECT_EQ(deskAside, c.desk);
  EXPECT_EQ(picker->focusWidget() == other, c.focusOther);
  // None of these keys may hand over goods as a side effect.
  EXPECT_TRUE(handed.empty());
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// The same key can differ by grid. Ctrl+Left hides the picker from the goods but goes to the goods
// from the groups; the keypad's divide needs kyby in the goods and works without it in the groups.
// Ctrl+M and Ctrl+Z both move the picker aside, but M gives the focus to the entry line and Z puts
// the sale window aside too.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickerKeys,
    testing::Values(KeyCase{"F8", false, Qt::Key_F8, kNone, 0, true, false, 1, 0, false},
                    KeyCase{"CtrlLeft", false, Qt::Key_Left, kCtrl, 0, true, false, 1, 0, false},
                    KeyCase{"KeypadDivideWithoutKyby", false, Qt::Key_Slash, kPad, 0, false, false, 0, 0, false},
                    KeyCase{"KeypadDivideWithKyby", false, Qt::Key_Slash, kPad, 1, true, false, 1, 0, false},
                    KeyCase{"CtrlM", false, Qt::Key_M, kCtrl, 0, false, true, 1, 0, false},
                    KeyCase{"CtrlZ", false, Qt::Key_Z, kCtrl, 0, false, true, 0, 1, false},
                    KeyCase{"F9", false, Qt::Key_F9, kNone, 0, false, false, 0, 0, true},
                    KeyCase{"CtrlRight", false, Qt::Key_Right, kCtrl, 0, false, false, 0, 0, true},
                    KeyCase{"CtrlN", false, Qt::Key_N, kCtrl, 0, false, false, 0, 0, true},
                    KeyCase{"BackspaceWithKyby", false, Qt::Key_Backspace, kNone, 1, false, false, 0, 0, true},
                    KeyCase{"BackspaceWithoutKyby", false, Qt::Key_Backspace, kNone, 0, false, false, 0, 0, false},
                    KeyCase{"GroupsF8", true, Qt::Key_F8, kNone, 0, true, false, 1, 0, false},
                    KeyCase{"GroupsKeypadDivide", true, Qt::Key_Slash, kPad, 0, true, false, 1, 0, false},
                    KeyCase{"GroupsCtrlZ", true, Qt::Key_Z, kCtrl, 0, false, true, 0, 1, false},
                    KeyCase{"GroupsF9", true, Qt::Key_F9, kNone, 0, false, false, 0, 0, true},
                    KeyCase{"GroupsCtrlLeft", true, Qt::Key_Left, kCtrl, 0, false, false, 0, 0, true}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(Picker, ButtonsSwitchTheGridHideAndCloseThePicker) {
  openButton();
  picker->DBGrid1->setFocus();
  picker->SpeedButton1->click();
  EXPECT_EQ(picker->focusWidget(), picker->DBGrid2);
  picker->SpeedButton1->click();
  EXPECT_EQ(picker->focusWidget(), picker->DBGrid1);

  // This button hides the picker and returns to the entry line, leaving the lists open.
  picker->SpeedButton4->click();
  EXPECT_TRUE(picker->isHidden());
  EXPECT_EQ(entryFocused, 1);
  EXPECT_TRUE(picker->catalogue().isOpen()) << "hiding keeps the lists";

  openButton();
  // This one closes both lists and calls afterClose, yet the picker object lives on and can be
  // opened again.
  picker->SpeedButton3->click();
  EXPECT_TRUE(picker->isHidden());
  EXPECT_EQ(afterClose, 1);
  EXPECT_FALSE(picker->catalogue().isOpen());
  EXPECT_FALSE(picker->groups().isOpen());
  openButton();
  EXPECT_EQ(keys(), kCatalogue) << "it comes back by opening again";
}

TEST_F(Picker, LanguageFileRenamesTheCaptionButtonsAndColumns) {
  testsupport::TemporaryProgramFolder folder(false);
  const QString file = QStringLiteral("lang/zoveda_lang_select2form.lng");
  // The picker writes its own current texts as the template, so the test edits a file of the real
  // layout and not one made up here.
  ASSERT_EQ(picker->writeLanguageTemplate().status, shell::LanguageStatus::Done);
  QByteArray texts = folder.read(file);
  ASSERT_TRUE(texts.startsWith("Подбор при продаже\r\n")) << texts.left(80).toStdString();
  ASSERT_TRUE(texts.contains("\r\nФильтр|"));
  ASSERT_TRUE(texts.contains("|Код|Цена|Ост.|Наименование"));
  // The line end or the bars beside a text are part of each replacement, so just the whole entry
  // is changed and the layout stays as it was.
  texts.replace("Подбор при продаже\r\n", "Выбор товара\r\n");
  texts.replace("\r\nФильтр|", "\r\nОтбор|");
  texts.replace("|Код|Цена|Ост.|Наименование", "|Код|Цена|Ост.|Товар");
  ASSERT_TRUE(folder.write(file, texts));
  shell::FormEnvironment translated;
  // With localit on, the texts are read while the window is being built. A second picker is
  // therefore made after the file is written; the fixture's own was built before that.
  translated.localit = true;
  translated.showMessage = [this](const QString& text) { messages << text; };
  sale::Tf_podbor2 other(translated, services);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_EQ(other.windowTitle(), QStringLiteral("Выбор товара"));
  EXPECT_EQ(other.SpeedButton2->text(), QStringLiteral("Отбор"));
  EXPECT_EQ(other.DBGrid1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Товар"));
}

}  // namespace
}  // namespace saletest
