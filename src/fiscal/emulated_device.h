// EmulatedDevice: the base of our driver emulators: member table, tape of sets and calls, paper file, script hooks.
#pragma once

#include "fiscal/device_object.h"
#include "fiscal/devices.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

namespace fiscal {

// Appends lines to a text file of the device folder, UTF-8, made when missing.
// A file grown past `limit` bytes is first moved to "<file>.1" (replacing an
// older one), so a shop's tape and paper never fill the disk.
inline constexpr qint64 kDeviceFileLimit = 10'000'000;

// The result every emulated driver gives while its device is not connected.
inline constexpr int kNoLink = -1;
void appendLines(const QString& path, const QStringList& lines, qint64 limit = kDeviceFileLimit);

// A device file kept open for appending, as appendLines writes it. Each
// append first looks whether the name still holds the file it has open (a
// file moved aside by another object, or removed, is opened anew).
class AppendedFile {
 public:
  explicit AppendedFile(QString path, qint64 limit = kDeviceFileLimit) : path_(std::move(path)), limit_(limit) {}
  void append(const QByteArray& bytes);

 private:
  QString path_;
  qint64 limit_;
  QFile file_;
  quint64 device_ = 0;
  quint64 inode_ = 0;
};

// The base of the emulators. Each declares its members once with their
// usual spelling; the callers' spelling is matched whatever its case. Every
// property set and every call goes on the tape (`<unit>.tape.jsonl`, one
// JSON object per line: the device, "set" with the value or "call" with the
// arguments and the result). The sets before a call go on the tape with it,
// under its time and in one write: a receipt's item is a dozen sets and
// one call.
class EmulatedDevice : public DeviceObject {
 public:
  EmulatedDevice(Devices& devices, const QString& progId, QString unit);
  ~EmulatedDevice() override;

  QStringList memberNames() const override { return properties_.keys() + methods_.keys(); }

 protected:
  void declareProperties(std::initializer_list<const char*> names);
  void declareMethods(std::initializer_list<const char*> names);

  // What a read of a declared property answers; the default is the value last set.
  virtual QVariant readProperty(const QString& name);
  // A property was set (already stored).
  virtual void propertySet(const QString& /*name*/, const QVariant& /*value*/) {}
  // Runs a declared method.
  virtual QVariant perform(const QString& name, const QVariantList& arguments) = 0;

  QVariant value(const QString& name, const QVariant& fallback = {}) const;
  void store(const QString& name, const QVariant& value) { values_.insert(name, value); }

  // The script's failure for this call of the member, counted.
  std::optional<ScriptedFailure> scripted(const QString& name) { return devices_.script().takeFailure(name); }
  Devices& devices() { return devices_; }
  const QString& unit() const { return unit_; }
  void note(const QString& op, const QString& name, const QVariant& detail, const QVariant& result = {});

 private:
  QByteArray pendingSets(const QString& time);
  bool put(const QString& member, const QVariant& value) final;
  std::optional<QVariant> read(const QString& member) final;
  std::optional<QVariant> invoke(const QString& member, const QVariantList& arguments) final;

  Devices& devices_;
  QString unit_;
  // The tape stays open between notes: a long receipt writes a dozen of them per line.
  AppendedFile tape_;
  std::vector<std::pair<QString, QVariant>> sets_;  // noted since the last call, not yet on the tape
  QHash<QString, QString> properties_;              // lower case -> usual spelling
  QHash<QString, QString> methods_;
  QHash<QString, QVariant> values_;  // by usual spelling
};

}  // namespace fiscal
