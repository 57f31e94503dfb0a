/*
 * Turns access by member name into the put, read and invoke calls that a concrete driver
 * implements. Names are lowered once here, and a member that neither path knows ends in a
 * DeviceError carrying the caller's own spelling.
 */
#include "fiscal/device_object.h"

namespace fiscal {

DeviceError::DeviceError(const QString& message) : std::runtime_error(message.toStdString()) {}

void DeviceObject::set(const QString& member, const QVariant& value) {
  if (!put(member.toLower(), value)) missing(member);
}

QVariant DeviceObject::get(const QString& member) {
  const QString name = member.toLower();
  if (std::optional<QVariant> value = read(name)) return *value;
  // Reached only when no property has the name, so this read may run a driver method.
  if (std::optional<QVariant> result = invoke(name, {})) return *result;
  missing(member);
}

QVariant DeviceObject::call(const QString& member, const QVariantList& arguments) {
  const QString name = member.toLower();
  if (std::optional<QVariant> result = invoke(name, arguments)) return *result;
  // With arguments there is no fallback: a property called that way is reported as missing.
  if (arguments.isEmpty())
    if (std::optional<QVariant> value = read(name)) return *value;
  missing(member);
}

void DeviceObject::missing(const QString& member) const {
  throw DeviceError(QStringLiteral("Объект «%1» не поддерживает свойство или метод «%2»").arg(progId_, member));
}

}  // namespace fiscal
