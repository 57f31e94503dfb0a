// The shipment list window without a screen: codes typed as a scanner types them, a typed key through its quantity
// dialog, and the hand-overs into the real sale, receipt and transfer windows.
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "sale/ui/raschod.h"
#include "support/typing.h"
#include "wholesale/ui/otgruz.h"
#include "wholesale/ui/vvod_o.h"
#include "wholesale_fixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace wholesaletest {
namespace {

using shell::Currency;

// Drives a real shipment list window, with the sale, receipt, posting and quantity windows
// standing by as members of the same fixture. Keys typed into the entry field become rows of the
// window's list, and the hand-overs pass those rows to the neighbour windows, whose documents the
// tests then read. Messages, questions and sounds are caught in lists instead of being shown or
// played, so a failed step can be told from what was said. The list belongs to the window and
// outlives both closing and hand-overs, so later steps build on the rows of earlier ones.
class OtgruzWindow : public WholesaleFixture {
 protected:
  OtgruzWindow() {
    using testsupport::GoodsRow;
    addGoods(GoodsRow(7, QStringLiteral("Вода"), 30).withCost(20).withBarcode(QStringLiteral("4601234567890")), 25);
    // A package of goods 6 weighing 1500 grams, so each scan of this label adds 1.5 to the line.
    db().exec(
        QStringLiteral("insert into TFASOVKA (FID, FTOVAR, FKOLVO, FSHKOD) values (1, 6, 1500, '9812345678902')"));
    db().commit();
    shipment::OtgruzNeighbours neighbours;
    // The neighbours are given out as addresses of fixture members: the fixture keeps ownership,
    // and a test can inspect the same window that received the list.
    neighbours.saleWindow = [this] { return &sale; };
    neighbours.receiptWindow = [this] { return &purchases; };
    neighbours.postingWindow = [this] { return &posting; };
    neighbours.quantityDialog = [this] { return &quantity; };
    neighbours.playSound = [this](const QString& file) { sounds << file; };
    window.setNeighbours(std::move(neighbours));
    window.tellHook = [this](const QString& text) { said << text; };
    window.askHook = [this](const QString&, const QString& text) {
      asked << text;
      return answer;
    };
    window.openFromMenu(QPoint(0, 0));
  }

  // A scanner: the digits at once, then Enter.
  void scan(const QString& code) {
    testsupport::typeText(window.Edit2, code);
    QTest::keyClick(window.Edit2, Qt::Key_Return);
  }
  // The quantity dialog, once it is up, gets `text` and Enter (and Esc before, which must not close it).
  void answerQuantity(const QString& text) {
    // Queued before the dialog opens and run by the event loop that turns while it is up, so this
    // must be called ahead of the Enter that opens the dialog.
    QTimer::singleShot(0, &quantity, [this, text] {
      QTest::keyClick(quantity.Edit1, Qt::Key_Escape);
      testsupport::typeText(quantity.Edit1, text);
      QTest::keyClick(quantity.Edit1, Qt::Key_Return);
    });
  }

  // Members are built in the order written, so the environment has to stand before the windows
  // constructed from it.
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
  QStringList sounds;
  shipment::Tf_vvod_o quantity{environment};
  sale::Tf_raschod sale{environment, services};
  receipt::Tf_prichod purchases{environment, services};
  receipt::Tf_oprichod posting{environment, services};
  // Declared last and so destroyed first, while the windows its neighbour functions point to still
  // exist.
  shipment::Tf_otgruz window{environment, services};
};

TEST_F(OtgruzWindow, ScannedCodesAndATypedKeyFillTheListThatSurvivesReopening) {
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.e_prefix->text(), QStringLiteral("98"));
  scan(QStringLiteral("9812345678902"));
  scan(QStringLiteral("9812345678902"));
  scan(QStringLiteral("4601234567890"));
  // "M" and "!" show but are not collected.
  scan(QStringLiteral("!4601234567890"));
  answerQuantity(QStringLiteral("2a"));
  // A short number is taken as a goods key, not a barcode, and its Enter brings up the quantity
  // dialog.
  testsupport::typeText(window.Edit2, QStringLiteral("5"));
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  ASSERT_EQ(window.list().rowCount(), 3) << said.join(u'\n').toStdString();
  // Two scans of the 1.5 package: 1.5 + 1.5 = 3, counted as two packs.
  EXPECT_EQ(window.list().rows()[0].quantity, Currency::fromInt(3));
  EXPECT_EQ(window.list().rows()[0].packs, 2);
  // One pack from the plain scan and one from the scan with "!" in front.
  EXPECT_EQ(window.list().rows()[1].packs, 2);
  EXPECT_EQ(window.list().rows()[2].goods, 5);
  EXPECT_EQ(window.list().rows()[2].quantity, Currency::fromInt(20));  // "a" is typed as "0"
  EXPECT_EQ(window.StringGrid2->model()->rowCount(), 3);
  EXPECT_TRUE(window.collectedCode().isEmpty());

  // An unknown code: no line, the warning question.
  services.settings.s_warn = true;
  services.settings.fsound1 = QStringLiteral("warn.wav");
  // A weight label: after "98" come the key 00999 and the weight 01250, and no goods have the key
  // 999.
  scan(QStringLiteral("9800999012507"));
  EXPECT_EQ(window.list().rowCount(), 3);
  // The list of sounds is not cleared earlier, so this also shows that the successful scans played
  // nothing.
  EXPECT_EQ(sounds, QStringList{QStringLiteral("warn.wav")});
  EXPECT_EQ(asked.last(), context.mess(3, 40));

