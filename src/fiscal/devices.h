// Devices: creates the register, scale and drawer driver objects by their ProgIDs; the emulators stand behind them.
#pragma once

#include "fiscal/device_object.h"
#include "fiscal/device_script.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace fiscal {

// Where the emulators keep their files and what clock they read.
struct DeviceEnvironment {
  QString folder;                    // state, tape and paper files; made when first written
  std::function<QDateTime()> clock;  // empty: the system clock
  QString scriptPath;                // empty: $DERADO7RE_DEVICE_SCRIPT, else <folder>/script.txt
};

// The drivers of the workstation, created by their ProgIDs (matched whatever
// their case), a new object for each request. No vendor driver exists here:
// each ProgID has an emulator of ours (the registers keep their state in a
// file, write a tape of every property set and call and a paper file of what
// they print). A real driver can be registered under its ProgID instead.
class Devices {
 public:
  using Creator = std::function<std::unique_ptr<DeviceObject>(Devices& devices, const QString& progId)>;

  explicit Devices(DeviceEnvironment environment);

  // A new object of the driver; a ProgID nobody registered raises DeviceError.
  std::shared_ptr<DeviceObject> create(const QString& progId);
  void registerDriver(const QString& progId, Creator creator);

  QDateTime now() const;
  const QString& folder() const { return environment_.folder; }
  QString filePath(const QString& name) const;
  QString scriptPath() const;
  // The script as the file now reads (UTF-8, or the Windows Cyrillic code
  // page when it is no UTF-8); read again whenever the file changed, and
  // then its call counts start afresh.
  DeviceScript& script();

 private:
  // Whether one of the emulated drivers has the member (lower case).
  bool knownMember(const QString& member);

  DeviceEnvironment environment_;
  QHash<QString, Creator> creators_;      // by lower-case ProgID
  std::optional<QSet<QString>> members_;  // of every emulated driver, gathered when a script names one
  DeviceScript script_;
  QByteArray scriptText_;
  bool scriptRead_ = false;
};

}  // namespace fiscal
