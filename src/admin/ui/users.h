// Tf_users, "Пользователи": adds, changes and deletes the users of this workplace in the users file.
#pragma once

#include "admin/users_file.h"
#include "shell/ui/form_base.h"

#include <QSpinBox>
#include <vector>

namespace shell {
class ShellServices;
}

namespace admin {

// "Пользователи": adds, changes and deletes the users of this workplace in the
// users file. The log-in list is read at start-up, so changes count from the
// next start.
class Tf_users : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_users(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  // "Добавление нового пользователя"
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TEdit* Edit1 = nullptr;          // login
  shell::TEdit* Edit2 = nullptr;          // password: Latin letters and digits
  shell::TComboBox* ComboBox3 = nullptr;  // category: the five role texts
  shell::TEdit* Edit4 = nullptr;          // full name
  QSpinBox* se_cash1 = nullptr;           // cashier number on the register, 1 to 30
  shell::TSpeedButton* SpeedButton1 = nullptr;
  // "Редактирование. Замена пароля"
  shell::TGroupBox* GroupBox2 = nullptr;
  shell::TComboBox* ComboBox2 = nullptr;  // user
  shell::TLabel* Label9 = nullptr;        // the chosen user
  shell::TEdit* Edit6 = nullptr;          // full name
  QSpinBox* se_cash2 = nullptr;
  shell::TEdit* Edit3 = nullptr;  // new password
  shell::TSpeedButton* SpeedButton3 = nullptr;
  // "Удаление пользователя"
  shell::TGroupBox* GroupBox3 = nullptr;
  shell::TComboBox* ComboBox1 = nullptr;  // user
  shell::TSpeedButton* SpeedButton2 = nullptr;
  // Hidden, parallel to ComboBox2: full names and cashier numbers.
  shell::TComboBox* ComboBox4 = nullptr;
  shell::TComboBox* ComboBox5 = nullptr;
  shell::TLabel* Label10 = nullptr;

  // Refills the user lists from the users file.
  void LoadUsers();
  void SpeedButton1Click();  // add
  void SpeedButton3Click();  // change
  void SpeedButton2Click();  // delete
  // The add group's password filter: true when the character may be typed;
  // any other one is refused with a message.
  bool Klava(QChar key);
  // Fills the change group from the chosen user.
  void ComboBox2CloseUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const UserRecord* chosen(const shell::TComboBox* list) const;
  void report(const UsersFileChange& change);

  shell::ShellServices& services_;
  std::vector<UserRecord> users_;  // as listed in ComboBox1 and ComboBox2
  QStringList shownProblems_;
};

}  // namespace admin
