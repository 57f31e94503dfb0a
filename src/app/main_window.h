#pragma once

#include "shell/components.h"
#include "shell/db.h"
#include "shell/form_base.h"
#include "shell/settings.h"
#include "shell/shell_services.h"
#include "shell/window_registry.h"

namespace app {

// The main window: a bar with the caption, the date and version labels and
// the state of the connection. It owns the settings, the message table and
// the logs (through ShellServices) and the list of windows.
class TForm1 : public shell::FormBase {
  Q_OBJECT

 public:
  explicit TForm1(shell::Db& db, shell::MessageSink messages = {}, QWidget* parent = nullptr);

  // The creation steps: the program folder, the warning about a missing
  // settings file, Initial, the version label.
  void FormCreate();
  // Reads the settings, connects, applies the language and rotates the logs.
  void Initial();
  // Writes the settings from memory and from the settings window's values,
  // then the language files (savelocal). Initial is the caller's next step.
  bool SaveConst(const shell::SettingsFormValues& form);
  bool SaveConst();  // the values of the settings in memory
  // With `localit` on: the messages file and the missing language templates.
  bool savelocal();

  // Declares a further component of the main window (its menu items are
  // declared by the main menu this way).
  template <class T, class... Arguments>
  T* declare(const QString& name, Arguments&&... arguments) {
    return add<T>(name, std::forward<Arguments>(arguments)...);
  }

  shell::Session& session() { return services_.session; }
  QString mess(int page, int number) const { return services_.messages.mess(page, number); }
  void WriteLog(const QString& a, const QString& b) const { services_.logs.WriteLog(a, b); }
  void WriteLogP(const QString& s) const { services_.logs.WriteLogP(s); }

  shell::Db& db() { return services_.db(); }
  shell::Settings& settings() { return services_.settings; }
  shell::ShellServices& services() { return services_; }
  shell::WindowRegistry& windows() { return windows_; }
  // What every other window gets at its creation: the language switch as the
  // settings hold it and the main window's message sink.
  shell::FormEnvironment formEnvironment() const { return {services_.settings.localit, messages_}; }

  const QString& prog_dir() const { return progDir_; }
  bool decimal_comma() const { return decimalComma_; }
  void setSecondCopy(bool marked) { secondCopy_ = marked; }
  QString connectionStateText() const { return Label1->text(); }

  shell::TLabel* Label5 = nullptr;  // date
  shell::TLabel* Label2 = nullptr;  // version
  shell::TLabel* Label1 = nullptr;  // connection state

 private:
  void say(const QString& text);

  shell::ShellServices services_;
  shell::WindowRegistry windows_;
  shell::MessageSink messages_;
  QString progDir_;
  bool decimalComma_ = false;
  bool secondCopy_ = false;
};

}  // namespace app
