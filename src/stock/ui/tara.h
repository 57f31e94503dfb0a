// Tf_tara, "Операции с тарой": purchases and write-offs of returnable containers, a balance on a date, the purge.
#pragma once

#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>

namespace stock {

class Tf_tara : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_tara(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TGroupBox* GroupBox1;
  shell::TLabel* Label1;
  shell::TEdit* Edit1;
  shell::TLabel* Label2;
  shell::TEdit* Edit2;
  shell::TSpeedButton* SpeedButton1;
  shell::TGroupBox* GroupBox2;
  shell::TLabel* Label3;
  shell::TEdit* Edit3;
  shell::TLabel* Label4;
  shell::TEdit* Edit4;
  shell::TSpeedButton* SpeedButton2;
  shell::TGroupBox* GroupBox3;
  shell::TLabel* Label5;
  shell::TEdit* Edit5;
  shell::TDateEdit* DateEdit3;
  shell::TLabel* Label6;
  shell::TDBEdit* DBEdit1;
  shell::TSpeedButton* SpeedButton3;
  shell::TGroupBox* GroupBox4;
  shell::TDateEdit* DateEdit4;
  shell::TSpeedButton* SpeedButton4;
  shell::TLabel* Label7;

  // Menu_taraClick's part: below rights level 5 nothing happens.
  void openFromMenu(int rights, const QPoint& mainTopLeft);

  void SpeedButton1Click();  // purchase
  void SpeedButton2Click();  // write-off
  void SpeedButton3Click();  // balance on a date
  void SpeedButton4Click();  // purge

  // The purge's question; tests answer it.
  std::function<bool(const QString& text)> confirm;

 private:
  void movement(shell::TEdit* capacity, shell::TEdit* count, int kind);

  shell::ShellServices& services_;
};

}  // namespace stock
