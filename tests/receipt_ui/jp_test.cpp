// The receipts journal and the goods movement windows offscreen: the menu's opening by rights, a listing, deleting,
// reopening in the receipt and posting windows, the conversion into a sale, and a ledger row's source document.
#include "receipt/ui/jp.h"
#include "catalog/goods_list_model.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "receipt/receipt_journal_model.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "receipt_fixture.h"
#include "sale/sale_document.h"
#include "sale/ui/raschod.h"
#include "stock/ui/dt.h"
#include "support/goods_rows.h"
#include "support/locale_for.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>

namespace receipttest {
namespace {

// Joins the journal and the goods movement window to real receipt, posting and sale windows on one
// test database, so a test can act in one window and look at the result in another. Documents are
// written straight into the tables by store(), listed and selected by showAt(), then opened with
// the journal's own handlers. Messages gather in said, questions of the journal and the movement
// window in asked, and answer decides what those questions return.
class JournalWindows : public ReceiptFixture {
 protected:
  JournalWindows() {
    // The buyer that the pokup setting below names by its key, 3.
    testsupport::addFirm(db(), 3, QStringLiteral("3"), QStringLiteral("Покупатель"), 0, 2);
    db().commit();
    shell::Settings& s = services.settings;
    s.firm = QStringLiteral("1");
    s.firm2 = QStringLiteral("2");
    s.sklad = QStringLiteral("0");
    s.sklad2 = QStringLiteral("0");
    s.pokup = QStringLiteral("3");
    // Keeps the question's text and returns answer, so a test can refuse by setting it to false.
    // It must be set back to true before the next step that asks.
    journal.ask = [this](const QString&, const QString& text) {
      asked << text;
      return answer;
    };
    journal.tell = [this](const QString& text) { said << text; };
    sale.tellHook = [this](const QString& text) { said << text; };
    // The sale, receipt and posting windows get a fixed yes, so answer steers only the journal and
    // the movement window.
    sale.askHook = [](const QString&, const QString&) { return true; };
    // Sounds and outside handlers are replaced with empty functions, so making a sale here starts
    // neither.
    sale::RaschodNeighbours saleHooks;
    saleHooks.playSound = [](const QString&) {};
    saleHooks.runHandler = [](const QString&) {};
    sale.setNeighbours(std::move(saleHooks));
    receiptWindow.setDialogs(
        {[this](const QString& text) { said << text; }, [](const QString&, const QString&) { return true; }});
    postingWindow.setDialogs(
        {[this](const QString& text) { said << text; }, [](const QString&, const QString&) { return true; }, {}});
    // The neighbours are functions returning the fixture's own windows. What the journal opens is
    // therefore the same object the test examines, and it is reused from one document to the next.
    journal.setNeighbours({.mainWindow = [this] { return &mainWindow; },
                           .receiptWindow = [this] { return &receiptWindow; },
                           .postingWindow = [this] { return &postingWindow; },
                           .saleWindow = [this] { return &sale; },
                           .postPicker = [this] { return &firms; },
                           .warehousePicker = [this] { return &warehouses; }});
    movement.ask = [this](const QString&, const QString& text) {
      asked << text;
      return answer;
    };
    movement.tell = [this](const QString& text) { said << text; };
    movement.setNeighbours({.mainWindow = [this] { return &mainWindow; },
                            .receiptWindow = [this] { return &receiptWindow; },
                            .saleWindow = [this] { return &sale; },
                            .warehousePicker = [this] { return &warehouses; },
                            .pictures = {}});
  }

