// The firm and warehouse a journal lists by: the settings' warehouse only when it is a number, and a failed look-up
// leaving an empty field and its reason told.
#include "shell/ui/journal_filters.h"
#include "shell/db_error.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QStringList>

namespace {

// Members are built in this order, so the two fields, the list and the flag exist before place
// takes their addresses and the callbacks that capture this. Those pointers tie place to this one
// object, so a Fixture stays where it was made and is not copied.
struct Fixture {
  QLineEdit firm;
  QLineEdit warehouse;
  QStringList said;
  bool failing = false;
  shell::JournalFirmAndWarehouse place{
      &firm, &warehouse,
      shell::JournalFirmAndWarehouse::Names{.firm = [](const QString& code) { return QStringLiteral("Фирма ") + code; },
                                            .warehouse =
                                                [this](int key) {
                                                  // The flag is read at each call, so a test can let
                                                  // one look-up succeed and make the next one throw.
                                                  if (failing)
                                                    throw shell::DbError(QStringLiteral("lost"),
                                                                         QStringLiteral("select"), QString());
                                                  return QStringLiteral("Склад %1").arg(key);
                                                }},
      [this](const QString& text) { said << text; }};
};

TEST(JournalFilters, SettingsWarehouseOnlyWhenANumber) {
  const struct {
    const char* sklad;
    std::optional<int> key;
    const char* shown;
  } cases[] = {{" 4 ", 4, "Склад 4"}, {"", std::nullopt, ""}, {"главный", std::nullopt, ""}};
  for (const auto& c : cases) {
    Fixture f;
    // An old text is put in first, so the two empty cases prove that the field is cleared and not
    // just left blank.
    f.warehouse.setText(QStringLiteral("прежний"));
    f.place.openSettings(QStringLiteral(" 7 "), QString::fromUtf8(c.sklad));
    EXPECT_EQ(f.place.warehouseKey(), c.key) << c.sklad;
    EXPECT_EQ(f.warehouse.text(), QString::fromUtf8(c.shown)) << c.sklad;
    EXPECT_EQ(f.place.firmCode(), QStringLiteral("7"));
    EXPECT_EQ(f.firm.text(), QStringLiteral("Фирма 7"));
    EXPECT_TRUE(f.said.isEmpty());
  }
}

TEST(JournalFilters, FailedLookUpEmptiesTheFieldAndSaysWhy) {
  Fixture f;
  f.place.openWarehouse(2);
  ASSERT_EQ(f.warehouse.text(), QStringLiteral("Склад 2"));
  f.failing = true;
  f.place.openWarehouse(3);
  EXPECT_TRUE(f.warehouse.text().isEmpty());
  // The key outlives the failed look-up: 3 has replaced 2 although no name could be shown for it.
  EXPECT_EQ(f.place.warehouseKey(), 3);
  ASSERT_EQ(f.said.size(), 1);
  EXPECT_TRUE(f.said.front().contains(QStringLiteral("lost")));
}

}  // namespace
