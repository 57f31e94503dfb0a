/*
 * Keeps the table of driver creators and hands out driver objects by name. It also owns the device
 * script, which it reads again from disk on each request but parses only when the bytes have
 * changed. The two meet in create, which refreshes the script before making a driver, and in
 * knownMember, which makes one object of each registered driver to learn which member names a
 * script may use.
 */
#include "fiscal/devices.h"

#include "fiscal/first_family_driver.h"
#include "fiscal/label_scale_driver.h"
#include "fiscal/scale_drivers.h"
#include "fiscal/second_family_drivers.h"

#include "shell/code_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace fiscal {

Devices::Devices(DeviceEnvironment environment) : environment_(std::move(environment)) {
  // filePath simply joins folder and name, so the slash must be there. An empty folder stays
  // empty, which leaves names relative to the current directory instead of the root.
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
  registerDriver(QStringLiteral("CAScentre_DLL_printScale.Scale"), [](Devices& devices, const QString& progId) {
    return std::make_unique<LabelScaleDriver>(devices, progId);
  });
}

void Devices::registerDriver(const QString& progId, Creator creator) {
  // Lower-case keys make lookup ignore case, and registering a name again replaces its creator.
  creators_.insert(progId.toLower(), std::move(creator));
  // The cached member names came from the earlier set of drivers; dropping them makes the next
  // knownMember call collect them again.
  members_.reset();
}

bool Devices::knownMember(const QString& member) {
  if (!members_) {
    // The set is filled once and kept until another driver is registered. It exists before the
    // loop starts, so a driver that adds no names still leaves a usable set.
    members_.emplace();
    // An object of each driver tells its members; creating one touches no
    // device and reads no file.
    for (auto it = creators_.cbegin(); it != creators_.cend(); ++it) {
      try {
        const std::unique_ptr<DeviceObject> object = it.value()(*this, it.key());
        for (const QString& name : object->memberNames()) members_->insert(name);
      } catch (const std::exception&) {
        // A driver that cannot be made names nothing.
      }
    }
  }
  return members_->contains(member);
}

std::shared_ptr<DeviceObject> Devices::create(const QString& progId) {
  const auto found = creators_.constFind(progId.toLower());
  if (found == creators_.constEnd())
    throw DeviceError(QStringLiteral("Драйвер «%1» не установлен: объект не создан").arg(progId));
  script();  // a damaged script stops the operation before the device is touched
  // The driver gets the name as the caller spelled it, so messages built from progId show that
  // spelling.
  return std::shared_ptr<DeviceObject>(found.value()(*this, progId));
}

QDateTime Devices::now() const { return environment_.clock ? environment_.clock() : QDateTime::currentDateTime(); }

QString Devices::filePath(const QString& name) const { return environment_.folder + name; }

QString Devices::scriptPath() const {
  // The path set in the environment object wins over the environment variable, and script.txt in
  // the device folder is the last resort.
  if (!environment_.scriptPath.isEmpty()) return environment_.scriptPath;
  const QString named = qEnvironmentVariable("DERADO7RE_DEVICE_SCRIPT");
  if (!named.isEmpty()) return named;
  return filePath(QStringLiteral("script.txt"));
}

DeviceScript& Devices::script() {
  const QString path = scriptPath();
  QByteArray text;
  QFile file(path);
  // A missing file is treated as an empty script, so deleting it while the program runs drops the
  // rules at the next request.
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly))
      throw DeviceError(QStringLiteral("Файл сценария устройств %1 не читается: %2").arg(path, file.errorString()));
    text = file.readAll();
  }
  // Parsing resets the call counts, so unchanged text must not be parsed again: a rule for the
  // second call would otherwise never see a count of 2. Raw bytes are compared, so even an edited
  // comment restarts the counting.
  if (!scriptRead_ || text != scriptText_) {
    // If parse throws, this stays false and the next request parses the same text again, so a
    // damaged script keeps raising its error instead of being used half read.
    scriptRead_ = false;
    // A script typed in a Windows editor may come in its Cyrillic code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (utf8.hasError()) decoded = shell::decodeWindows1251(text);
    // knownMember creates driver objects while the script is being parsed, which works only as
    // long as their constructors do not ask for the script themselves.
    script_.parse(decoded, QFileInfo(path).fileName(), [this](const QString& member) { return knownMember(member); });
    scriptText_ = text;
    scriptRead_ = true;
  }
  return script_;
}

}  // namespace fiscal