  // A stored document as the windows leave it, dated today.
  void store(const QString& number, int freg1, int freg2, int warehouse, std::optional<int> outflow = {}) {
    // The header row. Its FID is the number itself, so a test must use numeric, distinct numbers.
    // Both here and in the journal the sums start as 70 and 100; a test that has to tell the two
    // sources apart changes one of them.
    db().exec(QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FFIRM, FSCLAD, FOSN, FAVTOR, "
                             "FPFIRM, FUD) values (?, ?, 70, 100, current_date, '17', ?, 'Основание', 'Кладовщик', "
                             "'1', 0)"),
              {number.toInt(), number, warehouse});
    // Writes one journal row: freg1 tells unposted (0) from posted (1), freg2 is the document's
    // kind, and freg3 the side of a transfer, 0 for the document's own warehouse and 1 for the one
    // the goods leave. The FID comes from the generator because a transfer has two rows under one
    // number.
    const auto journalRow = [&](int freg3, int at) {
      db().exec(QStringLiteral("insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, "
                               "FREG4, FPFIRM, FUD, FSKLAD) values (gen_id(GEN_TJPRICHOD_ID, 1), ?, 70, 100, "
                               "current_date, '10:00:00', ?, ?, ?, 0, '1', 0, ?)"),
                {number, freg1, freg2, freg3, at});
    };
    journalRow(0, warehouse);
    // Only a transfer passes an outflow warehouse, and so only a transfer gets the second row.
    if (outflow) journalRow(1, *outflow);
    // Three lines, with the tea in two of them at different retail prices (1 at 100 and 3 at 110)
    // around 2 of the coffee at 250. This shows whether a window keeps the lines apart or joins
    // them by goods.
    for (const auto& [goods, fns, quantity, retail] :
         {std::tuple{kTea, 1, 1.0, 100.0}, std::tuple{kCoffee, 2, 2.0, 250.0}, std::tuple{kTea, 3, 3.0, 110.0}})
      db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FDESCR, FKOL, FIZM, FCENAZ, FCENAR, "
                               "FSUMZS, FSUMRS, FNS, FPROZ, FUP, FKOLUP) values (gen_id(GEN_TDDPRICHOD_ID, 1), ?, ?, "
                               "'Товар', ?, 'шт.', 10, ?, 0, 0, ?, 0, 1, 1)"),
                {number, goods, quantity, retail, fns});
    db().commit();
  }

  // The row of the listing as it now stands, or -1 when the number is not in it; a later refill
  // can make the result stale.
  int rowOf(const QString& number) {
    for (int row = 0; row < journal.list()->rowCount(); ++row)
      if (journal.list()->number(row) == number) return row;
    return -1;
  }
  // Fills the list again before selecting, so a document stored or deleted since the last listing
  // is taken into account. A failed ASSERT leaves only this helper, and the calling test goes on.
  void showAt(const QString& number) {
    journal.SpeedButton8Click();
    journal.selectRow(rowOf(number));
    ASSERT_EQ(journal.currentRow(), rowOf(number));
  }
  int rows(const char* table) { return count(QString::fromLatin1(table)); }

  // Members are destroyed in reverse order, so the journal and the movement window, declared last,
  // go before the windows their neighbours return. The environment likewise stands ahead of the
  // windows built with it.
  QWidget mainWindow;
  shell::FormEnvironment environment{false, [this](const QString& text) { said << text; }};
  catalog::Tf_post firms{shell::FormEnvironment{}, services};
  catalog::Tf_sklad warehouses{shell::FormEnvironment{}, services};
  sale::Tf_raschod sale{shell::FormEnvironment{}, services};
  receipt::Tf_prichod receiptWindow{environment, services};
  receipt::Tf_oprichod postingWindow{environment, services};
  receipt::Tf_jp journal{environment, services};
  stock::Tf_dt movement{environment, services};
};

TEST_F(JournalWindows, TheMenuOpensItByRightsLevel) {
  // Rights level, whether the four menu items are enabled, and whether the purchase sum column is
  // shown. Both are off at 1 and 3 and on from 4 to 10; 11 and 12 keep the sums but lose the
  // items. The one window is reopened for each level, so going from 10 to 11 also proves that
  // items enabled earlier are switched off again.
  const struct {
    int rights;
    bool items;
    bool purchaseSums;
  } cases[] = {{1, false, false}, {3, false, false}, {4, true, true},   {5, true, true},
               {7, true, true},   {10, true, true},  {11, false, true}, {12, false, true}};
  mainWindow.move(10, 40);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rights);
    journal.openFromMenu(c.rights, QPoint(10, 40), QDateTime(QDate(2026, 5, 7), QTime(9, 30)));
    EXPECT_TRUE(journal.isVisible());
    // The window is placed 35 pixels below the point it is given: 40 + 35 = 75.
    EXPECT_EQ(journal.pos(), QPoint(10, 75));
    EXPECT_EQ(journal.DateEdit1->date(), QDate(2026, 5, 7));
    EXPECT_EQ(journal.DateEdit2->date(), QDate(2026, 5, 7));
    // These four depend on the level; MenuItem4, checked after them, stays enabled at all the
    // levels listed.
    for (shell::TMenuItem* item : {journal.MenuItem5, journal.MenuItem1, journal.MenuItem2, journal.MenuItem3})
      EXPECT_EQ(item->isEnabled(), c.items);
    EXPECT_TRUE(journal.MenuItem4->isEnabled());
    EXPECT_EQ(journal.DBGrid1->isColumnHidden(receipt::kReceiptPurchaseSumColumn), !c.purchaseSums);
    EXPECT_EQ(journal.DBEdit6->text(), QStringLiteral("Моя фирма"));
  }
}

