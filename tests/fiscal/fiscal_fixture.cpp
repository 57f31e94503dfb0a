/*
 * Prepares the folder, settings and devices a fiscal test runs on, then turns the files the
 * emulated registers leave under devices/ back into values to compare. A test chooses the register
 * with useRegister, may open its shift and write a device script, runs the code under test through
 * context, and reads the result with tape, paper and registerState. The clock and message
 * callbacks capture this, so a fixture must stay where it was built.
 */
#include "fiscal_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace fiscaltest {

namespace {

// Arrays become a bare comma list, so args [1212, 4] read 1212,4; fifteen significant digits keep
// 180.9 from showing its binary tail.
QString shown(const QJsonValue& v) {
  if (v.isArray()) {
    QStringList items;
    for (const QJsonValue& item : v.toArray()) items << shown(item);
    return items.join(QLatin1Char(','));
  }
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
  return v.toVariant().toString();
}

}  // namespace

QStringList Tape::steps() const {
  QStringList out;
  for (const QJsonObject& line : lines) {
    const QString member = line.value(QStringLiteral("member")).toString();
    if (line.value(QStringLiteral("op")).toString() == u"set")
      out << QStringLiteral("set %1=%2").arg(member, shown(line.value(QStringLiteral("value"))));
    else
      out << QStringLiteral("call %1(%2) -> %3")
                 .arg(member, shown(line.value(QStringLiteral("args"))), shown(line.value(QStringLiteral("result"))));
  }
  return out;
}

QStringList Tape::only(const QStringList& members) const {
  QStringList wanted;
  for (const QString& m : members) wanted << m.toLower();
  QStringList out;
  // steps() yields one entry per tape line in the same order, which is what lets index i pair a
  // line with its text.
  const QStringList all = steps();
  for (size_t i = 0; i < lines.size(); ++i)
    if (wanted.contains(lines[i].value(QStringLiteral("member")).toString().toLower())) out << all[static_cast<int>(i)];
  return out;
}

int Tape::count(const QString& member) const {
  int n = 0;
  for (const QJsonObject& line : lines)
    if (line.value(QStringLiteral("member")).toString().compare(member, Qt::CaseInsensitive) == 0) ++n;
  return n;
}

FiscalFixture::FiscalFixture()
    : devices(fiscal::DeviceEnvironment{folder.path() + QStringLiteral("devices/"), [this] { return clock; },
                                        folder.path() + QStringLiteral("devices/script.txt")}),
      context{services, devices, state, [this](const QString& text) { said << text; }, {}} {
  services.settingsWindow.E_pass_adm = QStringLiteral("30");
  services.settingsWindow.E_pass_kas = QStringLiteral("1");
}

void FiscalFixture::script(const QString& text) { folder.write(QStringLiteral("devices/script.txt"), text.toUtf8()); }

Tape FiscalFixture::tape(const QString& unit) const {
  Tape tape;
  QFile file(folder.file(QStringLiteral("devices/") + unit + QStringLiteral(".tape.jsonl")));
  // A missing file gives an empty tape, which is how a test sees that nothing reached the
  // register.
  if (!file.open(QIODevice::ReadOnly)) return tape;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) tape.lines.push_back(QJsonDocument::fromJson(line).object());
  return tape;
}

QString FiscalFixture::paper(const QString& unit) const {
  return QString::fromUtf8(folder.read(QStringLiteral("devices/") + unit + QStringLiteral(".paper.txt")));
}

fiscal::RegisterState FiscalFixture::registerState(const QString& unit) {
  return fiscal::RegisterEmulation(devices, unit).state();
}

void FiscalFixture::forgetTapes() {
  QDir dir(folder.file(QStringLiteral("devices")));
  // The patterns do not match script.txt, so a script already written stays in force.
  for (const QString& name : dir.entryList({QStringLiteral("*.tape.jsonl"), QStringLiteral("*.paper.txt")}))
    dir.remove(name);
}

void FiscalFixture::useRegister(int frType, bool atol10, bool checkformat) {
  // Turns checkfr on each time; a test that wants it off must clear it afterwards.
  services.settings.checkfr = true;
  services.settings.fr_type = frType;
  services.settings.atol_10 = atol10;
  services.settings.checkformat = checkformat;
}

void FiscalFixture::openShift(int frType) {
  if (frType == 0) {
    auto drv = devices.create(QStringLiteral("Addin.DrvFR"));
    // The same 30 the constructor stores as E_pass_adm.
    drv->set(QStringLiteral("Password"), 30);
    drv->call(QStringLiteral("Connect"));
    drv->call(QStringLiteral("OpenSession"));
  } else if (frType == 1) {
    auto drv = devices.create(QStringLiteral("AddIn.Fptr10"));
    drv->call(QStringLiteral("open"));
    drv->call(QStringLiteral("openShift"));
  }
  forgetTapes();
}

}  // namespace fiscaltest
