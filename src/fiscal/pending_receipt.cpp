/*
 * Keeps a small JSON note about a receipt on disk and asks the configured register where it
 * stands. documentsBeforeReceipt gives the count the note can carry, to be compared later with
 * registerDocumentCount. Every question goes through registerPosition, which uses a driver object
 * of its own and turns a driver error into no answer. cancelOpenReceipt asks the same way first,
 * then links anew to cancel.
 */
#include "fiscal/pending_receipt.h"

#include "shell/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace fiscal {

namespace {

enum class Family { None, First, SecondOlder, SecondNewer };

// checkfr is not looked at, so the register is asked even with it off. atol_10 counts only within
// fr_type 1: with fr_type 0 the answer is First either way.
Family familyOf(const shell::Settings& s) {
  if (s.fr_type == 0) return Family::First;
  if (s.fr_type == 1) return s.atol_10 ? Family::SecondNewer : Family::SecondOlder;
  return Family::None;
}

// The newer driver's status: its document count and whether a receipt is open.
RegisterPosition newerPosition(DeviceObject& drv) {
  RegisterPosition position;
  // Without a link the position stays unanswered; the caller closes the object in either case.
  if (drv.call(QStringLiteral("open")).toInt() != 0) return position;
  drv.call(QStringLiteral("setParam"),
           {drv.get(QStringLiteral("LIBFPTR_PARAM_DATA_TYPE")), drv.get(QStringLiteral("LIBFPTR_DT_STATUS"))});
  // The values are read only after a successful query. Otherwise the optional ones stay empty,
  // which is not the same as a count of 0.
  if (drv.call(QStringLiteral("queryData")).toInt() == 0) {
    position.answered = true;
    position.documents =
        drv.call(QStringLiteral("getParamInt"), {drv.get(QStringLiteral("LIBFPTR_PARAM_DOCUMENT_NUMBER"))}).toInt();
    position.receipts =
        drv.call(QStringLiteral("getParamInt"), {drv.get(QStringLiteral("LIBFPTR_PARAM_RECEIPT_NUMBER"))}).toInt();
    position.receiptOpen =
        drv.call(QStringLiteral("getParamInt"), {drv.get(QStringLiteral("LIBFPTR_PARAM_RECEIPT_TYPE"))}).toInt() != 0;
    // 0 closed, 1 open, 2 open and expired.
    position.shiftOpen =
        drv.call(QStringLiteral("getParamInt"), {drv.get(QStringLiteral("LIBFPTR_PARAM_SHIFT_STATE"))}).toInt() != 0;
  }
  return position;
}

}  // namespace

QString pendingReceiptPath(const Devices& devices) { return devices.filePath(QStringLiteral("pending_receipt.json")); }