TEST_F(JournalWindows, ListsDeletesAndReopensInTheRightWindow) {
  // In order: an unposted purchase, a posted write-off, an unposted transfer of the posting window
  // (kind 7) and a posted transfer of the receipt window (kind 4). The transfers have two journal
  // rows each, so 6 stored rows must give 4 listed ones.
  store(QStringLiteral("701"), 0, 0, kMainWarehouse);
  store(QStringLiteral("702"), 1, 1, kMainWarehouse);
  store(QStringLiteral("703"), 0, 7, kMainWarehouse, kShopWarehouse);
  store(QStringLiteral("704"), 1, 4, kMainWarehouse, kShopWarehouse);
  journal.openFromMenu(7, QPoint(0, 0), QDateTime::currentDateTime());
  journal.SpeedButton8Click();
  EXPECT_EQ(journal.list()->rowCount(), 4);       // each transfer by its row of the chosen warehouse
  EXPECT_EQ(journal.DBEdit4->text(), QString());  // no posted purchase
  EXPECT_EQ(journal.list()->index(rowOf(QStringLiteral("702")), receipt::kReceiptStatusColumn).data().toString(),
            QStringLiteral("Списание"));

  // An unposted purchase opens for editing under its number.
  showAt(QStringLiteral("701"));
  journal.DBGrid1DblClick();
  EXPECT_TRUE(receiptWindow.isVisible());
  EXPECT_TRUE(receiptWindow.document().doc_saved);
  EXPECT_FALSE(receiptWindow.document().doc_posted);
  EXPECT_EQ(receiptWindow.ed_num->text(), QStringLiteral("701"));
  // One more than the three stored lines: the tea's two lines stay separate in the receipt window.
  EXPECT_EQ(receiptWindow.document().rowCount(), 4);
  EXPECT_TRUE(receiptWindow.Edit2->isEnabled());

  // A posted write-off opens read-only.
  showAt(QStringLiteral("702"));
  journal.DBGrid1DblClick();
  EXPECT_TRUE(receiptWindow.document().doc_posted);
  EXPECT_EQ(receiptWindow.cbx_s_p->currentIndex(), receipt::WriteOff);
  // The same window was left editable by 701, so opening a posted document has to disable the
  // field, not merely leave it alone.
  EXPECT_FALSE(receiptWindow.Edit2->isEnabled());

  // A posted transfer of the receipt window shows its kind in maroon.
  showAt(QStringLiteral("704"));
  journal.DBGrid1DblClick();
  EXPECT_EQ(receiptWindow.cbx_s_p->currentIndex(), receipt::Transfer);
  EXPECT_EQ(receiptWindow.Label22->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));

  // A transfer of the posting window opens there, both warehouses shown.
  showAt(QStringLiteral("703"));
  journal.DBGrid1DblClick();
  EXPECT_TRUE(postingWindow.isVisible());
  EXPECT_TRUE(postingWindow.document().isTransfer());
  // The shop is the warehouse given to store() as the outflow, read back from the journal's second
  // row or the document it belongs to.
  EXPECT_EQ(postingWindow.document().outflowWarehouse, kShopWarehouse);
  EXPECT_EQ(postingWindow.ed_sklad1->text(), QStringLiteral("Магазин"));

  // "No" changes nothing.
  answer = false;
  // The receipt window still holds 704, the last document opened in it, since 703 went to the
  // posting window. A refused question must leave that number in place.
  showAt(QStringLiteral("701"));
  journal.DBGrid1DblClick();
  EXPECT_EQ(receiptWindow.ed_num->text(), QStringLiteral("704"));
  answer = true;

  // Deleting: the posted one stays, the unposted transfer goes with both rows.
  said.clear();
  showAt(QStringLiteral("702"));
  journal.MenuItem5Click();
  // The refusal to delete a posted document is the first message since said was cleared; the
  // confirmation for 703 is the second, hence the indexes 0 and 1.
  EXPECT_EQ(said.value(0), services.messages.mess(5, 14));
  showAt(QStringLiteral("703"));
  journal.MenuItem5Click();
  EXPECT_EQ(said.value(1), services.messages.mess(5, 13));
  EXPECT_EQ(rowOf(QStringLiteral("703")), -1);
  // Deleting marks the rows and does not remove them: both sides of the transfer stay in the table
  // with FUD 1 and FREG1 2, and the listing leaves them out.
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD"), QStringLiteral("FNUMDOC = '703' and FUD = 1 and FREG1 = 2")), 2);
}

