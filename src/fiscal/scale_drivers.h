// The three cashier-scale drivers, emulated: the weighing module, the open/close driver and the port driver.
#pragma once

#include "fiscal/emulated_device.h"

namespace fiscal {

// Each answers the weight the device script names ("weight 1.234"), or
// nothing on its scale when the script names none. Their tape is the unit
// "scales" of the device folder.

// "Addin." + module name: `DeviceEnabled`, `ResultCode`, `ReadWeight`, `Weight`.
class WeighingModuleScale : public EmulatedDevice {
 public:
  WeighingModuleScale(Devices& devices, const QString& progId);

 protected:
  QVariant readProperty(const QString& name) override;
  void propertySet(const QString& name, const QVariant& value) override;
  QVariant perform(const QString& name, const QVariantList& arguments) override;

 private:
  bool enabled_ = false;
  int resultCode_ = 0;
  double weight_ = 0;
};

// `open`, `GetWeight` (the weight as a number), `Close`.
class OpenCloseScale : public EmulatedDevice {
 public:
  OpenCloseScale(Devices& devices, const QString& progId);

 protected:
  QVariant perform(const QString& name, const QVariantList& arguments) override;

 private:
  bool opened_ = false;
};

// `connect(port)`, `data` (a text: the weight, or "E..." for an error), `Disconnect`.
class PortScale : public EmulatedDevice {
 public:
  PortScale(Devices& devices, const QString& progId);

 protected:
  QVariant readProperty(const QString& name) override;
  QVariant perform(const QString& name, const QVariantList& arguments) override;

 private:
  QString port_;
};

}  // namespace fiscal