QString writePendingReceipt(const Devices& devices, const PendingReceipt& note) {
  const QString path = pendingReceiptPath(devices);
  // The folder may not exist yet when the first note is written.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QJsonObject object{{QStringLiteral("kind"), note.kind},
                     {QStringLiteral("number"), note.number},
                     {QStringLiteral("amount"), note.amount},
                     {QStringLiteral("printed"), note.printed},
                     {QStringLiteral("fiscalNumber"), note.fiscalNumber}};
  if (!note.replaces.isEmpty()) object.insert(QStringLiteral("replaces"), note.replaces);
  if (note.documentsBefore) object.insert(QStringLiteral("documentsBefore"), *note.documentsBefore);
  return shell::writeWholeFile(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<PendingReceipt> readPendingReceipt(const Devices& devices) {
  QFile file(pendingReceiptPath(devices));
  if (!file.exists()) return std::nullopt;
  PendingReceipt note;
  // A note that cannot be opened still exists, so it comes back blank rather than as none. Broken
  // JSON ends the same way: it parses to an empty object, and the fields get their defaults.
  if (!file.open(QIODevice::ReadOnly)) return note;
  const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
  note.kind = object.value(QStringLiteral("kind")).toString();
  note.number = object.value(QStringLiteral("number")).toString().trimmed();
  note.replaces = object.value(QStringLiteral("replaces")).toString().trimmed();
  note.amount = object.value(QStringLiteral("amount")).toString();
  note.printed = object.value(QStringLiteral("printed")).toBool();
  note.fiscalNumber = object.value(QStringLiteral("fiscalNumber")).toString();
  // A missing key has to stay none, because toInt alone would turn it into 0, which is a valid
  // count.
  if (object.contains(QStringLiteral("documentsBefore")))
    note.documentsBefore = object.value(QStringLiteral("documentsBefore")).toInt();
  return note;
}

void clearPendingReceipt(const Devices& devices) { QFile::remove(pendingReceiptPath(devices)); }

namespace {

// As registerPosition; a driver's DeviceError passes.
RegisterPosition askRegister(FiscalContext& context) {
  RegisterPosition position;
  switch (familyOf(context.settings())) {
    case Family::SecondNewer: {
      auto drv = context.devices.create(QStringLiteral("AddIn.Fptr10"));
      position = newerPosition(*drv);
      drv->call(QStringLiteral("close"));
      break;
    }
    case Family::First: {
      auto drv = context.devices.create(QStringLiteral("Addin.DrvFR"));
      // A password that is no number throws here, and registerPosition then reports no answer.
      drv->set(QStringLiteral("Password"), passwordNumber(context.registerSettings().E_pass_kas));
      // The status is asked only once Connect has answered 0. For this family documents, receipts
      // and shiftOpen stay empty even when it answers.
      if (drv->call(QStringLiteral("Connect")).toInt() == 0 && drv->call(QStringLiteral("GetECRStatus")).toInt() == 0) {
        position.answered = true;
        position.receiptOpen = drv->get(QStringLiteral("ECRMode")).toInt() == kFirstFamilyReceiptOpen;
      }
      drv->call(QStringLiteral("Disconnect"));
      break;
    }
    case Family::SecondOlder: {
      auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
      drv->set(QStringLiteral("DeviceEnabled"), 1);
      // No result code is looked at for this driver: it counts as answered unless a call throws.
      position.answered = true;
      position.receiptOpen = drv->get(QStringLiteral("CheckState")).toInt() != 0;
      drv->set(QStringLiteral("DeviceEnabled"), 0);
      break;
    }
    case Family::None:
      break;
  }
  return position;
}

}  // namespace

RegisterPosition registerPosition(FiscalContext& context) {
  try {
    return askRegister(context);
  } catch (const DeviceError&) {
    return {};
  }
}

std::optional<int> registerDocumentCount(FiscalContext& context) {
  // Checked first, so that the other families' drivers are not opened for a count they do not
  // give.
  if (familyOf(context.settings()) != Family::SecondNewer) return std::nullopt;
  return registerPosition(context).documents;
}

std::optional<int> documentsBeforeReceipt(FiscalContext& context) {
  if (familyOf(context.settings()) != Family::SecondNewer) return std::nullopt;
  const RegisterPosition position = registerPosition(context);
  if (!position.documents) return std::nullopt;
  // With 41 documents and an open shift the result is 41, and the receipt becomes document 42.
  // With the shift closed it is 42: the opening takes 42 and the receipt 43, so a count of 42 does
  // not pass for a printed receipt.
  return *position.documents + (position.shiftOpen.value_or(true) ? 0 : 1);
}

bool cancelOpenReceipt(FiscalContext& context) {
  // The caller gets the same false for no open receipt, no answer and a failed cancel.
  if (!registerPosition(context).receiptOpen) return false;
  try {
    switch (familyOf(context.settings())) {
      case Family::SecondNewer: {
        auto drv = context.devices.create(QStringLiteral("AddIn.Fptr10"));
        drv->call(QStringLiteral("open"));
        // The cancel's own result decides the answer; it is kept so that the link can be closed
        // before returning.
        const bool cancelled = drv->call(QStringLiteral("cancelReceipt")).toInt() == 0;
        drv->call(QStringLiteral("close"));
        return cancelled;
      }
      case Family::First: {
        auto drv = context.devices.create(QStringLiteral("Addin.DrvFR"));
        drv->set(QStringLiteral("Password"), passwordNumber(context.registerSettings().E_pass_kas));
        drv->call(QStringLiteral("Connect"));
        const bool cancelled = drv->call(QStringLiteral("CancelCheck")).toInt() == 0;
        drv->call(QStringLiteral("Disconnect"));
        return cancelled;
      }
      case Family::SecondOlder: {
        auto drv = context.devices.create(QStringLiteral("AddIn.FprnM45"));
        drv->set(QStringLiteral("DeviceEnabled"), 1);
        const bool cancelled = drv->call(QStringLiteral("CancelCheck")).toInt() == 0;
        drv->set(QStringLiteral("DeviceEnabled"), 0);
        return cancelled;
      }
      case Family::None:
        break;
    }
  } catch (const DeviceError&) {
    // Not cancelled: the caller says the receipt may still be open.
  }
  return false;
}

}  // namespace fiscal
