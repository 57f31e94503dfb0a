/*
 * Drives the settings window through its real controls and checks where each action lands: the
 * settings in memory, the live values other windows read, or the ini file on disk. Each test calls
 * open(), which writes an ini, loads it and builds the window from the result, then clicks, types
 * or calls a handler. Some controls take effect at once and others only on SpeedButton4Click, so
 * many checks are placed on purpose before or after the save. Lookups pass through a second window
 * found in registry_: the trigger leaves a caller code in the session, and the choice made there
 * comes back to the field by that code.
 */
#include "admin/settings_handlers.h"
#include "admin/ui/sys_opt.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "sale/sale_totals.h"
#include "sale/ui/vip_cl.h"
#include "settings_fixture.h"
#include "shell/ini_file.h"
#include "shell/ui/window_registry.h"
#include "support/goods_rows.h"
#include "support/small_disk.h"
#include "support/typing.h"

#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>

using admin::Tf_sys;
using settingstest::SettingsFixture;
using settingstest::shopSettings;

namespace {

class SettingsWindowTest : public SettingsFixture {
 protected:
  // The settings read, then the window created as the start-up creates it.
  Tf_sys& open(const shell::Settings& settings = shopSettings()) {
    // The order matters: the ini must exist before load() reads it, and services_ must hold the
    // loaded settings before the window is built, because tests read field texts straight after
    // open() without calling sys_init().
    writeSettings(settings);
    load();
    window_ = std::make_unique<Tf_sys>(environment(), services_);
    window_->hooks.windows = &registry_;
    return *window_;
  }
  // Messages go into messages_ instead of a dialog, so a test can count and compare them. Other
  // windows built from environment() add to the same list.
  shell::FormEnvironment environment() {
    return {false, [this](const QString& text) { messages_ << text; }};
  }
  template <class T>
  T* field(const char* name) {
    // A missing control is reported by name, but null is still returned, since ASSERT cannot leave
    // a function that returns a value. Callers that use the result directly rely on the name being
    // right.
    T* widget = window_->component<T>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString text(const char* name) { return field<QLineEdit>(name)->text(); }
  // Sends the key straight to the widget and returns once it is handled, so no focus is needed.
  // The event can live on the stack because sendEvent does not take ownership of it.
  void typeKey(QWidget* widget, int key, const QString& typed = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(widget, &press);
  }

  std::unique_ptr<Tf_sys> window_;
  shell::WindowRegistry registry_;
  QStringList messages_;
};

TEST_F(SettingsWindowTest, TabsButtonsAndEveryNamedControl) {
  Tf_sys& window = open();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Системные настройки"));
  QStringList tabs;
  for (int i = 0; i < window.PageControl1->count(); ++i) tabs << window.PageControl1->tabText(i);
  EXPECT_EQ(tabs,
            QStringList({"Режимы", "Шаблоны печати", "Константы", "База данных", "Оборудование", "Интернет (FTP)"}));
  EXPECT_EQ(window.SpeedButton4->text(), QStringLiteral("Сохранить настройки"));

  // Takes the addresses of the two tables so that neither is copied. The null check lets the loop
  // go on to the next box after field() has reported a missing one.
  for (const auto* table : {&admin::modeCheckBoxes(), &admin::otherCheckBoxes()})
    for (const admin::CheckBoxSetting& box : *table)
      if (auto* check = field<QCheckBox>(box.control)) {
        EXPECT_EQ(check->text(), QString::fromUtf8(box.caption));
      }
  // For handlers and pickers only the existence of the named control is checked, which catches a
  // table row whose name matches nothing in the window.
  for (const admin::SettingHandler& handler : admin::settingHandlers())
    EXPECT_NE(window.componentObject(handler.control), nullptr) << handler.control.toStdString();
  for (const admin::PickerRow& row : admin::pickerRows()) {
    EXPECT_NE(window.componentObject(row.trigger), nullptr) << row.trigger.toStdString();
    EXPECT_NE(window.componentObject(row.field), nullptr) << row.field.toStdString();
  }
  // The result is dropped because field() itself holds the expectation: the control must exist and
  // be a line edit.
  for (const admin::KeyFilterField& filtered : admin::keyFilterFields()) field<QLineEdit>(filtered.control);
  // The tools of later work wait for their actions.
  for (const QString& name : Tf_sys::serviceButtons())
    EXPECT_FALSE(window.component<QAbstractButton>(name)->isEnabled()) << name.toStdString();
  // An empty action is enough, as it is the assignment that enables the button, not what the
  // action does.
  window.setServiceAction(QStringLiteral("SpeedButton2"), [] {});
  EXPECT_TRUE(window.component<QAbstractButton>(u"SpeedButton2")->isEnabled());
}

// Opened from the menu, the window's focus is in its first control, where
// Tab and the keys work at once, not on the page that scrolls them.
TEST_F(SettingsWindowTest, OpensWithTheFocusInTheFirstControl) {
  Tf_sys& window = open();
  window.openFromMenu();
  // Runs the event loop for a moment so that the events queued by showing the window are handled
  // before the focus is read.
  QTest::qWait(20);
  // Hidden boxes stay in the table but cannot take the focus, so the expected control is the first
  // one not marked hidden.
  const auto shown = std::find_if(admin::modeCheckBoxes().begin(), admin::modeCheckBoxes().end(),
                                  [](const admin::CheckBoxSetting& box) { return !box.hidden; });
  ASSERT_NE(shown, admin::modeCheckBoxes().end());
  // focusWidget() gives the child that holds the focus within this window even if the desktop has
  // not made the window active, so the check does not depend on the window manager.
  QWidget* focused = window.focusWidget();
  EXPECT_EQ(focused, field<QCheckBox>(shown->control))
      << (focused ? focused->metaObject()->className() : "no focus") << " "
      << (focused ? focused->objectName().toStdString() : std::string());
}

// A save with no edits must give back the same bytes. The password matters here: its field shows a
// placeholder, and writing that text back would replace the real value in the file.
TEST_F(SettingsWindowTest, UntouchedSaveKeepsTheFileAndHidesTheOpenWindows) {
  shell::Settings settings = shopSettings();
  settings.comport = QStringLiteral("COM12");
  settings.DBpasswd = QStringLiteral("masterkey");
  settings.black_m = false;
  Tf_sys& window = open(settings);
  const QByteArray before = iniBytes();
  catalog::Tf_post post(environment(), services_);
  registry_.add(&post);
  post.show();
  window.show();
  window.SpeedButton4Click();
  EXPECT_EQ(iniBytes().toStdString(), before.toStdString());
  EXPECT_EQ(messages_, QStringList(services_.messages.mess(39, 1)));
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(post.isVisible());
  // registry_ belongs to the fixture and outlives the local post, whose address it was given, so
  // it is replaced by an empty one before post is destroyed.
  registry_ = shell::WindowRegistry();
}

TEST_F(SettingsWindowTest, TickedBoxChangesTheSettingAtOnceAndTheSaveKeepsIt) {
  Tf_sys& window = open();
  // The box has to start unticked, or the click below would clear the setting instead of setting
  // it.
  ASSERT_FALSE(services_.settings.tara);
  field<QCheckBox>("ChBx_tara")->click();
  EXPECT_TRUE(services_.settings.tara);     // before any save
  field<QCheckBox>("Chbx_minus")->click();  // taken by the save only
  window.SpeedButton4Click();
  // Read afresh from disk, so the values come from what the save wrote and not from the settings
  // in memory.
  shell::IniFile ini;
  ini.load(iniPath());
  EXPECT_EQ(ini.value(QStringLiteral("User"), QStringLiteral("tara")), QStringLiteral("1"));
  EXPECT_EQ(ini.value(QStringLiteral("User"), QStringLiteral("minus_ost")), QStringLiteral("0"));
  // Reopened: the stored values again.
  window.sys_init();
  EXPECT_TRUE(field<QCheckBox>("ChBx_tara")->isChecked());
  EXPECT_FALSE(field<QCheckBox>("Chbx_minus")->isChecked());
}

// No save is called here: each change must reach services_ through the control's own signal. One
// control may feed two places, as se_otdel does: 5 becomes the number 5 in settingsWindow and the
// text "5" in settings.sect.
TEST_F(SettingsWindowTest, LiveControlsReachTheReadersWithoutASave) {
  open();
  auto* vat = field<QComboBox>("cb_nds");
  vat->setCurrentIndex(2);
  EXPECT_EQ(sale::vatIndexOf(services_.settingsWindow.cb_nds), 2);
  field<QSpinBox>("SpinEdit8")->setValue(7);
  EXPECT_EQ(services_.settingsWindow.SpinEdit8, 7);
  field<QCheckBox>("chbx_otladka")->click();
  EXPECT_TRUE(services_.settingsWindow.chbx_otladka);
  field<QLineEdit>("Edit48")->setText(QStringLiteral("kassir"));
  EXPECT_EQ(services_.settingsWindow.Edit48, QStringLiteral("kassir"));
  field<QSpinBox>("se_otdel")->setValue(5);
  EXPECT_EQ(services_.settingsWindow.se_otdel, 5);
  EXPECT_EQ(services_.settings.sect, QStringLiteral("5"));
  EXPECT_EQ(services_.settingsWindow.DBEdit1, QStringLiteral("Моя фирма"));
}

// A change in one control must not copy the other fields over the live values. The password is set
// to "7" behind the window's back, so its field still shows older text, and clicking ChBx_kassa
// must leave the "7" alone.
TEST_F(SettingsWindowTest, LogInPasswordsSurviveChangesInTheOpenWindow) {
  Tf_sys& window = open();
  window.show();
  // Another user logs in while the window stands open.
  services_.settingsWindow.E_pass_kas = QStringLiteral("7");
  field<QCheckBox>("ChBx_kassa")->click();
  EXPECT_EQ(services_.settingsWindow.E_pass_kas, QStringLiteral("7"));
  EXPECT_TRUE(services_.settingsWindow.ChBx_kassa);
  // Typed into the field, the password goes live at once.
  auto* cashier = field<QLineEdit>("E_pass_kas");
  cashier->setFocus();
  // Selecting the old text makes the typed "12" replace it; otherwise the digits would be added to
  // what the field already holds.
  cashier->selectAll();
  testsupport::typeText(cashier, QStringLiteral("12"));
  EXPECT_EQ(services_.settingsWindow.E_pass_kas, QStringLiteral("12"));
}

// Ticking one type clears the others, yet a second click on the ticked box leaves none chosen.
// fr_type is 0 both with chbx_strich ticked and with nothing ticked, so the number alone does not
// tell the two states apart.
TEST_F(SettingsWindowTest, RegisterTypesActAsAGroupThatCanBeLeftEmpty) {
  open();  // fr_type 2
  auto* strich = field<QCheckBox>("chbx_strich");
  auto* atol = field<QCheckBox>("chbx_atol");
  auto* file = field<QCheckBox>("chbx_file_obmena");
  EXPECT_TRUE(file->isChecked());
  strich->click();
  EXPECT_EQ(services_.settings.fr_type, 0);
  EXPECT_FALSE(file->isChecked());
  strich->click();
  EXPECT_FALSE(strich->isChecked() || atol->isChecked() || file->isChecked());
  EXPECT_EQ(services_.settings.fr_type, 0);
}

TEST_F(SettingsWindowTest, KeyFiltersByField) {
  open();  // separator ","
  struct Row {
    const char* field;
    const char* typed;
    const char* shown;
  };
  // Filters differ by field. In Edit4 "4a." becomes "40,": the letter turns into 0 and the point
  // into the separator. In E_pass_kas the minus turns into the separator as well. Edit36 drops the
  // letter, so "50x1" gives "501", and e_w_pokup drops the point, so "8.0" gives "80". Edit11
  // keeps its points.
  const Row rows[] = {
      {"Edit4", "4a.", "40,"},   {"E_pass_kas", "1-ж", "1,0"}, {"Edit11", "192.168.0.5", "192.168.0.5"},
      {"Edit36", "50x1", "501"}, {"e_w_pokup", "8.0", "80"},   {"Edit5", "9=", "9,"},
  };
  for (const Row& row : rows) {
    auto* edit = field<QLineEdit>(row.field);
    edit->clear();
    edit->setFocus();
    // The text is typed key by key because the filters act on key presses; setText would go round
    // them.
    testsupport::typeText(edit, QString::fromUtf8(row.typed));
    EXPECT_EQ(edit->text(), QString::fromUtf8(row.shown)) << row.field;
  }
  // Editing keys pass every filter.
  auto* port = field<QLineEdit>("Edit36");
  port->setText(QStringLiteral("5001"));
  // Puts the cursor at the end without selecting, so Backspace takes one character: "5001" becomes
  // "500". Home and Delete then take the first, leaving "00".
  port->end(false);
  typeKey(port, Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(port->text(), QStringLiteral("500"));
  typeKey(port, Qt::Key_Home);
  typeKey(port, Qt::Key_Delete, QStringLiteral("\x7f"));
  EXPECT_EQ(port->text(), QStringLiteral("00"));
  // Typed letters never reach a number setting.
  auto* lineLength = field<QLineEdit>("Edit4");
  const int before = services_.settings.l_strfr;
  // setText skips the key filter and does not emit editingFinished, so the signal is sent by hand.
  // This tests the second barrier: "abc" is no number and the setting keeps its value, while "48"
  // is taken.
  lineLength->setText(QStringLiteral("abc"));
  emit lineLength->editingFinished();
  EXPECT_EQ(services_.settings.l_strfr, before);
  lineLength->setText(QStringLiteral("48"));
  emit lineLength->editingFinished();
  EXPECT_EQ(services_.settings.l_strfr, 48);
}

TEST_F(SettingsWindowTest, PasswordPlaceholderAndQuestionButton) {
  shell::Settings settings = shopSettings();
  settings.DBpasswd = QStringLiteral("masterkey");
  Tf_sys& window = open(settings);
  EXPECT_EQ(text("Edit24"), admin::kHiddenPasswordText);
  // Passwords echo hidden; "?" is the one way to read the database's.
  // The database's, the FTP "Пароль" and the register's two.
  for (const char* name : {"Edit24", "Edit49", "E_pass_adm", "E_pass_kas"})
    EXPECT_EQ(field<QLineEdit>(name)->echoMode(), QLineEdit::Password) << name;
  window.Button3Click();
  EXPECT_EQ(text("Edit24"), QStringLiteral("masterkey"));
  EXPECT_EQ(field<QLineEdit>("Edit24")->echoMode(), QLineEdit::Normal);
  // Filling the window again must also undo the plain echo that Button3Click switched on, or the
  // password would stay readable after reopening.
  window.sys_init();
  EXPECT_EQ(field<QLineEdit>("Edit24")->echoMode(), QLineEdit::Password);
}

TEST_F(SettingsWindowTest, FirmAndWarehouseLookupsWriteBackByCallerCode) {
  Tf_sys& window = open();
  // Both the code and the name carry an apostrophe, so a lookup, write-back or save that
  // mishandles quotes fails in this test.
  testsupport::addFirm(db_, 50, QStringLiteral("O'K"), QStringLiteral("Кафе О'Кей"), 0, 0);
  // Warehouse 1 has 'reserv' in FMOL, which makes it the temporary storage that must be refused;
  // warehouse 2 has an empty FMOL and can be chosen.
  db_.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Резерв', 'reserv')"));
  db_.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Склад 2', '')"));
  catalog::Tf_post post(environment(), services_);
  catalog::Tf_sklad warehouses(environment(), services_);
  registry_.add(&post);
  registry_.add(&warehouses);

  struct Row {
    void (Tf_sys::*trigger)();
    int code;
    const char* field;
  };
  // Each trigger stores its own code in post_caller, and the choice is sent to a field by that
  // code alone. Two triggers with the same code would write to the same field.
  const Row rows[] = {{&Tf_sys::DBEdit1DblClick, 12, "DBEdit1"},
                      {&Tf_sys::DBEdit3DblClick, 13, "DBEdit3"},
                      {&Tf_sys::Edit26DblClick, 21, "Edit26"},
                      {&Tf_sys::Edit42Click, 29, "Edit42"}};
  for (const Row& row : rows) {
    (window.*row.trigger)();
    EXPECT_EQ(services_.session.post_caller, row.code) << row.field;
    post.refreshList(50);
    post.DBGrid1Choose();
    EXPECT_EQ(text(row.field), QStringLiteral("Кафе О'Кей")) << row.field;
  }
  // The fields show the firm's name, while the settings keep its code.
  EXPECT_EQ(services_.settings.firm2, QStringLiteral("O'K"));
  EXPECT_EQ(services_.settings.firm_u, QStringLiteral("O'K"));

  // Finds the row by FID, since the position of a warehouse in the list is not fixed here. An
  // unknown FID clicks nothing.
  auto chooseWarehouse = [&](int fid) {
    for (int row = 0; row < static_cast<int>(warehouses.rows().size()); ++row)
      if (warehouses.rows()[static_cast<size_t>(row)].fid == fid) warehouses.DBGrid1CellClick(row);
  };
  window.DBEdit2DblClick();
  chooseWarehouse(1);  // temporary storage: nothing changes
  EXPECT_EQ(text("DBEdit2"), QStringLiteral("Основной склад"));
  window.DBEdit2DblClick();
  chooseWarehouse(2);
  EXPECT_EQ(text("DBEdit2"), QStringLiteral("Склад 2"));
  window.Edit27DblClick();
  chooseWarehouse(2);
  EXPECT_EQ(services_.settings.sklad2, QStringLiteral("2"));

  window.SpeedButton4Click();
  shell::IniFile ini;
  ini.load(iniPath());
  EXPECT_EQ(ini.value(QStringLiteral("DB"), QStringLiteral("firm")), QStringLiteral("O'K"));
  EXPECT_EQ(ini.value(QStringLiteral("DB"), QStringLiteral("pokup")), QStringLiteral("O'K"));
  EXPECT_EQ(ini.value(QStringLiteral("User"), QStringLiteral("sklad")), QStringLiteral("2"));
  EXPECT_EQ(ini.value(QStringLiteral("User"), QStringLiteral("sklad2")), QStringLiteral("2"));
  registry_ = shell::WindowRegistry();
}

TEST_F(SettingsWindowTest, ServicesClientPickedFromTheClientCards) {
  Tf_sys& window = open();
  db_.exec(QStringLiteral("insert into TVIP (FID, FSHORTNAME, FSHKOD, FUD) values (7, 'Петров П.П.', '9990007', 0)"));
  sale::Tf_vip_cl cards(environment(), services_);
  registry_.add(&cards);
  window.Edit41Click();
  // The number 13 is also the code of the DBEdit3 lookup. Here it is stored in vip_caller too, and
  // the choice is made in the client cards.
  EXPECT_EQ(services_.session.post_caller, 13);
  EXPECT_EQ(services_.session.vip_caller, 13);
  ASSERT_FALSE(cards.rows().empty());
  cards.selectRow(0);
  cards.DBGrid1DblClick();
  // The setting keeps the client's FID as text, while the field shows the name.
  EXPECT_EQ(services_.settings.oclientu, QStringLiteral("7"));
  EXPECT_EQ(text("Edit41"), QStringLiteral("Петров П.П."));
  registry_ = shell::WindowRegistry();
}

TEST_F(SettingsWindowTest, PickersSetTheFieldAndSettingOrNothingOnCancel) {
  Tf_sys& window = open();
  QString askedFilter;
  QString askedFolder;
  // Both fake dialogs capture this variable by reference, so changing it below changes what the
  // next pick receives; an empty optional stands for a cancelled dialog.
  std::optional<QString> answer = QStringLiteral("/home/shop/другие/schet.lrf");
  window.dialogs.openFile = [&](shell::TOpenDialog& dialog) {
    askedFilter = dialog.filter();
    askedFolder = dialog.initialDir();
    return answer;
  };
  window.dialogs.selectFolder = [&](const QString&) { return answer; };

  window.pick(QStringLiteral("SpeedButton39"));
  EXPECT_EQ(askedFilter, QStringLiteral("Шаблоны форм печати(*.lrf)|*.lrf|Все файлы|*"));
  EXPECT_EQ(askedFolder, shell::programFolder() + QStringLiteral("forms"));
  EXPECT_EQ(text("Edit44"), *answer);
  EXPECT_EQ(services_.settings.schet, *answer);

  answer = QStringLiteral("/srv/новая");
  window.pick(QStringLiteral("SpeedButton29"));
  EXPECT_EQ(services_.settings.ArchFolder, QStringLiteral("/srv/новая"));

  answer.reset();
  // After a cancel both the field and the setting must still hold the loaded path, so neither may
  // be cleared before the answer is known.
  window.pick(QStringLiteral("SpeedButton21"));
  EXPECT_EQ(text("Edit16"), QStringLiteral("forms\\cennik_big.lrf"));
  EXPECT_EQ(services_.settings.fcennik, QStringLiteral("forms\\cennik_big.lrf"));
}

TEST_F(SettingsWindowTest, SoundButtonsNeedAChosenFile) {
  // The file is written before the window is built, so that the list has a first row to choose.
  ASSERT_TRUE(folder_.write(QStringLiteral("sounds/beep.wav"), "RIFF"));
  Tf_sys& window = open();
  const QString before = services_.settings.fsound1;
  window.soundButtonClick(QStringLiteral("SpeedButton33"));
  EXPECT_EQ(services_.settings.fsound1, before);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_FALSE(window.SpeedButton13->isEnabled());

  window.FileListBox1->setCurrentRow(0);
  // setCurrentRow does not emit itemClicked, so the click is signalled by hand; that is what
  // enables SpeedButton13.
  emit window.FileListBox1->itemClicked(window.FileListBox1->item(0));
  EXPECT_TRUE(window.SpeedButton13->isEnabled());
  window.soundButtonClick(QStringLiteral("SpeedButton34"));
  // Only the end of the path is compared, because the folder in front of it depends on the run.
  // The stored path uses a backslash.
  EXPECT_TRUE(services_.settings.fsound.endsWith(QStringLiteral("sounds\\beep.wav")));
  EXPECT_EQ(messages_, QStringList(QStringLiteral(" Задан звук ошибки-beep.wav. Сохраните настройки")));
}

TEST_F(SettingsWindowTest, FailedSaveNamesTheFileAndKeepsTheWindow) {
  Tf_sys& window = open();
  // The header alone takes the file past kMaxFileSize. It is written after open(), so the first
  // load works and only the save meets the oversized file.
  QByteArray damaged = "[User]\r\nokrug=1\r\n" + QByteArray(shell::IniFile::kMaxFileSize, 'x');
  ASSERT_TRUE(folder_.write(shell::kMainIniName, damaged));
  window.show();
  window.SpeedButton4Click();
  // Stops the test when there is no message, since messages_[0] below needs one.
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(shell::kMainIniName)) << messages_[0].toStdString();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(iniBytes().size(), damaged.size());
}

// The fault that wiped every setting: on a full disk the save emptied the
// file and the window said it saved.
TEST_F(SettingsWindowTest, AFullDiskKeepsTheSettingsFileAndTheWindow) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  Tf_sys& window = open();
  const QByteArray before = iniBytes();
  disk.fillHolding(shell::kMainIniName, before);
  // The program folder moves only after the window is open, so the settings load from the usual
  // place and the save alone meets the full disk, where fillHolding has put the same file.
  shell::setProgramFolder(disk.path());
  window.show();
  field<QLineEdit>("Edit32")->setText(QString(300, u'a'));  // something to write
  window.SpeedButton4Click();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(disk.keptOlder(shell::kMainIniName, messages_[0], before));
  EXPECT_TRUE(window.isVisible());
}

TEST_F(SettingsWindowTest, NotConnectedFillsTheRestAndSays) {
  shell::Settings settings = shopSettings();
  settings.DataBaseNameL = QStringLiteral("missing.fdb");
  // With no database to open, the window must still be built, and sys_init() must still fill the
  // fields whose values come from the ini, such as Edit2 and Edit12.
  Tf_sys& window = open(settings);
  EXPECT_TRUE(messages_.isEmpty());  // at creation the main window has said it
  window.sys_init();
  EXPECT_EQ(messages_, QStringList(services_.messages.mess(39, 2)));
  EXPECT_EQ(text("Edit2"), QStringLiteral("ftp.shop.ru"));
  EXPECT_EQ(text("Edit12"), QStringLiteral("/srv/obmen"));
}

}  // namespace
