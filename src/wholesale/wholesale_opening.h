// Opening a new wholesale document from the menu: the header from the settings and the flags reset.
#pragma once

#include "sale/sale_context.h"
#include "wholesale/wholesale_document.h"

#include <QString>

namespace wholesale {

// What the header edits show.
struct OpeningHeader {
  QString e_firm1;  // own firm's short name
  QString e_skl1;   // warehouse name
};

// The manager: the user name up to its first "-"; empty without one.
QString managerName(const QString& userName);

// Menu_optClick without its window part: an empty shipment, basis "____",
// the own firm (firm), warehouse (sklad) and buyer (pokup) in VLE, the
// buyer discount of the own firm, the manager, SpinEdit1 from okrug. The
// client stays as it was. Throws shell::DbError.
OpeningHeader openNewDocument(const sale::SaleContext& context, WholesaleDocument& document);

}  // namespace wholesale
