// Windows on a shop's screen (1280x900, 1366x768): wholly on it, no larger than it, with the focus where one types.
#include "catalog/goods_commands.h"
#include "catalog/ui/e_nomenkl.h"
#include "fiscal/ui/document_window.h"
#include "reports/ui/pribyl.h"
#include "shell/shell_services.h"
#include "shell/ui/window_fit.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "wholesale/ui/otgruz.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>

namespace {

class WindowsOnScreen : public testing::Test {
 protected:
  WindowsOnScreen() : services(database.db()) {
    services.session.rights = 7;
    services.session.user_name = QStringLiteral("Админ");
    database.db().exec(QStringLiteral("INSERT INTO TPGROUP (FID, FKOD, FDESCR, FSKLAD) VALUES (2, '2', 'Молоко', 0)"));
    database.db().commit();
  }

  static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  // The window's frame, title bar included, wholly on the screen.
  static void expectOnScreen(const QWidget& window) {
    EXPECT_TRUE(available().contains(window.frameGeometry()))
        << window.windowTitle().toStdString() << ": " << window.frameGeometry().x() << "," << window.frameGeometry().y()
        << " " << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << available().width() << "x" << available().height();
  }
  // Shows the window the main window stood in front of, then lets the queued work of the show run.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  testsupport::TemporaryProgramFolder folder{false};
  testsupport::TestDatabase database;
  shell::ShellServices services;
  shell::FormEnvironment environment{false, [this](const QString& text) { said << text; }};
  QStringList said;
};

TEST_F(WindowsOnScreen, TheScreenIsTheOneTheTestWasGiven) {
  const QString expected = qEnvironmentVariable("DERADO7RE_TEST_SCREEN");
  if (expected.isEmpty()) GTEST_SKIP() << "run without a screen of its own";
  const QSize size = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), expected);
}

TEST_F(WindowsOnScreen, TheShipmentListBelowTheMainWindowIsWhollyOnTheScreen) {
  shipment::Tf_otgruz list(environment, services);
  list.openFromMenu(QPoint(0, 160));
  settle();
  expectOnScreen(list);
  EXPECT_EQ(list.width(), 876);  // as wide as it was made: the screens have room
  EXPECT_EQ(QApplication::focusWidget(), list.Edit2);
}

// A document window opened again while still shown (the wholesale window, 640 high) is placed below the main
// window and kept whole on the screen as a fresh showing is.
TEST_F(WindowsOnScreen, ADocumentWindowPlacedAgainWhileShownStaysWholeOnTheScreen) {
  QWidget mainWindow;
  mainWindow.setGeometry(0, 0, 800, 60);
  mainWindow.show();
  QWidget document;
  document.resize(1000, 640);
  fiscal::placeDocumentWindow(document, mainWindow, true);
  document.show();
  settle();
  mainWindow.move(0, 140);  // the main window saved lower on the screen
  fiscal::placeDocumentWindow(document, mainWindow, true);
  settle();
  const QRect frame = document.frameGeometry() != document.geometry()
                          ? document.frameGeometry()
                          : document.geometry().marginsAdded(shell::kEstimatedFrame);
  EXPECT_LE(frame.bottom(), available().bottom()) << frame.y() << "+" << frame.height();
  EXPECT_GE(document.geometry().top(), available().top());
}

TEST_F(WindowsOnScreen, TheNewGoodsCardShowsItsTitleBarAndTakesTheFocusInItsName) {
  QWidget goodsList;  // the window F3 was pressed in, active before the card opens
  goodsList.resize(400, 300);
  goodsList.show();
  goodsList.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&goodsList));
  catalog::Tf_e_nom card(environment, services);
  catalog::GoodsListState state;
  state.currentGroup = 2;
  const catalog::GoodsCardPreparation add = catalog::prepareAdd(database.db(), services.messages, state, 30);
  ASSERT_TRUE(add.ok) << add.error.toStdString();
  // The card was last placed above the screen's top.
  ASSERT_TRUE(card.showPrepared(add, catalog::Tf_e_nom::Focus::Name, QPoint(0, -40)));
  settle();
  expectOnScreen(card);
  EXPECT_GE(card.frameGeometry().top(), available().top());
  EXPECT_TRUE(QTest::qWaitForWindowActive(&card));
  EXPECT_EQ(QApplication::focusWidget(), card.Edit2);
}

TEST_F(WindowsOnScreen, AReportWindowOpensWithTheFocusInItsFirstFieldAndItsTitlesWhole) {
  reports::Tf_pribyl report(environment, services);
  report.openFromMenu(QPoint(0, 0));
  settle();
  expectOnScreen(report);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&report));
  EXPECT_EQ(QApplication::focusWidget(), report.DateEdit1);
  for (QTableView* grid : report.findChildren<QTableView*>()) {
    if (!grid->isVisible()) continue;
    QHeaderView* header = grid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column) || header->sectionResizeMode(column) != QHeaderView::Interactive) continue;
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
          << grid->objectName().toStdString() << " column " << column;
    }
  }
}

}  // namespace
