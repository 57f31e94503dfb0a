// Tf_sys, "Системные настройки": the settings window with its six tabs, handlers, look-ups and pickers.
#pragma once

#include "admin/settings_form.h"
#include "admin/settings_handlers.h"
#include "catalog/picker_callers.h"
#include "fiscal/fiscal_context.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"
#include "shell/ui/window_registry.h"

#include <QHash>
#include <QPoint>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <optional>

namespace admin {

// What the window asks of the main window.
struct SettingsWindowHooks {
  // SaveConst with the window's values; false when the file was not written
  // (the main window has shown why). Empty: the services' save, its error
  // shown by this window.
  std::function<bool(const shell::SettingsFormValues& form)> saveConst;
  // Initial: the settings read back and the database connected anew. Empty:
  // the services' load.
  std::function<void()> initial;
  std::function<QPoint()> mainTopLeft;
  std::function<void()> showMainWindow;
  // The program's windows: the pickers, the sale's defer button, the windows
  // the save hides.
  shell::WindowRegistry* windows = nullptr;
  // The scales and the register drivers, for the device tests.
  std::function<fiscal::FiscalContext()> fiscalContext;
  // The main window's date label, shown anew after the demo switch changed.
  std::function<void()> refreshDateLabel;
  // The main window's handle, handed to the driver that asks for it.
  std::function<quintptr()> mainWindowHandle;
};

// The file and folder dialogs; tests answer them without a screen. An empty
// answer is a cancelled dialog.
struct SettingsWindowDialogs {
  std::function<std::optional<QString>(shell::TOpenDialog& dialog)> openFile;
  std::function<std::optional<QString>(const QString& startFolder)> selectFolder;
};

// The settings window. Its controls carry the settings in memory: most
// store their setting the moment they change (the handler table), the rest
// are taken by the save. Several are read live by other windows through
// ShellServices::settingsWindow, which the window keeps up to date.
class Tf_sys : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_sys(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_sys() override;

  SettingsWindowHooks hooks;
  SettingsWindowDialogs dialogs;

  QTabWidget* PageControl1 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;   // "Сохранить настройки"
  shell::TSpeedButton* SpeedButton8 = nullptr;   // close
  shell::TComboBox* ComboBox1 = nullptr;         // the database list
  shell::TOpenDialog* OpenDialog3 = nullptr;     // report templates
  shell::TLabel* Label87 = nullptr;              // the forms folder
  QListWidget* FileListBox1 = nullptr;           // the sounds folder
  shell::TSpeedButton* SpeedButton13 = nullptr;  // "Прослушать"

  // Fills every control from the settings in memory, then the look-ups.
  void sys_init();
  // m_systemClick: placed at the main window, shown, the database list's
  // names read, the controls filled.
  void openFromMenu();
  // The save: the settings from the window to the file, read back, the
  // windows that hold old settings hidden. A failed write keeps the window.
  void SpeedButton4Click();
  void SpeedButton8Click();

  // The window's controls as values.
  SettingsForm readForm() const;
  // The buttons of the service and maintenance tools, enabled once an action is set.
  void setServiceAction(const QString& button, std::function<void()> action);
  static const QStringList& serviceButtons();

  // The look-ups.
  void DBEdit1DblClick();
  void DBEdit3DblClick();
  void Edit26DblClick();
  void Edit42Click();
  void DBEdit2DblClick();
  void Edit27DblClick();
  void Edit41Click();
  // A file or folder picker by its button (or double-clicked field).
  void pick(const QString& trigger);
  void Button3Click();  // "?": the stored database password
  void SpeedButton13Click();
  void soundButtonClick(const QString& button);

  // The database list and the settings copy.
  void ComboBox1Change();
  void SpeedButton5Click();
  void SpeedButton7Click();
  void refreshDatabaseNames();
  void SpeedButton12Click();
  void SpeedButton11Click();
  // The service buttons and the device tests.
  void Button2Click();
  void SpeedButton44Click();
  void BitBtn2Click();
  void Button7Click();
  void SpeedButton28Click();
  void Button4Click();
  void Button5Click();
  void SpeedButton10Click();
  void SpeedButton6Click();
  // The restore from a backup file and the trimming window: their buttons
  // are enabled once these are set.
  void setRestoreAction(std::function<void(const QString& backupFile)> restore);
  void setTrimmingAction(std::function<void(const QPoint& topLeft)> openTrimming);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildModesTab();
  void buildTemplatesTab();
  void buildConstantsTab();
  void buildDatabaseTab();
  void buildHardwareTab();
  void buildFtpTab();
  // The first control of the tab in view takes the focus.
  void focusFirstControl();
  void wireHandlers();
  void wirePickers();
  void wireTools();
  // OK/Cancel and Yes/No boxes; true for OK or Yes.
  bool confirm(const QString& caption, const QString& text, bool yesNo);
  void registerCallers();
  void applyStep(const Assignment& step);
  void runHandler(const QString& control, SettingEvent event);
  void publish();
  shell::SettingsFormValues liveValues(const SettingsForm& form) const;
  void hideWindowsAfterSave();
  void listSounds();
  template <class T>
  T* windowOf() const {
    return hooks.windows ? hooks.windows->get<T>() : nullptr;
  }
  // A spin box as a component of the window.
  QSpinBox* spin(const QString& name, int minimum, int maximum, int value);

  shell::ShellServices& services_;
  // What the controls do not hold: the look-ups' rows, a scanner port the
  // spin box cannot show.
  SettingsForm lookups_;
  bool filling_ = false;
  QHash<QString, std::function<void()>> serviceActions_;
  std::function<void(const QString&)> restore_;
  std::function<void(const QPoint&)> openTrimming_;
  QString soundsFolder_;
  std::vector<catalog::PostCallers::Registration> postCallers_;
};

}  // namespace admin
