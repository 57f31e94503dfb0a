#include "shell/settings.h"
#include "shell/crypt.h"
#include "shell/program_folder.h"
#include "shell/settings_io.h"
#include "support/locale_for.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <tuple>

using shell::Settings;
using shell::SettingsFormValues;

namespace {

// What saving the default settings into a missing file writes, in the order
// of the save; the passwords are scrambled.
const char* const kSavedDefaults[] = {
    "[DB]",
    "HostName=localhost",
    "host=localhost",
    "DBpasswd=@DBPASSWD@",
    "DataBaseType=FireBird",
    "firm=1",
    "firm2=1",
    "firm_u=1",
    "firmnal=1",
    "pokup=0",
    "[Scaner]",
    "com_port_enabled=0",
    "comport=COM0",
    "[User]",
    "auto_del_np=0",
    "farm=0",
    "fasshtrich=Не задано",
    "shownull=0",
    "mydelimitter=.",
    "tree=0",
    "vbs_save=0",
    "abonement=0",
    "spis=0",
    "tarif=0",
    "no_zap=0",
    "vbs_on=0",
    "y_pokup=0",
    "i_kkm=700",
    "sefont1=18",
    "w_pokup=800",
    "h_pokup=600",
    "fsound2=sounds\\1.wav",
    "textprice=Прайс-лист от",
    "fsound=sounds\\1.wav",
    "fsound1=sounds\\1.wav",
    "fgar=derado7re_gar.txt",
    "freclama=derado7re.gif",
    "demo=0",
    "uslg=0",
    "cenap=0",
    "optopt=0",
    "tovar=1",
    "skidkaz=1",
    "oclientu=0",
    "nkas=1",
    "num_sno=5",
    "num_nalog=4",
    "s_warn=1",
    "s_err=1",
    "nowar=0",
    "otl=0",
    "nomess=0",
    "noprint=0",
    "gbak=1",
    "osnprod=Продажа",
    "osnvozv=Возврат",
    "proc_nak=30",
    "barcodetype=4",
    "model_v=----",
    "usn=0",
    "siz=0",
    "select_cash=0",
    "tara=0",
    "atol_10=0",
    "acontr=0",
    "atime1=22",
    "atime2=22",
    "chet_v=N",
    "comport_v=COM0",
    "skor_v=4800",
    "vkl_v=0",
    "vesy_ip=127.0.0.1",
    "cas_port=0",
    "cas_type=3",
    "vesi_modul=сторонний модуль эл.весов",
    "LastWork=0",
    "schet=forms\\schet.lrf",
    "sfactura=forms\\schet-factura.lrf",
    "fprichodreport=forms\\prich.lrf",
    "fraschodreport=forms\\rasch.lrf",
    "fcennik=forms\\cennik2.lrf",
    "fcennik2=forms\\cennik2m.lrf",
    "forder_p=forms\\order_prich.lrf",
    "forder_r=forms\\order_rasch.lrf",
    "fnomenkl=forms\\nomenkl.lrf",
    "finvent=forms\\invent.lrf",
    "ftovcheck=forms\\tovcheck.lrf",
    "fuslcheck=forms\\order_prich_u.lrf",
    "fShkod=forms\\shkod.lrf",
    "fShkod_vip=forms\\shkod_vip.lrf",
    "passwd_fr=30",
    "reestr=forms\\reestr.lrf",
    "ostatki=forms\\ostatki.lrf",
    "price_list=forms\\price_list.lrf",
    "fr_type=0",
    "avtsize=0",
    "simpletable=0",
    "avtras=1",
    "msklad=0",
    "check_skl=0",
    "dubl_sklad=0",
    "checkprint=0",
    "upak=1",
    "minus_ost=0",
    "stop_ost=0",
    "avtokass=1",
    "backup_plus=1",
    "velokass=0",
    "view_ost=0",
    "view_shkod=0",
    "ffirm=0",
    "checkfr=0",
    "checkformat=0",
    "commit_it=1",
    "zot=1",
    "dop=0",
    "sklad=0",
    "sklad2=1",
    "localit=0",
    "okrug=2",
    "okrug_rub=0",
    "beznal=0",
    "nds_sale=0",
    "fas2=98",
    "kyby=0",
    "avt_cena=0",
    "printport=lpt1",
    "kodprint=pc866",
    "[Print_fr_file]",
    "obmen_folder=",
    "sect=",
    "num_sno=5",
    "[Archive]",
    "id_mag=1",
    "changfolder=c:\\",
    "yafolder=c:\\",
    "ArchFolder=c:\\",
    "ArchFolderz=c:\\",
    "DataBaseNameL=derado7re.fdb",
    "ya_db_change=1",
    "yametode=0",
    "[Inet]",
    "ftp_period=60",
    "ftp_url= ",
    "ftp_login= ",
    "ftp_res= ",
    "ftp_passwd=@FTPPASSWD@",
    "ftp_filename= ",
    "ftp_command=ftp -n -s:",
    "ftp_start=0",
    "ftp_man_start=0",
    "[MainF]",
    "Top=105",
    "Left=80",
};

// The markers are replaced with what CryptString returns, so the expected file follows the real
// scrambling. The later byte comparison relies on the same input giving the same scrambled text
// each time.
QStringList savedDefaults() {
  QStringList lines;
  for (const char* line : kSavedDefaults) {
    lines << QString::fromUtf8(line)
                 .replace(QStringLiteral("@DBPASSWD@"), shell::CryptString(QStringLiteral("quartzfog")))
                 .replace(QStringLiteral("@FTPPASSWD@"), shell::CryptString(QStringLiteral(" ")));
  }
  return lines;
}

// join puts CR LF only between lines, so one more is added to end the last line as the save does.
QByteArray crlfText(const QStringList& lines) { return (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8(); }

// Matches the whole header line, so [Archive] is not taken for [Archive_old]. An absent section
// gives -1, which lineOf and setLine turn into index 0 by adding 1.
qsizetype sectionStart(const QStringList& lines, const QString& section) {
  return lines.indexOf(u'[' + section + u']');
}

// The index of "key=..." in [section], or -1.
qsizetype lineOf(const QStringList& lines, const QString& section, const QString& key) {
  // For an absent section i starts at 0 and the i > 0 test ends the loop at once. Stopping at the
  // next header keeps num_sno of [User] apart from num_sno of [Print_fr_file].
  for (qsizetype i = sectionStart(lines, section) + 1; i > 0 && i < lines.size() && !lines[i].startsWith(u'['); ++i) {
    // The equals sign is part of the match; without it firm would also match firm2=1 and firm_u=1.
    if (lines[i].startsWith(key + u'=')) return i;
  }
  return -1;
}

// Replaces the key's line; a key not there yet goes right under the header.
void setLine(QStringList& lines, const QString& section, const QString& key, const QString& value) {
  // The section has to be in the list already: with an absent one the new line would land at index
  // 0, ahead of every header.
  const qsizetype at = lineOf(lines, section, key);
  if (at >= 0)
    lines[at] = key + u'=' + value;
  else
    lines.insert(sectionStart(lines, section) + 1, key + u'=' + value);
}

// Gives each test an empty temporary program folder and a path for the ini in it, not yet created.
// The program folder is set through a free function and so outlives the test object; TearDown
// resets it, and a test that points it elsewhere in a loop sets it back to dir_ afterwards.
class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    shell::setProgramFolder(dir_.path());
  }
  void TearDown() override { shell::setProgramFolder(QString()); }

