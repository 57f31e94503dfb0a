// The receipt, posting and assembly goods pickers: their lists and stock views, barcode and type-ahead, hand-over into
// each document and the batch pick, and the goods card commands with the move to the saved card.
#include "receipt/ui/podbor.h"
#include "catalog/ean13.h"
#include "catalog/ui/e_nomenkl.h"
#include "receipt/podbor_lists.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "receipt/ui/vvod.h"
#include "receipt_fixture.h"
#include "support/goods_rows.h"
#include "support/typing.h"

#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

namespace receipttest {
namespace {

using receipt::PickerDocument;
using testsupport::GoodsRow;

// These two must equal the FID values inserted into TPGROUP below and in PickerCard.
constexpr int kGroceries = 10;
constexpr int kDrinks = 11;
const QRect kDocumentWindow(100, 50, 700, 600);

// Beside the fixture's tea (5) and coffee (6): goods 21-24 in two groups,
// supplier tags "p1" and "p12", a deleted item (25); stock of 21, 23 and 24.
class Pickers : public ReceiptFixture, public testing::WithParamInterface<PickerDocument> {
 protected:
  // Runs once for each picker kind. Goods and stock are committed and the hooks set before
  // openFor, so the first list already has its data and its callbacks.
  Pickers() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (10, '10', 'Бакалея', 0)"));
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (11, '11', 'Напитки', 0)"));
    testsupport::addGoods(db(), GoodsRow(21, QStringLiteral("Гречка"), 80)
                                    .withCost(50)
                                    .withGroup(kGroceries)
                                    .withExtra(QStringLiteral("p1"))
                                    .withBarcode(QStringLiteral("4601111111111")));
    // This item serves several tests: "p12" contains "p1" for the supplier filter and the batch,
    // O'Neil brings a quote into the property search, and having no stock keeps it out of the
    // stock views.
    testsupport::addGoods(db(), GoodsRow(22, QStringLiteral("Рис"), 90)
                                    .withCost(55)
                                    .withGroup(kGroceries)
                                    .withExtra(QStringLiteral("p12 vin O'Neil"))
                                    .withWarehouse(kShopWarehouse));
    testsupport::addGoods(db(), GoodsRow(23, QStringLiteral("Сок"), 120).withCost(70).withGroup(kDrinks));
    testsupport::addGoods(db(), GoodsRow(24, QStringLiteral("Квас"), 60).withCost(30).withGroup(kDrinks));
    testsupport::addGoods(db(), GoodsRow(25, QStringLiteral("Удалённый"), 10).withGroup(kGroceries));
    // Marked deleted after it is added. Its group is groceries, so a list that ignored FUD would
    // show it there too.
    db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 25"));
    // A barcode kept in TSHKOD, tied to item 23 by FKOD; the item itself is added without one, so
    // finding it takes a look into this table.
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, '23', '7700000000023')"));
    // Goods, warehouse, quantity: 5 of item 21 and 1 of item 24 in warehouse 0, and 2 of item 23
    // in warehouse 2. The warehouses differ so that a count of one can be told from a sum of both.
    for (const auto& [goods, warehouse, quantity] :
         std::vector<std::tuple<int, int, double>>{{21, 0, 5}, {23, 2, 2}, {24, 0, 1}})
      testsupport::addLedgerRow(db(), goods, warehouse, 1, quantity);
    db().commit();
    environment.showMessage = [this](const QString& text) { said << text; };
    // The decimal sign that the barcode test expects in place of a typed point.
    services.settings.mydelimitter = u',';
    // The parameter picks the class; from here on the tests work through the common GoodsPicker.
    if (GetParam() == PickerDocument::Receipt)
      picker = std::make_unique<receipt::Tf_podbor>(environment, services);
    else if (GetParam() == PickerDocument::Posting)
      picker = std::make_unique<receipt::Tf_opodbor>(environment, services);
    else
      picker = std::make_unique<receipt::Tf_spodbor>(environment, services);
    picker->hooks.handOver = [this](const QString& key, bool fromPicker) { handed.emplace_back(key, fromPicker); };
    // With code 1 the supplier filter looks for the tag "p1".
    picker->hooks.supplierCode = [] { return QStringLiteral("1"); };
    // Reads batchAnswer when asked, so a test can change it between two batches; it starts empty.
    picker->hooks.askText = [this](const QString&, const QString&) { return batchAnswer; };
    picker->hooks.documentWarehouse = [this] { return documentWarehouse; };
    picker->openFor(kDocumentWindow, 1920);
  }

