// The stocktaking tests' fixture: a database with goods and their balances in warehouse 0, an operator who records
// and answers, and a document prepared as the list window prepares a new one.
#pragma once

#include "inventory/stocktaking_context.h"
#include "inventory/stocktaking_document.h"
#include "shell/shell_services.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace inventorytest {

using shell::Currency;

constexpr int kWarehouse = 0;
constexpr int kTea = 5;     // 60 / 100, 10 in stock, barcode 4600000000028, group 1
constexpr int kCoffee = 6;  // 150 / 250, 4 in stock, package size 2, group 2
constexpr int kSugar = 7;   // 30 / 50, 8.5 in stock, weighed (package size 0), group 1
constexpr int kSalt = 8;    // 10 / 20, in the catalogue, no ledger row

class StocktakingFixture : public testing::Test {
 protected:
  StocktakingFixture();

  shell::Db& db() { return database.db(); }
  // A line as the fill makes it: book quantity, count, prices; sums from the balance.
  stock::StocktakingLine& addLine(int goods, const char* book, const char* counted, const char* retail = "100",
                                  const char* purchase = "60");
  // A ledger row through the ledger writer, prices included.
  void addStock(int goods, const char* quantity, const char* purchase, const char* retail, int warehouse = kWarehouse);
  // A trigger that raises an error when `when` holds for `event` on `table`.
  void failOn(const QString& table, const QString& event, const QString& when = QStringLiteral("1 = 1"));
  void dropTrigger();

  int count(const QString& sql, const QVariantList& values = {});
  std::string rows(const QString& sql, const QVariantList& values = {}) {
    return testsupport::queryRows(db(), sql, values);
  }
  Currency stockOf(int goods, int warehouse = kWarehouse);

  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QStringList said;    // what the routines showed, in order
  bool answer = true;  // the operator's answer to every question
  stock::StocktakingContext context{services, [this](const QString& text) { said << text; },
                                    [this](const QString&, const QString&) { return answer; }};
  stock::StocktakingDocument document;
};

}  // namespace inventorytest
