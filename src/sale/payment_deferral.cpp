/*
 * Builds a pay-by text with zero-padded month and day, or nothing for an invalid date.
 */
#include "sale/payment_deferral.h"

namespace sale {

std::optional<QString> paymentDeferralBasis(const QString& prefix, const QDate& date) {
  if (!date.isValid()) return std::nullopt;
  return prefix + date.toString(QStringLiteral("yyyy.MM.dd"));
}

}  // namespace sale
