// The service tests' fixture: the fiscal fixture with a firm, clients, services, a master, an opening cash balance
// and readers of what a posting wrote.
#pragma once

#include "../fiscal/fiscal_fixture.h"
#include "sale/sale_context.h"
#include "services/service_posting.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace servicestest {

using shell::Currency;

// Clients: 1 Иванова (card 2000000000017, 15 %, account 500, tariff 1),
// 2 Петров (subscription card 9990001, 5 %, account 300), 3 "Клиент наличные",
// 4 "Клиент безнал". Services of firm 7: 101 Стрижка 100 (max 10 %, tariff 1),
// 102 Окраска 250.5 (max 5 %, tariffs 1 and 3), 103 Маникюр 80 (max 0);
// 201 of firm 8. Master 1.
class ServiceFixture : public fiscaltest::FiscalFixture, public ::testing::Test {
 protected:
  ServiceFixture();

  shell::Db& db() { return database.db(); }
  sale::SaleContext desk{services, [this](const QString& t) { said << t; }, {}};

  // A posting input of the given services for the client, its amount the
  // lines' sum unless given.
  services::ServicePostingInput input(std::initializer_list<int> serviceKeys, int client,
                                      services::Payment payment = {}, const QString& amount = QString());
  services::ServicePostingResult post(const services::ServicePostingInput& in) {
    return services::postServiceSale(desk, context, in);
  }

  std::string rows(const QString& sql, const QVariantList& values = {});
  int count(const QString& table);
  Currency clientColumn(const char* column, int client);
  QString operationsLog();
};

}  // namespace servicestest
