// The small windows around the sale: the change display, the customer display, the hot-key help, the payment
// deferral and the goods description.
#include "sale/sale_document.h"
#include "sale/ui/desk_window_parts.h"
#include "sale/ui/klava_raschod.h"
#include "sale/ui/osnr.h"
#include "sale/ui/pokup.h"
#include "sale/ui/tablo.h"
#include "sale/ui/webdescr.h"
#include "support/locale_for.h"
#include "support/program_folder.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace saletest {
namespace {

using sale::ChangeDisplayTexts;
using sale::Tf_tablo;

// Taken from the window's class, so the expectations follow whatever placeholder it uses.
const QString kEmpty = Tf_tablo::kEmptyValue;

// Encodes a small image in memory, so the picture tests need no picture file beside them.
QByteArray pngBytes() {
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// ---- The change display ----------------------------------------------------

class ChangeDisplay : public testing::Test {
 protected:
  // Counts the returns to the sale, so a test can tell one call from none or two.
  ChangeDisplay() {
    tablo.backToSale = [this] { ++backToSale; };
  }
  // The values follow the order of the struct's fields, and the amounts agree with each other:
  // 2000 - 1250.5 = 749.5. The last one leaves the card payment unset; the colour test sets it by
  // name.
  ChangeDisplayTexts postedSale(const QString& discount, std::optional<QString> cashOrder) {
    return {QStringLiteral("1250.5"),
            QStringLiteral("2000"),
            QStringLiteral("749.5"),
            discount,
            std::move(cashOrder),
            QStringLiteral("1042"),
            std::nullopt};
  }
  QColor sumColour() const { return tablo.Label2->palette().color(QPalette::WindowText); }

  Tf_tablo tablo;
  int backToSale = 0;
};

// Fills, shows and closes one window, to tell what belongs to the finished sale from what outlives
// it. Label13 holds the discount: the loop over the reset labels leaves it out, and it must still
// read 31.5 after the click.
TEST_F(ChangeDisplay, ShowsThePostedSaleAndClosingResetsAllButTheDiscount) {
  tablo.fill(postedSale(QStringLiteral("31.5"), QStringLiteral("17")));
  tablo.show();
  EXPECT_EQ(tablo.y(), 5);
  EXPECT_EQ(tablo.Label2->text(), QStringLiteral("1250.5"));
  EXPECT_EQ(tablo.Label4->text(), QStringLiteral("2000"));
  EXPECT_EQ(tablo.Label6->text(), QStringLiteral("749.5"));
  EXPECT_EQ(tablo.Label13->text(), QStringLiteral("31.5"));
  EXPECT_EQ(tablo.Label10->text(), QStringLiteral("17"));
  EXPECT_EQ(tablo.Label11->text(), QStringLiteral("1042"));

  // A real mouse click, so the button's connection to its handler is tested along with the
  // handler.
  QTest::mouseClick(tablo.Button1, Qt::LeftButton);
  EXPECT_FALSE(tablo.isVisible());
  for (const shell::TLabel* value : {tablo.Label2, tablo.Label4, tablo.Label6, tablo.Label10, tablo.Label11})
    EXPECT_EQ(value->text(), kEmpty) << value->objectName().toStdString();
  EXPECT_EQ(tablo.Label13->text(), QStringLiteral("31.5"));
  EXPECT_EQ(backToSale, 1);
}

TEST_F(ChangeDisplay, NextSaleShowsNoEarlierDiscountAndAnAdvanceKeepsTheCashLabel) {
  tablo.fill(postedSale(QStringLiteral("31.5"), QStringLiteral("17")));
  tablo.Button1Click();
  // Closing leaves 31.5 in Label13, so the discount is cleared in a step of its own before the
  // next sale is filled in.
  tablo.clearDiscount();
  tablo.fill(postedSale(QString(), std::nullopt));
  EXPECT_TRUE(tablo.Label13->text().isEmpty());
  // The second sale has no cash order, so the label shows the placeholder and not the 17 of the
  // sale before.
  EXPECT_EQ(tablo.Label10->text(), kEmpty);
}

// The three fills share one window and their order matters: navy after red proves that a cash sale
// takes the card colour away, and the unset value is then expected to leave that navy as it is.
TEST_F(ChangeDisplay, CardSaleSumIsRedCashNavyAndWithoutTheSettingUnchanged) {
  ChangeDisplayTexts texts = postedSale(QString(), QStringLiteral("1"));
  texts.cardPayment = true;
  tablo.fill(texts);
  EXPECT_EQ(sumColour(), QColor(255, 0, 0));
  texts.cardPayment = false;
  tablo.fill(texts);
  EXPECT_EQ(sumColour(), QColor(0, 0, 128));
  texts.cardPayment = std::nullopt;
  tablo.fill(texts);
  EXPECT_EQ(sumColour(), QColor(0, 0, 128));
}

// Typing the sign returns to the sale as a click does, but neither hides the window nor resets its
// values.
TEST_F(ChangeDisplay, ExclamationOnTheButtonGoesBackToTheSaleAndTheDisplayStays) {
  tablo.fill(postedSale(QString(), QStringLiteral("17")));
  tablo.show();
  testsupport::typeText(tablo.Button1, QStringLiteral("!"));
  EXPECT_EQ(backToSale, 1);
  EXPECT_TRUE(tablo.isVisible());
  EXPECT_EQ(tablo.Label2->text(), QStringLiteral("1250.5"));
}

struct PlacementCase {
  const char* name;
  int screenWidth;
  // Only a left edge beyond the screen's width counts as the second monitor. At 1920 on a 1920
  // screen the display goes to 1920 - 5 - 383 = 1532; at 1925 it goes to 1920 + 960 + 191 = 3071.
  // Half of an odd width is cut, so 1367 adds 683.
  int saleWindowLeft;
  int expectedLeft;
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class ChangeDisplayPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(ChangeDisplayPlacement, FollowsTheSaleWindowsMonitor) {
  const PlacementCase& c = GetParam();
  Tf_tablo tablo;
  // The height is set to 5 beforehand and checked again below: placing the window must leave it at
  // 5.
  tablo.move(0, 5);
  tablo.place(c.saleWindowLeft, c.screenWidth);
  EXPECT_EQ(tablo.x(), c.expectedLeft);
  EXPECT_EQ(tablo.y(), 5);
}

// The display is 383 wide: W - 5 - 383 on one screen, W + W/2 + 191 on the second.
INSTANTIATE_TEST_SUITE_P(Screens, ChangeDisplayPlacement,
                         testing::Values(PlacementCase{"OneScreen", 1920, 0, 1532},
                                         PlacementCase{"SaleAtTheScreenEdgeIsOnTheFirst", 1920, 1920, 1532},
                                         PlacementCase{"SaleOnTheSecondScreen", 1920, 1925, 3071},
                                         PlacementCase{"OddWidthHalvesCut", 1367, 1500, 1367 + 683 + 191}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The customer display --------------------------------------------------

class CustomerDisplay : public testing::Test {
 protected:
  // The picture is named without a folder; the tests that need it write it into the temporary
  // program folder under this same name.
  CustomerDisplay() {
    pokup.backToSale = [this] { ++backToSale; };
    settings.w_pokup = 1024;
    settings.h_pokup = 700;
    settings.sefont1 = 18;
    settings.freclama = QStringLiteral("reklama.png");
  }
  // Lines whose every cell names its column and row, e.g. "ЦенаЗ.2".
  static sale::SaleDocument document(int lines) {
    sale::SaleDocument document;
    for (int i = 0; i < lines; ++i) {
      // appendLine() counts lines from 1, while the grid's rows count from 0; hence the row + 1 in
      // the checks of the copied cells.
      const int row = document.appendLine();
      for (int column = 0; column < sale::ColumnCount; ++column)
        document.setCell(row, column, sale::SaleDocument::columnTitles().at(column) + QString::number(row));
    }
    return document;
  }

  // Declared before the window, so the folder exists when the window is built and is removed only
  // after the window is gone.
  testsupport::TemporaryProgramFolder folder{false};
  sale::Tf_pokup pokup;
  shell::Settings settings;
  int backToSale = 0;
};

const QRect kPrimary(0, 0, 1280, 1024);
// The primary screen covers x from 0 to 1279, so the second one starts at the first column to its
// right.
const QList<QRect> kTwoScreens{kPrimary, QRect(1280, 0, 1024, 768)};

TEST_F(CustomerDisplay, LaysOutRightOfThePrimaryScreenEmptiedAndShown) {
  // Puts two lines and a sum on the display first, so that the checks for an empty grid and total
  // prove that layOut() clears them.
  pokup.showSale(document(2), QStringLiteral("99"));
  pokup.layOut(settings, kPrimary, kTwoScreens);

  EXPECT_EQ(pokup.pos(), QPoint(1280, 0));
  EXPECT_EQ(pokup.size(), QSize(1024, 700));
  // The heights of the total and the panel are read from the widgets, not fixed here. The expected
  // layout is stacked from the bottom: the panel ends at 700, the total sits on it and the grid
  // takes what is left. Each is 1019 wide, 5 less than the window.
  const int totalHeight = pokup.e_sum_r->height();
  const int panelHeight = pokup.Panel1->height();
  EXPECT_EQ(pokup.StringGrid2->geometry(), QRect(0, 0, 1019, 700 - totalHeight - panelHeight));
  EXPECT_EQ(pokup.e_sum_r->geometry(), QRect(0, 700 - totalHeight - panelHeight, 1019, totalHeight));
  EXPECT_EQ(pokup.Panel1->geometry(), QRect(0, 700 - panelHeight, 1019, panelHeight));
  EXPECT_EQ(pokup.StringGrid2->verticalHeader()->defaultSectionSize(), 23);
  EXPECT_EQ(pokup.StringGrid2->rowCount(), 0);
  EXPECT_TRUE(pokup.e_sum_r->text().isEmpty());
  EXPECT_TRUE(pokup.isVisible());
  EXPECT_EQ(backToSale, 1);
}

// The display opens on the monitor right of the primary screen; a desk
// without one shows it inside the screens it has.
TEST(CustomerDisplayPlace, OpensOnAScreenTheDeskHas) {
  struct Case {
    const char* desk;
    QRect primary;
    QList<QRect> screens;
    QSize size;
    // With a second monitor the display opens at that monitor's top left corner, on whichever side
    // it lies. On a single screen it is set against the right edge: 1280 - 800 = 480, or 100 +
    // 1280 - 800 = 580 when the screen starts at 100. A screen 640 wide would give -160, so the
    // left edge is held at 0.
    QPoint expected;
  };
  const Case cases[] = {
      {"second monitor on the right", kPrimary, kTwoScreens, {800, 600}, {1280, 0}},
      {"second monitor lower on the right", kPrimary, {kPrimary, QRect(1280, 0, 800, 600)}, {800, 600}, {1280, 0}},
      {"second monitor on the left", kPrimary, {QRect(-1024, 0, 1024, 768), kPrimary}, {800, 600}, {-1024, 0}},
      {"second monitor above", kPrimary, {kPrimary, QRect(0, -768, 1024, 768)}, {800, 600}, {0, -768}},
      {"one screen", kPrimary, {kPrimary}, {800, 600}, {480, 0}},
      {"one screen narrower than the display", QRect(0, 0, 640, 480), {QRect(0, 0, 640, 480)}, {800, 600}, {0, 0}},
      {"one screen not at the origin", QRect(100, 50, 1280, 1024), {QRect(100, 50, 1280, 1024)}, {800, 600}, {580, 50}},
  };
  for (const Case& c : cases) {
    const QPoint at = sale::customerDisplayOrigin(c.primary, c.screens, c.size);
    EXPECT_EQ(at, c.expected) << c.desk;
    // Checked apart from the expected point, so a wrong entry in the table cannot let an origin
    // outside the desk's screens pass.
    EXPECT_TRUE(std::any_of(c.screens.cbegin(), c.screens.cend(), [&](const QRect& screen) {
      return screen.contains(at);
    })) << c.desk;
  }
}

// The sale window's own call reads the desk's screens: the offscreen desk has one.
TEST_F(CustomerDisplay, OnADeskWithOneScreenOpensWithinIt) {
  // The containment check below assumes a single screen, so the test stops here if the platform
  // offers more.
  ASSERT_EQ(QGuiApplication::screens().size(), 1);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // A window larger than the screen could never lie within it, so the configured size is capped by
  // the real screen.
  settings.w_pokup = std::min(400, screen.width());
  settings.h_pokup = std::min(300, screen.height());
  pokup.layOut(settings);
  // The frame is included: the borders must be on the screen as well as the contents.
  const QRect shown = pokup.frameGeometry();
  EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
                                      << " on " << screen.width() << "x" << screen.height();
  EXPECT_TRUE(pokup.isVisible());
}

struct PictureCase {
  const char* name;
  std::optional<QByteArray> file;  // none: no file
  bool shown;
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// CustomerDisplay already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CustomerPicture : public CustomerDisplay, public testing::WithParamInterface<PictureCase> {};

// A picture that cannot be shown leaves the panel empty; the display and the sale go on.
TEST_P(CustomerPicture, IsShownWhenReadableAndNeverStopsTheSale) {
  const PictureCase& c = GetParam();
  if (c.file) {
    // The file has to be in place before layOut(), which is the call that loads the picture.
    ASSERT_TRUE(folder.write(QStringLiteral("reklama.png"), *c.file));
  }
  pokup.layOut(settings, kPrimary, kTwoScreens);
  EXPECT_EQ(pokup.Image1->hasPicture(), c.shown);
  EXPECT_TRUE(pokup.isVisible());
  EXPECT_EQ(backToSale, 1);
}

// The unreadable case begins with a GIF signature but has no image behind it, so the file is found
// and decoding it fails. That is a different path from the missing file.
INSTANTIATE_TEST_SUITE_P(Files, CustomerPicture,
                         testing::Values(PictureCase{"Missing", std::nullopt, false},
                                         PictureCase{"Unreadable", QByteArray("GIF89a, not really"), false},
                                         PictureCase{"ReadableInTheProgramFolder", pngBytes(), true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each source cell carries its own column's title, so a value copied from the wrong column, a
// purchase price included, shows up as a wrong title in the grid.
TEST_F(CustomerDisplay, CopiesTheLinesInTheBuyersColumnsWithoutPurchasePrices) {
  pokup.showSale(document(2), QStringLiteral("1 234.50"));

  const QStringList titles = {"N",      "Код",     "Наименование", "Изм.",      "Уп.",   "Кол-во",
                              "ЦенаР.", "СуммаР.", "SN",           "Кол.в уп.", "Скидка"};
  QTableWidget* grid = pokup.StringGrid2;
  ASSERT_EQ(grid->columnCount(), titles.size());
  ASSERT_EQ(grid->rowCount(), 2);
  for (int column = 0; column < grid->columnCount(); ++column) {
    EXPECT_EQ(grid->horizontalHeaderItem(column)->text(), titles.at(column));
    // Columns 9 and 10, the pack quantity and the discount, are filled like the rest but hidden
    // from the buyer.
    EXPECT_EQ(grid->isColumnHidden(column), column >= 9) << column;
    for (int row = 0; row < 2; ++row)
      EXPECT_EQ(grid->item(row, column)->text(), titles.at(column) + QString::number(row + 1));
  }
  EXPECT_EQ(pokup.e_sum_r->text(), QStringLiteral("1 234.50"));

  pokup.selectRow(2);
  EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(grid->currentRow(), 1);

  // A line taken away at the desk is gone from the buyer's screen too.
  pokup.showSale(document(1), QStringLiteral("10"));
  EXPECT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(pokup.e_sum_r->text(), QStringLiteral("10"));
}

// The amounts the buyer reads carry the grid's separator, whichever key the seller typed the received sum with.
TEST(BuyersAmounts, ShowTheRegionalSeparator) {
  // Russian writes a decimal comma. The locale is set before the windows are built and filled, and
  // holds until the test ends.
  const testsupport::LocaleFor russian{QLocale(QLocale::Russian, QLocale::Russia)};
  Tf_tablo tablo;
  // The first amount already has the comma and must come through unchanged; the others have a
  // point that must become one. The document number has no fraction and stays as it is.
  tablo.fill({QStringLiteral("233,05"), QStringLiteral("500.00"), QStringLiteral("266.95"), QStringLiteral("1.5"),
              std::nullopt, QStringLiteral("1042"), std::nullopt});
  EXPECT_EQ(tablo.Label2->text(), QStringLiteral("233,05"));
  EXPECT_EQ(tablo.Label4->text(), QStringLiteral("500,00"));
  EXPECT_EQ(tablo.Label6->text(), QStringLiteral("266,95"));
  EXPECT_EQ(tablo.Label13->text(), QStringLiteral("1,5"));
  EXPECT_EQ(tablo.Label11->text(), QStringLiteral("1042"));

  sale::Tf_pokup pokup;
  sale::SaleDocument document;
  const int row = document.appendLine();
  document.setCell(row, sale::ColQuantity, QStringLiteral("55.5"));
  pokup.showSale(document, QStringLiteral("233.05"));
  EXPECT_EQ(pokup.e_sum_r->text(), QStringLiteral("233,05"));
  // Looks through the whole row, so the test does not depend on where the grid puts the quantity.
  bool shown = false;
  for (int column = 0; column < pokup.StringGrid2->columnCount(); ++column)
    shown = shown || pokup.StringGrid2->item(0, column)->text() == QStringLiteral("55,5");
  EXPECT_TRUE(shown);
}

// ---- The hot-key help ------------------------------------------------------

TEST(HotKeyHelp, PictureGoesToTheScreensRightEdgeAndTheSellerBackToTheEntryLine) {
  sale::Tf_klava_raschod picture;
  sale::Tf_klava_raschod2 help;
  int backToSale = 0;
  help.pictureWindow = [&picture] { return &picture; };
  // A main window top of 120 leads to the picture's expected top of 140, which is 20 lower.
  help.mainWindowTop = [] { return 120; };
  help.backToSale = [&backToSale] { ++backToSale; };

  QTest::mouseClick(help.SpeedButton1, Qt::LeftButton);
  EXPECT_TRUE(picture.isVisible());
  // Flush against the right edge with its frame, its right border on the screen too.
  EXPECT_EQ(picture.pos(), QPoint(sale::primaryScreenWidth() - picture.frameGeometry().width(), 140));
  EXPECT_EQ(backToSale, 1);
}

// ---- The payment deferral --------------------------------------------------

class PaymentDeferralWindow : public testing::Test {
 protected:
  // The callbacks are set before the window is shown, and each test starts with it open beside a
  // sale window at 100, 50 that is 900 wide. The date given here is the one the basis text is
  // expected to carry.
  PaymentDeferralWindow() {
    osnr.writeBasis = [this](const QString& basis) { written = basis; };
    osnr.backToSale = [this] { ++backToSale; };
    osnr.showBeside(QRect(100, 50, 900, 600), QDate(2024, 3, 15));
  }
  // Must stay declared before osnr, whose constructor takes it: members are built in the order of
  // their declaration.
  shell::MessageTable messages;
  sale::Tf_osnr osnr{{}, messages};
  // Empty until the window writes a basis, so "nothing written" differs from an empty text.
  std::optional<QString> written;
  int backToSale = 0;
};

TEST_F(PaymentDeferralWindow, WritesThePayByDateIntoTheBasisAndHides) {
  // The left edge is counted back from the sale window's right edge: 100 + 900 - 232 = 768. The
  // top is the sale window's own.
  EXPECT_EQ(osnr.pos(), QPoint(100 + 900 - 232, 50));
  QTest::mouseClick(osnr.SpeedButton13, Qt::LeftButton);
  EXPECT_EQ(written, QStringLiteral("Оплатить до 2024.03.15"));
  EXPECT_FALSE(osnr.isVisible());
  EXPECT_EQ(backToSale, 1);
}

// February has no 31st day, so Enter must neither write a basis nor go back to the sale, and the
// window stays open for a correction.
TEST_F(PaymentDeferralWindow, MistypedDateWritesNothingAndStaysOpen) {
  osnr.DateEdit1->setText(QStringLiteral("31.02.2024"));
  QTest::keyClick(osnr.DateEdit1, Qt::Key_Return);
  EXPECT_EQ(written, std::nullopt);
  EXPECT_TRUE(osnr.isVisible());
  EXPECT_EQ(backToSale, 0);
}

// ---- The goods description -------------------------------------------------

struct DescriptionCase {
  const char* name;
  bool photoExists;
  bool closeByCtrlQ;  // else the button
  // The window is 573 high with a photo and 260 without one.
  int height;
};
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class GoodsDescription : public testing::TestWithParam<DescriptionCase> {};

TEST_P(GoodsDescription, ShowsTextAndPhotoModallyUntilClosed) {
  const DescriptionCase& c = GetParam();
  testsupport::TemporaryProgramFolder folder(false);
  // The path is passed on even when no file is there, and the label must show it in both cases.
  const QString photo = folder.file(QStringLiteral("images/5.png"));
  if (c.photoExists) {
    ASSERT_TRUE(folder.write(QStringLiteral("images/5.png"), pngBytes()));
  }
  sale::Tf_webdescr window;
  bool shownModally = false, hadPicture = false, closedByGuard = false;
  int height = 0;
  QString path;
  // showDescription() returns only after the window is closed, so the checks of the open window
  // and the closing itself are queued beforehand and run inside its event loop. What they see is
  // kept in locals and compared after the return.
  QTimer::singleShot(0, &window, [&] {
    shownModally = window.isVisible() && window.isShownModal();
    hadPicture = window.Image1->hasPicture();
    height = window.height();
    path = window.Label1->text();
    if (c.closeByCtrlQ)
      QTest::keyClick(window.Memo1, Qt::Key_Q, Qt::ControlModifier);
    else
      QTest::mouseClick(window.SpeedButton7, Qt::LeftButton);
  });
  // A fault must fail the test, not hang it.
  QTimer::singleShot(5000, &window, [&] {
    // Closing the window lets showDescription() return, and the flag then fails the test. The
    // timer is tied to the window, so when the test ends sooner it goes with the window and does
    // not fire.
    closedByGuard = true;
    window.close();
  });
  window.showDescription(QStringLiteral("Чай чёрный, 100 г"), photo);

  EXPECT_TRUE(shownModally);
  EXPECT_FALSE(closedByGuard);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("Чай чёрный, 100 г"));
  EXPECT_EQ(path, photo);
  EXPECT_EQ(hadPicture, c.photoExists);
  EXPECT_EQ(height, c.height);
}

// Two runs cover both photo states and both ways of closing.
INSTANTIATE_TEST_SUITE_P(Photos, GoodsDescription,
                         testing::Values(DescriptionCase{"PhotoClosedByCtrlQ", true, true, 573},
                                         DescriptionCase{"NoPhotoClosedByTheButton", false, false, 260}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace saletest
