// The basis text the payment deferral writes into a sale: "pay by" and the chosen date.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace sale {

// `prefix` (the message "Оплатить до ") followed by the date as "yyyy.MM.dd".
// No text for an invalid date: an emptied or mistyped date field must not
// leave a pay-by basis without its date.
std::optional<QString> paymentDeferralBasis(const QString& prefix, const QDate& date);

}  // namespace sale
