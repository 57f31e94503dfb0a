// Returnable containers: movements, balances on a date, the purge, and the sale's scan through the same writer.

#include "stock/container_movement.h"
#include "shell/db.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

using stock::ContainerMovementKind;

// GoogleTest makes a new fixture for each test, so each has its own database, and dropping a table
// in one doesn't reach the others.
class ContainerMovementTest : public ::testing::Test {
 protected:
  shell::Db& db() { return database_.db(); }
  testsupport::TestDatabase database_;
};

TEST_F(ContainerMovementTest, BalancesAfterPurchaseWriteOffAndPurge) {
  const QDate day(2026, 3, 10);
  stock::writeContainerMovement(db(), 500, 10, ContainerMovementKind::Purchase, day.addDays(-2));
  // Callers pass positive counts and the kind sets the sign: write-offs and containers handed out
  // are stored negative.
  stock::writeContainerMovement(db(), 500, 5, ContainerMovementKind::WriteOff, day);
  stock::writeContainerMovement(db(), 500, 1, ContainerMovementKind::HandedOut, day.addDays(1));
  stock::writeContainerMovement(db(), 250, 3, ContainerMovementKind::Purchase, day);
  db().rollback();  // each movement is committed by itself
  EXPECT_EQ(testsupport::queryRows(db(), QStringLiteral("select FEMK, FKOL, FDATE, FVID from TTARA order by FID")),
            "500|10|2026-03-08|1; 500|-5|2026-03-10|3; 500|-1|2026-03-11|2; 250|3|2026-03-10|1");
  // The date is inclusive: 10 - 5 = 5 on the day, 4 the day after. With no rows up to the date the
  // result is nullopt, not 0.
  EXPECT_EQ(stock::containerBalance(db(), 500, day), 5);
  EXPECT_EQ(stock::containerBalance(db(), 500, day.addDays(1)), 4);
  EXPECT_EQ(stock::containerBalance(db(), 500, day.addDays(-3)), std::nullopt);
  EXPECT_EQ(stock::containerBalance(db(), 700, day), std::nullopt);
  stock::purgeContainerRows(db(), day);  // the day itself goes too
  db().rollback();
  // The purge carries no balance forward: only the later -1 remains for 500, and nothing for 250.
  EXPECT_EQ(stock::containerBalance(db(), 500, day.addDays(1)), -1);
  EXPECT_EQ(stock::containerBalance(db(), 250, day.addDays(1)), std::nullopt);
}

TEST_F(ContainerMovementTest, TypedNumbers) {
  const struct {
    const char* text;
    int value;  // 0: refused
  } cases[] = {{"500", 500}, {" 12 ", 12}, {"", 0}, {"0", 0}, {"-5", 0}, {"1.5", 0}, {"1234567890", 0}, {"a", 0}};
  // Either a number or a refusal text comes back, never both. 1234567890 would fit an int and is
  // still refused.
  for (const auto& c : cases) {
    QString refusal;
    const std::optional<int> n = stock::containerNumber(QString::fromLatin1(c.text), QStringLiteral("Тара"), &refusal);
    EXPECT_EQ(n.value_or(0), c.value) << c.text;
    EXPECT_EQ(refusal.isEmpty(), c.value != 0) << c.text;
  }
}

TEST_F(ContainerMovementTest, WithoutTheTableAMovementFails) {
  db().exec(QStringLiteral("drop table TTARA"));
  db().commit();
  EXPECT_THROW(stock::writeContainerMovement(db(), 500, 1, ContainerMovementKind::Purchase), shell::DbError);
  // A missing table must throw here; nullopt would read as a container without movements.
  EXPECT_THROW(stock::containerBalance(db(), 500, QDate::currentDate()), shell::DbError);
}

}  // namespace
