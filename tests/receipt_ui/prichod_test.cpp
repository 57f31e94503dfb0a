// The receipt window: a new document's state for the settings and rights, the kinds' colours, the counterparty
// picker's write-back, the sale window asked to make room, and the lines shown from the document.
#include "receipt/ui/prichod.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "receipt/receipt_lines.h"
#include "receipt/receipt_saving.h"
#include "receipt/ui/receipt_lines_model.h"
#include "receipt_fixture.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTableView>

namespace receipttest {
namespace {

// A fixed clock, handed to the window through the now hook, so the date and time texts can be
// compared exactly and the receipt offsets below count from 20.03.2026.
const QDateTime kNow(QDate(2026, 3, 20), QTime(10, 15, 30));

// Keeps one window together with the neighbours it calls on, and records what it says and asks.
// Tests change services.settings and then call openNewReceipt, which has to pick up the new
// values.
class PrichodWindow : public ReceiptFixture {
 protected:
  // The body runs after picker and window are built, so these settings reach the window only
  // because it reads them when a receipt is opened.
  PrichodWindow() {
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QString::number(kMainWarehouse);
    services.settings.avt_cena = QStringLiteral("1");
    // Warehouse 9 must not turn up among those offered: SettingsShapeTheNewReceipt expects only
    // the main and shop warehouses even with msklad on.
    db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (9, '9', 'Резерв', 'reserv')"));
    db().commit();
    // Messages and questions are recorded instead of shown, so no modal dialog can block the run.
    // A question returns whatever the test has put in answer.
    window.setDialogs({[this](const QString& text) { said << text; },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return answer;
                       }});
    window.setNeighbours(neighbours());
  }

  // The hooks hand out pointers to the fixture's own picker and sale window, and starting a new
  // sale only raises a counter.
  receipt::PrichodNeighbours neighbours() {
    receipt::PrichodNeighbours hooks;
    hooks.now = [] { return kNow; };
    hooks.postPicker = [this] { return &picker; };
    hooks.saleWindow = [this] { return &saleWindow; };
    hooks.openNewSale = [this] { ++salesOpened; };
    return hooks;
  }

  QColor gridColour() const { return window.StringGrid2->palette().color(QPalette::Base); }
  QColor kindLabelColour() const { return window.Label22->palette().color(QPalette::WindowText); }
  QColor supplierLabelColour() const { return window.Label7->palette().color(QPalette::WindowText); }