// What the supplier field shows is what "по поставщику" filters by, before and after the window is closed and
// opened again from the menu (the reopening sets the supplier back to following the current row, and a closed
// window has no rows).
// The totals are those of the rows shown, with the grid's separator: none over the empty grid of a reopening.
TEST_F(JournalWindows, TheSupplierFilterIsTheSupplierShownAfterAReopening) {
  // Set before any total is shown; it gives the decimal comma in texts such as 4217,18 whatever
  // the locale of the machine.
  const testsupport::LocaleFor russian{QLocale(QLocale::Russian, QLocale::Russia)};
  store(QStringLiteral("711"), 1, 0, kMainWarehouse);
  // Sums with kopecks make the separator visible. Only the journal row is changed, while the
  // header keeps 70 and 100, so the totals expected below can come only from the journal.
  db().exec(QStringLiteral("update TJPRICHOD set FSUMZ = 4217.18, FSUMR = 5483.55 where FNUMDOC = '711'"));
  db().commit();
  journal.openFromMenu(7, QPoint(0, 0), QDateTime::currentDateTime());
  journal.SpeedButton8Click();
  EXPECT_EQ(journal.DBEdit3->text(), QStringLiteral("Поставщик"));  // the current row's
  // The filter is switched on while a row is current, so the supplier is the one that row shows.
  journal.CheckBox2->setChecked(true);
  journal.SpeedButton8Click();
  EXPECT_EQ(journal.list()->rowCount(), 1);
  EXPECT_EQ(journal.DBEdit4->text(), QStringLiteral("4217,18"));

  journal.close();
  journal.openFromMenu(7, QPoint(0, 0), QDateTime::currentDateTime());
  // The reopening keeps the check mark but empties the supplier. That leaves a filter with nothing
  // to filter by, which the next listing has to refuse with a message.
  EXPECT_TRUE(journal.CheckBox2->isChecked());
  EXPECT_EQ(journal.DBEdit3->text(), QString());
  EXPECT_EQ(journal.DBEdit4->text(), QString());
  said.clear();
  journal.SpeedButton8Click();
  EXPECT_EQ(said.size(), 1);  // no supplier: said so, nothing listed as if one were chosen
  EXPECT_EQ(journal.list()->rowCount(), 0);
  EXPECT_EQ(journal.DBEdit4->text(), QString());
  EXPECT_EQ(journal.DBEdit5->text(), QString());

  // Sets the supplier by its key, with no row in the grid to take it from; the filter that was
  // just refused now finds the document.
  journal.openSupplier(QStringLiteral("17"));
  EXPECT_EQ(journal.DBEdit3->text(), QStringLiteral("Поставщик"));
  journal.SpeedButton8Click();
  EXPECT_EQ(journal.list()->rowCount(), 1);
  EXPECT_EQ(journal.DBEdit4->text(), QStringLiteral("4217,18"));
  EXPECT_EQ(journal.DBEdit5->text(), QStringLiteral("5483,55"));
  journal.MenuItem1Click();  // the supplier's documents: no totals of their own
  EXPECT_EQ(journal.DBEdit4->text(), QString());

  journal.close();
  // The supplier set through openSupplier() does not outlast a reopening either. With the filter
  // off, the listing fills the grid and the field follows the current row again.
  journal.openFromMenu(7, QPoint(0, 0), QDateTime::currentDateTime());
  EXPECT_EQ(journal.DBEdit3->text(), QString());
  journal.CheckBox2->setChecked(false);
  journal.SpeedButton8Click();
  EXPECT_EQ(journal.DBEdit3->text(), QStringLiteral("Поставщик"));
}

