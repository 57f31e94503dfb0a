/*
 * Works the settings window as a user would, finding its controls by name, filling fields and
 * clicking buttons. The outcome is read from the messages collected in said_, the modal boxes
 * caught by ModalBoxes, the controls, the database and the settings file. A test has to call
 * open() first, because window_ is empty until then and the helpers use it unchecked. Questions
 * are answered by a ModalBoxes object that must be alive during the click, which is why many
 * clicks sit in their own block.
 */
#include "admin/database_list.h"
#include "admin/settings_copy.h"
#include "admin/ui/sys_opt.h"
#include "catalog/goods_record.h"
#include "fiscal/devices.h"
#include "settings_fixture.h"
#include "support/goods_rows.h"
#include "support/modal_boxes.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSpinBox>
#include <memory>

using admin::Tf_sys;
using settingstest::SettingsFixture;
using settingstest::shopSettings;
using testsupport::ModalBoxes;

namespace {

class SettingsToolsWindowTest : public SettingsFixture {
 protected:
  // The settings are written and loaded before the window is built on them, and the hook is set
  // before the window opens. Messages from opening are dropped, so said_ starts empty for the
  // test. Calling it again replaces the window, and a reference returned earlier is then no longer
  // valid.
  Tf_sys& open(shell::Settings settings = shopSettings()) {
    writeSettings(settings);
    load();
    window_ = std::make_unique<Tf_sys>(shell::FormEnvironment{false, [this](const QString& text) { said_ << text; }},
                                       services_);
    // Messages from the fiscal side go into the same said_ as the window's own, so a test sees
    // them in one sequence.
    window_->hooks.fiscalContext = [this] {
      return fiscal::FiscalContext{services_, devices_, state_, [this](const QString& text) { said_ << text; }, {}};
    };
    window_->openFromMenu();
    said_.clear();
    return *window_;
  }
  QLineEdit* edit(const char* name) { return window_->component<QLineEdit>(QString::fromLatin1(name)); }
  // click() runs the button's handlers before it returns, so results can be checked on the next
  // line. On a disabled button it does nothing.
  void click(const char* name) { window_->component<QAbstractButton>(QString::fromLatin1(name))->click(); }
  // The position has to be chosen first: choosing it loads that entry into the fields, which would
  // overwrite anything typed before.
  void writeEntry(int position, const QString& name, const QString& file, const QString& host) {
    window_->ComboBox1->setCurrentIndex(position);
    edit("Edit31")->setText(name);
    edit("Edit39")->setText(file);
    edit("Edit13")->setText(host);
    click("SpeedButton5");
  }
  int scalar(const char* sql) { return db_.scalar(QString::fromLatin1(sql)).toInt(); }

