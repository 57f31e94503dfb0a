// The repricing act's data: the listed goods with their old and new prices written into FCOMMENT.
#pragma once

#include "pricing/repricing_document.h"
#include "pricing/repricing_posting.h"
#include "reports/report.h"
#include "shell/db.h"
#include "shell/message_table.h"

#include <QHash>

namespace stock {

// The act's source "SQL_nn": every catalogue column of the goods the list
// names (codes neither empty nor "0"), by key, with FCOMMENT reading
// "Было =<old>,стало=<new>;Было =<old>,стало=<new>" for the retail and the
// purchase price. Old prices are those `oldPrices` kept from the last
// posting, else the present ones; nothing is written. Throws shell::DbError.
reports::DataSource repricingActSource(shell::Db& db, const shell::MessageTable& messages,
                                       const RepricingDocument& document, const QHash<int, OldPrices>& oldPrices);

// The template of the act, beside the program.
inline constexpr char kRepricingActTemplate[] = "forms\\pricechange.lrf";

}  // namespace stock
