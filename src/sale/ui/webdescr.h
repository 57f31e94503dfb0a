// Tf_webdescr, "Описание": the goods description with its photo, shown modally from the sale window.
#pragma once

#include "shell/ui/form_base.h"

class QPlainTextEdit;

namespace sale {

class PictureBox;

// The description text of the goods of the current sale line and, when
// there is one, its photo. Closed by its button or by Ctrl+Q in the text
// (the key that opened it from the entry line).
class Tf_webdescr : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kHeightWithPicture = 573;
  static constexpr int kHeightWithoutPicture = 260;

  explicit Tf_webdescr(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  QPlainTextEdit* Memo1 = nullptr;
  PictureBox* Image1 = nullptr;  // proportional, stretched
  shell::TLabel* Label1 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;  // "Закрыть"

  // The text, and for a text that is not empty the photo `picturePath`
  // (its path in Label1; the window taller when the file exists); then shown
  // modally, centred on the screen, until it is closed. A photo that cannot
  // be read leaves the picture empty.
  void showDescription(const QString& text, const QString& picturePath);
  void SpeedButton7Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace sale
