// Tf_klava_raschod2 and Tf_klava_raschod: the sale window's hot-key help and its picture of the keys.
#pragma once

#include "shell/ui/form_base.h"

#include <QStringList>
#include <array>
#include <functional>

namespace sale {

// The picture of the sale window's keys, against the primary screen's right edge.
class Tf_klava_raschod : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_klava_raschod(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;

  // Right edge on the screen's right edge, 20 pixels below the main window's top.
  void place(int screenWidth, int mainWindowTop);
};

// "Горячие клавиши при продаже": the keys of the sale window in words (F1 in
// the entry line), and a button that shows them as a picture.
class Tf_klava_raschod2 : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kTextCount = 18;
  explicit Tf_klava_raschod2(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  // The help's lines, top to bottom, as the seller reads them.
  static const QStringList& hotKeyTexts();

  std::array<shell::TLabel*, kTextCount> StaticText{};  // StaticText1 .. StaticText18
  shell::TSpeedButton* SpeedButton1 = nullptr;          // "Показать картинку"

  // Set by the start-up: the picture window, the main window's top and the
  // way back to the sale's entry line. An empty one does nothing.
  std::function<Tf_klava_raschod*()> pictureWindow;
  std::function<int()> mainWindowTop;
  std::function<void()> backToSale;

  // Shows the picture window beside the help; the seller goes on typing in
  // the entry line.
  void SpeedButton1Click();
};

}  // namespace sale