// A posted document reopened from the journal shows its header's stored totals beside "В ценах закупки" and
// "В рознице", in the receipt window (purchase, return, assembly, write-off) and in the posting window (posting,
// transfer); the header's figures differ from the journal row's here to tell them apart.
TEST_F(JournalWindows, APostedDocumentShowsItsStoredTotals) {
  // The number, the kind stored in FREG2 and whether the posting window is the one to open. Kinds
  // 0, 3, 2 and 1 belong to the receipt window, 5 and 7 to the posting window.
  const struct {
    const char* number;
    int kind;
    bool postingWindow;
  } cases[] = {{"721", 0, false}, {"722", 3, false}, {"723", 2, false},
               {"724", 1, false}, {"725", 5, true},  {"726", 7, true}};
  for (const auto& c : cases) {
    const QString number = QString::fromLatin1(c.number);
    // Kind 7 is the transfer, so it alone needs a second warehouse.
    store(number, 1, c.kind, kMainWarehouse, c.kind == 7 ? std::optional<int>(kShopWarehouse) : std::nullopt);
    // The header now says 64 and 98 against the journal row's 70 and 100, so a total taken from
    // the wrong table would show.
    db().exec(QStringLiteral("update TDPRICHOD set FSUMZ = 64, FSUMR = 98 where FNUMDOC = ?"), {number});
    db().commit();
  }
  journal.openFromMenu(7, QPoint(0, 0), QDateTime::currentDateTime());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    showAt(QString::fromLatin1(c.number));
    journal.DBGrid1DblClick();
    if (c.postingWindow) {
      ASSERT_TRUE(postingWindow.isVisible());
      EXPECT_TRUE(postingWindow.document().doc_posted);
      EXPECT_TRUE(postingWindow.DBEdit2->isVisible());
      EXPECT_TRUE(postingWindow.DBEdit7->isVisible());
      EXPECT_EQ(postingWindow.DBEdit2->text(), QStringLiteral("64"));
      EXPECT_EQ(postingWindow.DBEdit7->text(), QStringLiteral("98"));
      // Hidden again so that the visibility check for 726 proves a new opening and not the one
      // left from 725.
      postingWindow.hide();
    } else {
      ASSERT_TRUE(receiptWindow.isVisible());
      EXPECT_TRUE(receiptWindow.document().doc_posted);
      EXPECT_TRUE(receiptWindow.ed_itog_z->isVisible());
      EXPECT_TRUE(receiptWindow.ed_itog_r->isVisible());
      EXPECT_EQ(receiptWindow.ed_itog_z->text(), QStringLiteral("64"));
      EXPECT_EQ(receiptWindow.ed_itog_r->text(), QStringLiteral("98"));
    }
  }
  // An unposted one shows its own live totals again.
  store(QStringLiteral("727"), 0, 0, kMainWarehouse);
  // The receipt window last showed a posted document, so this checks the way back to totals worked
  // out from the lines. Their value is not fixed here, only that the field is visible and filled.
  showAt(QStringLiteral("727"));
  journal.DBGrid1DblClick();
  EXPECT_FALSE(receiptWindow.document().doc_posted);
  EXPECT_TRUE(receiptWindow.ed_itog_z->isVisible());
  EXPECT_FALSE(receiptWindow.ed_itog_z->text().isEmpty());
}

