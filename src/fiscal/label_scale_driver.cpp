/*
 * Plays a label scale for the program: goods data goes into the plu properties, and SendPLU writes
 * them as one JSON object to the file that stands for the scale's memory. A caller opens the link,
 * then for each goods item resets the fields, fills them and sends. Methods other than close can
 * be failed by the device script, and those that need the link are refused until Open has
 * succeeded.
 */
#include "fiscal/label_scale_driver.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace fiscal {

namespace {

// The fields initdata resets and SendPLU writes. The constructor declares the same 27 names, so a
// field added to one list belongs in the other too.
const char* const kPluFields[] = {
    "pluDept",          "pluNumber",     "pluType",          "pluName1",          "pluName2",       "pluStrLogo",
    "pluGroupCode",     "pluItemCode",   "pluFixedPrice",    "pluPrice",          "pluWeightTare",  "pluDatePack",
    "pluTimePack",      "pluDateLife",   "pluTimeLife",      "pluNumberMsg",      "pluTextMessage", "pluNumberLabel",
    "pluNumberBarcode", "pluDateCreate", "pluTextNumber",    "pluLP16logoNumber", "pluSYmbol",      "pluExtPCS",
    "pluExtOrigin",     "pluExtBar2",    "pluExtFixedWeight"};

}  // namespace

LabelScaleDriver::LabelScaleDriver(Devices& devices, const QString& progId)
    : EmulatedDevice(devices, progId, QStringLiteral("labelscales")) {
  declareProperties({"IP", "Port", "Type", "resultcode"});
  declareProperties({"pluDept",       "pluNumber",         "pluType",        "pluName1",         "pluName2",
                     "pluStrLogo",    "pluGroupCode",      "pluItemCode",    "pluFixedPrice",    "pluPrice",
                     "pluWeightTare", "pluDatePack",       "pluTimePack",    "pluDateLife",      "pluTimeLife",
                     "pluNumberMsg",  "pluTextMessage",    "pluNumberLabel", "pluNumberBarcode", "pluDateCreate",
                     "pluTextNumber", "pluLP16logoNumber", "pluSYmbol",      "pluExtPCS",        "pluExtOrigin",
                     "pluExtBar2",    "pluExtFixedWeight"});
  declareMethods({"Open", "ClearPluAndMsg", "initdata", "SendPLU", "close"});
}

QString LabelScaleDriver::pluFile() { return devices().filePath(QStringLiteral("labelscales.plu.jsonl")); }

QVariant LabelScaleDriver::readProperty(const QString& name) {
  if (name == u"resultcode") return resultCode_;
  return EmulatedDevice::readProperty(name);
}

QVariant LabelScaleDriver::fail(const QString& name, int code) {
  resultCode_ = code;
  // A failed Open drops an earlier link as well, while a failure of another method leaves the link
  // as it was.
  if (name == u"Open") opened_ = false;
  return resultCode_;
}

QVariant LabelScaleDriver::perform(const QString& name, const QVariantList& /*arguments*/) {
  // Handled before the script and the open check, so closing succeeds at any time, even twice.
  if (name == u"close") {
    opened_ = false;
    return resultCode_ = 0;
  }
  // A scripted code of 0 would read as success, so it becomes kNoLink: 0 gives 2, while 7 stays 7.
  if (std::optional<ScriptedFailure> failure = scripted(name))
    return fail(name, failure->code != 0 ? failure->code : kNoLink);
  if (name == u"Open") {
    // A scale is reached by an address: none, nothing to open.
    if (value(QStringLiteral("IP")).toString().trimmed().isEmpty()) return fail(name, kNoLink);
    opened_ = true;
    return resultCode_ = 0;
  }
  if (!opened_) return fail(name, kNotOpen);
  if (name == u"initdata") {
    // With every field back at 0, nothing of the previous goods item slips into the next SendPLU.
    for (const char* field : kPluFields) store(QString::fromLatin1(field), 0);
    return resultCode_ = 0;
  }
  if (name == u"ClearPluAndMsg") {
    QFile::remove(pluFile());
    return resultCode_ = 0;
  }
  // SendPLU: the scale keeps the PLU as it stands.
  QJsonObject plu;
  for (const char* field : kPluFields)
    plu.insert(QString::fromLatin1(field), QJsonValue::fromVariant(value(QString::fromLatin1(field))));
  // Compact JSON has no line breaks, which keeps each PLU on one line of the file.
  appendLines(pluFile(), {QString::fromUtf8(QJsonDocument(plu).toJson(QJsonDocument::Compact))});
  return resultCode_ = 0;
}

}  // namespace fiscal
