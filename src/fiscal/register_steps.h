// The steps the register families' receipts and reports share: a text line on the paper, no taxes on an item, the
// window handle, the newer driver's object and its status query.
#pragma once

#include <QString>
#include <QtGlobal>

namespace fiscal {

class DeviceObject;
struct FiscalContext;

// A text line on the first family's paper: StringForPrinting, then PrintString.
void printFirstFamilyText(DeviceObject& driver, const QString& text);
// A text line on the older second-family driver's paper: Caption, then
// PrintString; the call's result code.
int printOlderDriverText(DeviceObject& driver, const QString& text);
// No taxes on the first family's next item or closing: Tax1 to Tax4 at 0.
void clearFirstFamilyTaxes(DeviceObject& driver);
// The main window's handle for the older driver's ApplicationHandle; 0
// without a main window.
qintptr registerWindowHandle(const FiscalContext& context);

// A new object of the newer driver, kept as the register's current one
// (fptr10_obj) for the steps that follow.
DeviceObject& newNewerDriver(FiscalContext& context);
// The newer driver's status asked for (data type LIBFPTR_DT_STATUS);
// queryData's result is the caller's to examine.
void queryNewerStatus(DeviceObject& driver);

}  // namespace fiscal
