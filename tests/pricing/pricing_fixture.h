// The pricing tests' fixture: goods in two warehouses with stock and barcodes, an own firm, and an operator who
// records.
#pragma once

#include "pricing/repricing_document.h"
#include "pricing/repricing_posting.h"
#include "sale/sale_context.h"
#include "shell/shell_services.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace pricingtest {

class PricingFixture : public testing::Test {
 protected:
  PricingFixture();

  shell::Db& db() { return database.db(); }
  int count(const QString& table, const QString& where = QString(), const QVariantList& values = {});
  std::string rows(const QString& sql, const QVariantList& values = {});
  // The catalogue's prices of `goods` as "retail|purchase".
  std::string prices(int goods);
  // A trigger that raises an error when `when` holds for `event` on `table`.
  void failOn(const QString& table, const QString& event, const QString& when);
  stock::RepricingResult post(const stock::RepricingProbe& probe = {});

  static constexpr int kWarehouse = 1;
  static constexpr int kOtherWarehouse = 2;

  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QStringList said;
  sale::SaleContext context{services, [this](const QString& text) { said << text; },
                            [](const QString&) { return false; }};
  stock::RepricingDocument document;
  stock::RepricingHeader header{QDate::currentDate(), kWarehouse, QStringLiteral("5"), QStringLiteral("Приказ 7")};
};

}  // namespace pricingtest
