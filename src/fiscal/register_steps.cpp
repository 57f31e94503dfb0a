/*
 * Each helper drives a register by name, setting properties or parameters first and then making
 * the call that reads them.
 */
#include "fiscal/register_steps.h"

#include "fiscal/device_object.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal_context.h"

namespace fiscal {

void printFirstFamilyText(DeviceObject& driver, const QString& text) {
  driver.set(QStringLiteral("StringForPrinting"), text);
  driver.call(QStringLiteral("PrintString"));
}

int printOlderDriverText(DeviceObject& driver, const QString& text) {
  driver.set(QStringLiteral("Caption"), text);
  return driver.call(QStringLiteral("PrintString")).toInt();
}

void clearFirstFamilyTaxes(DeviceObject& driver) {
  for (int i = 1; i <= 4; ++i) driver.set(QStringLiteral("Tax%1").arg(i), 0);
}

qintptr registerWindowHandle(const FiscalContext& context) {
  // The hook is optional, so it is tested before it is called.
  return context.hooks.mainWindowHandle ? context.hooks.mainWindowHandle() : qintptr(0);
}

DeviceObject& newNewerDriver(FiscalContext& context) {
  // Replaces the object held before; use the returned reference only while fptr10_obj still holds
  // this one.
  context.state.fptr10_obj = context.devices.create(QStringLiteral("AddIn.Fptr10"));
  return *context.state.fptr10_obj;
}

void queryNewerStatus(DeviceObject& driver) {
  // queryData takes no arguments, so the data type must be set beforehand.
  driver.call(QStringLiteral("setParam"),
              {newerConstant(driver, "LIBFPTR_PARAM_DATA_TYPE"), newerConstant(driver, "LIBFPTR_DT_STATUS")});
  driver.call(QStringLiteral("queryData"));
}

}  // namespace fiscal