  window.SpeedButton7->click();
  EXPECT_FALSE(window.isVisible());
  window.openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window.list().rowCount(), 3);

  // Delete in the grid takes the current line; the others keep their numbers.
  window.StringGrid2->setFocus();
  window.StringGrid2->setCurrentIndex(window.StringGrid2->model()->index(1, 0));
  QTest::keyClick(window.StringGrid2, Qt::Key_Delete);
  ASSERT_EQ(window.list().rowCount(), 2);
  // Grid row 1 now holds what was the third line, still under its old number.
  EXPECT_EQ(window.list().cell(1, shipment::ColNumber), QStringLiteral("3"));
}

TEST_F(OtgruzWindow, HandsTheListToTheSaleTheReceiptAndATransfer) {
  // Currency counts in ten-thousandths, so 25000 units are 2.5.
  window.list().vibor2(Currency::fromUnits(25000), 6);
  window.list().vibor2(Currency::fromInt(3), 7);

  // The keypad plus in the list hands it to the sale.
  window.StringGrid2->setFocus();
  QTest::keyClick(window.StringGrid2, Qt::Key_Plus, Qt::KeypadModifier);
  ASSERT_TRUE(sale.isVisible()) << said.join(u'\n').toStdString();
  // Document lines start at row 1, so two lines give a row count of 3.
  ASSERT_EQ(sale.document().rowCount(), 3);
  EXPECT_EQ(sale.document().cell(1, sale::ColName), QStringLiteral("Сахар"));
  // 2.5 at the retail price of 80 is 200; the water adds 3 × 30 = 90, which makes the total 290.
  EXPECT_EQ(sale.document().cell(1, sale::ColSum), QStringLiteral("200"));
  EXPECT_EQ(sale.document().cell(2, sale::ColQuantity), QStringLiteral("3"));
  EXPECT_EQ(sale.desk().state.totals->e_sum_r, QStringLiteral("290"));

  ASSERT_TRUE(window.SpeedButton4Click());
  ASSERT_EQ(purchases.document().rowCount(), 3);
  EXPECT_EQ(purchases.document().cell(1, receipt::ColPurchasePrice), QStringLiteral("40"));
  EXPECT_EQ(purchases.document().cell(1, receipt::ColRetailPrice), QStringLiteral("80"));
  // The receipt reckons from the purchase price: 3 × 20 = 60.
  EXPECT_EQ(purchases.document().cell(2, receipt::ColPurchaseSum), QStringLiteral("60"));
  EXPECT_EQ(purchases.document().cell(2, receipt::ColNumber), QStringLiteral("2"));

  ASSERT_TRUE(window.SpeedButton6Click());
  ASSERT_EQ(posting.document().rowCount(), 3);
  EXPECT_TRUE(posting.document().isTransfer());
  EXPECT_EQ(posting.ComboBox1->currentIndex(), 1);
  EXPECT_EQ(posting.ed_osn->text(), services.messages.mess(1, 10));
  EXPECT_TRUE(posting.ed_sklad1->text().isEmpty());
  EXPECT_TRUE(posting.ed_sklad1->isEnabled());
  EXPECT_EQ(posting.ComboBox1->palette().color(QPalette::Base), QColor(0xBE, 0x99, 0xFD));
  // Three hand-overs later both rows are still here: handing over leaves the list as it was.
  EXPECT_EQ(window.list().rowCount(), 2);

  // The file: written, and read back by the sale.
  QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/list.txo");
  ASSERT_TRUE(window.writeFile(path));
  // Without a new sale the lines handed over earlier would still be there, and the row count could
  // not show that the file was read.
  sale.openNewSale();
  ASSERT_TRUE(sale.loadShipmentFile(path)) << said.join(u'\n').toStdString();
  EXPECT_EQ(sale.document().rowCount(), 3);
  // Nothing was written to the database by the list.
  EXPECT_EQ(count(QStringLiteral("TDRASCHOD")), 0);
  EXPECT_EQ(count(QStringLiteral("TDPRICHOD")), 0);
}

TEST_F(OtgruzWindow, ARowThatFailsItsCheckStopsEveryHandOver) {
  window.list().vibor2(Currency::fromInt(1), 6);
  window.list().vibor2(Currency::fromInt(1), 7);
  // Marks the goods as deleted after they were counted, so only a fresh look at the catalogue
  // during the hand-over can notice it.
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 7"));
  db().commit();
  for (const auto& handOver : std::vector<std::function<bool()>>{[this] { return window.SpeedButton3Click(); },
                                                                 [this] { return window.SpeedButton4Click(); },
                                                                 [this] { return window.SpeedButton6Click(); }}) {
    // Cleared for each hand-over, so the single message expected below is its own.
    said.clear();
    EXPECT_FALSE(handOver());
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("Строка 2 (код 7)")));
  }
  EXPECT_FALSE(sale.isVisible());
  EXPECT_FALSE(purchases.isVisible());
  EXPECT_FALSE(posting.isVisible());
  // Row 1 is good, yet it is not passed on either: the rows are all checked before the target is
  // filled or shown.
  EXPECT_TRUE(sale.document().isEmpty());
  EXPECT_EQ(window.list().rowCount(), 2);
}

}  // namespace
}  // namespace wholesaletest