  QString path() const { return dir_.filePath(QStringLiteral("Derado7RE.ini")); }
  // Opened without the Text flag, so the bytes, line ends included, reach the file just as the
  // test spelled them.
  void write(const QByteArray& bytes) const {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A file that is missing or cannot be opened reads as no bytes, which then shows up as a
  // mismatch against a non-empty expected list.
  QByteArray read() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Saves the settings as the settings window would with nothing edited.
  shell::SettingsSave save(Settings& settings) const {
    // The settings are passed by reference and the save changes some of them in place, so a caller
    // that goes on using them sees the values after the save.
    return shell::saveSettings(path(), settings, SettingsFormValues::fromSettings(settings));
  }

  QTemporaryDir dir_;
};

// Compares line by line first, so that a failure names the line, and then the raw bytes, which
// catch what splitting into decoded lines can hide.
void expectSameLines(const QByteArray& actual, const QStringList& expected) {
  EXPECT_FALSE(actual.startsWith("\xEF\xBB\xBF"));
  const QStringList lines = QString::fromUtf8(actual).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.last(), QString());  // the last line ends with CR LF too
  // The piece after the final CR LF is left out by the - 1. value(i) gives an empty string past
  // the end, so lists of different length can be walked to the longer one and a missing line is
  // reported as a difference.
  for (qsizetype i = 0; i < std::max(lines.size() - 1, expected.size()); ++i) {
    EXPECT_EQ(lines.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;
  }
  EXPECT_TRUE(actual == crlfText(expected)) << "the bytes differ: line ends or encoding";
}

// A missing file is told through fileMissing alone and not as a problem. The loaded defaults then
// go through the form and the save, so the test covers both the default values and the order in
// which keys are added to a new file.
TEST_F(SettingsFile, MissingFileGivesDefaultsAndSaveWritesThemInSaveOrder) {
  shell::SettingsLoad loaded = shell::loadSettings(path());
  EXPECT_TRUE(loaded.fileMissing);
  EXPECT_TRUE(loaded.problems.isEmpty()) << loaded.problems.join(u'\n').toStdString();
  ASSERT_TRUE(save(loaded.settings).ok);
  expectSameLines(read(), savedDefaults());
}

// A first start showed the missing-file warning and left the shop without a
// file; a folder that lost its file must still warn and stay without one.
TEST_F(SettingsFile, RegressionFirstStartWritesTheDefaultFileALostFileIsWarnedAbout) {
  using State = shell::MainIniStart::State;
  struct Case {
    const char* inFolder;  // nullptr: only the database
    State state;
  };
  // A log or .pwd file beside the database is enough to make a missing ini count as lost, and the
  // letter case of the name does not matter: DERADO7RE.LOG gives Lost as well. The database alone
  // still means a first start. An ini spelled in lower case is found and used under that spelling.
  const Case cases[] = {
      {nullptr, State::FirstStart},    {"derado7RE.log", State::Lost}, {"derado7RE_P.log", State::Lost},
      {"derado7RE.pwd", State::Lost},  {"DERADO7RE.LOG", State::Lost}, {"Derado7RE.ini", State::Found},
      {"derado7re.ini", State::Found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inFolder ? c.inFolder : "database only");
    QTemporaryDir folder;
    shell::setProgramFolder(folder.path());
    // The assertion inside the lambda leaves only the lambda, not the test. The file closes when
    // the lambda returns, so its contents are on disk before prepareMainIni looks at the folder.
    const auto put = [&](const QString& name, const QByteArray& bytes) {
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    };
    put(QStringLiteral("derado7re.fdb"), "base");
    // The same ini text goes into whichever file the case names, so the logs and the ini differ by
    // name only and the state cannot come from the contents.
    if (c.inFolder) put(QString::fromLatin1(c.inFolder), "[User]\r\ntree=1\r\n");
    // Taken after the files are put there and before the start, so any file created for a lost or
    // found ini would make the later comparison fail.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);

    const shell::MainIniStart start = shell::prepareMainIni();
    EXPECT_EQ(start.state, c.state);
    EXPECT_TRUE(start.error.isEmpty()) << start.error.toStdString();
    if (c.state == State::FirstStart) {
      EXPECT_EQ(start.path, folder.filePath(QStringLiteral("Derado7RE.ini")));
      const shell::SettingsLoad loaded = shell::loadSettings(start.path);
      EXPECT_FALSE(loaded.fileMissing);
      EXPECT_TRUE(loaded.problems.isEmpty());
      QFile file(start.path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      // The expected list contains mydelimitter=. while a first start takes the separator from the
      // locale, so this comparison holds under a locale with a decimal point.
      expectSameLines(file.readAll(), savedDefaults());
    } else {
      EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before);  // nothing written
      if (c.state == State::Found) {
        EXPECT_EQ(start.path, folder.filePath(QString::fromLatin1(c.inFolder)));
      }
    }
  }
  // The last case's folder has been deleted with its QTemporaryDir, so the program folder must not
  // stay pointed at it.
  shell::setProgramFolder(dir_.path());
}

// A new shop in a comma locale types and reads amounts with a comma, and so
// does a file that names no separator; a file that names one keeps it
// whatever the locale.
TEST_F(SettingsFile, FirstStartTakesTheSystemSeparatorAFileKeepsItsOwn) {
  // The middle rows set file and locale against each other: a dot in the file wins under ru_RU,
  // and a comma wins under en_US. The last three rows name no separator, either because the key is
  // missing from [User] or because the whole section is, and the locale decides.
  const struct {
    const char* locale;
    const char* inFile;  // nullptr: first start
    QChar loaded;
  } cases[] = {{"ru_RU", nullptr, u','},
               {"en_US", nullptr, u'.'},
               {"ru_RU", "[User]\r\nmydelimitter=.\r\n", u'.'},
               {"en_US", "[User]\r\nmydelimitter=,\r\n", u','},
               {"ru_RU", "[User]\r\ntree=1\r\n", u','},
               {"C", "[User]\r\ntree=1\r\n", u'.'},
               {"ru_RU", "[DB]\r\nHostName=localhost\r\n", u','}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + (c.inFile ? c.inFile : "first start"));
    // Has to be in place before prepareMainIni, because the locale supplies both the separator
    // written on a first start and the one used when a file has none.
    const testsupport::LocaleFor locale{QLocale(QString::fromLatin1(c.locale))};
    QTemporaryDir folder;
    shell::setProgramFolder(folder.path());
    if (c.inFile) {
      QFile file(folder.filePath(QStringLiteral("Derado7RE.ini")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.inFile);
    }
    const shell::MainIniStart start = shell::prepareMainIni();
    EXPECT_EQ(shell::loadSettings(start.path).settings.mydelimitter, c.loaded);
  }
  shell::setProgramFolder(dir_.path());
}

// One key of the hand-written file: its text there (nullptr: absent), what
// the load makes of it, and what the save writes back.
struct KeyCase {
  const char* section;
  const char* key;
  // The text is placed in the file as is, so an empty string means a key with nothing after the
  // equals sign, which is a different case from nullptr.
  const char* inFile;
  // nullptr skips the check of the loaded value; the row then tests only what the save writes.
  bool (*loaded)(const Settings&);
  const char* saved;
};

// Each row pins its own key, as there is no common rule: yes loads as true for noprint but as
// false for tree. Some saved texts come from another key: host repeats HostName, yafolder repeats
// changfolder, and num_sno of [Print_fr_file] takes the 3 from [User]. A loaded value may also
// change on its way out: fas2 keeps 9912 in memory and is saved as 99, and kyby loads 2 but is
// saved as 0. sefont1 holds a number too large for a 32-bit int and falls back to 18.
const KeyCase kKeyCases[] = {
    {"DB", "HostName", "srv-1", [](const Settings& s) { return s.HostName == u"srv-1"; }, "srv-1"},
    {"DB", "host", "old-host", nullptr, "srv-1"},
    {"DB", "firm", "7", [](const Settings& s) { return s.firm == u"7"; }, "7"},
    {"Scaner", "com_port_enabled", "yes", [](const Settings& s) { return !s.com_port_enabled; }, "0"},
    {"User", "noprint", "yes", [](const Settings& s) { return s.noprint; }, "1"},
    {"User", "tree", "yes", [](const Settings& s) { return !s.tree; }, "0"},
    {"User", "mydelimitter", ";", [](const Settings& s) { return s.mydelimitter == u'.'; }, "."},
    {"User", "chet_v", "p", [](const Settings& s) { return !s.chet_v; }, "N"},
    {"User", "siz", "1", [](const Settings& s) { return s.siz; }, "1"},
    {"User", "usn", "0", [](const Settings& s) { return s.usn; }, "1"},
    {"User", "upak", nullptr, [](const Settings& s) { return s.upak; }, "1"},
    {"User", "sefont1", "99999999999", [](const Settings& s) { return s.sefont1 == 18; }, "18"},
    {"User", "i_kkm", " 900", [](const Settings& s) { return s.i_kkm == 900; }, "900"},
    {"User", "okrug", "abc", [](const Settings& s) { return s.okrug == 2; }, "2"},
    {"User", "okrug_rub", "7", [](const Settings& s) { return s.okrug_rub; }, "1"},
    {"User", "num_sno", "3", [](const Settings& s) { return s.num_sno == 3; }, "3"},
    {"User", "fas2", "9912", [](const Settings& s) { return s.fas2 == u"9912"; }, "99"},
    {"User", "kyby", "2", [](const Settings& s) { return s.kyby == 2; }, "0"},
    {"User", "avt_cena", "1", [](const Settings& s) { return s.avt_cena == u"1"; }, "1"},
    {"User", "osnprod", "Продажа товара", [](const Settings& s) { return s.osnprod == u"Продажа товара"; },
     "Продажа товара"},
    {"User", "fnomenkl", "forms\\nomenkl.lrf",
     [](const Settings& s) {
       // In memory the path stays as it was typed, backslash included. Resolving is a separate
       // step that puts the program folder in front and turns the backslash into a slash; the
       // folder already ends with a slash, so none is added between them.
       return s.fnomenkl == u"forms\\nomenkl.lrf" &&
              shell::resolveProgramPath(s.fnomenkl) == shell::programFolder() + QStringLiteral("forms/nomenkl.lrf");
     },
     "forms\\nomenkl.lrf"},
    {"User", "passwd_fr", "", [](const Settings& s) { return s.passwd_fr.isEmpty(); }, ""},
    // keys the save never writes keep their lines
    {"User", "l_strfr", "40", [](const Settings& s) { return s.l_strfr == 40; }, "40"},
    {"User", "fprod", "0", [](const Settings& s) { return !s.fprod; }, "0"},
    {"User", "black_m", "1", [](const Settings& s) { return s.black_m; }, "1"},
    {"User", "checkvesi", "yes", [](const Settings& s) { return !s.checkvesi; }, "yes"},
    {"User", "chlpt", "zz", [](const Settings& s) { return s.chlpt == u"zz"; }, "zz"},
    {"User", "k_promotka", "9", [](const Settings& s) { return s.k_promotka == u"9"; }, "9"},
    {"User", "fcashbook", "my\\cb.lrf", [](const Settings& s) { return s.fcashbook == u"my\\cb.lrf"; }, "my\\cb.lrf"},
    {"User", "unknown_key", "kept", nullptr, "kept"},
    {"Print_fr_file", "num_sno", "9", nullptr, "3"},
    {"Archive", "id_mag", "", [](const Settings& s) { return s.id_mag == 1; }, "1"},
    {"Archive", "changfolder", "e:\\obmen\\", [](const Settings& s) { return s.changfolder == u"e:\\obmen\\"; },
     "e:\\obmen\\"},
    {"Archive", "yafolder", "d:\\ya\\", [](const Settings& s) { return s.yafolder == u"d:\\ya\\"; }, "e:\\obmen\\"},
    {"Archive", "yalink", "x", [](const Settings& s) { return s.yalink == u"x"; }, "x"},
    {"Archive", "ya_db_change", "0", [](const Settings& s) { return !s.ya_db_change; }, "0"},
    {"Inet", "ftp_start", "1", [](const Settings& s) { return s.ftp_start; }, "1"},
    {"MainF", "Top", "200", [](const Settings& s) { return s.Top == 200; }, "200"},
    {"MainF", "Left", "-5", [](const Settings& s) { return s.Left == -5; }, "-5"},
};

// Builds the input file and the expected result side by side from the same defaults, applying each
// row of kKeyCases to both. Lines without a row must therefore come back unchanged, and edited
// lines must stay where they were.
TEST_F(SettingsFile, HandWrittenFileLoadsAndSavesInPlace) {
  // The file as the program would have left it, edited by hand.
  QStringList input = savedDefaults();
  QStringList expected = savedDefaults();
  for (const KeyCase& c : kKeyCases) {
    const QString section = QString::fromUtf8(c.section);
    const QString key = QString::fromUtf8(c.key);
    if (c.inFile) {
      setLine(input, section, key, QString::fromUtf8(c.inFile));
      // Goes through the same setLine as the input, so a key that the defaults lack, such as
      // l_strfr, lands at the same place in both lists.
      setLine(expected, section, key, QString::fromUtf8(c.saved));
    } else {
      // A key missing from the file is added after the last key of its section.
      input.removeAt(lineOf(input, section, key));
      expected.removeAt(lineOf(expected, section, key));
      // Walks to the next header or the end of the list. For upak, the one row without file text,
      // the line leaves its old place and is expected just before [Print_fr_file].
      qsizetype end = sectionStart(expected, section) + 1;
      while (end < expected.size() && !expected[end].startsWith(u'[')) ++end;
      expected.insert(end, key + u'=' + QString::fromUtf8(c.saved));
    }
  }
  for (QStringList* lines : {&input, &expected}) {
    // A comment line, a blank line and a section the program does not know have to survive the
    // save as well.
    lines->prepend(QStringLiteral("; магазин №2"));
    lines->append({QString(), QStringLiteral("[Custom]"), QStringLiteral("x=1")});
  }
  write(input.join(u'\n').toUtf8());  // LF line ends, as a Linux editor leaves them

  shell::SettingsLoad loaded = shell::loadSettings(path());
  EXPECT_FALSE(loaded.fileMissing);
  for (const KeyCase& c : kKeyCases) {
    if (c.loaded) {
      EXPECT_TRUE(c.loaded(loaded.settings)) << "[" << c.section << "] " << c.key;
    }
  }
  // The whole list is compared, so only the two bad integers may be reported. A switch set to yes,
  // the separator ; and the empty id_mag take their values without a message.
  EXPECT_EQ(loaded.problems,
            QStringList({QStringLiteral("Derado7RE.ini, [User] sefont1: «99999999999» — не целое число, взято значение "
                                        "по умолчанию 18"),
                         QStringLiteral("Derado7RE.ini, [User] okrug: «abc» — не целое число, взято значение по "
                                        "умолчанию 2")}));

  ASSERT_TRUE(save(loaded.settings).ok);
  // The input had bare LF line ends while the comparison demands CR LF, so the save is also
  // expected to convert them throughout the file.
  expectSameLines(read(), expected);
}

TEST_F(SettingsFile, SaveTakesTheSettingsWindowsControls) {
  Settings settings = Settings::defaults();
  // The form starts as a copy of the settings, and the fields changed below carry control names
  // rather than keys. The reload shows where they go: Edit5 to fas2, Edit12 to both changfolder
  // and yafolder, CheckBox8 to avt_cena and SpinEdit1 to okrug.
  SettingsFormValues form = SettingsFormValues::fromSettings(settings);
  // The spaces around the comma must be dropped, since the setting is a single character.
  form.e_delimiter = QStringLiteral(" , ");
  form.Edit5 = QStringLiteral("2");
  form.SQL_skladFID = QStringLiteral("4");
  form.SQL_firmFOBJECT = QStringLiteral("12");
  form.Edit12 = QStringLiteral("/srv/obmen");
  form.CheckBox8 = true;
  form.chbx_upak = false;
  form.SpinEdit1 = 0;
  form.LastWork = 3;
  ASSERT_TRUE(shell::saveSettings(path(), settings, form).ok);

  // Changed in memory at once; the rest only through the reload.
  EXPECT_EQ(settings.mydelimitter, u',');
  EXPECT_EQ(settings.sklad, QStringLiteral("4"));
  EXPECT_EQ(settings.firm, QStringLiteral("12"));
  // The form turned upak off, but memory keeps the default of true until the file is loaded again,
  // where it is false.
  EXPECT_TRUE(settings.upak);

  const Settings reloaded = shell::loadSettings(path()).settings;
  EXPECT_EQ(reloaded.mydelimitter, u',');
  EXPECT_EQ(reloaded.fas2, QStringLiteral("2"));
  EXPECT_EQ(reloaded.sklad, QStringLiteral("4"));
  EXPECT_EQ(reloaded.changfolder, QStringLiteral("/srv/obmen"));
  EXPECT_EQ(reloaded.yafolder, QStringLiteral("/srv/obmen"));
  EXPECT_EQ(reloaded.avt_cena, QStringLiteral("1"));
  EXPECT_FALSE(reloaded.upak);
  // Zero must be kept as a value in its own right; taking it for a missing one would bring back
  // the default 2.
  EXPECT_EQ(reloaded.okrug, 0);
  EXPECT_EQ(reloaded.LastWork, 3);
}

TEST_F(SettingsFile, PasswordsAreScrambledOnSaveAndPlainInMemory) {
  struct Case {
    // The first pair is the text placed in the file, the second the plain text expected in memory
    // after the load.
    QString dbInFile, ftpInFile, db, ftp;
  };
  // The prefix that marks scrambled text. One of the hand-typed passwords below contains a part of
  // it without starting with it, and has to be read as plain text.
  const QString crypted = QStringLiteral("Crypted");
  const Case cases[] = {
      {QStringLiteral("quartzfog"), QStringLiteral("secret"), QStringLiteral("quartzfog"), QStringLiteral("secret")},
      {shell::CryptString(QStringLiteral("pw-1")), shell::CryptString(QStringLiteral("ftp pw")), QStringLiteral("pw-1"),
       QStringLiteral("ftp pw")},
      {shell::CryptString(QStringLiteral("Пароль")), shell::CryptString(QStringLiteral("пароль")),
       QStringLiteral("Пароль"), QStringLiteral("пароль")},
      // typed by hand, never scrambled
      {QStringLiteral("plaindb"), QStringLiteral("noCrypt"), QStringLiteral("plaindb"), QStringLiteral("noCrypt")},
      {QStringLiteral(""), QStringLiteral(" "), QStringLiteral(""), QStringLiteral(" ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db.toStdString());
    write(("[DB]\r\nDBpasswd=" + c.dbInFile + "\r\n[Inet]\r\nftp_passwd=" + c.ftpInFile + "\r\n").toUtf8());
    Settings settings = shell::loadSettings(path()).settings;
    EXPECT_EQ(settings.DBpasswd, c.db);
    EXPECT_EQ(settings.ftp_passwd, c.ftp);
    // The connection unscrambles what it is given exactly once.
    const QString forConnection = shell::databaseSettingsOf(settings).DBpasswd;
    // databaseSettingsOf hands over either the default password as it is or scrambled text, so
    // only the second is unscrambled here. Unscrambling both would garble the default one.
    EXPECT_EQ(forConnection == shell::kDefaultDbPassword ? forConnection : shell::UnCryptString(forConnection), c.db);

    ASSERT_TRUE(save(settings).ok);
    // Reads the raw key text through IniFile, because loadSettings would already have unscrambled
    // it and could not show what is stored.
    shell::IniFile saved;
    saved.load(path());
    EXPECT_TRUE(saved.value(QStringLiteral("DB"), QStringLiteral("DBpasswd"))->startsWith(crypted));
    EXPECT_TRUE(saved.value(QStringLiteral("Inet"), QStringLiteral("ftp_passwd"))->startsWith(crypted));
    // A password scrambled twice by the save would still start with the prefix; only this second
    // load shows that one unscrambling gives the plain text back.
    const Settings reloaded = shell::loadSettings(path()).settings;
    EXPECT_EQ(reloaded.DBpasswd, c.db);
    EXPECT_EQ(reloaded.ftp_passwd, c.ftp);
  }
}

TEST_F(SettingsFile, FileWithoutArchiveAndDbOpensTheLocalDefault) {
  // [Archive_old] begins like [Archive] but is another section, so its x.fdb must not become the
  // database name. Absent sections give defaults and are not reported as problems.
  write("[User]\r\nmydelimitter=,\r\nchet_v=P\r\n[Archive_old]\r\nDataBaseNameL=x.fdb\r\n");
  const shell::SettingsLoad loaded = shell::loadSettings(path());
  EXPECT_TRUE(loaded.problems.isEmpty());
  EXPECT_EQ(shell::resolveProgramPath(loaded.settings.DataBaseNameL),
            shell::programFolder() + QStringLiteral("derado7re.fdb"));
  EXPECT_EQ(loaded.settings.HostName, QStringLiteral("localhost"));
  EXPECT_EQ(loaded.settings.DBpasswd, QStringLiteral("quartzfog"));
  EXPECT_EQ(loaded.settings.id_mag, 1);
  EXPECT_EQ(loaded.settings.mydelimitter, u',');
  // The capital P switches chet_v on, while the small p in kKeyCases leaves it off.
  EXPECT_TRUE(loaded.settings.chet_v);
}

// Defaults came back from a save as absolute paths of the program folder of
// the moment, so a moved or copied folder kept using the old one.
TEST_F(SettingsFile, RegressionPathDefaultsAreSavedAsTypedNotResolved) {
  // No ini exists yet, so this gives the defaults, and the save below writes them out for the
  // first time.
  Settings settings = shell::loadSettings(path()).settings;
  ASSERT_TRUE(save(settings).ok);
  shell::IniFile saved;
  ASSERT_EQ(saved.load(path()), shell::IniFile::LoadStatus::Loaded);
  const QString prefix = shell::programFolder();
  // Covers relative paths with and without a folder, and an absolute one, across two sections;
  // each must be in the file exactly as typed, with no program folder in front.
  for (const auto& [section, key, typed] :
       {std::tuple{"User", "fnomenkl", "forms\\nomenkl.lrf"}, std::tuple{"User", "fsound", "sounds\\1.wav"},
        std::tuple{"User", "fgar", "derado7re_gar.txt"}, std::tuple{"Archive", "DataBaseNameL", "derado7re.fdb"},
        std::tuple{"Archive", "ArchFolder", "c:\\"}}) {
    EXPECT_EQ(saved.value(QString::fromLatin1(section), QString::fromLatin1(key)), QString::fromLatin1(typed)) << key;
  }

  // The program folder moves: the same file now means the new folder.
  QTemporaryDir moved;
  // The copy is made while the old folder still exists, so an old absolute path in the file would
  // remain usable and only comparing the resolved path with the new folder can reveal it.
  ASSERT_TRUE(QFile::copy(path(), moved.filePath(QStringLiteral("Derado7RE.ini"))));
  shell::setProgramFolder(moved.path());
  const Settings reloaded = shell::loadSettings(moved.filePath(QStringLiteral("Derado7RE.ini"))).settings;
  EXPECT_EQ(reloaded.fnomenkl, QStringLiteral("forms\\nomenkl.lrf"));
  EXPECT_EQ(shell::resolveProgramPath(reloaded.fnomenkl), shell::programFolder() + QStringLiteral("forms/nomenkl.lrf"));
  // Confirms that the program folder really changed; otherwise the check before it would hold for
  // the old folder too.
  EXPECT_NE(shell::programFolder(), prefix);
}

// The default database is the file beside the program, for a server on this
// machine too; a name the operator typed goes to the server as typed.
TEST(SettingsDatabase, DefaultNameIsTheFileBesideTheProgramTypedNameGoesAsTyped) {
  // This test has no fixture behind it, so it sets the program folder itself and resets it at the
  // end.
  QTemporaryDir dir;
  shell::setProgramFolder(dir.path());
  Settings settings = Settings::defaults();
  settings.HostName = QStringLiteral("127.0.0.1");
  EXPECT_EQ(shell::databaseSettingsOf(settings).DataBaseNameL,
            shell::programFolder() + QStringLiteral("derado7re.fdb"));
  // A bare name is what an alias on the server looks like; putting the program folder in front
  // would turn it into a file path.
  settings.DataBaseNameL = QStringLiteral("shop");
  EXPECT_EQ(shell::databaseSettingsOf(settings).DataBaseNameL, QStringLiteral("shop"));
  shell::setProgramFolder(QString());
}

TEST_F(SettingsFile, HostileFileLoadsWhatItCanAndIsNotOverwrittenUnread) {
  // Windows-1251 text, a line without "=", junk bytes and a huge line.
  QByteArray bytes = "[User]\r\nosnprod=\xCF\xF0\xEE\xE4\xE0\xE6\xE0\r\ngarbage\r\n";
  // The length is given because the bytes include a zero, at which a constructor without a length
  // would stop: four junk bytes plus CR LF make 6.
  bytes += QByteArray("\x01\xFF\0\xFE\r\n", 6);
  // The value is 1 << 20, or 1048576, digits long. okrug comes after it, so its 3 shows that
  // reading goes on past both the junk and the huge line.
  bytes += "fas2=" + QByteArray(1 << 20, '7') + "\r\nokrug=3\r\n";
  write(bytes);
  const shell::SettingsLoad loaded = shell::loadSettings(path());
  EXPECT_EQ(loaded.settings.osnprod, QStringLiteral("Продажа"));
  EXPECT_EQ(loaded.settings.okrug, 3);
  EXPECT_EQ(loaded.settings.fas2.size(), 1 << 20);
  EXPECT_TRUE(
      loaded.problems.contains(QStringLiteral("Derado7RE.ini, строка 3: «garbage» — нет знака «=», строка пропущена")));

  // A file that exists but cannot be read is left alone.
  QFile::remove(path());
  // A directory under the ini's name exists but cannot be read as a file, and unlike removed
  // permissions this also works when the test runs as root.
  ASSERT_TRUE(QDir().mkdir(path()));
  Settings settings = shell::loadSettings(path()).settings;
  const shell::SettingsSave saved = save(settings);
  EXPECT_FALSE(saved.ok);
  EXPECT_TRUE(saved.error.startsWith(QStringLiteral("Derado7RE.ini: настройки не сохранены")))
      << saved.error.toStdString();
  // The save must not have replaced the directory with a new file.
  EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST(SettingsProblems, OneMessageWithTheFirstTwentyAndACountOfTheRest) {
  // Numbers the problems from 1, so the checks below can tell which of them were kept.
  const auto problems = [](int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i) list << QStringLiteral("Derado7RE.ini, строка %1: «x»").arg(i);
    return list;
  };
  EXPECT_EQ(shell::settingsProblemsMessage({}), QString());
  EXPECT_EQ(shell::settingsProblemsMessage(problems(1)),
            QStringLiteral("Файл настроек прочитан с ошибками:\nDerado7RE.ini, строка 1: «x»"));
  QStringList lines = shell::settingsProblemsMessage(problems(20)).split(u'\n');
  // One heading line plus twenty problems; exactly twenty still fit without a closing count.
  EXPECT_EQ(lines.size(), 21);
  EXPECT_EQ(lines.last(), QStringLiteral("Derado7RE.ini, строка 20: «x»"));
  lines = shell::settingsProblemsMessage(problems(23)).split(u'\n');
  // Heading, twenty problems and the closing line make 22, and the count in that line is 23 - 20 =
  // 3. Index 20 is the twentieth problem, as index 0 holds the heading.
  EXPECT_EQ(lines.size(), 22);
  EXPECT_EQ(lines[20], QStringLiteral("Derado7RE.ini, строка 20: «x»"));
  EXPECT_EQ(lines.last(), QStringLiteral("... и ещё 3"));
}

TEST_F(SettingsFile, InterruptedSaveKeepsTheOldFile) {
  // The temporary file cannot be named beside a target this long, whoever runs the test.
  const QString longPath = dir_.filePath(QString(250, u'n') + QStringLiteral(".ini"));
  {
    // The name has 250 + 4 = 254 characters, just within the 255 bytes that common Linux file
    // systems allow, so the file itself can be created while a longer name beside it cannot. The
    // inner block closes the file, so the old text is on disk before the save is tried.
    QFile file(longPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[DB]\r\nHostName=old\r\n");
  }
  Settings settings = Settings::defaults();
  const shell::SettingsSave saved = shell::saveSettings(longPath, settings, SettingsFormValues::fromSettings(settings));
  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.error.isEmpty());
  QFile file(longPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The old bytes must be whole, which would not hold if the save emptied or wrote the target
  // directly before failing.
  EXPECT_EQ(file.readAll(), QByteArray("[DB]\r\nHostName=old\r\n"));
}

TEST(SettingsEffects, MainWindowFollowsTheSettings) {
  Settings settings = Settings::defaults();
  // A fixed date keeps the label independent of the clock, and its one-digit day and month show
  // that both are padded to two digits.
  const QDate today(2024, 3, 9);
  shell::MainWindowEffects effects = shell::mainWindowEffects(settings, today, false);
  EXPECT_EQ(effects.dateLabel, QStringLiteral("09.03.2024"));
  EXPECT_FALSE(effects.secondCopyColour);
  EXPECT_TRUE(effects.hideFiscalReportItems);
  EXPECT_FALSE(effects.menuOptVisible);
  EXPECT_EQ(effects.top, 105);
  EXPECT_EQ(effects.left, 80);

  // Turns on six switches at once, and the call below also passes true as its last argument.
  // applyLanguage is checked only in that combination.
  settings.demo = settings.optopt = settings.tara = settings.checkfr = settings.uslg = settings.localit = true;
  effects = shell::mainWindowEffects(settings, today, true);
  // In demo mode the label drops the date altogether, although the same day is passed in.
  EXPECT_EQ(effects.dateLabel, QStringLiteral("DEMO!! **********"));
  EXPECT_TRUE(effects.secondCopyColour);
  EXPECT_TRUE(effects.menuOptVisible && effects.menuTaraVisible && effects.showServiceItems && effects.applyLanguage);
  EXPECT_FALSE(effects.hideFiscalReportItems);
}

}  // namespace
