// The sale tests' fixture: a database with a few goods, the shell's services, an operator who records and answers, and
// a sale on the desk.
#pragma once

#include "sale/sale_context.h"
#include "sale/sale_document.h"
#include "shell/shell_services.h"
#include "support/goods_rows.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QVariant>

namespace saletest {

class SaleFixture : public testing::Test {
 protected:
  SaleFixture();

  shell::Db& db() { return database.db(); }
  // A line as the add-line routine leaves it: key, name, unit, quantity,
  // price, cost and the entry code; sums come from the recalculation.
  int addLine(const QString& goods, const QString& name, const QString& quantity, const QString& price,
              const QString& cost = QStringLiteral("0"), const QString& codes = QString());
  // The recalculation of every line, as adding them one by one would run it.
  void recalculateAll();

  int count(const QString& table, const QString& where = QString(), const QVariantList& values = {});
  QVariant value(const QString& sql, const QVariantList& values = {});
  // A trigger that raises an error when `when` holds for the statement
  // `event` ("before insert", "before update") on `table`.
  void failOn(const QString& table, const QString& event, const QString& when);

  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QStringList said;     // what the routines showed, in order
  QStringList asked;    // the questions put
  bool answer = false;  // the operator's answer to every question
  sale::SaleContext context{services, [this](const QString& text) { said << text; },
                            [this](const QString& text) {
                              asked << text;
                              return answer;
                            }};
  sale::SaleDocument document;
  int vatIndex = 4;  // "6 - Не облагается", the settings' default
};

}  // namespace saletest
