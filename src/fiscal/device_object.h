// DeviceObject: a driver object reached by member names, and the error raised for a missing driver or member.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <stdexcept>

namespace fiscal {

// A driver that is not installed, or a member its object lacks: raised in
// the calling operation, as the drivers' own automation errors were.
class DeviceError : public std::runtime_error {
 public:
  explicit DeviceError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// A driver object reached late-bound: properties are set and read and
// methods called by name, the names matched whatever their case (the callers
// spell some of them in other cases). As with automation objects, reading a
// method without arguments calls it, and calling a property reads it.
class DeviceObject {
 public:
  explicit DeviceObject(QString progId) : progId_(std::move(progId)) {}
  virtual ~DeviceObject() = default;
  DeviceObject(const DeviceObject&) = delete;
  DeviceObject& operator=(const DeviceObject&) = delete;

  const QString& progId() const { return progId_; }
  // The members' names in lower case, where the object can tell them (our
  // emulators do); empty otherwise.
  virtual QStringList memberNames() const { return {}; }

  void set(const QString& member, const QVariant& value);
  QVariant get(const QString& member);
  QVariant call(const QString& member, const QVariantList& arguments = {});

 protected:
  // Each takes the member's name in lower case; an object without such a
  // member answers false or nothing.
  virtual bool put(const QString& member, const QVariant& value) = 0;
  virtual std::optional<QVariant> read(const QString& member) = 0;
  virtual std::optional<QVariant> invoke(const QString& member, const QVariantList& arguments) = 0;

 private:
  [[noreturn]] void missing(const QString& member) const;

  QString progId_;
};

}  // namespace fiscal
