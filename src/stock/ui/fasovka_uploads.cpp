// Tf_fasovka's upload commands: the window chooses the goods, the core writes them.

#include "stock/network_scale_upload.h"
#include "stock/scale_uploads.h"
#include "stock/ui/fasovka.h"

#include "shell/db.h"
#include "shell/program_folder.h"

#include <QStorageInfo>

namespace stock {

namespace {

const QString kScaleManagerSource = QStringLiteral("Base_mdb");

// A null QChar means that no separator is configured, and the point is used then. The product file
// and the scale manager uploads below take their separator from here.
QChar separatorOf(const shell::Settings& settings) {
  return settings.mydelimitter.isNull() ? QChar(u'.') : settings.mydelimitter;
}

}  // namespace

// Every upload command runs through here, and its callable does the reading as well as the
// writing. A database error while the goods are read is therefore told in the same way as a failed
// upload. Warnings are said one by one before the closing message, and an empty closing message is
// not said.
void Tf_fasovka::runUpload(const std::function<UploadResult()>& upload) {
  try {
    const UploadResult result = upload();
    for (const QString& warning : result.warnings) say(warning);
    if (!result.message.isEmpty()) say(result.message);
  } catch (const ScaleUploadError& error) {
    say(error.text());
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_fasovka::SpeedButton10Click() {
  runUpload([this] {
    const std::vector<ScaleGoods> goods = readScaleGoods(services_.db(), ScaleGoodsSet::WeighedOrMarked);
    const QString folder = shell::programFolder();
    UploadResult result =
        writeNetworkProducts(goods, folder + QStringLiteral("Products.csv"), separatorOf(services_.settings));
    // The program is started only after the file is written, because it is handed the written
    // file. A non-empty answer replaces the closing message, while the warnings already collected
    // stay in the result.
    const QString started = startScalesProgram(scalesProgramPath(folder), result.file);
    if (!started.isEmpty()) result.message = started;
    return result;
  });
}

void Tf_fasovka::SpeedButton5Click() {
  runUpload([this] {
    return uploadToScaleManager(kScaleManagerSource, readScaleGoods(services_.db(), goods_->allKeys()),
                                ScaleManagerUpload::Listed, CheckBox1->isChecked(), services_.settings.fas2,
                                separatorOf(services_.settings));
  });
}

void Tf_fasovka::SpeedButton6Click() {
  runUpload([this] {
    // The literal true stands where the other two commands to this scale manager pass CheckBox1,
    // so the box has no effect here.
    return uploadToScaleManager(kScaleManagerSource, readScaleGoods(services_.db(), ScaleGoodsSet::WeighedOrLitres),
                                ScaleManagerUpload::Weighed, true, services_.settings.fas2,
                                separatorOf(services_.settings));
  });
}

void Tf_fasovka::MenuItem4Click() {
  const int fid = currentGoods();
  // Without a selected row the command ends before runUpload, so nothing is written or said.
  if (fid == 0) return;
  runUpload([this, fid] {
    return uploadToScaleManager(kScaleManagerSource, readScaleGoods(services_.db(), QList<qint64>{fid}),
                                ScaleManagerUpload::OneItem, CheckBox1->isChecked(), services_.settings.fas2,
                                separatorOf(services_.settings));
  });
}

void Tf_fasovka::fillDrives() {
  // The removable volumes mounted now; a folder may be typed or chosen besides.
  QStringList drives;
  // A volume has to be writable and mounted under one of three folders: "/media/user/CARD" is
  // listed, "/" and "/home" are not.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (volume.isValid() && volume.isReady() && !volume.isReadOnly() &&
        (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/")) ||
         root.startsWith(QStringLiteral("/mnt/"))))
      drives << root;
  }
  // The text is kept and put back because refilling the list must not lose a folder typed by hand.
  // Signals stay blocked meanwhile, so no slot sees the text in between.
  const QString typed = ComboBox1->currentText();
  ComboBox1->blockSignals(true);
  ComboBox1->setItems(drives);
  ComboBox1->setEditText(typed);
  ComboBox1->blockSignals(false);
}

void Tf_fasovka::SpeedButton11Click() {
  runUpload([this] {
    // The firm is looked up inside the callable, so a database error here is also told by
    // runUpload.
    const QVariant firm = services_.db().scalar(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT = ?"),
                                                {services_.settings.firm});
    const QString card = ComboBox1->currentText().trimmed();
    return writeMemoryCard(readScaleGoods(services_.db(), ScaleGoodsSet::WeighedOrMarked), card, shell::programFolder(),
                           firm.toString(), QDate::currentDate());
  });
}

void Tf_fasovka::SpeedButton12Click() {
  // An unset hook and a hook that returns null end the same way, before any goods are read.
  fiscal::Devices* devices = hooks.devices ? hooks.devices() : nullptr;
  if (!devices) {
    say(QStringLiteral("Not init dll CAScentre_DLL_printScale"));
    return;
  }
  runUpload([this, devices] {
    NetworkScaleSettings settings;
    settings.ip = services_.settings.vesy_ip;
    settings.port = services_.settings.cas_port;
    settings.type = services_.settings.cas_type;
    settings.logo = services_.settingsWindow.DBEdit1;
    return uploadToNetworkScale(*devices, settings, readScaleGoods(services_.db(), ScaleGoodsSet::WeighedOrLitres));
  });
}

void Tf_fasovka::SpeedButton13Click() {
  // An unset hook counts as a cancelled dialog.
  const QString path = hooks.chooseDepartmentFile ? hooks.chooseDepartmentFile() : QString();
  if (path.isEmpty()) return;
  runUpload([this, path] { return writeDepartmentFile(readScaleGoods(services_.db(), ScaleGoodsSet::Weighed), path); });
}

}  // namespace stock
