// The documents' shared opening on a real window: placed below the main window, the date warning before it shows,
// shown in front, and the scanner started once.
#include "fiscal/ui/document_window.h"
#include "fiscal_fixture.h"

#include <gtest/gtest.h>
#include <QScreen>
#include <QWidget>

namespace {

TEST(DocumentWindowOpening, PlacesWarnsShowsAndStartsTheScanner) {
  fiscaltest::FiscalFixture fixture;
  fixture.services.settings.comport = QStringLiteral("COM2");
  fixture.services.settings.com_port_enabled = true;
  QWidget mainWindow;
  mainWindow.move(20, 30);
  QWidget document;
  bool shownAtWarning = true;
  fixture.context.say = [&](const QString& text) {
    fixture.said << text;
    shownAtWarning = document.isVisible();
  };

  // A sale far in the past: the warning comes first, the window after it.
  fixture.database.db().exec(QStringLiteral("insert into TDRASCHOD (FID, FDATE) values (1, ?)"), {QDate(2026, 10, 1)});
  fiscal::openDocumentWindow(document, mainWindow, fixture.context, fiscal::DatedDocuments::Sales, false,
                             QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
  EXPECT_EQ(fixture.said, QStringList{QStringLiteral("Проверьте дату на компьютере")});
  EXPECT_FALSE(shownAtWarning);
  EXPECT_TRUE(document.isVisible());
  EXPECT_EQ(document.pos(), QPoint(20, 65));
  EXPECT_TRUE(fixture.state.com_reading);

  // A recent sale: no warning, and the scanner already reads. The sale's
  // narrow-screen rule puts it at the top of a screen 800 pixels wide.
  fixture.database.db().exec(QStringLiteral("insert into TDRASCHOD (FID, FDATE) values (2, ?)"), {QDate(2026, 12, 11)});
  fixture.said.clear();
  document.hide();
  fiscal::openDocumentWindow(document, mainWindow, fixture.context, fiscal::DatedDocuments::Sales, true,
                             QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
  EXPECT_TRUE(fixture.said.isEmpty());
  EXPECT_TRUE(document.isVisible());
  const bool narrow = mainWindow.screen()->geometry().width() == 800;
  EXPECT_EQ(document.pos(), QPoint(20, narrow ? 0 : 65));
}

}  // namespace
