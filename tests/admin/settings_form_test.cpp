/*
 * Checks that the settings window can be filled from the stored settings and the database and then
 * saved without altering what nobody touched, and that single handlers, key filters and pickers
 * give the right results. The form tests write an INI file, load it, which also connects the
 * database, fill a form that starts as designed, and save it. They then compare the file's bytes
 * or single values. Filling relies on the loaded settings, and its handlers may change them, so
 * the steps can't be reordered freely. The handler, filter, picker and database list tests use
 * neither the shop's INI file nor the database.
 */
#include "admin/settings_form.h"
#include "admin/database_list.h"
#include "admin/settings_handlers.h"
#include "admin/settings_lookups.h"
#include "settings_fixture.h"
#include "shell/crypt.h"
#include "shell/ini_file.h"
#include "support/goods_rows.h"

#include <functional>

using admin::FilteredKey;
using admin::KeyFilter;
using admin::SettingEvent;
using admin::SettingsForm;
using settingstest::SettingsFixture;
using settingstest::shopSettings;

namespace {

// The helpers share services_.settings: fill() reads it and may change it through the handlers it
// runs, and save() works on what fill() left there and in the form.
class SettingsFormTest : public SettingsFixture {
 protected:
  // sys_init on a form that starts as designed.
  admin::FormFill fill(SettingsForm& form) {
    // The host and the two passwords are not taken from services_.settings, so they are handed
    // over separately.
    admin::FillInputs inputs;
    inputs.connectionHost = db_.params().hostName;
    inputs.adminPassword = services_.settingsWindow.E_pass_adm;
    inputs.cashierPassword = services_.settingsWindow.E_pass_kas;
    return admin::fillSettingsForm(form, services_.settings, db_, inputs);
  }
  // SpeedButton4Click's file steps.
  shell::SettingsSave save(const SettingsForm& form) {
    // Runs before formValues(), which reads the same settings, so the values it gathers already
    // include this copy.
    admin::copyBeforeSave(services_.settings, form);
    return services_.saveConst(form.formValues(services_.settings));
  }
  QString saved(const char* section, const char* key) const {
    shell::IniFile ini;
    ini.load(iniPath());
    return ini.value(QString::fromLatin1(section), QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
  }
};

TEST_F(SettingsFormTest, UntouchedWindowSavesTheFileUnchanged) {
  writeSettings(shopSettings());
  // Taken before load(), so a change made while loading would be noticed as well as one made by
  // the save.
  const QByteArray before = iniBytes();
  load();
  ASSERT_TRUE(db_.isConnected());
  SettingsForm form = SettingsForm::design();
  // Anything but Filled would mean the lookups didn't run through, and the byte comparison below
  // would no longer cover them.
  EXPECT_EQ(fill(form).status, admin::LookupFill::Status::Filled);
  const shell::SettingsSave result = save(form);
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(iniBytes().toStdString(), before.toStdString());
}

// One stored value each, and what the save writes back for it.
struct EdgeRow {
  const char* name;
  // Applied to the shop's settings before they are written, so the odd value reaches the form
  // through the file as it would in a shop.
  std::function<void(shell::Settings&)> change;
  // Looked up only when a value is expected; rows that expect an unchanged file leave the section
  // and key empty.
  const char* section;
  const char* key;
  const char* expected;  // nullptr: the file stays as it was
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const EdgeRow& row, std::ostream* os) { *os << row.name; }

// Uses WithParamInterface and not TestWithParam, because the fixture already derives from
// testing::Test and a second such base would be ambiguous.
class SettingsEdgeTest : public SettingsFormTest, public testing::WithParamInterface<EdgeRow> {};

TEST_P(SettingsEdgeTest, SaveWritesWhatTheRowSays) {
  const EdgeRow& row = GetParam();
  shell::Settings settings = shopSettings();
  row.change(settings);
  writeSettings(settings);
  const QByteArray before = iniBytes();
  load();
  // The DatabaseNotConnected row names a missing database file, so there may be nothing to insert
  // into. The added firm is the one the apostrophe row refers to by its code; for the other rows
  // it is just one more firm.
  if (db_.isConnected()) testsupport::addFirm(db_, 50, QStringLiteral("O'K"), QStringLiteral("Кафе О'Кей"), 0, 0);
  SettingsForm form = SettingsForm::design();
  // The status is left unchecked on purpose of the rows: without a connection the fill can't
  // report success, yet the save must still work.
  fill(form);
  ASSERT_TRUE(save(form).ok);
  // An expected value is compared for its key alone; without one the whole file must match byte
  // for byte.
  if (row.expected) {
    EXPECT_EQ(saved(row.section, row.key), QString::fromUtf8(row.expected));
  } else {
    EXPECT_EQ(iniBytes().toStdString(), before.toStdString());
  }
}

// Most rows hold a value the window can't offer or look up, and the save must keep it instead of
// putting a default in its place. Two rows expect a written value: parity off is stored as "N",
// and an avt_cena of "2" becomes "0". The last argument turns row names into test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsEdgeTest,
    testing::Values(
        EdgeRow{"SpeedOutsideTheList", [](shell::Settings& s) { s.skor_v = QStringLiteral("1200"); }, "", "", nullptr},
        EdgeRow{"ScannerPortTwelve", [](shell::Settings& s) { s.comport = QStringLiteral("COM12"); }, "", "", nullptr},
        EdgeRow{"ScannerPortByDevice", [](shell::Settings& s) { s.comport = QStringLiteral("/dev/ttyUSB0"); }, "", "",
                nullptr},
        EdgeRow{"ScalesPortOutsideTheList", [](shell::Settings& s) { s.comport_v = QStringLiteral("COM0"); }, "", "",
                nullptr},
        EdgeRow{"ParityOff", [](shell::Settings& s) { s.chet_v = false; }, "User", "chet_v", "N"},
        EdgeRow{"SectionEmpty", [](shell::Settings& s) { s.sect.clear(); }, "", "", nullptr},
        EdgeRow{"AutoRepricingOtherThanOne", [](shell::Settings& s) { s.avt_cena = QStringLiteral("2"); }, "User",
                "avt_cena", "0"},
        EdgeRow{"HiddenDatabasePassword", [](shell::Settings& s) { s.DBpasswd = QStringLiteral("masterkey"); }, "", "",
                nullptr},
        EdgeRow{"OwnFirmMissingInTheDatabase", [](shell::Settings& s) { s.firm = QStringLiteral("77"); }, "", "",
                nullptr},
        EdgeRow{"OwnFirmWithApostrophe", [](shell::Settings& s) { s.firm = QStringLiteral("O'K"); }, "", "", nullptr},
        EdgeRow{"WarehouseMissingInTheDatabase", [](shell::Settings& s) { s.sklad = QStringLiteral("9"); }, "", "",
                nullptr},
        EdgeRow{"ClientKeyNotANumber", [](shell::Settings& s) { s.oclientu = QStringLiteral("x'1"); }, "", "", nullptr},
        EdgeRow{"DatabaseNotConnected", [](shell::Settings& s) { s.DataBaseNameL = QStringLiteral("missing.fdb"); }, "",
                "", nullptr}),
    [](const testing::TestParamInfo<EdgeRow>& info) { return std::string(info.param.name); });

TEST_F(SettingsFormTest, FillShowsTheSpecialValues) {
  shell::Settings settings = shopSettings();
  settings.DBpasswd = QStringLiteral("masterkey");
  settings.firm = QStringLiteral("O'K");
  settings.sect.clear();
  settings.skor_v = QStringLiteral("1200");
  settings.comport = QStringLiteral("COM12");
  writeSettings(settings);
  load();
  testsupport::addFirm(db_, 50, QStringLiteral("O'K"), QStringLiteral("Кафе О'Кей"), 0, 0);
  SettingsForm form = SettingsForm::design();
  // The section setting is empty, so the fill has no number for this spinner. Starting from 4
  // shows that it leaves the control alone and doesn't reset it.
  form.value.insert(QStringLiteral("se_otdel"), 4);
  fill(form);

  // The window shows a fixed text in place of this password, while the value meant for saving is
  // still the real one.
  EXPECT_EQ(form.textOf(QStringLiteral("Edit24")), admin::kHiddenPasswordText);
  EXPECT_EQ(form.formValues(services_.settings).Edit24, QStringLiteral("masterkey"));
  // The edit shows the firm's name, but the form keeps its code separately, since the code is what
  // the setting stores.
  EXPECT_EQ(form.textOf(QStringLiteral("DBEdit1")), QStringLiteral("Кафе О'Кей"));
  EXPECT_EQ(form.firmCode, QStringLiteral("O'K"));
  EXPECT_EQ(form.valueOf(QStringLiteral("se_otdel")), 4);  // left as it was
  // The speed isn't in the list, so no item is selected (-1) and the text alone carries the value.
  EXPECT_EQ(form.valueOf(QStringLiteral("ComboBox2")), -1);
  EXPECT_EQ(form.textOf(QStringLiteral("ComboBox2")), QStringLiteral("1200"));
  EXPECT_EQ(form.valueOf(QStringLiteral("ComboBox3")), 1);
  EXPECT_EQ(form.textOf(QStringLiteral("ComboBox3")), QStringLiteral("Y"));
  // Only the number of "COM12" goes into the spinner.
  EXPECT_EQ(form.valueOf(QStringLiteral("SpinEdit3")), 12);
  EXPECT_TRUE(form.isChecked(QStringLiteral("CheckBox8")));
  EXPECT_TRUE(form.isChecked(QStringLiteral("chbx_file_obmena")));
  EXPECT_FALSE(form.isChecked(QStringLiteral("chbx_strich")));
  // Left at their design state, whatever the settings say.
  EXPECT_TRUE(form.isChecked(QStringLiteral("ChBx_tovar")));
  EXPECT_FALSE(form.isChecked(QStringLiteral("ChBx_tree")));
  // Both settings are the opposite of their boxes: the fill neither shows them nor lets the boxes'
  // design state flow back into them.
  EXPECT_FALSE(services_.settings.tovar);
  EXPECT_TRUE(services_.settings.tree);
  EXPECT_EQ(form.textOf(QStringLiteral("Edit13")), db_.params().hostName);
  EXPECT_EQ(form.textOf(QStringLiteral("e_delimiter")), QStringLiteral(","));
  // Item 1 of the group stands for the comma shown in the edit beside it.
  EXPECT_EQ(form.valueOf(QStringLiteral("rg_delimiter")), 1);
  EXPECT_EQ(form.hint.value(QStringLiteral("Edit44")), QStringLiteral("/srv/forms/schet.lrf"));
}

TEST_F(SettingsFormTest, FillRunsTheHandlersOfChangedBoxesOnly) {
  shell::Settings settings = shopSettings();
  settings.black_m = true;
  writeSettings(settings);
  load();
  SettingsForm form = SettingsForm::design();
  const admin::FormFill first = fill(form);
  // Chbx_dop became ticked: the extra window's black screen is off.
  EXPECT_FALSE(services_.settings.black_m);
  // ChBx_otl became ticked: the sale hides its defer button.
  EXPECT_TRUE(first.hideDeferButton);

  // Sets the flag again to see whether a handler clears it. The boxes are already ticked from the
  // first fill, so the second changes none of them, runs no handler, and the flag stays.
  services_.settings.black_m = true;
  const admin::FormFill second = fill(form);
  EXPECT_TRUE(services_.settings.black_m);
  EXPECT_FALSE(second.hideDeferButton);
}

TEST_F(SettingsFormTest, LookupsReportTheConnectionAndDatabaseErrors) {
  writeSettings(shopSettings());
  load();
  SettingsForm form = SettingsForm::design();
  // Renaming a column the warehouse lookup needs makes that lookup fail while the firm lookup
  // before it still works.
  db_.exec(QStringLiteral("alter table TSKLAD alter column FDESCR to FDESCR_GONE"));
  // Firebird carries out a schema change at commit, so the lookups would not meet the renamed
  // column before this.
  db_.commit();
  const admin::LookupFill broken = admin::fillLookups(db_, services_.settings);
  EXPECT_EQ(broken.status, admin::LookupFill::Status::Failed);
  // The firms before the warehouse were found.
  ASSERT_FALSE(broken.steps.empty());
  // A failure keeps the steps already done, so the firm found earlier can still be shown.
  EXPECT_EQ(broken.steps.front().control, QStringLiteral("DBEdit1"));
  EXPECT_EQ(broken.firmCode, QStringLiteral("1"));

  db_.close();
  // Without a connection only the lookups are given up; fields that come from the settings, such
  // as the two below, are filled all the same.
  EXPECT_EQ(fill(form).status, admin::LookupFill::Status::NotConnected);
  EXPECT_EQ(form.textOf(QStringLiteral("Edit2")), QStringLiteral("ftp.shop.ru"));
  EXPECT_EQ(form.textOf(QStringLiteral("Edit32")), QStringLiteral("/srv/arch"));
}

TEST_F(SettingsFormTest, DamagedFileIsNotOverwritten) {
  load();
  // Beyond what the file reader takes: the save must not replace it.
  QByteArray damaged = "[User]\r\nokrug=1\r\n" + QByteArray(shell::IniFile::kMaxFileSize, 'x');
  // The run of x is as long as the limit by itself, so the 17 bytes in front of it push the file
  // over.
  ASSERT_TRUE(folder_.write(shell::kMainIniName, damaged));
  SettingsForm form = SettingsForm::design();
  fill(form);
  const shell::SettingsSave result = save(form);
  EXPECT_FALSE(result.ok);
  // The error must name the file, so that the operator knows which one to look at.
  EXPECT_TRUE(result.error.contains(shell::kMainIniName)) << result.error.toStdString();
  EXPECT_EQ(iniBytes().size(), damaged.size());
}

// ---- Handlers --------------------------------------------------------------

TEST(SettingHandlers, EveryImmediateBoxFlipsItsSettingAtOnce) {
  // Walks the handler tables themselves, so a box added to either is covered without a change
  // here.
  for (const auto* table : {&admin::modeCheckBoxes(), &admin::otherCheckBoxes()}) {
    for (const admin::CheckBoxSetting& box : *table) {
      // Boxes written only at the save have no immediate effect, and those without a plain setting
      // can't be checked through a member pointer; IrregularMembers covers some special cases by
      // hand.
      if (box.written == admin::Written::Save || !box.setting) continue;
      const SettingEvent event = box.written == admin::Written::Click ? SettingEvent::Click : SettingEvent::Change;
      for (const bool on : {true, false}) {
        shell::Settings settings;
        // Starts from the opposite value, so a handler that does nothing fails in both directions.
        settings.*box.setting = !on;
        admin::ControlState state;
        state.checked = on;
        const admin::HandlerResult result = admin::runSettingHandler(settings, box.control, event, state);
        EXPECT_TRUE(result.handled) << box.control;
        EXPECT_EQ(settings.*box.setting, on) << box.control;
      }
    }
  }
}

TEST(SettingHandlers, IrregularMembers) {
  // One Settings object serves the whole test, so values carry over from step to step; where a
  // step depends on a start value, it is set just before.
  shell::Settings s;
  auto run = [&s](const char* control, SettingEvent event, bool checked, int value = 0, const QString& text = {}) {
    return admin::runSettingHandler(s, QString::fromLatin1(control), event, {checked, value, text});
  };
  // This setting is a number, not a flag, so the box has to become exactly 1 or 0.
  run("ChBx_ffirm", SettingEvent::Click, true);
  EXPECT_EQ(s.ffirm, 1);
  run("ChBx_ffirm", SettingEvent::Click, false);
  EXPECT_EQ(s.ffirm, 0);

  s.usn = false;
  run("ChBx_siz", SettingEvent::Click, true);
  EXPECT_TRUE(s.usn);
  run("ChBx_siz", SettingEvent::Click, false);
  EXPECT_TRUE(s.usn);  // unticking leaves the serial numbers

  s.black_m = true;
  run("Chbx_dop", SettingEvent::Click, false);
  EXPECT_FALSE(s.black_m);
  EXPECT_FALSE(s.dop);

  // Even a click that unticks the box hides the defer button, whereas the containers table below
  // is asked for only on ticking.
  EXPECT_TRUE(run("ChBx_otl", SettingEvent::Click, false).hideDeferButton);
  EXPECT_TRUE(run("ChBx_tara", SettingEvent::Click, true).createContainersTable);
  EXPECT_FALSE(run("ChBx_tara", SettingEvent::Click, false).createContainersTable);

  s.tovar = true;
  run("ChBx_tovar", SettingEvent::Click, false);
  run("ChBx_tovar", SettingEvent::Click, true);
  EXPECT_TRUE(s.tovar);

  // The register types: ticking one unticks the others, unticking changes nothing.
  s.fr_type = 0;
  // The handler only returns the names of the boxes to untick; changing the controls is left to
  // its caller.
  EXPECT_EQ(run("chbx_atol", SettingEvent::Click, true).untick,
            QStringList({QStringLiteral("chbx_strich"), QStringLiteral("chbx_file_obmena")}));
  EXPECT_EQ(s.fr_type, 1);
  EXPECT_TRUE(run("chbx_atol", SettingEvent::Click, false).untick.isEmpty());
  EXPECT_EQ(s.fr_type, 1);

  // The index runs against the flag: item 1 turns gbak off and item 0 turns it on.
  run("RadioGroup1", SettingEvent::Click, false, 1);
  EXPECT_FALSE(s.gbak);
  run("RadioGroup1", SettingEvent::Click, false, 0);
  EXPECT_TRUE(s.gbak);
  EXPECT_EQ(run("rg_delimiter", SettingEvent::Click, false, 1).delimiterText, QStringLiteral(","));

  // A font change keeps the tax system; the hidden tax spinner sets it.
  s.num_sno = 3;
  // Sefont reacts to the end of editing and not to each change, so this event must come back
  // unhandled and leave num_sno at 3.
  EXPECT_FALSE(run("Sefont", SettingEvent::Change, false, 30).handled);
  EXPECT_EQ(s.num_sno, 3);
  run("Sefont", SettingEvent::EditDone, false, 30);
  EXPECT_EQ(s.sefont1, 30);
  run("se_sno", SettingEvent::Change, false, 4);
  EXPECT_EQ(s.num_sno, 4);

  // The spinner's number is stored as text.
  run("se_otdel", SettingEvent::Change, false, 7);
  EXPECT_EQ(s.sect, QStringLiteral("7"));
}

TEST(SettingHandlers, NumberFieldsTakeOnlyNumbers) {
  struct Row {
    const char* control;
    const char* text;
    // Returns every setting as text, so numeric and string members can share one table of expected
    // values.
    std::function<QString(const shell::Settings&)> setting;
    const char* expected;
  };
  const auto lineLength = [](const shell::Settings& s) { return QString::number(s.l_strfr); };
  const auto width = [](const shell::Settings& s) { return QString::number(s.w_pokup); };
  const auto port = [](const shell::Settings& s) { return s.cas_port; };
  const Row rows[] = {
      {"Edit4", "48", lineLength, "48"},    {"Edit4", "", lineLength, "36"},     {"Edit4", "4a", lineLength, "36"},
      {"e_w_pokup", "1280", width, "1280"}, {"e_w_pokup", "wide", width, "800"}, {"Edit36", " 5001 ", port, "5001"},
      {"Edit36", "port", port, "0"},
  };
  for (const Row& row : rows) {
    // Fresh defaults for each row keep an accepted number from hiding a later refusal. With "48"
    // the line length becomes 48; with an empty text or "4a" it ends as 36. " 5001 " is accepted
    // without its spaces, and "port" ends as "0".
    shell::Settings s = shell::Settings::defaults();
    admin::runSettingHandler(s, QString::fromLatin1(row.control), SettingEvent::EditDone,
                             {false, 0, QString::fromLatin1(row.text)});
    EXPECT_EQ(row.setting(s), QString::fromLatin1(row.expected)) << row.control << " " << row.text;
  }
}

TEST(SettingKeyFilters, EachCharacterBecomesWhatItsFieldTakes) {
  using A = FilteredKey::Action;
  struct Row {
    KeyFilter filter;
    char16_t typed;
    A action;
    // Has a meaning only with Replace; the other rows hold 0, and it isn't compared for them.
    char16_t replacement;
  };
  const Row rows[] = {
      {KeyFilter::Number, u'7', A::Pass, 0},
      {KeyFilter::Number, u'a', A::Replace, u'0'},
      {KeyFilter::Number, u'ж', A::Replace, u'0'},
      {KeyFilter::Number, u'.', A::Replace, u','},
      {KeyFilter::Number, u'-', A::Replace, u','},
      {KeyFilter::Number, u'=', A::Replace, u','},
      {KeyFilter::Number, u' ', A::Pass, 0},
      {KeyFilter::Number, u'\r', A::Pass, 0},
      {KeyFilter::ScalesAddress, u'.', A::Pass, 0},
      {KeyFilter::ScalesAddress, u'5', A::Pass, 0},
      {KeyFilter::ScalesAddress, u'x', A::Replace, u'0'},
      {KeyFilter::DigitsOnly, u'3', A::Pass, 0},
      {KeyFilter::DigitsOnly, u'a', A::Drop, 0},
      {KeyFilter::DigitsOnly, u'.', A::Drop, 0},
      {KeyFilter::Separator, u'.', A::Pass, 0},
      {KeyFilter::Separator, u',', A::Pass, 0},
      {KeyFilter::Separator, u'q', A::Replace, u' '},
      {KeyFilter::Jump, u'!', A::Jump, 0},
      {KeyFilter::Jump, u'q', A::Pass, 0},
  };
  for (const Row& row : rows) {
    // The comma passed last is the one the Number rows expect in place of '.', '-' and '='. The
    // scales address keeps its dots, so the same key has different results in different fields.
    const FilteredKey result = admin::filterKey(row.filter, QChar(row.typed), QChar(u','));
    EXPECT_EQ(result.action, row.action) << int(row.filter) << " " << QString(QChar(row.typed)).toStdString();
    if (row.action == A::Replace) {
      EXPECT_EQ(result.replacement, QChar(row.replacement));
    }
  }
}

TEST(SettingsSaveWindows, ServicesWindowsOnlyWithServicesOn) {
  const QStringList without = admin::windowsHiddenAfterSave(false);
  const QStringList with = admin::windowsHiddenAfterSave(true);
  EXPECT_TRUE(without.contains(QStringLiteral("Tf_raschod")));
  EXPECT_TRUE(without.contains(QStringLiteral("Tf_vip_cl")));
  EXPECT_FALSE(without.contains(QStringLiteral("Tf_usluga")));
  // The list with services must begin with the whole plain list in the same order; what follows it
  // has to be exactly the six service windows.
  EXPECT_EQ(with.mid(0, without.size()), without);
  EXPECT_EQ(with.mid(without.size()),
            QStringList({"Tf_usluga", "Tf_e_uslg", "Tf_ushkod", "Tf_operusl", "Tf_jkasu", "Tf_joperu"}));
}

TEST(DatabaseList, NamesFromTheListFileOrDbn) {
  QTemporaryDir dir;
  const QString path = dir.filePath(admin::DatabaseList::kFileName);
  // With no list file each of the nine places gets the fallback name.
  EXPECT_EQ(admin::DatabaseList::names(path), QStringList(9, QStringLiteral("dbn")));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Section 1 is left out and falls back to "dbn", while section 8 is there with an empty name and
  // stays empty. Section 9 is past the nine places and must not lengthen the list.
  file.write("[0]\r\nBDN=Магазин\r\n[2]\r\nBDN=Склад на Ленина\r\n[8]\r\nBDN=\r\n[9]\r\nBDN=лишняя\r\n");
  file.close();
  const QStringList names = admin::DatabaseList::names(path);
  // Stops the test on a wrong size, because the checks below index into the list.
  ASSERT_EQ(names.size(), 9);
  EXPECT_EQ(names[0], QStringLiteral("Магазин"));
  EXPECT_EQ(names[1], QStringLiteral("dbn"));
  EXPECT_EQ(names[2], QStringLiteral("Склад на Ленина"));
  EXPECT_EQ(names[8], QString());
}

TEST(SettingPickers, TemplatesGoToTheirSettingAsChosen) {
  shell::Settings s;
  const admin::PickerRow* invoice = admin::pickerRow(QStringLiteral("SpeedButton39"));
  ASSERT_NE(invoice, nullptr);
  EXPECT_EQ(invoice->field, QStringLiteral("Edit44"));
  // The space in the path must reach the setting as it is, without quotes or escapes.
  admin::applyPick(s, *invoice, QStringLiteral("/home/shop/my forms/schet.lrf"));
  EXPECT_EQ(s.schet, QStringLiteral("/home/shop/my forms/schet.lrf"));
  int templates = 0;
  for (const admin::PickerRow& row : admin::pickerRows())
    if (row.dialog == admin::PickerDialog::Template) ++templates;
  EXPECT_EQ(templates, 19);  // eighteen templates, the invoice with two buttons
  // The folder's closing slash is replaced by a backslash before the file name, so the result has
  // one separator there and not two.
  EXPECT_EQ(admin::soundPath(QStringLiteral("/opt/shop/sounds/"), QStringLiteral("beep.wav")),
            QStringLiteral("/opt/shop/sounds\\beep.wav"));
}

}  // namespace
