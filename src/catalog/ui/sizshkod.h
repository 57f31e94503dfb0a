// Tf_sizshkod, "Выбор размеров": the size barcodes of one goods item from the ticked sizes.
#pragma once

#include "shell/ui/form_base.h"

#include <QPoint>
#include <QString>
#include <functional>

namespace shell {
class ShellServices;
}

namespace catalog {

// "Выбор размеров": makes the size barcodes of one goods item from the
// ticked sizes of "size_range.txt".
class Tf_sizshkod : public shell::FormBase {
  Q_OBJECT

 public:
  // The services of the neighbouring windows the run calls; the program
  // wires them, tests record them.
  struct Hooks {
    // Binds a barcode to a goods code after the duplicate checks (the extra-barcode window's addshkod).
    std::function<void(const QString& code, const QString& barcode)> addShkod;
    // Puts a goods code on the price-tag list.
    std::function<void(const QString& code)> addToPriceTags;
    // Shows the extra barcodes of the goods item `code` (trimmed) as the
    // card's button does: bound to that item, its rows listed, ready for the
    // next scan.
    std::function<void(const QString& code)> showExtraBarcodes;
  };

  Tf_sizshkod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TLabel* Label1 = nullptr;  // the goods code as the card shows it
  shell::TLabel* Label2 = nullptr;  // the goods name
  shell::TCheckBox* CheckBox1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // " Создать штрихкоды"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // hide

  // The card's size menu: with the setting siz on and "size_range.txt"
  // present the list is read anew (a damaged file is named with its line and
  // leaves the list empty); the labels are set and the window shown at
  // `placement`, not modally.
  void showFor(const QString& codeText, const QString& name, QPoint placement);

  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // Makes and binds the barcodes of the ticked sizes. Every barcode is made
  // before the first is bound, so a size that cannot make one binds nothing.
  void SpeedButton1Click();
  void SpeedButton5Click() { hide(); }

 private:
  shell::ShellServices& services_;
  Hooks hooks_;
};

}  // namespace catalog
