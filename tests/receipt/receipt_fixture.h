// The receipt tests' fixture: a database with goods, our firm, a supplier and a second warehouse, an operator who
// records and answers, and a purchase on the window.
#pragma once

#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"
#include "shell/shell_services.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QVariant>

namespace receipttest {

using shell::Currency;

constexpr int kMainWarehouse = 0;  // the seeded warehouse
constexpr int kShopWarehouse = 2;
constexpr int kTea = 5;     // 60 / 100, barcode 4600000000028
constexpr int kCoffee = 6;  // 150 / 250

class ReceiptFixture : public testing::Test {
 protected:
  ReceiptFixture();

  shell::Db& db() { return database.db(); }
  // A line as the quantity dialog leaves it: sums are quantity × price.
  int addLine(int goods, const QString& quantity, const QString& purchase, const QString& retail);
  // The header of a purchase from supplier "17" into `warehouse`.
  void purchaseHeader(int warehouse = kMainWarehouse);

  int count(const QString& table, const QString& where = QString(), const QVariantList& values = {});
  QVariant value(const QString& sql, const QVariantList& values = {});
  std::string rows(const QString& sql, const QVariantList& values = {}) {
    return testsupport::queryRows(db(), sql, values);
  }
  // A trigger that raises an error when `when` holds for `event` ("before
  // insert", "before update") on `table`; dropTrigger takes it away.
  void failOn(const QString& table, const QString& event, const QString& when = QStringLiteral("1 = 1"));
  void dropTrigger();
  QString operationsLog();

  testsupport::TestDatabase database;
  testsupport::TemporaryProgramFolder folder{false};
  shell::ShellServices services{database.db()};
  QStringList said;    // what the routines showed, in order
  QStringList asked;   // the questions put
  bool answer = true;  // the operator's answer to every question
  receipt::ReceiptContext context{services, [this](const QString& text) { said << text; },
                                  [this](const receipt::ReceiptQuestion& q) {
                                    asked << q.text;
                                    return answer;
                                  }};
  receipt::ReceiptDocument document;
};

}  // namespace receipttest
