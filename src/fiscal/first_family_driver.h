// FirstFamilyDriver: our emulator behind the first register family's driver ("Addin.DrvFR").
#pragma once

#include "fiscal/emulated_device.h"
#include "fiscal/register_emulation.h"

namespace fiscal {

// The first family's driver: properties set before the method that uses
// them, methods answering a result code (0 success), `ResultCode` and
// `ResultCodeDescription` telling the last one. Its register is the unit
// "register1" of the device folder.
class FirstFamilyDriver : public EmulatedDevice {
 public:
  FirstFamilyDriver(Devices& devices, const QString& progId);

  // The code and text the driver gives for a refusal.
  static int codeOf(RegisterRefusal refusal);
  static QString textOf(int code);

 protected:
  QVariant readProperty(const QString& name) override;
  QVariant perform(const QString& name, const QVariantList& arguments) override;

 private:
  int run(const QString& name);
  int finish(RegisterRefusal refusal);
  int checkPassword(bool administrator);
  RegisterLine itemFromProperties(bool sumGiven);
  Currency amount(const QString& property) const;

  RegisterEmulation emulation_;
  bool connected_ = false;
  int resultCode_ = 0;
  int ecrMode_ = 4;
};

}  // namespace fiscal
