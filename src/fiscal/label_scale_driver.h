// LabelScaleDriver: the emulated label-printing scale reached over the network, which keeps the PLUs it receives.
#pragma once

#include "fiscal/emulated_device.h"

namespace fiscal {

// The network label scale's object: `IP`, `Port`, `Type`, then `Open`,
// `ClearPluAndMsg`, per goods item `initdata`, the `plu...` properties and
// `SendPLU`, and `close`. Each method answers 0, or a code (also in
// `resultcode`) when the scale refuses or the device script fails it. The
// tape is the unit "labelscales"; the PLUs the scale holds are
// "labelscales.plu.jsonl", one JSON object per PLU, emptied by ClearPluAndMsg.
class LabelScaleDriver : public EmulatedDevice {
 public:
  LabelScaleDriver(Devices& devices, const QString& progId);

  static constexpr int kNotOpen = 1;
  static constexpr int kNoLink = 2;

 protected:
  QVariant readProperty(const QString& name) override;
  QVariant perform(const QString& name, const QVariantList& arguments) override;

 private:
  QVariant fail(const QString& name, int code);
  QString pluFile();

  bool opened_ = false;
  int resultCode_ = 0;
};

}  // namespace fiscal
