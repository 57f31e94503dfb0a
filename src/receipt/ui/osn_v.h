// Tf_osn_v, "Ввод данных": composes a document's basis text from the supplier's document, its number and date.
#pragma once

#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <functional>

namespace receipt {

// The basis text: text--number--от--date--.
QString basisText(const QString& text, const QString& number, const QString& date);

class Tf_osn_v : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_osn_v(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  shell::TLabel* Label1 = nullptr;
  shell::TLabel* Label2 = nullptr;  // "Текст"
  shell::TEdit* Edit2 = nullptr;
  shell::TLabel* Label3 = nullptr;  // "Номер документа"
  shell::TEdit* Edit1 = nullptr;
  shell::TLabel* Label4 = nullptr;  // "Дата накладной"
  shell::TDateEdit* DateEdit3 = nullptr;
  shell::TBitBtn* BitBtn1 = nullptr;            // "Внести"
  shell::TSpeedButton* SpeedButton4 = nullptr;  // cancel

  // Shows the dialog over the caller's lines; `reset` (a double click on the
  // basis field) empties the number, dates it today and disables "Внести".
  // "Внести" hands the composed text to `accepted`.
  void showFor(QPoint place, bool reset, std::function<void(const QString&)> accepted);
  void BitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QString&)> accepted_;
};

}  // namespace receipt
