#include "fiscal/scale_drivers.h"

namespace fiscal {

namespace {

// The weight the script names, as text; "0" on an empty scale.
QString scriptedWeight(Devices& devices) { return devices.script().weight().value_or(QStringLiteral("0")); }

// The same as a number for the drivers that answer one. A shop writes its
// weights with a decimal comma as often as with a point: both are read, so
// "1,250" is not taken for an empty scale.
double scriptedNumber(Devices& devices) {
  return scriptedWeight(devices).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

}  // namespace

WeighingModuleScale::WeighingModuleScale(Devices& devices, const QString& progId)
    : EmulatedDevice(devices, progId, QStringLiteral("scales")) {
  declareProperties({"DeviceEnabled", "ResultCode", "Weight"});
  declareMethods({"ReadWeight"});
}

QVariant WeighingModuleScale::readProperty(const QString& name) {
  if (name == u"ResultCode") return resultCode_;
  if (name == u"Weight") return weight_;
  return enabled_;
}

void WeighingModuleScale::propertySet(const QString& name, const QVariant& value) {
  if (name != u"DeviceEnabled") return;
  enabled_ = false;
  resultCode_ = 0;
  if (!value.toBool()) return;
  if (std::optional<ScriptedFailure> failure = scripted(name)) {
    resultCode_ = failure->code != 0 ? failure->code : kNoLink;
    return;
  }
  enabled_ = true;
}

QVariant WeighingModuleScale::perform(const QString& name, const QVariantList& /*arguments*/) {
  if (!enabled_) return resultCode_ = kNoLink;
  if (std::optional<ScriptedFailure> failure = scripted(name))
    return resultCode_ = failure->code != 0 ? failure->code : kNoLink;
  weight_ = scriptedNumber(devices());
  return resultCode_ = 0;
}

OpenCloseScale::OpenCloseScale(Devices& devices, const QString& progId)
    : EmulatedDevice(devices, progId, QStringLiteral("scales")) {
  declareMethods({"open", "GetWeight", "Close"});
}

QVariant OpenCloseScale::perform(const QString& name, const QVariantList& /*arguments*/) {
  if (name == u"Close") {
    opened_ = false;
    return 0;
  }
  if (scripted(name)) {
    if (name == u"open") opened_ = false;
    return name == u"open" ? QVariant(kNoLink) : QVariant(0.0);
  }
  if (name == u"open") {
    opened_ = true;
    return 0;
  }
  return opened_ ? scriptedNumber(devices()) : 0.0;
}

PortScale::PortScale(Devices& devices, const QString& progId)
    : EmulatedDevice(devices, progId, QStringLiteral("scales")) {
  declareProperties({"data"});
  declareMethods({"connect", "Disconnect"});
}

QVariant PortScale::readProperty(const QString& /*name*/) {
  if (scripted(QStringLiteral("data"))) return QStringLiteral("E1");
  return scriptedWeight(devices());
}

QVariant PortScale::perform(const QString& name, const QVariantList& arguments) {
  if (name == u"connect") {
    if (scripted(name)) return kNoLink;
    port_ = arguments.value(0).toString();
    return 0;
  }
  port_.clear();
  return 0;
}

}  // namespace fiscal
