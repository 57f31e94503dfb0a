// Tf_gal (no title of its own): the goods item's picture, shown and replaced.
#pragma once

#include "shell/ui/form_base.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>

class QLabel;

namespace shell {
class ShellServices;
}

namespace catalog {

// The goods item's picture: shows "images/<code>.jpg" and lets a user of
// rights level 3 or more replace it by another JPEG file.
class Tf_gal : public shell::FormBase {
  Q_OBJECT

 public:
  // Asks for a picture file; an empty text when the user cancels. Tests answer without a dialog.
  using FileChooser = std::function<QString(shell::TOpenDialog& dialog)>;

  Tf_gal(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Открыть изображение"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Записать в папку программы (images)"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // clear and close
  shell::TOpenDialog* OpenDialog1 = nullptr;

  // An opener's showing: the window's code := the trimmed code, the picture
  // loaded when its file exists ("File not found" otherwise when
  // `sayWhenMissing`), the window placed and shown, not modally. A code that
  // cannot name a file is refused with a message and nothing can be stored.
  // True when a picture was shown.
  bool showFor(const QString& goodsCode, QPoint placement, bool sayWhenMissing = true);

  QString galleryCode() const { return galleryCode_; }
  const QImage& picture() const { return picture_; }

  void SpeedButton1Click();  // open a picture file
  void SpeedButton2Click();  // store the shown picture as the item's picture
  void SpeedButton3Click();  // clear and close

  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setPicture(const QImage& image);
  void clearPicture();
  void showScaled();

  shell::ShellServices& services_;
  QString galleryCode_;
  QImage picture_;
  FileChooser chooser_;
};

}  // namespace catalog