  // Goods keys in the order of the rows, so comparing them checks the sorting along with the
  // selection.
  std::vector<int> keys() {
    std::vector<int> result;
    for (int row = 0; row < picker->shown().rowCount(); ++row) result.push_back(picker->shown().fid(row));
    return result;
  }
  const receipt::PickerKind& kind() const { return receipt::pickerKind(GetParam()); }
  int nameColumn() const { return kind().nameColumn; }
  int stockColumn() const { return kind().stockColumn; }
  // The column matters as much as the row, since type-ahead searches by the column that is
  // current; -1 means the name column of this picker kind. A failed ASSERT leaves this helper
  // only, not the calling test.
  void goToGoods(int key, int column = -1) {
    if (column < 0) column = nameColumn();
    const int row = picker->shown().rowOfFid(key);
    ASSERT_GE(row, 0) << key;
    picker->selectGoodsRow(row, column);
  }
  void goToGroup(int fid) { picker->selectGroupRow(picker->groups().rowOfFid(fid)); }
  // The typed text lives in the session, not in the picker, so it stays until something empties
  // it.
  QString search() const { return services.session.typeAheadText; }

  // Destroyed after the picker, which was built with it, because members go in reverse order.
  shell::FormEnvironment environment;
  std::unique_ptr<receipt::GoodsPicker> picker;
  std::vector<std::pair<QString, bool>> handed;
  QString batchAnswer;
  int documentWarehouse = 2;
};

// Live goods by name: 21 Гречка, 6 Кофе, 24 Квас, 22 Рис, 23 Сок, 5 Чай.
const std::vector<int> kAll = {21, 24, 6, 22, 23, 5};

