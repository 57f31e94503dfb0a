/*
 * Shows the picture stored for one goods code and lets a user with sufficient rights replace it
 * with a chosen file. showFor fixes the code and loads its stored picture; choosing a file changes
 * only the picture in memory, and the save button writes that picture under the code from the last
 * showFor. Loading and choosing both pass through readPicture and setPicture, which keep the
 * full-size image apart from the scaled copy on screen.
 */
#include "catalog/ui/gallery.h"

#include "catalog/goods_pictures.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace catalog {

namespace {

// Pictures come from anywhere; a file that claims a huge image is not decoded.
constexpr int kMaxPictureSide = 10000;

// The reported size is tested before decoding: 12000 by 500 gives a null image, while 10000 by
// 10000 still goes on to be read. Callers recognise a refusal or a failed read by the null image.
QImage readPicture(const QString& path) {
  QImageReader reader(path);
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) return {};
  return reader.read();
}

}  // namespace

Tf_gal::Tf_gal(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowFlag(Qt::Tool);
  resize(690, 413);
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Открыть изображение"));
  SpeedButton1->setHint(QStringLiteral("Выбор изображения для коллекции"));
  SpeedButton2 =
      add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Записать в папку программы (images)"));
  SpeedButton2->setEnabled(false);
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("X"));
  Image1 = add<QLabel>(QStringLiteral("Image1"));
  Image1->setMinimumSize(667, 360);
  Image1->setAlignment(Qt::AlignCenter);
  OpenDialog1 = add<shell::TOpenDialog>(QStringLiteral("OpenDialog1"), QStringLiteral("JPEG -фото|*.jpg"));

  for (auto* button : {SpeedButton1, SpeedButton2, SpeedButton3}) button->setAutoRaise(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton1);
  buttons->addWidget(SpeedButton2);
  buttons->addStretch();
  buttons->addWidget(SpeedButton3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(Image1, 1);

  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_gal::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_gal::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_gal::SpeedButton3Click);
  chooser_ = shell::chosenFile;
  created();
}

// The window is shown before the checks, so it stays open and empty when one of them fails. True
// means a picture was decoded; `sayWhenMissing` silences only the message about an absent file.
bool Tf_gal::showFor(const QString& goodsCode, QPoint placement, bool sayWhenMissing) {
  galleryCode_ = goodsCode.trimmed();
  // Needed before loading, because showScaled leaves the label untouched for a null picture and
  // the previous item's image would remain.
  clearPicture();
  move(placement);
  show();
  raise();
  const QString problem = pictureCodeProblem(galleryCode_);
  if (!problem.isEmpty()) {
    say(problem);
    return false;
  }
  const QString path = picturePath(shell::programFolder(), galleryCode_);
  if (!QFileInfo::exists(path)) {
    if (sayWhenMissing) say(QStringLiteral("File not found"));
    return false;
  }
  if (const QString outside = pictureLocationProblem(shell::programFolder(), path); !outside.isEmpty()) {
    say(outside);
    return false;
  }
  setPicture(readPicture(path));
  return !picture_.isNull();
}

void Tf_gal::SpeedButton1Click() {
  // An empty name, from a cancelled dialog or an unset chooser_, keeps the current picture, as
  // does a file that cannot be read.
  const QString file = chooser_ ? chooser_(*OpenDialog1) : QString();
  if (!file.isEmpty()) {
    const QImage image = readPicture(file);
    if (image.isNull())
      say(QStringLiteral("Файл %1 не является изображением JPEG.").arg(QDir::toNativeSeparators(file)));
    else
      setPicture(image);
  }
  if (services_.session.rights >= 3) SpeedButton2->setEnabled(true);
}

void Tf_gal::SpeedButton2Click() {
  // The button may have been enabled by an earlier user of the window.
  if (services_.session.rights < 3) return;
  if (picture_.isNull()) {
    say(QStringLiteral("Нет изображения для записи."));
    return;
  }
  // Encoding goes to memory first, so a failed conversion returns before storePicture is called.
  // The source is the full-size picture_, not the scaled copy in the label.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpg");
  if (!writer.write(picture_)) {
    say(QStringLiteral("Изображение не удалось сохранить в формате JPEG: %1").arg(writer.errorString()));
    return;
  }
  const PictureStoreResult stored = storePicture(shell::programFolder(), galleryCode_, bytes);
  say(stored.ok ? QStringLiteral("File=") + QDir::toNativeSeparators(stored.path) : stored.error);
}

// Closing here drops the picture and disables saving, unlike F7, which only hides the window and
// keeps both as they are.
void Tf_gal::SpeedButton3Click() {
  clearPicture();
  SpeedButton2->setEnabled(false);
  hide();
}

void Tf_gal::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F7) {
    hide();
    return;
  }
  FormBase::keyPressEvent(event);
}

void Tf_gal::resizeEvent(QResizeEvent* event) {
  FormBase::resizeEvent(event);
  showScaled();
}

void Tf_gal::setPicture(const QImage& image) {
  picture_ = image;
  showScaled();
}

void Tf_gal::clearPicture() {
  picture_ = QImage();
  Image1->clear();
}

void Tf_gal::showScaled() {
  // Each resize scales again from picture_, so repeated resizing does not degrade the image.
  if (picture_.isNull()) return;
  // Fit inside the frame, never enlarged.
  QImage shown = picture_;
  // With a 667 by 360 label, a 1334 by 500 picture is halved to 667 by 250, the width being the
  // tighter limit.
  if (shown.width() > Image1->width() || shown.height() > Image1->height())
    shown = shown.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Image1->setPixmap(QPixmap::fromImage(shown));
}

}  // namespace catalog
