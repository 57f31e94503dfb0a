/*
 * Brings a desk to a known starting state: a filled retail header on the sale, and a register
 * whose settings, session flags and driver agree with each other. The two functions do not depend
 * on one another.
 */
#include "desk_setup.h"

namespace saletest {

void setRetailHeader(sale::SaleDocument& document, const QString& basis, int warehouse) {
  document.setVle(sale::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
  document.setVle(sale::VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
  document.setVle(sale::VleWarehouseKey, QStringLiteral("sklad1"), QString::number(warehouse));
  document.setVle(sale::VleWarehouseName, QStringLiteral("Namesklad1"), QStringLiteral("Основной склад"));
  document.setVle(sale::VleBuyerCode, QStringLiteral("pokup"), QStringLiteral("77"));
  document.setVle(sale::VleBuyerName, QStringLiteral("Namepokup"), QStringLiteral("Покупатель"));
  document.e_osn = basis;
}

// The `newer` flag steers the settings and the driver together: true gives fr_type 1, atol_10 on
// and a shift opened through AddIn.Fptr10, false gives 0, off and Addin.DrvFR. Change both halves
// together, or the shift is opened on a driver the settings do not match.
void useEmulatedRegister(shell::ShellServices& services, fiscal::Devices& devices, fiscal::DeviceState& state,
                         bool newer) {
  shell::Settings& s = services.settings;
  s.checkfr = true;
  s.checkformat = true;
  s.fr_type = newer ? 1 : 0;
  s.atol_10 = newer;
  services.session.smena_open = true;
  state.printfr_flag = true;
  // An open shift is refused quietly: a desk started again finds it open.
  if (newer) {
    auto drv = devices.create(QStringLiteral("AddIn.Fptr10"));
    drv->call(QStringLiteral("open"));
    drv->call(QStringLiteral("openShift"));
  } else {
    auto drv = devices.create(QStringLiteral("Addin.DrvFR"));
    drv->set(QStringLiteral("Password"), 30);
    drv->call(QStringLiteral("Connect"));
    drv->call(QStringLiteral("OpenSession"));
  }
}

}  // namespace saletest
