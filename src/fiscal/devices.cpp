#include "fiscal/devices.h"

#include "fiscal/first_family_driver.h"
#include "fiscal/scale_drivers.h"
#include "fiscal/second_family_drivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fiscal {

Devices::Devices(DeviceEnvironment environment) : environment_(std::move(environment)) {
  if (!environment_.folder.isEmpty() && !environment_.folder.endsWith(QLatin1Char('/')))
    environment_.folder += QLatin1Char('/');
  registerDriver(QStringLiteral("Addin.DrvFR"), [](Devices& devices, const QString& progId) {
    return std::make_unique<FirstFamilyDriver>(devices, progId);
  });
  registerDriver(QStringLiteral("AddIn.FprnM45"), [](Devices& devices, const QString& progId) {
    return std::make_unique<SecondFamilyOlderDriver>(devices, progId);
  });
  registerDriver(QStringLiteral("AddIn.Fptr10"), [](Devices& devices, const QString& progId) {
    return std::make_unique<SecondFamilyNewerDriver>(devices, progId);
  });
  registerDriver(QStringLiteral("Addin.Scale45"), [](Devices& devices, const QString& progId) {
    return std::make_unique<WeighingModuleScale>(devices, progId);
  });
  registerDriver(QStringLiteral("MercuryCom.M315Drv1C"), [](Devices& devices, const QString& progId) {
    return std::make_unique<OpenCloseScale>(devices, progId);
  });
  registerDriver(QStringLiteral("APScale.APScale"),
                 [](Devices& devices, const QString& progId) { return std::make_unique<PortScale>(devices, progId); });
}

void Devices::registerDriver(const QString& progId, Creator creator) {
  creators_.insert(progId.toLower(), std::move(creator));
}

std::shared_ptr<DeviceObject> Devices::create(const QString& progId) {
  const auto found = creators_.constFind(progId.toLower());
  if (found == creators_.constEnd())
    throw DeviceError(QStringLiteral("Драйвер «%1» не установлен: объект не создан").arg(progId));
  script();  // a damaged script stops the operation before the device is touched
  return std::shared_ptr<DeviceObject>(found.value()(*this, progId));
}

QDateTime Devices::now() const { return environment_.clock ? environment_.clock() : QDateTime::currentDateTime(); }

QString Devices::filePath(const QString& name) const { return environment_.folder + name; }

QString Devices::scriptPath() const {
  if (!environment_.scriptPath.isEmpty()) return environment_.scriptPath;
  const QString named = qEnvironmentVariable("DERADO7RE_DEVICE_SCRIPT");
  if (!named.isEmpty()) return named;
  return filePath(QStringLiteral("script.txt"));
}

DeviceScript& Devices::script() {
  const QString path = scriptPath();
  QByteArray text;
  QFile file(path);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly))
      throw DeviceError(QStringLiteral("Файл сценария устройств %1 не читается: %2").arg(path, file.errorString()));
    text = file.readAll();
  }
  if (!scriptRead_ || text != scriptText_) {
    scriptRead_ = false;
    script_.parse(QString::fromUtf8(text), QFileInfo(path).fileName());
    scriptText_ = text;
    scriptRead_ = true;
  }
  return script_;
}

}  // namespace fiscal
