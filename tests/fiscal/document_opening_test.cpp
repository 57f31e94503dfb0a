// The documents' shared opening steps: the place below the main window, the computer-date check with its edges and
// its message, and the scanner start.
#include "fiscal/document_opening.h"
#include "fiscal_fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscal::DatedDocuments;

TEST(DocumentPlace, BelowTheMainWindowOrAtTheTopOfANarrowScreen) {
  struct Case {
    int screenWidth;
    bool narrowRule;
    QPoint expected;
  } cases[] = {{1920, false, {40, 85}},
               {1920, true, {40, 85}},
               {800, true, {40, 0}},
               {800, false, {40, 85}},
               {801, true, {40, 85}}};
  for (const Case& c : cases)
    EXPECT_EQ(fiscal::documentWindowPlace({40, 50}, c.screenWidth, c.narrowRule), c.expected)
        << c.screenWidth << " " << c.narrowRule;
}

TEST(ComputerDate, WarnsBeyondTenWholeDaysEitherWay) {
  const QDateTime now(QDate(2026, 12, 12), QTime(10, 0));
  struct Case {
    std::optional<QDate> newest;
    bool suspect;
  } cases[] = {
      {QDate(2026, 12, 12), false}, {QDate(2026, 12, 2), false},                         // 10 days and 10 hours back
      {QDate(2026, 12, 1), true},                                                        // 11 days back
      {QDate(2026, 12, 23), false},                                                      // 10 days 14 hours ahead
      {QDate(2026, 12, 24), true},  {QDate(2020, 1, 1), true},   {std::nullopt, false},  // no document yet
  };
  for (const Case& c : cases)
    EXPECT_EQ(fiscal::computerDateSuspect(c.newest, now), c.suspect)
        << (c.newest ? c.newest->toString(Qt::ISODate).toStdString() : "none");
  // Exactly eleven days back at midnight is past ten.
  EXPECT_TRUE(fiscal::computerDateSuspect(QDate(2026, 12, 1), QDateTime(QDate(2026, 12, 12), QTime(0, 0))));
  EXPECT_FALSE(fiscal::computerDateSuspect(QDate(2026, 12, 2), QDateTime(QDate(2026, 12, 12), QTime(23, 59))));
}

class Opening : public testing::Test {
 protected:
  void addSale(const QDate& date) {
    fixture.database.db().exec(QStringLiteral("insert into TDRASCHOD (FID, FDATE) values (?, ?)"), {++key, date});
  }
  fiscaltest::FiscalFixture fixture;
  int key = 0;
};

TEST_F(Opening, DateCheckReadsTheNewestDocumentOfItsKindAndTellsTheOperator) {
  const QDateTime now(QDate(2026, 12, 12), QTime(10, 0));
  const QString warning = QStringLiteral("Проверьте дату на компьютере");

  // The very first sale of a new shop: no date to compare, no warning.
  EXPECT_FALSE(fiscal::checkComputerDate(fixture.context, DatedDocuments::Sales, now));
  EXPECT_TRUE(fixture.said.isEmpty());

  addSale(QDate(2026, 11, 1));
  EXPECT_TRUE(fiscal::checkComputerDate(fixture.context, DatedDocuments::Sales, now));
  EXPECT_EQ(fixture.said, QStringList{warning});
  addSale(QDate(2026, 12, 10));  // the newest counts, not the first
  fixture.said.clear();
  EXPECT_FALSE(fiscal::checkComputerDate(fixture.context, DatedDocuments::Sales, now));
  EXPECT_TRUE(fixture.said.isEmpty());
  EXPECT_EQ(fiscal::newestDocumentDate(fixture.database.db(), DatedDocuments::Sales), QDate(2026, 12, 10));

  // Each kind reads its own table: an old receipt warns, none does not.
  fixture.database.db().exec(QStringLiteral("insert into TDPRICHOD (FID, FDATE) values (1, ?)"), {QDate(2026, 1, 5)});
  EXPECT_TRUE(fiscal::checkComputerDate(fixture.context, DatedDocuments::Receipts, now));
  EXPECT_FALSE(fiscal::checkComputerDate(fixture.context, DatedDocuments::ShipmentLists, now));
  EXPECT_EQ(fixture.said.size(), 1);
}

TEST_F(Opening, ScannerStartsOnlyForAPortThatIsNotReadingYet) {
  struct Case {
    const char* port;
    bool reading;
    bool started;
  } cases[] = {{"", false, false}, {"COM0", false, false}, {"COM3", false, true}, {"COM3", true, false}};
  fixture.services.settings.com_port_enabled = true;
  for (const Case& c : cases) {
    fixture.services.settings.comport = QString::fromLatin1(c.port);
    fixture.state.com_reading = c.reading;
    EXPECT_EQ(fiscal::startScanner(fixture.context), c.started) << c.port << " " << c.reading;
    EXPECT_EQ(fixture.state.com_reading, c.reading || c.started) << c.port;
  }
}

}  // namespace
