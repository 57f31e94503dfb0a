/*
 * Matches a caller's member name against the tables a derived driver declared, keeps the property
 * values and writes a tape of what was done. put stores a value, notes it and then lets the driver
 * react; invoke runs the driver's method first and then notes the call with its result. note holds
 * sets back in sets_ until a call comes, and pendingSets puts them ahead of that call's line in a
 * single append. The members must be declared before use, since an undeclared name is answered as
 * not found.
 */
#include "fiscal/emulated_device.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

namespace fiscal {

void appendLines(const QString& path, const QStringList& lines, qint64 limit) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  // A missing file has size 0 and is not moved. The size is tested before the write, so a file can
  // pass the limit by one batch of lines.
  if (QFileInfo(path).size() > limit) {
    const QString older = path + QStringLiteral(".1");
    // QFile::rename does not replace an existing file, so the older copy has to go first.
    QFile::remove(older);
    QFile::rename(path, older);
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
    throw DeviceError(QStringLiteral("Файл устройства %1 не записывается: %2").arg(path, file.errorString()));
  QByteArray bytes;
  for (const QString& line : lines) bytes += (line + QLatin1Char('\n')).toUtf8();
  // A full disk is the device's failure, never a line taken.
  if (file.write(bytes) != bytes.size() || !file.flush())
    throw DeviceError(QStringLiteral("Файл устройства %1 не записывается: %2").arg(path, file.errorString()));
}

void AppendedFile::append(const QByteArray& bytes) {
  struct stat named {};
  const QByteArray name = QFile::encodeName(path_);
  const bool exists = ::stat(name.constData(), &named) == 0;
  // Device and inode together identify a file whatever its name. After another object has moved
  // the tape aside, the open handle still points at the moved file, and without this test the
  // lines would go on into the ".1" copy.
  const bool same = exists && file_.isOpen() && static_cast<quint64>(named.st_dev) == device_ &&
                    static_cast<quint64>(named.st_ino) == inode_;
  if (!same || named.st_size > limit_) {
    file_.close();
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (exists && named.st_size > limit_) {
      const QString older = path_ + QStringLiteral(".1");
      QFile::remove(older);
      QFile::rename(path_, older);
    }
    file_.setFileName(path_);
    struct stat opened {};
    // Append mode puts each write at the file's current end, also when several objects have it
    // open. Unbuffered, the count that write returns is what the system took, so no flush is
    // needed.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
        ::fstat(file_.handle(), &opened) != 0) {
      // Taken before close, which clears the error text.
      const QString why = file_.errorString();
      file_.close();
      throw DeviceError(QStringLiteral("Файл устройства %1 не записывается: %2").arg(path_, why));
    }
    // The numbers come from the open handle, not from the name: if the name is given to another
    // file meanwhile, the next append sees the difference.
    device_ = static_cast<quint64>(opened.st_dev);
    inode_ = static_cast<quint64>(opened.st_ino);
  }
  if (file_.write(bytes) != bytes.size())
    throw DeviceError(QStringLiteral("Файл устройства %1 не записывается: %2").arg(path_, file_.errorString()));
}

EmulatedDevice::EmulatedDevice(Devices& devices, const QString& progId, QString unit)
    : DeviceObject(progId),
      devices_(devices),
      unit_(std::move(unit)),
      tape_(devices_.filePath(unit_ + QStringLiteral(".tape.jsonl"))) {}

EmulatedDevice::~EmulatedDevice() {
  // The sets after the last call: a tape that cannot take them has already
  // said so at the calls.
  try {
    // These lines carry the time of destruction, as no call came to lend them its own. devices_ is
    // still used here, so it must outlive this object. An exception leaving a destructor would end
    // the program, hence the catch.
    if (!sets_.empty()) tape_.append(pendingSets(devices_.now().toString(Qt::ISODateWithMs)));
  } catch (const DeviceError&) {
  }
}

void EmulatedDevice::declareProperties(std::initializer_list<const char*> names) {
  for (const char* name : names) properties_.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(name));
}

void EmulatedDevice::declareMethods(std::initializer_list<const char*> names) {
  for (const char* name : names) methods_.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(name));
}

// The name must have its declared spelling, since values_ is not searched by lower case. The
// fallback serves a property that was not set; one set to an empty value returns that empty value.
QVariant EmulatedDevice::value(const QString& name, const QVariant& fallback) const {
  return values_.value(name, fallback);
}

QVariant EmulatedDevice::readProperty(const QString& name) { return values_.value(name); }

