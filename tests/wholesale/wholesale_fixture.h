// The wholesale tests' fixture: a database with goods at wholesale prices, an own firm, a warehouse and a client, an
// operator who records and answers, and a new wholesale document.
#pragma once

#include "sale/sale_context.h"
#include "shell/shell_services.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "wholesale/wholesale_document.h"
#include "wholesale/wholesale_entry.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace wholesaletest {

class WholesaleFixture : public testing::Test {
 protected:
  WholesaleFixture();

  shell::Db& db() { return database.db(); }
  // Goods with a retail price, a wholesale price (FCENAO) and a cost.
  void addGoods(testsupport::GoodsRow goods, double wholesalePrice);
  // A line as the entry routines leave it, recalculated.
  int addLine(int goods, const QString& quantity);

  int count(const QString& table, const QString& where = QString(), const QVariantList& values = {});
  QVariant value(const QString& sql, const QVariantList& values = {});
  std::string rows(const QString& sql, const QVariantList& values = {});
  // A trigger that raises an error when `when` holds for `event` on `table`.
  void failOn(const QString& table, const QString& event, const QString& when);
  QString logText() const;  // the operations log as written so far

  QTemporaryDir logFolder;
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QStringList said;
  QStringList asked;
  bool answer = false;
  sale::SaleContext context{services, [this](const QString& text) { said << text; },
                            [this](const QString& text) {
                              asked << text;
                              return answer;
                            },
                            [this](const sale::SaleQuestion& question) {
                              asked << question.text;
                              return answer || question.okCancel;
                            }};
  wholesale::WholesaleDocument document;
  wholesale::WholesaleEntry entry{context, document,
                                  wholesale::EntryHooks{[this](const QString&, const QString& text) {
                                                          asked << text;
                                                          return answer;
                                                        },
                                                        {},
                                                        {},
                                                        {}}};
  static constexpr int kWarehouse = 1;
  static constexpr int kClient = 3;
};

}  // namespace wholesaletest