  catalog::Tf_post picker{{}, services};
  QWidget saleWindow;
  int salesOpened = 0;
  // Declared last so that it is destroyed first, while the picker and sale window its hooks point
  // to still exist.
  receipt::Tf_prichod window{{}, services};
};

TEST_F(PrichodWindow, NewReceiptIsAnEmptyPurchaseReadyForCodes) {
  window.openNewReceipt();
  ASSERT_TRUE(window.isVisible());
  const receipt::ReceiptDocument& doc = window.document();
  EXPECT_TRUE(doc.isEmpty());
  EXPECT_EQ(window.cbx_s_p->currentIndex(), receipt::Purchase);
  EXPECT_TRUE(window.cbx_s_p->isEnabled());
  EXPECT_EQ(window.ed_num->text(), QString());
  EXPECT_EQ(window.ed_date->text(), QStringLiteral("20.03.2026"));
  EXPECT_EQ(window.ed_time->text(), QStringLiteral("10:15:30"));
  EXPECT_EQ(window.ed_osn->text(), services.messages.mess(1, 10));
  EXPECT_EQ(window.ed_user->text(), QStringLiteral("Кладовщик"));
  // The expected name is read from the table rather than written out here, and trimmed because a
  // stored text may carry trailing spaces.
  const QString firmName =
      value(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT = ?"), {QStringLiteral("1")})
          .toString()
          .trimmed();
  EXPECT_EQ(window.ed_firm->text(), firmName);
  EXPECT_EQ(doc.vleValue(receipt::VleFirmCode), QStringLiteral("1"));
  EXPECT_EQ(gridColour(), QColor(0xC6, 0xD1, 0xC5));
  EXPECT_EQ(kindLabelColour(), QColor(Qt::black));
  // A plain opening stays silent: neither the date warning nor the message about an open sale
  // window may appear.
  EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
}

// The settings decide the warehouses offered, the price editors and the package and series columns.
TEST_F(PrichodWindow, SettingsShapeTheNewReceipt) {
  // One row per opening. Only avt_cena "0" locks the three price editors; both "" and "1" leave
  // them enabled.
  struct Case {
    bool msklad;
    const char* avtCena;
    bool upak;
    bool usn;
    QList<int> warehouses;
    bool pricesEditable;
  };
  const Case cases[] = {
      // Columns once hidden stay hidden: the opener never widens one, so the shown ones come first.
      {true, "0", true, true, {kMainWarehouse, kShopWarehouse}, false},
      {true, "", true, false, {kMainWarehouse, kShopWarehouse}, true},
      {false, "1", false, false, {kMainWarehouse}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "msklad " << c.msklad << " avt_cena '" << c.avtCena << "'");
    services.settings.msklad = c.msklad;
    services.settings.avt_cena = QString::fromLatin1(c.avtCena);
    services.settings.upak = c.upak;
    services.settings.usn = c.usn;
    window.openNewReceipt();
    QList<int> offered;
    for (int row = 0; row < window.DBLookupComboBox1->count(); ++row)
      offered << window.DBLookupComboBox1->itemData(row).toInt();
    // List equality also checks the order, main warehouse before shop.
    EXPECT_EQ(offered, c.warehouses);
    EXPECT_EQ(window.DBLookupComboBox1->currentData().toInt(), kMainWarehouse);
    EXPECT_EQ(window.document().warehouse, kMainWarehouse);
    for (QWidget* price : {window.ed_cenaz, window.ed_cenar, window.ed_proz})
      EXPECT_EQ(price->isEnabled(), c.pricesEditable);
    // isVisibleTo asks whether the editor itself is hidden relative to the window, not whether the
    // window is on screen.
    EXPECT_EQ(window.Edit1->isVisibleTo(&window), c.upak);
    EXPECT_EQ(window.StringGrid2->isColumnHidden(receipt::ColPackages), !c.upak);
    EXPECT_EQ(window.StringGrid2->isColumnHidden(receipt::ColSeries), !c.usn);
  }
}

TEST_F(PrichodWindow, ChoosingAnotherWarehouseMakesItTheReceipts) {
  services.settings.msklad = true;
  window.openNewReceipt();
  // findData gives -1 when the shop warehouse is not offered, so the assertion stops the test
  // before a bad row reaches the slot.
  const int shop = window.DBLookupComboBox1->findData(kShopWarehouse);
  ASSERT_GE(shop, 0);
  window.DBLookupComboBox1Select(shop);
  EXPECT_EQ(window.document().warehouse, kShopWarehouse);
}

// Rights below 4 with write-offs allowed still open a purchase with the kind free.
TEST_F(PrichodWindow, LowRightsStillOpenAFreePurchase) {
  services.settings.spis = true;
  services.session.rights = 2;
  window.openNewReceipt();
  EXPECT_EQ(window.document().cbx_s_p, receipt::Purchase);
  EXPECT_TRUE(window.cbx_s_p->isEnabled());
}

// Checks the rule by itself first, then that opening a receipt applies it to stored data.
TEST_F(PrichodWindow, ComputerDateIsCheckedAgainstTheLatestReceipt) {
  struct Case {
    int latestOffsetDays;  // the latest receipt's date from today
    bool warned;
  };
  // Ten days back (10 March) passes and eleven (9 March) warns, which fixes the limit for the
  // past. For the future only 12 days ahead (1 April) is checked, so the exact limit there is not
  // pinned.
  const Case cases[] = {{-10, false}, {-11, true}, {12, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latestOffsetDays);
    EXPECT_EQ(receipt::receiptDateLooksWrong(kNow.date().addDays(c.latestOffsetDays), kNow), c.warned);
  }
  // The window reads the latest stored receipt.
  document.ed_date = kNow.date().addDays(-11).toString(QStringLiteral("dd.MM.yyyy"));
  addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
  // This is the fixture's document, not the window's. It is written and committed before the
  // window opens, so the 9 March date can be found in the database.
  receipt::writeReceipt(context, document);
  db().commit();
  said.clear();
  window.openNewReceipt();
  EXPECT_EQ(said, QStringList{services.messages.mess(1, 27)});
}

TEST_F(PrichodWindow, KindsColourTheGridAndTheirLabel) {
  window.openNewReceipt();
  struct Case {
    int kind;
    QColor grid;
    QColor label;
  };
  // Purchase comes last on purpose: the Transfer check after the loop expects the purchase colours
  // to be still in place.
  const Case cases[] = {{receipt::WriteOff, QColor(0xD0, 0xC4, 0xD2), QColor(0xFF, 0, 0)},
                        {receipt::Assembly, QColor(0xC4, 0xD1, 0xD2), QColor(0, 0x80, 0)},
                        {receipt::Return, QColor(0xE2, 0xBB, 0xB4), QColor(0, 0, 0xFF)},
                        {receipt::Purchase, QColor(0xC6, 0xD1, 0xC5), QColor(Qt::black)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    window.cbx_s_p->setCurrentIndex(c.kind);
    // Setting the index in code does not emit the combo box's activated signal, so the slot is
    // called by hand to stand in for a user's choice.
    window.cbx_s_pSelect(c.kind);
    EXPECT_EQ(window.document().cbx_s_p, c.kind);
    EXPECT_EQ(gridColour(), c.grid);
    EXPECT_EQ(kindLabelColour(), c.label);
  }
  // The empty fifth item keeps the colours it finds.
  window.cbx_s_p->setCurrentIndex(receipt::Transfer);
  window.cbx_s_pSelect(receipt::Transfer);
  EXPECT_EQ(gridColour(), QColor(0xC6, 0xD1, 0xC5));
  EXPECT_EQ(kindLabelColour(), QColor(Qt::black));
}

// A new receipt keeps the previous counterparty, marked maroon until one is picked.
TEST_F(PrichodWindow, CounterpartyComesFromThePickerUnderCodeOne) {
  window.openNewReceipt();
  EXPECT_EQ(supplierLabelColour(), QColor(0x80, 0, 0));
  services.settings.ffirm = 1;
  window.ed_postClick();
  ASSERT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.listQuery().filter, catalog::PostFilter::Suppliers);
  // The picker returns its result through a shared table of callers. The test takes the entry
  // under code 1 and calls its writeBack, as if a firm had been picked.
  const auto caller = catalog::PostCallers::shared().find(1);
  ASSERT_TRUE(caller.has_value());
  catalog::PickedFirm firm;
  // The code is padded with spaces, and the document must hold it as "17".
  firm.fobject = QStringLiteral("17          ");
  firm.fshortname = QStringLiteral("Поставщик");
  caller->writeBack(firm);
  EXPECT_EQ(window.document().supplierCode(), QStringLiteral("17"));
  EXPECT_EQ(window.ed_post->text(), QStringLiteral("Поставщик"));
  EXPECT_EQ(supplierLabelColour(), QColor(Qt::black));

  picker.hide();
  // The second opening keeps both name and code, yet the label turns maroon again, so a
  // carried-over counterparty still looks unconfirmed.
  window.openNewReceipt();
  EXPECT_EQ(window.ed_post->text(), QStringLiteral("Поставщик"));
  EXPECT_EQ(window.document().supplierCode(), QStringLiteral("17"));
  EXPECT_EQ(supplierLabelColour(), QColor(0x80, 0, 0));
}

TEST_F(PrichodWindow, PostedDocumentKeepsItsCounterpartyAndKind) {
  window.openNewReceipt();
  // document() gives access to the window's own document, so the flag is set directly and
  // showDocument then brings the widgets into line with it.
  window.document().doc_posted = true;
  window.showDocument();
  window.ed_postClick();
  EXPECT_FALSE(picker.isVisible());
  EXPECT_FALSE(window.cbx_s_p->isEnabled());
  // A disabled combo box can still be changed from code, so this checks that the document's kind
  // holds even when the index moves.
  window.cbx_s_p->setCurrentIndex(receipt::WriteOff);
  EXPECT_EQ(window.document().cbx_s_p, receipt::Purchase);
}

TEST_F(PrichodWindow, OpenSaleWindowIsOfferedToBeClosed) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    saleWindow.show();
    // Both records grow with each opening, so they are emptied to let every pass compare against
    // exactly one message and one question.
    said.clear();
    asked.clear();
    answer = ok;
    window.openNewReceipt();
    EXPECT_EQ(said, QStringList{services.messages.mess(1, 32)});
    EXPECT_EQ(asked, QStringList{services.messages.mess(1, 25)});
    // The answer decides only whether the sale window goes; the new receipt opens either way.
    EXPECT_EQ(saleWindow.isVisible(), !ok);
    EXPECT_TRUE(window.isVisible());
  }
}

