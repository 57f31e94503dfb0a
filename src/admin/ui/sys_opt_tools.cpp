// Tf_sys's tools: the database list and switch, the settings copy, the service buttons and the device tests.
#include "admin/database_list.h"
#include "admin/database_switch.h"
#include "admin/service_tools.h"
#include "admin/settings_copy.h"
#include "admin/ui/sys_opt.h"
#include "fiscal/device_services.h"
#include "fiscal/first_family_driver.h"
#include "fiscal/register_emulation.h"
#include "fiscal/second_family_drivers.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/ui/dialog_texts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>

namespace admin {

namespace {

// Our emulators have no settings dialog of a vendor: theirs tells where the
// register keeps its files and how it stands.
QString emulatorProperties(fiscal::DeviceObject& driver, fiscal::Devices& devices) {
  // The type of the driver gives the name under which its state is kept. A driver of another type
  // leaves the name empty and gets an empty text, which SpeedButton44Click takes as a sign to show
  // no box.
  QString unit;
  if (dynamic_cast<fiscal::FirstFamilyDriver*>(&driver)) unit = QStringLiteral("register1");
  if (dynamic_cast<fiscal::SecondFamilyOlderDriver*>(&driver)) unit = QStringLiteral("register2");
  if (unit.isEmpty()) return {};
  QString text = QStringLiteral("Эмулятор ККМ «%1»\nПапка устройства: %2").arg(driver.progId(), devices.folder());
  // The heading with the folder is built before the state is read, so a failed read still gives
  // the operator the folder, followed by the error.
  try {
    const fiscal::RegisterState state = fiscal::RegisterEmulation(devices, unit).state();
    text += state.shiftOpen ? QStringLiteral("\nСмена № %1 открыта %2")
                                  .arg(state.shiftNumber)
                                  .arg(state.shiftOpenedAt.toString(QStringLiteral("dd.MM.yyyy hh:mm")))
                            : QStringLiteral("\nСмена закрыта (последняя № %1)").arg(state.shiftNumber);
    text += state.receiptOpen ? QStringLiteral("\nЧек открыт") : QStringLiteral("\nЧек не открыт");
    // Sales and returns count together: 3 sales and 1 return are shown as 4 receipts.
    text += QStringLiteral("\nЧеков в смене: %1").arg(state.salesCount + state.returnsCount);
  } catch (const fiscal::DeviceError& error) {
    text += QStringLiteral("\nСостояние не прочитано: ") + error.message();
  }
  return text;
}

}  // namespace

void Tf_sys::wireTools() {
  // The result is used unchecked by onClick, so the buttons named below must exist before this
  // runs.
  auto button = [this](const char* name) { return component<QAbstractButton>(QString::fromLatin1(name)); };
  auto onClick = [&](const char* name, void (Tf_sys::*handler)()) {
    connect(button(name), &QAbstractButton::clicked, this, handler);
  };
  // Emitted for a row chosen by the operator and for one set by code, so the name field follows
  // both.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &Tf_sys::ComboBox1Change);
  onClick("SpeedButton5", &Tf_sys::SpeedButton5Click);
  onClick("SpeedButton7", &Tf_sys::SpeedButton7Click);
  onClick("SpeedButton12", &Tf_sys::SpeedButton12Click);
  onClick("SpeedButton11", &Tf_sys::SpeedButton11Click);
  onClick("Button2", &Tf_sys::Button2Click);
  onClick("SpeedButton44", &Tf_sys::SpeedButton44Click);
  onClick("BitBtn2", &Tf_sys::BitBtn2Click);
  onClick("Button7", &Tf_sys::Button7Click);
  onClick("SpeedButton28", &Tf_sys::SpeedButton28Click);
  onClick("Button4", &Tf_sys::Button4Click);
  onClick("Button5", &Tf_sys::Button5Click);
  onClick("SpeedButton10", &Tf_sys::SpeedButton10Click);
  onClick("SpeedButton6", &Tf_sys::SpeedButton6Click);
  // Both stay disabled until their action is set. The wiring therefore has to come before
  // setRestoreAction and setTrimmingAction, or it would switch off a button they had enabled.
  button("SpeedButton10")->setEnabled(false);
  button("SpeedButton6")->setEnabled(false);
}

bool Tf_sys::confirm(const QString& caption, const QString& text, bool yesNo) {
  if (yesNo) return shell::askYesNo(this, caption, text) == shell::Answer::Yes;
  // Cancel is the default button, so a hasty Enter does not confirm. Closing the box also counts
  // as a refusal.
  return QMessageBox::question(this, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
         QMessageBox::Ok;
}

void Tf_sys::setRestoreAction(std::function<void(const QString& backupFile)> restore) {
  // Tested before the move on the next line, which may leave the argument empty. An empty action
  // disables the button again.
  component<QAbstractButton>(u"SpeedButton10")->setEnabled(static_cast<bool>(restore));
  restore_ = std::move(restore);
}

void Tf_sys::setTrimmingAction(std::function<void(const QPoint& topLeft)> openTrimming) {
  component<QAbstractButton>(u"SpeedButton6")->setEnabled(static_cast<bool>(openTrimming));
  openTrimming_ = std::move(openTrimming);
}

// ---- The database list -------------------------------------------------------

void Tf_sys::ComboBox1Change() { component<QLineEdit>(u"Edit31")->setText(ComboBox1->currentText()); }

void Tf_sys::refreshDatabaseNames() {
  const QStringList names = DatabaseList::names();
  // Renames existing rows and neither adds nor removes any, so the chosen row stays chosen. With 5
  // rows and 3 names the last 2 rows keep their text.
  for (int entry = 0; entry < ComboBox1->count() && entry < names.size(); ++entry)
    ComboBox1->setItemText(entry, names[entry]);
}

void Tf_sys::SpeedButton5Click() {
  const int position = ComboBox1->currentIndex();
  // With no row chosen there is no entry to write.
  if (position < 0) return;
  const shell::Settings& settings = services_.settings;
  const QString name = component<QLineEdit>(u"Edit31")->text();
  // The path, the host and the name come from the fields as typed, while the firms and warehouses
  // come from the settings in memory. A warehouse or firm thus belongs to the entry only once it
  // is in the settings.
  const DatabaseEntry entry{component<QLineEdit>(u"Edit39")->text(),
                            component<QLineEdit>(u"Edit13")->text(),
                            name,
                            settings.firm,
                            settings.firm2,
                            settings.sklad,
                            settings.sklad2};
  QString error;
  // A failed write leaves the list on the screen as it was. After a good one the names are read
  // again from the list's own storage.
  if (!DatabaseList::write(position, entry, DatabaseList::path(), &error)) {
    say(error);
    return;
  }
  ComboBox1->setItemText(position, name);
  refreshDatabaseNames();
  ComboBox1->setEnabled(true);
  say(QStringLiteral("ОК"));
}

void Tf_sys::SpeedButton7Click() {
  const int position = ComboBox1->currentIndex();
  if (position < 0) return;
  // The entry is read from the stored list and not from the fields, so edits not yet written by
  // SpeedButton5Click take no part in the switch.
  const DatabaseEntry entry = DatabaseList::entry(position);
  const DatabaseSwitch result = switchDatabase(services_, entry);
  // On failure the window is not refilled, and the operator sees the reason under the general
  // message.
  if (!result.ok) {
    say(services_.messages.mess(39, 7) + QStringLiteral("\n") + result.error);
    return;
  }
  ComboBox1->setItemText(position, entry.BDN);
  // The refill comes first and the three fields after it, so that the path and host of the chosen
  // entry have the last word over what the filling wrote.
  sys_init();
  component<QLineEdit>(u"e_folder_db")->setText(entry.DataBaseNameL);
  component<QLineEdit>(u"Edit39")->setText(entry.DataBaseNameL);
  component<QLineEdit>(u"Edit13")->setText(entry.HostName);
}

// ---- The settings copy -------------------------------------------------------

void Tf_sys::SpeedButton12Click() {
  // The source is the settings file, so changes that are still only in the window or in memory are
  // not in the copy.
  const SettingsCopyResult result = copySettingsToTable(services_.db(), services_.iniPath());
  say(result.ok ? services_.messages.mess(39, 18) : result.error);
}

void Tf_sys::SpeedButton11Click() {
  // The restore writes over the settings file, hence the question with Cancel as its default.
  if (!confirm(QStringLiteral(":"), services_.messages.mess(39, 17), false)) return;
  const SettingsCopyResult result = restoreSettingsFromTable(services_.db(), services_.iniPath());
  // Lets waiting events, such as repaints, run before the result is shown.
  QCoreApplication::processEvents();
  say(result.ok ? services_.messages.mess(39, 19)
                : services_.messages.mess(39, 20) + QStringLiteral("\n") + result.error);
}

// ---- Devices -----------------------------------------------------------------

void Tf_sys::Button2Click() {
  // Without the hook there are no devices to test, and the button does nothing at all, not even
  // the first message.
  if (!hooks.fiscalContext) return;
  say(QStringLiteral("TEST."));
  fiscal::FiscalContext context = hooks.fiscalContext();
  // The module saved last, not the one now chosen in the list.
  say(fiscal::vesi_x(context, services_.settings.vesi_modul));
}

void Tf_sys::SpeedButton44Click() {
  const int family = services_.settings.fr_type;
  // Two register families, 0 and 1, have a driver with a properties dialog here. Any other type
  // ends without a message.
  if ((family != 0 && family != 1) || !hooks.fiscalContext) return;
  const QString typed = component<QLineEdit>(u"E_pass_adm")->text();
  bool number = false;
  // Outer spaces are allowed, but the rest must be a whole number: " 30 " gives 30, while an empty
  // field or "30a" stops with the message. The text comes from the field, so an edited password
  // can be tried before it is saved.
  const int password = typed.trimmed().toInt(&number);
  if (!number) {
    say(QStringLiteral("Пароль администратора ККМ должен быть числом: «%1»").arg(typed));
    return;
  }
  fiscal::FiscalContext context = hooks.fiscalContext();
  // Creating the driver, setting its properties and calling it can each fail with a DeviceError;
  // one handler shows the message for all of them.
  try {
    const std::shared_ptr<fiscal::DeviceObject> driver =
        context.devices.create(family == 0 ? QStringLiteral("Addin.DRvFR") : QStringLiteral("AddIn.FPrnM45"));
    // The handle goes to the driver of family 1 before its dialog is opened. Without the hook it
    // is 0.
    if (family == 1)
      driver->set(QStringLiteral("ApplicationHandle"),
                  QVariant::fromValue<qulonglong>(hooks.mainWindowHandle ? hooks.mainWindowHandle() : 0));
    driver->set(QStringLiteral("Password"), password);
    driver->call(QStringLiteral("ShowProperties"));
    // Filled for the emulators alone; after a driver of another type the text is empty and no
    // second box follows.
    const QString properties = emulatorProperties(*driver, context.devices);
    if (!properties.isEmpty()) QMessageBox::information(this, QStringLiteral("Свойства драйвера ККМ"), properties);
  } catch (const fiscal::DeviceError& error) {
    say(error.message());
  }
}

// ---- Service buttons -----------------------------------------------------------

void Tf_sys::BitBtn2Click() {
  if (!confirm(QStringLiteral("Пакетное изменение размера предела скидки в процентах"),
               QStringLiteral("Вы уверены? Продолжим?"), true))
    return;
  // The limit is the number now in the spin box, whether or not it has been saved.
  const ServiceResult result = setDiscountLimitForAll(services_, component<QSpinBox>(u"SpinEdit9")->value());
  say(result.ok ? QStringLiteral("Выполнено") : result.error);
}

void Tf_sys::Button7Click() {
  // The queue is cleared only after a Yes. Success is silent and a failure shows its error.
  if (!confirm(services_.messages.mess(39, 31), services_.messages.mess(39, 30), true)) return;
  const ServiceResult result = clearPrintQueue(services_.db());
  if (!result.ok) say(result.error);
}

void Tf_sys::SpeedButton28Click() {
  // The text is read before the question, so the number confirmed is the one used. The question
  // shows it trimmed, while setGoodsCounter gets it as typed.
  const QString typed = component<QLineEdit>(u"Edit8")->text();
  if (!confirm(QStringLiteral("Счетчик кода товара"),
               QStringLiteral("Установить счетчик кода товара на %1?").arg(typed.trimmed()), false))
    return;
  const ServiceResult result = setGoodsCounter(services_.db(), typed);
  if (!result.ok) say(result.error);
}

void Tf_sys::Button4Click() {
  // Points the path field at the working database in the program folder and turns the demo switch
  // off in memory. Nothing is connected anew here; the label is refreshed because it depends on
  // the switch.
  component<QLineEdit>(u"e_folder_db")->setText(shell::programFolder() + QStringLiteral("derado7re.fdb"));
  services_.settings.demo = false;
  if (hooks.refreshDateLabel) hooks.refreshDateLabel();
}

void Tf_sys::Button5Click() {
  // The counterpart of Button4Click, with the demo database and the switch turned on.
  component<QLineEdit>(u"e_folder_db")->setText(shell::programFolder() + QStringLiteral("derado7re_demo.fdb"));
  services_.settings.demo = true;
  if (hooks.refreshDateLabel) hooks.refreshDateLabel();
}

// ---- Restore and trimming ------------------------------------------------------

void Tf_sys::SpeedButton10Click() {
  // A blank Edit32 stops the restore before any message or dialog.
  if (component<QLineEdit>(u"Edit32")->text().trimmed().isEmpty()) return;
  say(services_.messages.mess(39, 12) + services_.settings.ArchFolder);
  auto* dialog = component<shell::TOpenDialog>(u"OpenDialog5");
  // The archive folder may be written relative to the program, so it is resolved before the dialog
  // gets it.
  dialog->setInitialDir(shell::resolveProgramPath(services_.settings.ArchFolder));
  std::optional<QString> chosen;
  if (dialogs.openFile)
    chosen = dialogs.openFile(*dialog);
  else if (dialog->execute())
    chosen = dialog->fileName();
  // A cancelled choice is answered with a message, unlike in pick, where it passes silently.
  if (!chosen || chosen->isEmpty()) {
    say(services_.messages.mess(39, 11));
    return;
  }
  // The question comes after the file is known and just before the restore, so a No leaves
  // everything untouched.
  if (!confirm(services_.messages.mess(39, 9), services_.messages.mess(39, 10), true)) return;
  if (restore_) restore_(*chosen);
}

void Tf_sys::SpeedButton6Click() {
  // The trimming window opens 50 pixels below the top left corner of the main window: a corner at
  // (100, 80) gives (100, 130). Without the hook this window's own position is the base.
  const QPoint main = hooks.mainTopLeft ? hooks.mainTopLeft() : pos();
  if (openTrimming_) openTrimming_(QPoint(main.x(), main.y() + 50));
}

}  // namespace admin