TEST_P(Pickers, ListsAndStockViewsShowTheRightGoods) {
  EXPECT_EQ(picker->windowTitle(), receipt::pickerKind(GetParam()).caption);
  EXPECT_EQ(picker->shown().columnCount(), GetParam() == PickerDocument::Receipt ? 6 : 5);
  EXPECT_FALSE(picker->stockView());
  EXPECT_TRUE(picker->DBGrid1->isColumnHidden(stockColumn()));
  EXPECT_EQ(picker->shown().columnField(nameColumn()), QStringLiteral("FDESCR"));
  EXPECT_EQ(picker->shown().columnField(stockColumn()), QStringLiteral("FITOGO"));
  EXPECT_EQ(keys(), kAll) << "live goods by name, not the deleted one";

  // The cases run in order on one picker, and each starts from the list, group and check box the
  // one before left. Moving or dropping one changes what the next sees.
  struct Case {
    const char* what;
    std::function<void()> command;
    std::vector<int> keys;
    bool stock;
  };
  const std::vector<Case> cases = {
      // The tag "p1" is matched as a part of the text: "p12" too.
      {"supplier filter",
       [this] { picker->CheckBox1->setChecked(true), picker->SpeedButton6Click(); },
       {21, 22},
       false},
      {"a group",
       [this] {
         // Cleared first, or the supplier tag would still narrow the group: neither drink carries
         // it.
         picker->CheckBox1->setChecked(false);
         picker->DBGrid2CellClick(picker->groups().rowOfFid(kDrinks));
       },
       {24, 23},
       false},
      {"property with quote in a group",
       [this] {
         picker->DBGrid2CellClick(picker->groups().rowOfFid(kGroceries));
         // The quote would end an SQL string early if the text were pasted into the statement;
         // item 22 must be found by it all the same.
         picker->Edit1->setText(QStringLiteral("O'Neil"));
         picker->SpeedButton7Click();
       },
       {22},
       false},
      // The receipt picker sums every warehouse; the others count the document's warehouse 2 alone.
      {"stock of a group", [this] { picker->DBGrid2RightClick(picker->groups().rowOfFid(kDrinks)); },
       GetParam() == PickerDocument::Receipt ? std::vector<int>{24, 23} : std::vector<int>{23}, true},
      {"stock of the supplier",
       [this] {
         // Leaves the drinks group and its stock view first, since item 21 is a grocery. Item 22
         // also matches "p1" but has no stock, so 21 alone is left. It lies in warehouse 0 while
         // the document's is 2: this button's stock isn't limited to the document's warehouse, in
         // any of the three pickers.
         picker->SpeedButton6Click();
         picker->CheckBox1->setChecked(true);
         picker->SpeedButton5Click();
       },
       {21},
       true},
      {"all stock",
       [this] {
         picker->CheckBox1->setChecked(false);
         // Back to the goods list before the stock button: pressed inside a stock view, that
         // button would turn the receipt picker back to goods instead.
         picker->SpeedButton6Click();
         picker->SpeedButton5Click();
       },
       {21, 24, 23},
       true},
  };
  for (const Case& c : cases) {
    c.command();
    EXPECT_EQ(keys(), c.keys) << c.what;
    EXPECT_EQ(picker->stockView(), c.stock) << c.what;
    EXPECT_EQ(picker->DBGrid1->isColumnHidden(stockColumn()), !c.stock) << c.what;
  }
  const int sok = picker->shown().rowOfFid(23);
  // Item 23 has its 2 pieces in one warehouse, so the figure is the same whether one warehouse or
  // all are counted.
  EXPECT_EQ(picker->shown().index(sok, stockColumn()).data().toString(), QStringLiteral("2"));
  // The main warehouse has the key 0: its own stock, not every warehouse's.
  documentWarehouse = 0;
  picker->DBGrid2RightClick(picker->groups().rowOfFid(kDrinks));
  EXPECT_EQ(keys(), (GetParam() == PickerDocument::Receipt ? std::vector<int>{24, 23} : std::vector<int>{24}));
  documentWarehouse = 2;
  picker->SpeedButton6Click();
  picker->SpeedButton5Click();
  // "Остатки" again: the receipt picker goes back to its goods list, the others stay.
  picker->SpeedButton5Click();
  EXPECT_EQ(picker->stockView(), GetParam() != PickerDocument::Receipt);
  EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();

  // The language file's one title of the group grid names the groups, not the hidden key before them.
  shell::ComponentTexts texts = picker->DBGrid2->texts();
  // One title for a grid of two columns: it belongs to column 1, as column 0 is the hidden key.
  EXPECT_EQ(texts.items, QStringList{QStringLiteral("Группа товара")});
  texts.items = QStringList{QStringLiteral("Product group")};
  picker->DBGrid2->setTexts(texts);
  EXPECT_EQ(picker->groups().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Product group"));
  // The key column keeps its own heading, so the new title went to column 1 and wasn't shifted.
  EXPECT_EQ(picker->groups().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Код"));
}

TEST_P(Pickers, BarcodeFieldFiltersKeysAndFindsTheGoods) {
  picker->Edit1->setFocus();
  // Unwanted characters are replaced, not dropped. In the receipt and assembly pickers "a" becomes
  // 0 and the point the decimal sign, so 4a6.0 gives 406,0; in the posting picker the point
  // becomes 0 as well, which gives 40600.
  testsupport::typeText(picker->Edit1, QStringLiteral("4a6.0"));
  EXPECT_EQ(picker->Edit1->text(),
            GetParam() == PickerDocument::Posting ? QStringLiteral("40600") : QStringLiteral("406,0"));
  struct Case {
    QString typed;
    int found;  // 0: not found, the row stays
  };
  // The start of a barcode is enough for item 21, and 23 is found by its TSHKOD entry. The text
  // with quotes would be true for every row if it became part of the SQL, so it must count as not
  // found. setText goes round the key filter, which would not let such characters in.
  for (const Case& c : {Case{QStringLiteral("460111"), 21}, Case{QStringLiteral("7700000000023"), 23},
                        Case{QStringLiteral("1' or '1'='1"), 0}, Case{QStringLiteral("999"), 0}}) {
    // Each case starts on the coffee, so a hit has to move the row and a miss has to leave it.
    goToGoods(6);
    picker->Edit1->setText(c.typed);
    picker->Edit1Enter();
    EXPECT_EQ(picker->currentGoodsKey(), c.found ? c.found : 6) << c.typed.toStdString();
    // A hit leaves the status empty, a miss names the code that was looked for.
    EXPECT_EQ(picker->statusText(), c.found ? QString() : QStringLiteral("Штрих-код %1 не найден").arg(c.typed))
        << c.typed.toStdString();
  }
}

TEST_P(Pickers, TypeAheadFindsByCodeNameAndPriceAndSortsByTitle) {
  picker->DBGrid1->setFocus();
  // The code column takes digits only.
  goToGoods(5, receipt::kCodeColumn);
  // The x is ignored and 2 is kept; the 3 that follows makes 23, the key of the item found.
  testsupport::typeText(picker->DBGrid1, QStringLiteral("x2"));
  EXPECT_EQ(search(), QStringLiteral("2"));
  QTest::keyClick(picker->DBGrid1, Qt::Key_3);
  EXPECT_EQ(picker->currentGoodsKey(), 23);
  // Without Esc the next search would go on from "23", as the text is kept across columns.
  QTest::keyClick(picker->DBGrid1, Qt::Key_Escape);
  EXPECT_EQ(search(), QString());
  // The name column: the start of the name; the purchase price: its amount.
  goToGoods(5, nameColumn());
  testsupport::typeText(picker->DBGrid1, QStringLiteral("Ри"));
  EXPECT_EQ(picker->currentGoodsKey(), 22);
  QTest::keyClick(picker->DBGrid1, Qt::Key_Escape);
  goToGoods(5, 1);
  // Column 1 holds the purchase price here: the letter is skipped, and 70 is the cost of item 23.
  testsupport::typeText(picker->DBGrid1, QStringLiteral("7a0"));
  EXPECT_EQ(search(), QStringLiteral("70"));
  EXPECT_EQ(picker->currentGoodsKey(), 23);
  // Eleven characters: the eleventh is not added.
  QTest::keyClick(picker->DBGrid1, Qt::Key_Escape);
  goToGoods(5, nameColumn());
  testsupport::typeText(picker->DBGrid1, QStringLiteral("абвгдеёжзий"));
  // Eleven letters were typed and ten stay, though no goods name begins with them: the limit is on
  // the text, not on a match.
  EXPECT_EQ(search().size(), 10);

  // Title clicks order by the column, prices and the series included.
  for (const auto& [column, expected] : std::vector<std::pair<int, std::vector<int>>>{
           {1, {24, 21, 22, 5, 23, 6}}, {2, {24, 21, 22, 5, 23, 6}}, {receipt::kCodeColumn, {5, 6, 21, 22, 23, 24}}}) {
    // By column 1 the added goods stand at 30, 50, 55 and 70, that is 24, 21, 22, 23, with the
    // fixture's tea and coffee between and after them. The code column orders by number: 5 and 6
    // come before 21, where plain text order would put them last.
    picker->DBGrid1TitleClick(column);
    EXPECT_EQ(keys(), expected) << column;
  }
}

// The caption while typing ahead, and the picker's own again after Esc: never an empty title bar.
TEST_P(Pickers, TheCaptionComesBackAfterTheTypingAndThePickerClosesWithItsDocument) {
  // Taken before any typing, since the typed text takes the front of the title.
  const QString caption = picker->windowTitle();
  ASSERT_FALSE(caption.isEmpty());
  goToGoods(5, nameColumn());
  testsupport::typeText(picker->DBGrid1, QStringLiteral("Ри"));
  EXPECT_TRUE(picker->windowTitle().startsWith(QStringLiteral("Ри "))) << picker->windowTitle().toStdString();
  QTest::keyClick(picker->DBGrid1, Qt::Key_Escape);
  EXPECT_EQ(picker->windowTitle(), caption);

  // The document window saved and hidden takes its picker with it.
  shell::FormBase document;
  document.show();
  // Ties the picker to the window that opened it, so hiding that window is enough and nothing here
  // closes the picker itself.
  picker->followOpener(&document);
  ASSERT_TRUE(picker->isVisible());
  document.hide();
  EXPECT_FALSE(picker->isVisible());
}

TEST_P(Pickers, DoubleClickEnterAndBatchHandGoodsOver) {
  goToGoods(22);
  picker->DBGrid1DblClick();
  picker->DBGrid1->setFocus();
  // Set by hand so there is something to empty: Enter clears it in the receipt picker and leaves
  // it in the other two.
  services.session.typeAheadText = QStringLiteral("Р");
  QTest::keyClick(picker->DBGrid1, Qt::Key_Return);
  EXPECT_EQ(search().isEmpty(), GetParam() == PickerDocument::Receipt) << "the receipt picker empties it first";
  // A stock row hands over its goods key.
  picker->DBGrid2RightClick(picker->groups().rowOfFid(kDrinks));
  // Item 23 is the drink in stock in warehouse 2, so its row is there in all three pickers.
  goToGoods(23);
  picker->DBGrid1DblClick();
  // The batch: every live item whose property holds the text, by name; an empty answer hands nothing.
  picker->MenuItem5Click();
  batchAnswer = QStringLiteral("p1");
  picker->MenuItem5Click();
  // The flag is true for a double click and false for Enter and the batch. In order: 22 twice from
  // the goods list, 23 from the stock row, then 21 and 22 from the batch. That batch ran while the
  // drinks' stock was on screen, so it searches all live goods and not the rows shown.
  const std::vector<std::pair<QString, bool>> expected = {
      {"22", true}, {"22", false}, {"23", true}, {"21", false}, {"22", false}};
  EXPECT_EQ(handed, expected);
}

INSTANTIATE_TEST_SUITE_P(Each, Pickers,
                         testing::Values(PickerDocument::Receipt, PickerDocument::Posting, PickerDocument::Assembly),
                         [](const testing::TestParamInfo<PickerDocument>& info) {
                           // Gives each run a readable name, such as
                           // Each/Pickers.DoubleClickEnterAndBatchHandGoodsOver/Posting.
                           switch (info.param) {
                             case PickerDocument::Receipt:
                               return "Receipt";
                             case PickerDocument::Posting:
                               return "Posting";
                             case PickerDocument::Assembly:
                               // Assembly leaves the switch for the return below it, so the
                               // function returns a name on every path.
                               break;
                           }
                           return "Assembly";
                         });

// ---- into the documents -------------------------------------------------------

// The quantity dialog answered "1" each time it shows, as often as asked.
void answerEveryDialog(QWidget& dialog, QLineEdit* edit) {
  // A repeating timer, because a batch opens the dialog once for each item. The dialog is its
  // parent, so it keeps ticking until the dialog is destroyed.
  auto* timer = new QTimer(&dialog);
  QObject::connect(timer, &QTimer::timeout, &dialog, [&dialog, edit] {
    // Ticks between two dialogs do nothing, or Return would be sent to a hidden form.
    if (!dialog.isVisible()) return;
    edit->clear();
    testsupport::typeText(edit, QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  timer->start(5);
}

// Joins real pickers to real document windows, so a pick runs the whole way from the row through
// the hook and the quantity dialog to a line of the document.
class PickerIntoDocuments : public ReceiptFixture {
 protected:
  PickerIntoDocuments() {
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QStringLiteral("0");
    // Both goods carry the same batch text, so one batch pick has to bring two lines.
    testsupport::addGoods(db(), GoodsRow(21, QStringLiteral("Гречка"), 80).withCost(50).withExtra("партия7"));
    testsupport::addGoods(db(), GoodsRow(22, QStringLiteral("Рис"), 90).withCost(55).withExtra("партия7"));
    db().commit();
  }
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
};

TEST_F(PickerIntoDocuments, ReceiptAndPostingGetTheLines) {
  receipt::Tf_vvod quantity;
  receipt::Tf_prichod purchase{environment, services};
  receipt::PrichodNeighbours purchaseHooks;
  purchaseHooks.quantityDialog = [&] { return &quantity; };
  purchase.setNeighbours(purchaseHooks);
  purchase.openNewReceipt();
  catalog::PickedFirm supplier;
  supplier.fobject = QStringLiteral("17");
  supplier.fshortname = QStringLiteral("Поставщик");
  // The supplier arrives through the shared caller list under number 1, after the receipt is
  // opened, and is not typed into the window.
  catalog::PostCallers::shared().find(1)->writeBack(supplier);
  receipt::Tf_podbor receiptPicker{environment, services};
  receiptPicker.hooks.handOver = [&](const QString& key, bool fromPicker) {
    // Set before vibor_n, which is given the key alone and has to find the flag already in place.
    purchase.from_picker = fromPicker;
    purchase.vibor_n(key);
  };
  receiptPicker.hooks.askText = [](const QString&, const QString&) { return QStringLiteral("партия7"); };
  // Started before the first pick: each vibor_n call waits in the dialog until this timer types 1
  // and presses Return.
  answerEveryDialog(quantity, quantity.Edit1);
  receiptPicker.openFor(kDocumentWindow, 1920);
  receiptPicker.selectGoodsRow(receiptPicker.shown().rowOfFid(kTea));
  receiptPicker.DBGrid1DblClick();
  receiptPicker.MenuItem5Click();
  QStringList goods;
  // Starts at 1 because row 0 is the heading.
  for (int row = 1; row < purchase.document().rowCount(); ++row)
    goods << purchase.document().cell(row, receipt::ColGoods);
  // The tea from the double click, then the two batch goods by name.
  EXPECT_EQ(goods, QStringList({"5", "21", "22"}));

  receipt::Tf_vvod3 postingQuantity{environment};
  receipt::Tf_oprichod posting{environment, services};
  receipt::OprichodNeighbours postingHooks;
  postingHooks.quantityDialog = [&]() -> receipt::QuantityDialog* { return &postingQuantity; };
  posting.setNeighbours(postingHooks);
  posting.openNewPosting();
  receipt::Tf_opodbor postingPicker{environment, services};
  postingPicker.hooks.handOver = [&](const QString& key, bool fromPicker) {
    posting.from_picker = fromPicker;
    posting.vibor_n(key);
  };
  // The posting window has a dialog of its own, so it needs a timer of its own.
  answerEveryDialog(postingQuantity, postingQuantity.Edit1);
  postingPicker.openFor(kDocumentWindow, 1920);
  postingPicker.selectGoodsRow(postingPicker.shown().rowOfFid(kCoffee));
  postingPicker.DBGrid1->setFocus();
  // Enter this time, where the receipt was filled by a double click and a batch.
  QTest::keyClick(postingPicker.DBGrid1, Qt::Key_Return);
  // The heading and one line.
  ASSERT_EQ(posting.document().rowCount(), 2);
  EXPECT_EQ(posting.document().cell(1, receipt::ColGoods), QString::number(kCoffee));
}

// ---- the goods card from a picker ---------------------------------------------------

class PickerCard : public ReceiptFixture {
 protected:
  // Picker and card are linked both ways: the picker opens the card through hooks.card, and the
  // card, through refreshGoodsLists, has the picker reload and go to the item it names.
  PickerCard() {
    environment.showMessage = [this](const QString& text) { said << text; };
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (10, '10', 'Бакалея', 0)"));
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (11, '11', 'Напитки', 0)"));
    // Added without a warehouse, on purpose: the barcode command must show this item's card with
    // none, not with the one from the settings.
    testsupport::addGoods(db(), GoodsRow(21, QStringLiteral("Гречка"), 80)
                                    .withCost(50)
                                    .withGroup(kGroceries)
                                    .withExtra(QStringLiteral("p17"))
                                    .withMinStock(2)
                                    .withBarcode(QStringLiteral("4601111111111")));
    testsupport::addGoods(db(),
                          GoodsRow(22, QStringLiteral("Сок"), 120).withGroup(kDrinks).withWarehouse(kShopWarehouse));
    testsupport::addLedgerRow(db(), 21, 0, 1, 3);
    db().commit();
    // The warehouse that a new card is expected to start with.
    services.settings.sklad = QString::number(kShopWarehouse);
    picker = std::make_unique<receipt::Tf_podbor>(environment, services);
    card = std::make_unique<catalog::Tf_e_nom>(environment, services);
    // The card's questions are answered no unless a test puts in another answer.
    card->hooks.ask = [](const QString&, const QString&) { return false; };
    card->hooks.refreshGoodsLists = [this](const catalog::GoodsCardHooks::ListsRefresh& r) {
      picker->refreshFromCard(r.pickerFid);
    };
    picker->hooks.card = [this] { return card.get(); };
    picker->openFor(kDocumentWindow, 1920);
    // The group list on the drinks, the goods row on the buckwheat: the row decides.
    picker->selectGroupRow(picker->groups().rowOfFid(kDrinks));
    picker->selectGoodsRow(picker->shown().rowOfFid(21));
  }

  shell::FormEnvironment environment;
  std::unique_ptr<catalog::Tf_e_nom> card;
  std::unique_ptr<receipt::Tf_podbor> picker;
};

// By the EAN-13 rule the last digit brings the weighted sum of the first twelve, weights 1 and 3
// in turn, up to a full ten. For 460000000000 that is 4 + 3 × 6 = 22, so the digit is 8 and the
// whole code 4600000000008. A code without a computable digit gives an empty optional, which
// equals no character.
bool validEan13(const QString& code) {
  return code.size() == 13 && catalog::CalcCheckSum(code.left(12)) == std::optional<QChar>(code.at(12));
}

TEST_F(PickerCard, NewCopyEditAndBarcodePrepareTheCard) {
  picker->m_addClick();
  ASSERT_TRUE(card->isVisible());
  catalog::GoodsRecord record = card->currentRecord();
  // The group comes from the goods row under the cursor, buckwheat in groceries, though the group
  // list stands on the drinks.
  EXPECT_EQ(card->currentGroupFid(), kGroceries);
  // A new item's code is its own key.
  EXPECT_EQ(record.FKOD.trimmed(), QString::number(record.FID));
  EXPECT_TRUE(validEan13(record.FSHKOD.trimmed())) << record.FSHKOD.toStdString();
  // The first digit depends on the end of the code: a code of 27 would give a barcode starting
  // with 4, a code of 28 one starting with 2.
  EXPECT_EQ(record.FSHKOD.left(1), record.FKOD.trimmed().endsWith(u'7') ? QStringLiteral("4") : QStringLiteral("2"));
  EXPECT_EQ(card->skladFid(), kShopWarehouse) << "the setting's warehouse";
  const int firstNew = record.FID;
  // Hidden without saving. The copy below must still get a higher key, so a key once given to a
  // card isn't given out again.
  card->hide();

  picker->selectGoodsRow(picker->shown().rowOfFid(21));
  picker->MenuItem1Click();
  record = card->currentRecord();
  EXPECT_GT(record.FID, firstNew);
  // The copy takes over the name and the property text, while key and barcode are new.
  EXPECT_EQ(record.FDESCR.trimmed(), QStringLiteral("Гречка"));
  EXPECT_EQ(record.FSROK.trimmed(), QStringLiteral("p17"));
  EXPECT_NE(record.FSHKOD.trimmed(), QStringLiteral("4601111111111")) << "never the barcode";
  EXPECT_TRUE(validEan13(record.FSHKOD.trimmed()));
  card->hide();

  picker->selectGoodsRow(picker->shown().rowOfFid(22));
  picker->m_editClick();
  EXPECT_EQ(card->currentRecord().FID, 22);
  EXPECT_EQ(card->skladFid(), kShopWarehouse);
  card->hide();

  // An item without a warehouse: the card's warehouse stays empty.
  picker->selectGoodsRow(picker->shown().rowOfFid(21));
  picker->MenuItem2Click();
  EXPECT_EQ(card->currentRecord().FID, 21);
  EXPECT_EQ(card->skladFid(), 0);
  // The command lands in the barcode field. hasFocus needs an active window, which offscreen may
  // not be had, so the card's own record of its focus widget is accepted too.
  EXPECT_TRUE(card->Edit8->hasFocus() || card->focusWidget() == card->Edit8);
  card->hide();

  // In a stock view the commands open nothing; the copy says why.
  picker->SpeedButton5Click();
  ASSERT_TRUE(picker->stockView());
  said.clear();
  // All four run before the check, so the single message expected below also shows that the other
  // three stay silent.
  for (auto command : {&receipt::GoodsPicker::m_addClick, &receipt::GoodsPicker::m_editClick,
                       &receipt::GoodsPicker::MenuItem2Click, &receipt::GoodsPicker::MenuItem1Click})
    ((*picker).*command)();
  EXPECT_FALSE(card->isVisible());
  EXPECT_EQ(said, QStringList({QStringLiteral("Откройте список без указания остатков")}));
}

TEST_F(PickerCard, SavedNewItemIsWhereThePickerStands) {
  // Yes to the card's questions: the group's other warehouse, closing after the save.
  card->hooks.ask = [this](const QString&, const QString& text) {
    asked << text;
    return true;
  };
  picker->m_addClick();
  card->chbx_nt->setChecked(true);
  testsupport::typeText(card->Edit2, QStringLiteral("Пшено"));
  // Read before the save, since the card closes after it and the key is needed for the two checks
  // below.
  const int fid = card->currentRecord().FID;
  card->BitBtn1->click();
  ASSERT_EQ(value(QStringLiteral("select FDESCR from TNOMENKL where FID = ?"), {fid}).toString().trimmed(),
            QStringLiteral("Пшено"))
      << said.join(u'|').toStdString();
  EXPECT_FALSE(picker->stockView());
  // The save reaches the picker through refreshGoodsLists; nothing in this test moves the row
  // itself.
  EXPECT_EQ(picker->currentGoodsKey(), fid);
}

}  // namespace
}  // namespace receipttest