TEST_F(PrichodWindow, WriteOffFromTheSaleLocksTheKindForLowRights) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    // The flag decides only whether the kind can be changed. Kind and colours must be those of a
    // write-off in both passes.
    window.openWriteOff(locked);
    EXPECT_EQ(window.document().cbx_s_p, receipt::WriteOff);
    EXPECT_EQ(window.cbx_s_p->currentIndex(), receipt::WriteOff);
    EXPECT_EQ(window.cbx_s_p->isEnabled(), !locked);
    EXPECT_EQ(gridColour(), QColor(0xD0, 0xC4, 0xD2));
    EXPECT_EQ(kindLabelColour(), QColor(0xFF, 0, 0));
  }
}

TEST_F(PrichodWindow, GridShowsTheDocumentsLinesAndANewReceiptClearsThem) {
  window.openNewReceipt();
  // The reference is used again after the window is closed and reopened, so the window has to keep
  // the same document object and reset its contents.
  receipt::ReceiptDocument& doc = window.document();
  const int row = doc.appendLine();
  // Fills the appended line from the goods code; the name checked in the grid below comes from
  // this call.
  ASSERT_TRUE(receipt::stroka_tovara(window.context(), doc, row, QString::number(kTea)));
  window.showDocument();
  // Fetched once and read again after the reopening, so a new receipt must empty this model rather
  // than replace it.
  QAbstractItemModel* model = window.StringGrid2->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->data(model->index(0, receipt::ColName)).toString(), QStringLiteral("Чай чёрный"));
  EXPECT_EQ(model->headerData(receipt::ColQuantity, Qt::Horizontal).toString(), QStringLiteral("Кол."));
  doc.ed_num = QStringLiteral("77");
  doc.doc_saved = true;

  window.close();
  // Closing already drops the saved flag, while the lines and number are checked only after the
  // next opening.
  EXPECT_FALSE(doc.doc_saved);
  window.openNewReceipt();
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_EQ(window.ed_num->text(), QString());
}

TEST_F(PrichodWindow, ToTheSaleHidesTheWindowAndOpensANewSale) {
  window.openNewReceipt();
  window.SpeedButton17Click();
  EXPECT_FALSE(window.isVisible());
  // Exactly one call: the window hides itself and leaves opening the sale to the hook.
  EXPECT_EQ(salesOpened, 1);
}

}  // namespace
}  // namespace receipttest
