// The second register family's two drivers, emulated: the older ("AddIn.FprnM45") and the newer ("AddIn.Fptr10").
#pragma once

#include "fiscal/emulated_device.h"
#include "fiscal/register_emulation.h"

#include <QHash>

namespace fiscal {

// The older driver: the device taken with `DeviceEnabled`, a mode entered
// with `SetMode` under a password, methods answering a result code (0
// success). Both drivers of the family drive one register, the unit
// "register2" of the device folder.
class SecondFamilyOlderDriver : public EmulatedDevice {
 public:
  SecondFamilyOlderDriver(Devices& devices, const QString& progId);
  static QString textOf(int code);

 protected:
  QVariant readProperty(const QString& name) override;
  void propertySet(const QString& name, const QVariant& value) override;
  QVariant perform(const QString& name, const QVariantList& arguments) override;

 private:
  int run(const QString& name);
  int finish(RegisterRefusal refusal);

  RegisterEmulation emulation_;
  bool enabled_ = false;
  int mode_ = 0;
  int resultCode_ = 0;
};

// The newer driver: named constants read from the object, parameters set
// with `setParam` before each method, settings applied with
// `applySingleSettings`; each method answers 0 or -1 and `errorDescription`
// reads "Ошибок нет" after a success.
class SecondFamilyNewerDriver : public EmulatedDevice {
 public:
  SecondFamilyNewerDriver(Devices& devices, const QString& progId);

  // The named constants and their values.
  static const QHash<QString, QVariant>& constants();
  static int constant(const char* name);

 protected:
  QVariant readProperty(const QString& name) override;
  QVariant perform(const QString& name, const QVariantList& arguments) override;

 private:
  int run(const QString& name, const QVariantList& arguments);
  int act(const QString& name, const QVariantList& arguments);
  int fail(const QString& text);
  int finish(RegisterRefusal refusal);
  QVariant param(const char* name) const;

  RegisterEmulation emulation_;
  bool opened_ = false;
  QHash<QString, QVariant> pendingSettings_;
  int userPassword_ = 30;         // the factory setting until one is applied
  QHash<int, QVariant> params_;   // set before the next method
  QHash<int, QVariant> results_;  // what the last query answered
  int errorCode_ = 0;
  QString errorText_;
};

}  // namespace fiscal