  // devices_ and state_ are declared before window_, and members are destroyed in reverse order,
  // so the window is gone before the devices it refers to.
  fiscal::Devices devices_{fiscal::DeviceEnvironment{
      folder_.path() + QStringLiteral("devices/"), {}, folder_.path() + QStringLiteral("devices/script.txt")}};
  fiscal::DeviceState state_;
  std::unique_ptr<Tf_sys> window_;
  QStringList said_;
};

TEST_F(SettingsToolsWindowTest, TwoEntriesWrittenThenSwitchedToAndAWrongOneRefused) {
  // Copied before the goods row is added, so a count of 1 means the first database and 0 means the
  // second.
  ASSERT_TRUE(QFile::copy(folder_.file(QStringLiteral("derado7re.fdb")), folder_.file(QStringLiteral("second.fdb"))));
  Tf_sys& window = open();
  testsupport::addGoods(db_, testsupport::GoodsRow(1, QStringLiteral("Чай")));
  db_.commit();
  window.ComboBox1->setCurrentIndex(4);
  EXPECT_EQ(edit("Edit31")->text(), QStringLiteral("dbn"));

  writeEntry(1, QStringLiteral("Вторая"), QStringLiteral("second.fdb"), QStringLiteral("localhost"));
  writeEntry(2, QStringLiteral("Пропавшая"), QStringLiteral("gone.fdb"), QStringLiteral("localhost"));
  EXPECT_EQ(said_, QStringList({"ОК", "ОК"}));
  EXPECT_EQ(window.ComboBox1->itemText(1), QStringLiteral("Вторая"));
  EXPECT_EQ(window.ComboBox1->itemText(2), QStringLiteral("Пропавшая"));
  EXPECT_EQ(window.ComboBox1->itemText(0), QStringLiteral("dbn"));
  // The three fields typed in do not include the firm; the entry takes it from the settings in
  // force when it is written.
  EXPECT_EQ(admin::DatabaseList::entry(1).firm1, services_.settings.firm);

  said_.clear();
  // The wrong entry is tried first, while the first database is open, so that the row count and
  // the folder field can show that the window stayed with it.
  window.ComboBox1->setCurrentIndex(2);
  click("SpeedButton7");
  ASSERT_EQ(said_.size(), 1);
  EXPECT_TRUE(said_[0].startsWith(services_.messages.mess(39, 7))) << said_[0].toStdString();
  EXPECT_TRUE(said_[0].contains(QStringLiteral("gone.fdb"))) << said_[0].toStdString();
  EXPECT_EQ(scalar("select count(*) from tnomenkl"), 1);
  EXPECT_NE(edit("e_folder_db")->text(), QStringLiteral("gone.fdb"));

  said_.clear();
  window.ComboBox1->setCurrentIndex(1);
  click("SpeedButton7");
  // A successful switch says nothing; its effect is seen in the connection, the empty goods table
  // and the fields.
  EXPECT_TRUE(said_.isEmpty()) << said_.join(u'|').toStdString();
  EXPECT_EQ(QFileInfo(db_.params().databaseName).fileName(), QStringLiteral("second.fdb"));
  EXPECT_EQ(scalar("select count(*) from tnomenkl"), 0);
  EXPECT_EQ(edit("e_folder_db")->text(), QStringLiteral("second.fdb"));
  EXPECT_EQ(edit("Edit39")->text(), QStringLiteral("second.fdb"));
  EXPECT_EQ(window.ComboBox1->currentText(), QStringLiteral("Вторая"));
}

TEST_F(SettingsToolsWindowTest, SettingsCopiedIntoTheDatabaseAndTheDamagedFileRestored) {
  open();
  // The bytes as the window's settings were saved, the reference for both the restore and the
  // later refusal.
  const QByteArray saved = iniBytes();
  // Copying into the database asks no question, unlike the way back, so no ModalBoxes is needed
  // here.
  click("SpeedButton12");
  EXPECT_EQ(said_, QStringList({services_.messages.mess(39, 18)}));

  ASSERT_TRUE(folder_.write(shell::kMainIniName, "[Archive\r\n\x01\x02"));
  said_.clear();
  {
    // Cancel comes first: the question must appear, and the damaged file must stay exactly as it
    // is.
    ModalBoxes boxes(QMessageBox::Cancel);
    click("SpeedButton11");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, services_.messages.mess(39, 17));
    EXPECT_EQ(boxes.seen[0].caption, QStringLiteral(":"));
  }
  EXPECT_EQ(iniBytes(), QByteArray("[Archive\r\n\x01\x02"));
  {
    ModalBoxes boxes(QMessageBox::Ok);
    click("SpeedButton11");
  }
  EXPECT_EQ(said_, QStringList({services_.messages.mess(39, 19)}));
  EXPECT_EQ(iniBytes(), saved);

  // 91 decodes to an opening bracket but "abc" is no number, so row 2 is refused. The file, sound
  // again after the previous restore, must keep its contents.
  db_.exec(QStringLiteral("update tinicl set fdescr = '91;abc;' where fid = 2"));
  db_.commit();
  said_.clear();
  {
    ModalBoxes boxes(QMessageBox::Ok);
    click("SpeedButton11");
  }
  ASSERT_EQ(said_.size(), 1);
  EXPECT_TRUE(said_[0].startsWith(services_.messages.mess(39, 20))) << said_[0].toStdString();
  EXPECT_TRUE(said_[0].contains(QStringLiteral("Строка 2"))) << said_[0].toStdString();
  EXPECT_EQ(iniBytes(), saved);
}