TEST_F(JournalWindows, ASaleMadeFromAReceiptWritesNothing) {
  store(QStringLiteral("801"), 1, 0, kMainWarehouse);
  journal.openFromMenu(7, QPoint(0, 0), QDateTime::currentDateTime());
  showAt(QStringLiteral("801"));
  // Row counts of the receipt, sale and stock tables before the conversion. The second array must
  // list the same tables in the same order, as the two are compared position by position.
  const int before[] = {rows("TJPRICHOD"), rows("TDDPRICHOD"), rows("TJRASCHOD"),
                        rows("TDRASCHOD"), rows("TDDRASCHOD"), rows("TOSTATOK")};
  said.clear();
  // Must be set before the sale is made, since the columns checked below are those of the plain
  // table.
  services.settings.simpletable = true;
  journal.MenuItem3Click();
  EXPECT_TRUE(said.contains(QStringLiteral("sklad1=0")));
  // The plain table shows the number, name, retail price and sum, and the mark.
  for (int column = 0; column < sale::ColumnCount; ++column)
    EXPECT_EQ(sale.StringGrid2->isColumnHidden(column), column != sale::ColNumber && column != sale::ColName &&
                                                            column != sale::ColPrice && column != sale::ColSum &&
                                                            column != sale::ColMarking)
        << column;
  const sale::SaleDocument& document = sale.document();
  // Row 0 holds no goods, so three rows mean two goods: the tea's lines of 1 and 3 pieces joined
  // in row 1 and the coffee in row 2. The coffee has a single line, so its price 250 and quantity
  // 2 are those store() wrote.
  ASSERT_EQ(document.rowCount(), 3);  // the tea's two lines make one
  EXPECT_EQ(document.cell(1, sale::ColGoods), QString::number(kTea));
  EXPECT_EQ(document.cell(2, sale::ColGoods), QString::number(kCoffee));
  EXPECT_EQ(document.cell(2, sale::ColPrice), QStringLiteral("250"));
  EXPECT_EQ(document.cell(2, sale::ColQuantity), QStringLiteral("2"));
  const int after[] = {rows("TJPRICHOD"), rows("TDDPRICHOD"), rows("TJRASCHOD"),
                       rows("TDRASCHOD"), rows("TDDRASCHOD"), rows("TOSTATOK")};
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
}

TEST_F(JournalWindows, AMovementRowOpensItsDocumentByCode) {
  store(QStringLiteral("901"), 1, 0, kShopWarehouse);
  // One number under four document codes. Only code 1 leads to the receipt window; with 3, 7 and
  // 13 it must stay closed, although a receipt numbered 901 exists.
  const struct {
    int codeDoc;
    const char* number;
    bool receipt;
  } cases[] = {{1, "901", true}, {3, "901", false}, {7, "901", false}, {13, "901", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeDoc);
    // The ledger is emptied each round, so the one row inserted next is the only one the movement
    // list can show.
    db().exec(QStringLiteral("delete from TOSTATOK"));
    db().exec(QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FTOVAR, FSCLAD, FPFIRM, FKODOB, FKOL, FDATE, "
                             "FCODEDOC) values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, '1', 1, 1, current_date, ?)"),
              {QString::fromLatin1(c.number), kTea, kShopWarehouse, c.codeDoc});
    db().commit();
    // Left open by code 1, the window would still be visible in the later rounds, where it is
    // expected to be closed.
    receiptWindow.hide();
    // This window's openFromMenu() takes no rights level, so the level is put into the session
    // beforehand.
    services.session.rights = 7;
    movement.openFromMenu(QPoint(0, 0));
    movement.CheckBox1->setChecked(false);
    movement.selectGoodsRow(movement.goods()->rowOfFid(kTea));
    // Selecting the goods row is followed by the grid's click handler, which fills the movement
    // list for that row.
    movement.DBGrid1CellClick();
    ASSERT_EQ(movement.movementModel()->rowCount(), 1);
    movement.selectMovementRow(0);
    asked.clear();
    movement.DBGrid5DblClick();
    // The question is asked once for each of the four codes, including those that do not open the
    // receipt window.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(receiptWindow.isVisible(), c.receipt);
    if (!c.receipt) continue;
    EXPECT_TRUE(receiptWindow.document().doc_posted);
    EXPECT_EQ(receiptWindow.document().warehouse, kShopWarehouse);
    EXPECT_EQ(receiptWindow.ed_num->text(), QStringLiteral("901"));
  }
}

