// TF_service, "Спец.сервис": posting checks, the date move of a day's sales, number checks, price and barcode loads.
#pragma once

#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPlainTextEdit>
#include <functional>

namespace admin {

// The questions and the file choice; tests answer them.
struct ServiceDialogs {
  std::function<bool(const QString& caption, const QString& text)> yesNo;
  std::function<QString(shell::TOpenDialog& dialog)> openFile;
};

class TF_service : public shell::FormBase {
  Q_OBJECT

 public:
  TF_service(const shell::FormEnvironment& environment, shell::ShellServices& services, ServiceDialogs dialogs = {},
             QWidget* parent = nullptr);

  shell::TGroupBox* GroupBox1;  // "Коррекция операций"
  shell::TLabel* Label1;
  shell::TDateEdit* DateEdit1;
  shell::TLabel* Label2;
  shell::TDateEdit* DateEdit2;
  QPlainTextEdit* Memo2;
  shell::TGroupBox* GroupBox2;  // "Проверка проведения расхода"
  QPlainTextEdit* Memo1;
  shell::TSpeedButton* SpeedButton1;
  shell::TGroupBox* GroupBox3;  // "Проверка проведения прихода"
  QPlainTextEdit* Memo3;
  shell::TSpeedButton* SpeedButton5;
  shell::TGroupBox* GroupBox4;  // "Изменение даты проведения расхода"
  shell::TComboBox* ComboBox1;
  shell::TSpeedButton* SpeedButton2;
  shell::TEdit* Edit1;
  shell::TLabel* Label3;
  shell::TEdit* Edit2;
  shell::TSpeedButton* SpeedButton3;
  shell::TBitBtn* BitBtn1;
  shell::TGroupBox* GroupBox7;
  shell::TDateEdit* DateEdit5;
  shell::TDateEdit* DateEdit6;
  shell::TBitBtn* BitBtn2;
  shell::TCheckBox* CheckBox1;
  shell::TButton* Button3;
  QPlainTextEdit* Memo4;
  QPlainTextEdit* Memo5;
  shell::TButton* Button1;
  shell::TButton* Button2;
  shell::TOpenDialog* OpenDialog1;
  shell::TSpeedButton* SpeedButton7;

  // Tf_ost's two buttons: placed beside the main window and shown.
  void showFrom(const QPoint& topLeft);

  void SpeedButton1Click();  // sales check
  void SpeedButton5Click();  // purchase check
  void SpeedButton2Click();  // the day's numbers
  void SpeedButton3Click();  // the date move
  void BitBtn1Click();       // period errors (BitBtn2 too)
  void Button3Click();       // number check
  void Button1Click();       // prices from a file
  void Button2Click();       // barcodes from a file
  void SpeedButton7Click();  // close

  // Tests: run just before each tool's commit.
  std::function<void()> beforeCommit;

 private:
  void runCheck(bool sales);
  template <typename Work>
  void guarded(Work work);

  shell::ShellServices& services_;
  ServiceDialogs dialogs_;
};

}  // namespace admin