TEST_F(SettingsToolsWindowTest, ScalesTestShowsTheSavedModulesAnswer) {
  open();
  // The list changed but not saved: the saved module is asked.
  window_->component<QComboBox>(u"ComboBox5")->setCurrentIndex(-1);
  // With index -1 nothing is chosen in the list, so an answer must come from the saved setting.
  // The script is written after the window opened, so it has to be read when the scales are asked.
  ASSERT_TRUE(folder_.write(QStringLiteral("devices/script.txt"), "weight 1.234\n"));
  click("Button2");
  // The module answers a number, shown as the system writes numbers.
  EXPECT_EQ(said_, QStringList({"TEST.", QStringLiteral("1.234").replace(u'.', QLocale::system().decimalPoint())}));

  // No weight in the script: an empty scale.
  ASSERT_TRUE(folder_.write(QStringLiteral("devices/script.txt"), "# nothing on the scale\n"));
  said_.clear();
  click("Button2");
  EXPECT_EQ(said_, QStringList({"TEST.", "0"}));
}

TEST_F(SettingsToolsWindowTest, DriverDialogOnBothRegistersAndOnAMissingDriver) {
  for (const int family : {0, 1}) {
    SCOPED_TRACE(family);
    // The window is opened anew for each fr_type with a box catcher of its own, so each pass
    // expects exactly one box. After the loop the window for type 1 stays open and serves the rest
    // of the test.
    shell::Settings settings = shopSettings();
    settings.fr_type = family;
    open(settings);
    ModalBoxes boxes;
    click("SpeedButton44");
    ASSERT_EQ(boxes.seen.size(), 1u) << said_.join(u'|').toStdString();
    EXPECT_EQ(boxes.seen[0].caption, QStringLiteral("Свойства драйвера ККМ"));
    EXPECT_TRUE(boxes.seen[0].text.contains(devices_.folder())) << boxes.seen[0].text.toStdString();
    EXPECT_TRUE(boxes.seen[0].text.contains(QStringLiteral("Смена"))) << boxes.seen[0].text.toStdString();
  }

  // A password that is no number is refused with a message before any driver dialog appears.
  edit("E_pass_adm")->setText(QStringLiteral("три"));
  click("SpeedButton44");
  EXPECT_EQ(said_, QStringList({"Пароль администратора ККМ должен быть числом: «три»"}));

  // Puts a factory that throws in place of the driver for this identifier. The error must end up
  // as a message in said_ and not leave the click handler.
  devices_.registerDriver(QStringLiteral("AddIn.FprnM45"),
                          [](fiscal::Devices&, const QString& progId) -> std::unique_ptr<fiscal::DeviceObject> {
                            throw fiscal::DeviceError(QStringLiteral("Драйвер «%1» не установлен").arg(progId));
                          });
  // A numeric password is needed again, or the click would stop at the password check and not
  // reach the driver.
  edit("E_pass_adm")->setText(QStringLiteral("30"));
  said_.clear();
  ModalBoxes boxes;
  click("SpeedButton44");
  EXPECT_TRUE(boxes.seen.empty());
  ASSERT_EQ(said_.size(), 1);
  EXPECT_TRUE(said_[0].contains(QStringLiteral("не установлен"))) << said_[0].toStdString();
}

TEST_F(SettingsToolsWindowTest, DiscountLimitPrintQueueAndCounterAskFirst) {
  open();
  testsupport::addGoods(db_, testsupport::GoodsRow(8, QStringLiteral("Чай")).withDiscountLimit(3));
  db_.exec(QStringLiteral("insert into tjraschod (fid, freg3) values (1, 1)"));
  db_.commit();
  window_->component<QSpinBox>(u"SpinEdit9")->setValue(12);
  edit("Edit8")->setText(QStringLiteral("40"));
  {
    // The first two questions are refused with No, the counter's with Cancel, so the answer is
    // changed between the clicks.
    ModalBoxes boxes(QMessageBox::No);
    click("BitBtn2");
    click("Button7");
    boxes.answer = QMessageBox::Cancel;
    click("SpeedButton28");
    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[0].caption, QStringLiteral("Пакетное изменение размера предела скидки в процентах"));
    EXPECT_EQ(boxes.seen[1].text, services_.messages.mess(39, 30));
    EXPECT_EQ(boxes.seen[2].text, QStringLiteral("Установить счетчик кода товара на 40?"));
    EXPECT_EQ(boxes.seen[2].caption, QStringLiteral("Счетчик кода товара"));
  }
  // The old 3 and 1 are still there and nothing was said: a refused question changes nothing.
  EXPECT_EQ(scalar("select fskidka from tnomenkl"), 3);
  EXPECT_EQ(scalar("select freg3 from tjraschod"), 1);
  EXPECT_TRUE(said_.isEmpty());

  {
    ModalBoxes boxes(QMessageBox::Yes);
    click("BitBtn2");
    click("Button7");
    boxes.answer = QMessageBox::Ok;
    click("SpeedButton28");
    // 7 lies below the taken key 8, so this last click is refused after 40 was already accepted.
    edit("Edit8")->setText(QStringLiteral("7"));
    click("SpeedButton28");
  }
  // Four confirmed clicks give two messages: one success is announced, and the refused 7 is
  // explained.
  EXPECT_EQ(said_, QStringList({"Выполнено", "Счетчик не может быть меньше 8: такие коды уже заняты"}));
  EXPECT_EQ(scalar("select fskidka from tnomenkl"), 12);
  EXPECT_EQ(scalar("select freg3 from tjraschod"), 0);
  // 41 follows from the accepted 40, so the refused 7 did not move the counter.
  EXPECT_EQ(catalog::nextGoodsKey(db_), 41);
}