// The movement window's keys: Down through the goods list's pages to its
// end, the group and ledger grids' type-ahead.
TEST_F(JournalWindows, TheMovementListsFollowTheirKeys) {
  // Delivers the key straight to the grid and returns after it has been handled. Cyrillic letters
  // are sent with key code 0, so the grid has to go by the event's text.
  const auto press = [](QWidget* grid, int key, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(grid, &event);
  };
  // Goods 1000 to 1249, enough rows that Down has to make the list read on; 1249 is the last code
  // it can reach.
  for (int fid = 1000; fid < 1250; ++fid)
    testsupport::addGoods(db(), testsupport::GoodsRow(fid, QStringLiteral("Товар %1").arg(fid)));
  // Two names begin with "М", so the search must join both typed letters to pass Молочное and
  // reach Мясо.
  for (const auto& [fid, name] : {std::pair{1, "Бакалея"}, std::pair{2, "Молочное"}, std::pair{3, "Мясо"}})
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR) values (?, ?, ?)"),
              {fid, QString::number(fid), QString::fromUtf8(name)});
  for (double quantity : {5.0, 0.5, 12.0}) testsupport::addLedgerRow(db(), kTea, kShopWarehouse, 1, quantity);
  db().commit();
  services.session.rights = 7;
  movement.openFromMenu(QPoint(0, 0));

  catalog::GoodsListModel& goods = *movement.goods();
  movement.selectGoodsRow(0);
  int lastFid = goods.fid(0);
  // Walks down until a press no longer changes the goods code, which is taken as the end. The
  // codes must rise at each step, so reading a further page may not throw the current row back.
  // The limit of 400 is well above the 250 goods added and stops the loop if the end is never
  // recognised.
  for (int step = 0; step < 400; ++step) {
    press(movement.DBGrid1, Qt::Key_Down);
    const int fid = goods.fid(movement.currentGoodsRow());
    if (fid == lastFid) break;
    EXPECT_GT(fid, lastFid);
    lastFid = fid;
  }
  EXPECT_EQ(lastFid, 1249);  // every page read, the last row kept
  EXPECT_TRUE(goods.atEnd());
  press(movement.DBGrid1, Qt::Key_Down);
  EXPECT_EQ(goods.fid(movement.currentGoodsRow()), 1249);

  // A reference to the text being searched for, which is kept in the session and not in the grids.
  // The cases below can therefore preset it and read it back.
  QString& search = services.session.typeAheadText;
  press(movement.DBGrid4, Qt::Key_Escape);
  for (const QString& key : {QStringLiteral("М"), QStringLiteral("я")}) press(movement.DBGrid4, 0, key);
  EXPECT_EQ(movement.DBGrid4->currentIndex().data().toString().trimmed(), QStringLiteral("Мясо"));

  movement.CheckBox1->setChecked(false);
  movement.selectGoodsRow(goods.rowOfFid(kTea));
  movement.DBGrid1CellClick();
  ASSERT_EQ(movement.movementModel()->rowCount(), 3);
  // The column, the text typed and the row expected, over ledger quantities 5, 0.5 and 12. In
  // column 2 "1" finds 12 in row 2, and "0,5", with a decimal comma, finds 0.5 in row 1. In column
  // 3 "17" finds row 2, as the running sum 5 + 0.5 + 12 = 17.5 would.
  const struct {
    int column;
    QString typed;
    int row;  // -1: the search text stays as it was
  } cases[] = {{2, QStringLiteral("1"), 2},  {2, QStringLiteral("x"), 1},  {2, QStringLiteral("0,5"), 1},
               {3, QStringLiteral("17"), 2}, {0, QStringLiteral("1"), -1}, {4, QStringLiteral("\x1b"), -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // Each case starts from row 0, so a row reached by the case before cannot pass for a match.
    movement.DBGrid5->setCurrentIndex(movement.movementModel()->index(0, c.column));
    // Where the keys must be ignored the text is preset to "9", so both an addition and a clearing
    // would show; otherwise the search starts empty.
    search = c.row < 0 ? QStringLiteral("9") : QString();
    for (const QChar key : c.typed) press(movement.DBGrid5, key == u'\x1b' ? int(Qt::Key_Escape) : 0, QString(key));
    // For the ignored keys -1 becomes 0, the starting row, so the check also proves that the
    // current row did not move.
    EXPECT_EQ(movement.DBGrid5->currentIndex().row(), std::max(c.row, 0));
    if (c.row < 0) {
      EXPECT_EQ(search, QStringLiteral("9"));
    }
  }
}

}  // namespace
}  // namespace receipttest
