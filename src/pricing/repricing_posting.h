// Posting a repricing list: the repricing log TPCN, the new catalogue prices and the kind-13 ledger rows, as one unit.
#pragma once

#include "pricing/repricing_document.h"
#include "sale/sale_context.h"
#include "shell/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>

namespace stock {

// What the window's header gives the posting.
struct RepricingHeader {
  QDate stockDate;  // the day the stock is counted on
  int warehouse = 0;
  QString firmCode;  // FOBJECT of the window's firm
  QString basis;     // "Основание"
  int key = 0;       // the list's stored header; the posting sets it from the document
};

struct OldPrices {
  shell::Currency retail;
  shell::Currency purchase;
};

enum class RepricingStatus {
  Nothing,       // no lines
  Posted,        // "Проведено"
  PostedBefore,  // the same list was posted already
  Refused,       // bad input: a message, nothing written
  Failed,        // the database refused: rolled back, nothing written
};

struct RepricingResult {
  RepricingStatus status = RepricingStatus::Nothing;
  int rows = 0;      // TPCN rows written
  int attempts = 0;  // transactions needed (2 after one update conflict)
  int line = 0;      // Refused for a line: that line, 1 for the first; 0 otherwise
  // The prices the posted goods had before it, for the act.
  QHash<int, OldPrices> oldPrices;
};

// Called at each named step of the posting with its name; a test throws
// shell::DbError from it to fail that step.
using RepricingProbe = std::function<void(const char* step)>;

// "Провести": every line checked first (a whole goods key naming live goods,
// prices that are numbers from 0 within what the program keeps, a basis that
// fits), else a message and nothing written. Then, in one posting unit: the
// stock of the header's warehouse on its date and the catalogue read once;
// per line a TPCN row, the prices set by FKOD and a kind-13 ledger row; a
// commit retaining and 26/1. Any refusal of the database takes everything
// back and shows 26/2; an update conflict with another desk is retried in a
// new transaction. A list posted already and unchanged is not posted again,
// by this window or by any other that holds the same list: the first posting
// attempt reserves the list's stored header, the posting marks it.
RepricingResult postRepricing(const sale::SaleContext& context, RepricingDocument& document,
                              const RepricingHeader& header, const RepricingProbe& probe = {});

// FSUMZN and FSUMRN: the stock times the price, cut toward zero at the fourth
// decimal; none when it is beyond what the program keeps.
std::optional<shell::Currency> truncatedProduct(shell::Currency stock, shell::Currency price);

}  // namespace stock
