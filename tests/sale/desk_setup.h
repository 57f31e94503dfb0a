// What a test desk shares with the desk processes of the drills: the retail sale's header and the emulated register.
#pragma once

#include "fiscal/devices.h"
#include "fiscal/fiscal_context.h"
#include "sale/sale_document.h"
#include "shell/shell_services.h"

namespace saletest {

// The new sale as the reset leaves it: own firm 1, warehouse 0 (or another), the retail buyer 77.
void setRetailHeader(sale::SaleDocument& document, const QString& basis, int warehouse = 0);

// The register of the first family (format 1.05) or the second family's
// newer driver, with its shift open and the sales to be printed on it.
void useEmulatedRegister(shell::ShellServices& services, fiscal::Devices& devices, fiscal::DeviceState& state,
                         bool newer);

}  // namespace saletest
