// TF_in, "Вход в программу": the log-in window; picks a user of the users file and checks the password.
#pragma once

#include "admin/users_file.h"
#include "shell/ui/form_base.h"

#include <functional>
#include <vector>

namespace shell {
class ShellServices;
}

namespace admin {

// What the users file allows at start-up, for the main window to apply.
struct UsersFileState {
  QString message;            // to show once the main window is up; empty when all is well
  bool loginEnabled = true;   // m_login
  bool usersEnabled = false;  // m_users: open before anyone logs in (no administrator can)
};

// "Вход в программу": picks a user of the users file, checks the password and
// sets who works in this run. The main menu is the main window's business: it
// applies the rights, Label4 and the timers when loggedIn() comes.
class TF_in : public shell::FormBase {
  Q_OBJECT

 public:
  TF_in(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TComboBox* ComboBox1 = nullptr;  // login + role text, one entry per user
  shell::TComboBox* ComboBox2 = nullptr;  // hidden, parallel: passwords
  shell::TComboBox* ComboBox3 = nullptr;  // hidden, parallel: full names
  shell::TComboBox* ComboBox4 = nullptr;  // hidden, parallel: cashier numbers
  shell::TEdit* Edit1 = nullptr;          // password: one "*" per typed character
  shell::TSpeedButton* SpeedButton1 = nullptr;

  // The users as read at creation; later changes count from the next start.
  const UsersFileState& usersFileState() const { return usersFileState_; }

  // The log-in; Enter in the password field runs it too.
  void SpeedButton1Click();
  // The opener's part: the focus on the user list, the password emptied.
  void clearPassword();

  // The fiscal register's shift check of a successful log-in, run with the
  // database connected and the setting checkfr on. It shows its own
  // messages, starts vbs_Timer and sets smena_open; it never stops the log-in.
  std::function<void()> checkFiscalShift;

 signals:
  // The session holds the new rights, user and cashier; the window is hidden.
  void loggedIn();
  // A wrong password was typed; the session is as it was.
  void loginFailed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UsersFileState loadUsers();
  bool Edit1KeyDown(int key, const QString& text);
  bool ComboBox1KeyDown(int key);
  QString mess(int page, int number) const;

  shell::ShellServices& services_;
  std::vector<UserRecord> users_;
  UsersFileState usersFileState_;
};

}  // namespace admin