namespace {

// JSON text, as QJsonDocument writes it compactly, written straight into
// `out`: a receipt's item puts a dozen lines on the tape, and building a
// JSON document for each cost more than the item's own database work.
void writeJsonString(QByteArray& out, QStringView text) {
  out += '"';
  const QByteArray utf8 = text.toUtf8();
  for (const char c : utf8) {
    // Bytes of a Cyrillic letter are 0x80 and above. As signed char they would be negative and
    // fall into the control-character branches; unsigned, they pass through unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u >= 0x20) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\b') {
      out += "\\b";
    } else if (c == '\f') {
      out += "\\f";
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 0xf];
    }
  }
  out += '"';
}

void writeJson(QByteArray& out, const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
      out += "null";
      return;
    case QMetaType::Bool:
      out += v.toBool() ? "true" : "false";
      return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
      // Each type listed here fits a signed 64-bit number; unsigned 64-bit values are left to the
      // default branch.
      out += QByteArray::number(v.toLongLong());
      return;
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      // JSON has no infinity or NaN, so these become null. The shortest form that reads back as
      // the same double keeps 0.1 as 0.1.
      out += qIsFinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
      return;
    }
    case QMetaType::QString:
      writeJsonString(out, v.toString());
      return;
    case QMetaType::QByteArray: {
      // The bytes as numbers, one each.
      out += '[';
      const QByteArray bytes = v.toByteArray();
      for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ',';
        out += QByteArray::number(static_cast<unsigned char>(bytes[i]));
      }
      out += ']';
      return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      out += '[';
      bool first = true;
      for (const QVariant& item : v.toList()) {
        if (!first) out += ',';
        first = false;
        writeJson(out, item);
      }
      out += ']';
      return;
    }
    default: {
      // Anything else as the JSON classes give it.
      const QByteArray wrapped = QJsonDocument(QJsonArray{QJsonValue::fromVariant(v)}).toJson(QJsonDocument::Compact);
      // A JSON document holds an array or an object at its top, so the value was wrapped in an
      // array; the outer brackets are cut off again, [5] giving 5.
      out += wrapped.mid(1, wrapped.size() - 2);
    }
  }
}

// One line of the tape; its keys in the order QJsonDocument gives them.
void writeTapeLine(QByteArray& out, const QString& time, const QString& device, QStringView op, const QString& name,
                   const QVariant& detail, const QVariant& result) {
  // The keys run alphabetically, which is why "args" stands before "device" and "value" after
  // "time".
  const bool set = op == u"set";
  out += '{';
  if (!set) {
    out += "\"args\":";
    writeJson(out, detail);
    out += ',';
  }
  out += "\"device\":";
  writeJsonString(out, device);
  out += ",\"member\":";
  writeJsonString(out, name);
  out += ",\"op\":";
  writeJsonString(out, op);
  if (!set) {
    out += ",\"result\":";
    writeJson(out, result);
  }
  out += ",\"time\":";
  writeJsonString(out, time);
  if (set) {
    out += ",\"value\":";
    writeJson(out, detail);
  }
  out += "}\n";
}

}  // namespace

// The sets noted since the last call, as tape lines of the given time.
QByteArray EmulatedDevice::pendingSets(const QString& time) {
  QByteArray lines;
  for (const auto& [name, value] : sets_) writeTapeLine(lines, time, progId(), u"set", name, value, {});
  sets_.clear();
  return lines;
}

// A set goes on the tape with the next call, under the call's time: the
// clock read and written once per call, not once per property.
void EmulatedDevice::note(const QString& op, const QString& name, const QVariant& detail, const QVariant& result) {
  if (op == u"set") {
    sets_.emplace_back(name, detail);
    return;
  }
  const QString time = devices_.now().toString(Qt::ISODateWithMs);
  // The sets come first, so the tape reads in the order things happened, and one append keeps them
  // together with their call.
  QByteArray lines = pendingSets(time);
  writeTapeLine(lines, time, progId(), op, name, detail, result);
  tape_.append(lines);
}

bool EmulatedDevice::put(const QString& member, const QVariant& value) {
  const auto found = properties_.constFind(member.toLower());
  if (found == properties_.constEnd()) return false;
  // Stored before propertySet runs, so the driver's reaction already reads the new value through
  // value().
  values_.insert(found.value(), value);
  note(QStringLiteral("set"), found.value(), value);
  propertySet(found.value(), value);
  return true;
}

std::optional<QVariant> EmulatedDevice::read(const QString& member) {
  const auto found = properties_.constFind(member.toLower());
  if (found == properties_.constEnd()) return std::nullopt;
  return readProperty(found.value());
}

std::optional<QVariant> EmulatedDevice::invoke(const QString& member, const QVariantList& arguments) {
  const auto found = methods_.constFind(member.toLower());
  if (found == methods_.constEnd()) return std::nullopt;
  // The result belongs on the tape line, so the method runs before the note. If it throws, no call
  // line is written and the sets noted so far wait for the next call.
  const QVariant result = perform(found.value(), arguments);
  note(QStringLiteral("call"), found.value(), QVariant(arguments), result);
  return result;
}

}  // namespace fiscal