TEST_F(SettingsToolsWindowTest, PathButtonsContainersAndTheHooksOfRestoreAndTrimming) {
  open();
  int dateLabelShown = 0;
  // Counts the calls: the demo button and the one back to the working database each ask for the
  // date label once, hence 2 below.
  window_->hooks.refreshDateLabel = [&] { ++dateLabelShown; };
  click("Button5");
  EXPECT_EQ(edit("e_folder_db")->text(), folder_.file(QStringLiteral("derado7re_demo.fdb")));
  EXPECT_TRUE(services_.settings.demo);
  click("Button4");
  EXPECT_EQ(edit("e_folder_db")->text(), folder_.file(QStringLiteral("derado7re.fdb")));
  EXPECT_FALSE(services_.settings.demo);
  EXPECT_EQ(dateLabelShown, 2);

  auto* tara = window_->component<QAbstractButton>(u"ChBx_tara");
  // Sets a known start whatever the settings say. setChecked() does not emit clicked, so the
  // handler runs on the click below, which turns the box on.
  tara->setChecked(false);
  tara->click();
  EXPECT_TRUE(services_.settings.tara);
  EXPECT_TRUE(said_.isEmpty()) << said_.join(u'|').toStdString();

  // The restore and the trimming are other windows' work: here only their way in.
  EXPECT_FALSE(window_->component<QAbstractButton>(u"SpeedButton10")->isEnabled());
  QStringList restored;
  // Giving the window an action is what makes the button usable; it was disabled until here.
  window_->setRestoreAction([&](const QString& file) { restored << file; });
  QPoint trimmingAt;
  window_->setTrimmingAction([&](const QPoint& at) { trimmingAt = at; });
  window_->hooks.mainTopLeft = [] { return QPoint(30, 40); };
  std::optional<QString> picked;
  // picked is read when the dialog is called, so assigning it later changes the answer. While it
  // is empty the dialog counts as cancelled.
  window_->dialogs.openFile = [&](shell::TOpenDialog&) { return picked; };

  // Without an archive folder the click ends silently. With a folder but no file picked, two
  // messages follow: one with the folder, then one for the missing choice.
  edit("Edit32")->clear();
  click("SpeedButton10");
  EXPECT_TRUE(said_.isEmpty());
  edit("Edit32")->setText(services_.settings.ArchFolder);
  click("SpeedButton10");
  EXPECT_EQ(said_, QStringList({services_.messages.mess(39, 12) + services_.settings.ArchFolder,
                                services_.messages.mess(39, 11)}));
  picked = QStringLiteral("/srv/arch/copy.fbk");
  {
    ModalBoxes boxes(QMessageBox::Yes);
    click("SpeedButton10");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, services_.messages.mess(39, 9));
  }
  // The action gets the picked path once, after the Yes; the earlier clicks without a file did not
  // reach it.
  EXPECT_EQ(restored, QStringList({"/srv/arch/copy.fbk"}));
  click("SpeedButton6");
  // The trimming window is placed from the main window's corner: x stays 30 and y is 40 + 50 = 90.
  EXPECT_EQ(trimmingAt, QPoint(30, 90));
}

}  // namespace
