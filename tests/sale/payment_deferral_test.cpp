// The payment deferral's basis text: the message and the date as the sale saves it in FOSN.
#include "sale/payment_deferral.h"
#include "shell/message_table.h"

#include <gtest/gtest.h>

namespace saletest {
namespace {

TEST(PaymentDeferral, BasisIsTheMessageAndTheDateYearFirst) {
  const QString prefix = shell::MessageTable().mess(3, 72);
  EXPECT_EQ(sale::paymentDeferralBasis(prefix, QDate(2024, 3, 15)), QStringLiteral("Оплатить до 2024.03.15"));
  // Single-digit days and months keep their zeros, so the basis sorts and reads the same way every time.
  EXPECT_EQ(sale::paymentDeferralBasis(prefix, QDate(2025, 1, 2)), QStringLiteral("Оплатить до 2025.01.02"));
}

TEST(PaymentDeferral, InvalidDateGivesNoBasis) {
  EXPECT_EQ(sale::paymentDeferralBasis(QStringLiteral("Оплатить до "), QDate()), std::nullopt);
}

}  // namespace
}  // namespace saletest
