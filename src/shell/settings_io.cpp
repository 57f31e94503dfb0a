/*
 * Maps the main INI file to the Settings object and back through one table that gives a key its
 * section, kind, default text and target member. The load walks the table, puts the default where
 * a value is absent or rejected, then applies the rules that span keys and unscrambles the two
 * passwords. The save starts from the file as it stands, lays form values and encoded settings
 * over it and writes it back. The first start uses that same save to create the file, and the last
 * functions derive the main window's state and the database connection values from loaded
 * settings.
 */
#include "shell/settings_io.h"

#include "shell/crypt.h"
#include "shell/number_text.h"
#include "shell/program_folder.h"

#include <QFileInfo>
#include <QHash>
#include <variant>

namespace shell {

namespace {

// How a key's text becomes a setting, and back.
enum class Kind {
  // Taken exactly as stored, so a key that is present but empty stays empty and does not get its
  // default.
  Text,
  Integer,
  // The two flag kinds agree on "0" and "1" and differ on other text: "yes" or an empty value is
  // off here and on for FlagNotZero.
  FlagOne,      // on exactly when "1"
  FlagNotZero,  // off exactly when "0"
  Delimiter,    // ',' when the text is ",", else '.'
  Parity,       // on exactly when "P"; written "P" or "N"
};

using Member = std::variant<QString Settings::*, int Settings::*, bool Settings::*, QChar Settings::*>;

// A path default ("forms\\nomenkl.lrf") stays relative, as an operator would
// type it: the file keeps it so, and whoever opens the file resolves it under
// the program folder of the moment.
struct Key {
  const char* section;
  const char* name;
  Kind kind;
  // Goes through assign() like text from a file, so it has to be valid for the kind. An Integer
  // default that did not parse would leave the member at its initial 0.
  const char* defaultText;  // UTF-8
  // The pointer's type selects the branch in assign() and encoded(), and kind then tells the bool
  // variants apart, so the two have to agree.
  Member member;
};

// One word gives both the key's name in the file and the member, so renaming a member through
// these macros also renames its key, and existing files would read as if the key were absent.
#define TEXT(section, key, def) \
  Key { section, #key, Kind::Text, def, &Settings::key }
#define INT(section, key, def) \
  Key { section, #key, Kind::Integer, def, &Settings::key }
#define F1(section, key, def) \
  Key { section, #key, Kind::FlagOne, def, &Settings::key }
#define F0(section, key, def) \
  Key { section, #key, Kind::FlagNotZero, def, &Settings::key }

// Every key the load reads, in the order of the load.
const std::vector<Key>& keys() {
  // Built on the first call and kept for the run, so the references keyNamed() hands out stay
  // valid. A key added here is loaded at once, but it is written only when saveSettings() names it
  // too. The order also sets the order of the load's problem messages.
  static const std::vector<Key> table = {
      TEXT("Archive", DataBaseNameL, "derado7re.fdb"),
      TEXT("Archive", changfolder, "c:\\"),
      TEXT("Archive", ArchFolder, "c:\\"),
      TEXT("Archive", ArchFolderz, "c:\\"),
      TEXT("Archive", yafolder, "c:\\"),
      TEXT("Archive", yalink, ""),
      F1("Archive", ya_db_change, "1"),
      INT("Archive", id_mag, "1"),
      INT("Archive", yametode, "0"),

      TEXT("Inet", ftp_period, "60"),
      TEXT("Inet", ftp_url, " "),
      TEXT("Inet", ftp_login, " "),
      TEXT("Inet", ftp_res, " "),
      TEXT("Inet", ftp_passwd, " "),
      TEXT("Inet", ftp_filename, " "),
      TEXT("Inet", ftp_command, "ftp -n -s:"),
      F1("Inet", ftp_start, "0"),
      F1("Inet", ftp_man_start, "0"),

      TEXT("DB", DataBaseType, "FireBird"),
      TEXT("DB", HostName, "localhost"),
      TEXT("DB", DBpasswd, "quartzfog"),
      TEXT("DB", pokup, "0"),
      TEXT("DB", firm, "1"),
      TEXT("DB", firm2, "1"),
      TEXT("DB", firmnal, "1"),
      TEXT("DB", firm_u, "1"),

      TEXT("Scaner", comport, "COM0"),
      F1("Scaner", com_port_enabled, "0"),

      Key{"User", "mydelimitter", Kind::Delimiter, ".", &Settings::mydelimitter},
      F1("User", tree, "0"),
      F1("User", farm, "0"),
      F1("User", auto_del_np, "0"),
      F1("User", spis, "0"),
      F1("User", shownull, "0"),
      INT("User", nkas, "1"),
      INT("User", num_sno, "5"),
      INT("User", num_nalog, "4"),
      F1("User", abonement, "0"),
      F1("User", tarif, "0"),
      F1("User", no_zap, "0"),
      F1("User", vbs_on, "0"),
      F1("User", vbs_save, "0"),
      F1("User", y_pokup, "0"),
      INT("User", sefont1, "18"),
      INT("User", w_pokup, "800"),
      INT("User", h_pokup, "600"),
      F1("User", skidkaz, "1"),
      TEXT("User", oclientu, "0"),
      F1("User", demo, "0"),
      F1("User", uslg, "0"),
      F1("User", cenap, "0"),
      INT("User", i_kkm, "700"),
      F1("User", optopt, "0"),
      F1("User", tovar, "1"),
      F1("User", s_warn, "1"),
      F1("User", s_err, "1"),
      F1("User", gbak, "1"),
      TEXT("User", fasshtrich, "Не задано"),
      TEXT("User", osnprod, "Продажа"),
      TEXT("User", osnvozv, "Возврат"),
      TEXT("User", textprice, "Прайс-лист от"),
      TEXT("User", fsound, "sounds\\1.wav"),
      TEXT("User", fsound1, "sounds\\1.wav"),
      TEXT("User", fsound2, "sounds\\1.wav"),
      TEXT("User", fgar, "derado7re_gar.txt"),
      TEXT("User", freclama, "derado7re.gif"),
      F0("User", usn, "0"),
      F0("User", siz, "0"),
      F0("User", select_cash, "0"),
      F0("User", tara, "0"),
      F1("User", atol_10, "0"),
      F0("User", acontr, "0"),
      INT("User", atime1, "22"),
      INT("User", atime2, "22"),
      INT("User", proc_nak, "30"),
      INT("User", barcodetype, "4"),
      TEXT("User", model_v, "----"),
      Key{"User", "chet_v", Kind::Parity, "N", &Settings::chet_v},
      TEXT("User", comport_v, "COM0"),
      TEXT("User", skor_v, "4800"),
      F1("User", vkl_v, "0"),
      TEXT("User", sklad, "0"),
      TEXT("User", sklad2, "1"),
      F1("User", msklad, "0"),
      F1("User", check_skl, "0"),
      F1("User", dubl_sklad, "0"),
      F1("User", avtras, "1"),
      F1("User", avtsize, "0"),
      F1("User", simpletable, "0"),
      F0("User", noprint, "0"),
      F0("User", nomess, "0"),
      F0("User", otl, "0"),
      F0("User", nowar, "0"),
      INT("User", okrug, "2"),
      F0("User", okrug_rub, "0"),
      F0("User", beznal, "0"),
      F0("User", nds_sale, "0"),
      TEXT("User", fas2, "98"),
      INT("User", kyby, "0"),
      TEXT("User", avt_cena, "0"),
      F1("User", checkprint, "0"),
      F1("User", avtokass, "1"),
      F1("User", commit_it, "1"),
      F1("User", zot, "1"),
      F1("User", backup_plus, "1"),
      F1("User", velokass, "0"),
      INT("User", ffirm, "0"),
      F1("User", minus_ost, "0"),
      F1("User", stop_ost, "0"),
      TEXT("User", chlpt, "0"),
      F1("User", checkformat, "0"),
      F1("User", checkfr, "0"),
      F1("User", black_m, "0"),
      F1("User", dop, "0"),
      F1("User", checkvesi, "0"),
      F1("User", fprod, "1"),
      F1("User", upak, "1"),
      F1("User", view_ost, "0"),
      F1("User", view_shkod, "0"),
      TEXT("User", printport, "lpt1"),
      TEXT("User", kodprint, "pc866"),
      TEXT("User", vesy_ip, "127.0.0.1"),
      TEXT("User", cas_port, "0"),
      TEXT("User", cas_type, "3"),
      TEXT("User", vesi_modul, "сторонний модуль эл.весов"),
      INT("User", LastWork, "0"),
      TEXT("User", schet, "forms\\schet.lrf"),
      TEXT("User", sfactura, "forms\\schet-factura.lrf"),
      TEXT("User", fprichodreport, "forms\\prich.lrf"),
      TEXT("User", fraschodreport, "forms\\rasch.lrf"),
      TEXT("User", fcennik, "forms\\cennik2.lrf"),
      TEXT("User", fcennik2, "forms\\cennik2m.lrf"),
      TEXT("User", fuslcheck, "forms\\order_prich_u.lrf"),
      TEXT("User", forder_p, "forms\\order_prich.lrf"),
      TEXT("User", forder_r, "forms\\order_rasch.lrf"),
      TEXT("User", fcashbook, "forms\\cashbook.lrf"),
      TEXT("User", ftovcheck, "forms\\tovcheck.lrf"),
      TEXT("User", fnomenkl, "forms\\nomenkl.lrf"),
      TEXT("User", finvent, "forms\\invent.lrf"),
      TEXT("User", ostatki, "forms\\ostatki.lrf"),
      TEXT("User", price_list, "forms\\price_list.lrf"),
      TEXT("User", reestr, "forms\\reestr.lrf"),
      TEXT("User", fShkod, "forms\\shkod.lrf"),
      TEXT("User", fShkod_vip, "forms\\shkod_vip.lrf"),
      // The register's factory password.
      TEXT("User", passwd_fr, "30"),
      INT("User", fr_type, "0"),
      INT("User", l_strfr, "36"),
      TEXT("User", k_promotka, "6"),
      F1("User", localit, "0"),

      TEXT("Print_fr_file", obmen_folder, ""),
      TEXT("Print_fr_file", sect, ""),

      INT("MainF", Top, "105"),
      INT("MainF", Left, "80"),
  };
  return table;
}

#undef TEXT
#undef INT
#undef F1
#undef F0

// The [User] keys in the order of the save.
// clang-format off
constexpr const char* kUserSaveOrder[] = {
    "auto_del_np", "farm", "fasshtrich", "shownull", "mydelimitter", "tree", "vbs_save", "abonement", "spis",
    "tarif", "no_zap", "vbs_on", "y_pokup", "i_kkm", "sefont1", "w_pokup", "h_pokup", "fsound2", "textprice",
    "fsound", "fsound1", "fgar", "freclama", "demo", "uslg", "cenap", "optopt", "tovar", "skidkaz", "oclientu",
    "nkas", "num_sno", "num_nalog", "s_warn", "s_err", "nowar", "otl", "nomess", "noprint", "gbak", "osnprod",
    "osnvozv", "proc_nak", "barcodetype", "model_v", "usn", "siz", "select_cash", "tara", "atol_10", "acontr",
    "atime1", "atime2", "chet_v", "comport_v", "skor_v", "vkl_v", "vesy_ip", "cas_port", "cas_type", "vesi_modul",
    "LastWork", "schet", "sfactura", "fprichodreport", "fraschodreport", "fcennik", "fcennik2", "forder_p",
    "forder_r", "fnomenkl", "finvent", "ftovcheck", "fuslcheck", "fShkod", "fShkod_vip", "passwd_fr", "reestr",
    "ostatki", "price_list", "fr_type", "avtsize", "simpletable", "avtras", "msklad", "check_skl", "dubl_sklad",
    "checkprint", "upak", "minus_ost", "stop_ost", "avtokass", "backup_plus", "velokass", "view_ost", "view_shkod",
    "ffirm", "checkfr", "checkformat", "commit_it", "zot", "dop", "sklad", "sklad2", "localit", "okrug", "okrug_rub",
    "beznal", "nds_sale", "fas2", "kyby", "avt_cena", "printport", "kodprint"};
// clang-format on

const Key& keyNamed(const char* section, const char* name) {
  // The comparison is exact and case-sensitive, and the section counts as well as the name.
  for (const Key& key : keys()) {
    if (qstrcmp(key.section, section) == 0 && qstrcmp(key.name, name) == 0) return key;
  }
  // Ends the program, so a name misspelt in the save's lists shows up at the first save that
  // reaches it. Names whose text comes from the form do not pass through here and get no such
  // check.
  qFatal("settings key [%s] %s is not in the table", section, name);
}

QString defaultText(const Key& key) {
  // A shop types and reads amounts with its system's separator unless its
  // file names one: a file made before the key, or by hand without it, reads
  // as a new file is written.
  if (key.kind == Kind::Delimiter) return regionalDecimalPoint() == u',' ? QStringLiteral(",") : QStringLiteral(".");
  // The table holds Russian defaults such as "Продажа", which a Latin-1 conversion would garble.
  return QString::fromUtf8(key.defaultText);
}

QString shortened(const QString& value) {
  // A value of 60 characters is shown whole, while one of 61 is cut to 60 plus the ellipsis. This
  // keeps a damaged line from flooding the message.
  constexpr qsizetype kShown = 60;
  return value.size() > kShown ? value.left(kShown) + u'…' : value;
}

// Puts `text` into the setting; false when an integer key holds no whole number.
bool assign(Settings& settings, const Key& key, const QString& text) {
  // Only the integer branch can clear this, which is why loadSettings() can word each rejection as
  // "not a whole number".
  bool ok = true;
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<Value, QString>) {
          settings.*member = text;
        } else if constexpr (std::is_same_v<Value, int>) {
          // An empty store number means the first store.
          if (text.isEmpty() && qstrcmp(key.name, "id_mag") == 0) {
            // ok stays true here, so an empty id_mag causes no problem message, while another
            // integer key left empty is reported and gets its default.
            settings.*member = 1;
            return;
          }
          // Blanks around the number are accepted. "12.5", "abc", an empty text and a value beyond
          // the range of int all fail.
          const int number = text.trimmed().toInt(&ok, 10);
          // A failed parse leaves the member alone; the caller then assigns the default.
          if (ok) settings.*member = number;
        } else if constexpr (std::is_same_v<Value, QChar>) {
          // The match is exact, so ";" and even " ," give a point.
          settings.*member = text == u"," ? u',' : u'.';
        } else {
          switch (key.kind) {
            case Kind::FlagOne:
              settings.*member = text == u"1";
              break;
            case Kind::FlagNotZero:
              settings.*member = text != u"0";
              break;
            case Kind::Parity:
              settings.*member = text == u"P";
              break;
            // Reached only if the table pairs a bool member with a kind that is not a flag. The
            // member then keeps its value and no problem is reported.
            default:
              break;
          }
        }
      },
      key.member);
  return ok;
}

// The text the save writes for a setting held in memory.
QString encoded(const Settings& settings, const Key& key) {
  // Gives text that assign() reads back as the same value. Both flag kinds come out as "1" or "0",
  // so a FlagNotZero key stored as "yes" is normalised to "1" by a save. DBpasswd and ftp_passwd
  // are plain in memory and would come out plain, so the save sends them through CryptString()
  // itself.
  return std::visit(
      [&](auto member) -> QString {
        using Value = std::remove_cvref_t<decltype(settings.*member)>;
        const Value& value = settings.*member;
        if constexpr (std::is_same_v<Value, QString>) {
          return value;
        } else if constexpr (std::is_same_v<Value, int>) {
          return QString::number(value);
        } else if constexpr (std::is_same_v<Value, QChar>) {
          // A null separator, from an object that was not loaded, is written as a point.
          return value == u',' ? QStringLiteral(",") : QStringLiteral(".");
        } else if (key.kind == Kind::Parity) {
          return value ? QStringLiteral("P") : QStringLiteral("N");
        } else {
          return value ? QStringLiteral("1") : QStringLiteral("0");
        }
      },
      key.member);
}

// Uses the same digits as encoded() gives for a plain flag, so the load cannot tell whether a
// value came from the form or from memory.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

QString mainIniPath() { return fileIgnoringCase(programFolder(), kMainIniName); }

// Traces of earlier work in the program folder. Finding any one of them without the INI tells
// prepareMainIni() that the settings were lost and not merely never made.
const QStringList& workHistoryFiles() {
  static const QStringList files = {QStringLiteral("derado7RE.log"), QStringLiteral("derado7RE_P.log"),
                                    QStringLiteral("derado7RE.pwd")};
  return files;
}

MainIniStart prepareMainIni() {
  MainIniStart start;
  start.path = mainIniPath();
  if (QFileInfo::exists(start.path)) return start;
  for (const QString& name : workHistoryFiles()) {
    if (QFileInfo::exists(fileIgnoringCase(programFolder(), name))) {
      // No file is created in this case: fresh defaults on disk would hide from the next start
      // that the shop's own settings are gone.
      start.state = MainIniStart::State::Lost;
      return start;
    }
  }
  start.state = MainIniStart::State::FirstStart;
  // The defaults carry the system's separator, as a file without the key reads.
  Settings defaults = Settings::defaults();
  // The save takes values from both the form and the object, so both are made from the same
  // defaults. The file being absent does not stop it, since only an unreadable one does.
  const SettingsSave saved = saveSettings(start.path, defaults, SettingsFormValues::fromSettings(defaults));
  // The state stays FirstStart when the write fails; the error text is what tells the caller that
  // no file was made.
  if (!saved.ok) {
    start.error = QStringLiteral("Файл настроек %1 не создан, программа работает с настройками по умолчанию: %2")
                      .arg(kMainIniName, saved.error);
  }
  return start;
}

SettingsLoad loadSettings(const IniFile& ini) {
  // An IniFile that was not loaded from a path, as in Settings::defaults(), has no name, so
  // messages use the standard one.
  const QString fileName = ini.fileName().isEmpty() ? kMainIniName : ini.fileName();
  SettingsLoad result;
  Settings& settings = result.settings;
  // Members outside the table, such as firm_name and firm_inn, are not touched and stay empty.
  for (const Key& key : keys()) {
    const QString section = QString::fromLatin1(key.section);
    const QString name = QString::fromLatin1(key.name);
    const std::optional<QString> stored = ini.value(section, name);
    // An absent key and a rejected number both go on to the default, but only the rejected number
    // is reported below.
    if (stored && assign(settings, key, *stored)) continue;
    assign(settings, key, defaultText(key));
    if (stored) {
      // A bad number costs that one key, not the rest of the file.
      result.problems << QStringLiteral("%1, [%2] %3: «%4» — не целое число, взято значение по умолчанию %5")
                             .arg(fileName, section, name, shortened(*stored), defaultText(key));
    }
  }

  // Sizes are recorded by serial number.
  if (settings.siz) settings.usn = true;
  // The plain default password was never scrambled.
  if (settings.DBpasswd != kDefaultDbPassword) settings.DBpasswd = UnCryptString(settings.DBpasswd);
  // Only text containing "Crypt" is unscrambled. A blank value, such as the default single space,
  // and text without that mark are taken as plain.
  if (!settings.ftp_passwd.trimmed().isEmpty() && settings.ftp_passwd.contains(QStringLiteral("Crypt")))
    settings.ftp_passwd = UnCryptString(settings.ftp_passwd);
  return result;
}

QString settingsProblemsMessage(const QStringList& problems) {
  // The empty result lets a caller test for "nothing to show" without looking at the list.
  if (problems.isEmpty()) return {};
  QStringList lines{QStringLiteral("Файл настроек прочитан с ошибками:")};
  // mid() copes with a list shorter than the limit. With three problems more than the limit, the
  // closing line reads "... и ещё 3".
  lines += problems.mid(0, kShownSettingsProblems);
  if (problems.size() > kShownSettingsProblems)
    lines << QStringLiteral("... и ещё %1").arg(problems.size() - kShownSettingsProblems);
  return lines.join(u'\n');
}

SettingsLoad loadSettings(const QString& path) {
  IniFile ini;
  const IniFile::LoadStatus status = ini.load(path);
  // Runs whatever the status was, so the caller gets a usable object in every case, filled with
  // defaults where the file gave nothing.
  SettingsLoad result = loadSettings(ini);
  result.fileMissing = status == IniFile::LoadStatus::Missing;
  // Warnings about the file itself come before those about single keys, so they survive when
  // settingsProblemsMessage() cuts the list.
  result.problems = ini.warnings() + result.problems;
  return result;
}

// Form values win over memory in the file, but only firm, pokup, sklad and mydelimitter are also
// copied into the settings object. The other form values reach memory when the file is loaded
// again or the caller copies them.
SettingsSave saveSettings(const QString& path, Settings& settings, const SettingsFormValues& form) {
  SettingsSave result;
  IniFile ini;
  // A missing file is accepted and simply starts empty. Loading first keeps keys that are in the
  // file but not named below.
  if (ini.load(path) == IniFile::LoadStatus::Unreadable) {
    // Rewriting a file we could not read would throw away what it holds.
    result.error = QStringLiteral("%1: настройки не сохранены — файл не удалось прочитать (%2)")
                       .arg(QFileInfo(path).fileName(), ini.warnings().join(QStringLiteral("; ")));
    // Returns before any member of settings has changed.
    return result;
  }

  auto put = [&](const char* section, const char* name, const QString& value) {
    ini.setValue(QString::fromLatin1(section), QString::fromLatin1(name), value);
  };
  // Reads the member at the moment of the call, so a value taken from the form has to be put into
  // settings before its key is written.
  auto putSetting = [&](const char* section, const char* name) {
    put(section, name, encoded(settings, keyNamed(section, name)));
  };

  // [DB]
  settings.firm = form.SQL_firmFOBJECT;
  settings.pokup = form.SQL_pokupFOBJECT;
  put("DB", "HostName", form.Edit13);
  // The key table has HostName and no "host", so the load does not look at this copy.
  put("DB", "host", form.Edit13);
  // The default password is scrambled here too. That fits the load, which takes only the exact
  // plain default as it is and unscrambles anything else.
  put("DB", "DBpasswd", CryptString(form.Edit24));
  put("DB", "DataBaseType", QStringLiteral("FireBird"));
  // firm and pokup already hold the form's rows at this point; the other three go out as they were
  // in memory.
  for (const char* name : {"firm", "firm2", "firm_u", "firmnal", "pokup"}) putSetting("DB", name);

  // [Scaner]
  putSetting("Scaner", "com_port_enabled");
  putSetting("Scaner", "comport");

  // [User]
  settings.mydelimitter = form.e_delimiter.trimmed() == u"," ? u',' : u'.';
  // sklad and mydelimitter are not in the map below, so the loop encodes them from settings and
  // needs these assignments done first.
  settings.sklad = form.SQL_skladFID;
  // Overrides for the loop below, by key name. An entry takes effect only if kUserSaveOrder has
  // the same spelling, and a [User] key without an entry is written from memory. The texts have to
  // be ones assign() accepts for the key's kind. kyby is the exception in its source: it comes
  // from memory and is reduced to a flag, so 1 stays "1" and 3 becomes "0".
  const QHash<QString, QString> fromForm = {
      {QStringLiteral("osnprod"), form.Edit9},
      {QStringLiteral("osnvozv"), form.Edit45},
      {QStringLiteral("vesi_modul"), form.ComboBox5},
      {QStringLiteral("schet"), form.Edit44},
      {QStringLiteral("sfactura"), form.Edit40},
      {QStringLiteral("fprichodreport"), form.Edit15},
      {QStringLiteral("fraschodreport"), form.Edit19},
      {QStringLiteral("fcennik"), form.Edit16},
      {QStringLiteral("fcennik2"), form.Edit34},
      {QStringLiteral("forder_p"), form.Edit17},
      {QStringLiteral("forder_r"), form.Edit18},
      {QStringLiteral("fnomenkl"), form.Edit20},
      {QStringLiteral("finvent"), form.Edit25},
      {QStringLiteral("ftovcheck"), form.Edit21},
      {QStringLiteral("fShkod"), form.Edit33},
      {QStringLiteral("fShkod_vip"), form.Edit23},
      {QStringLiteral("passwd_fr"), form.E_pass_adm},
      {QStringLiteral("reestr"), form.Edit29},
      {QStringLiteral("ostatki"), form.Edit28},
      {QStringLiteral("price_list"), form.Edit30},
      {QStringLiteral("okrug"), QString::number(form.SpinEdit1)},
      {QStringLiteral("fas2"), form.Edit5.left(2)},
      {QStringLiteral("checkprint"), flag(form.CheckPrint1)},
      {QStringLiteral("upak"), flag(form.chbx_upak)},
      {QStringLiteral("minus_ost"), flag(form.Chbx_minus)},
      {QStringLiteral("stop_ost"), flag(form.Chbx_minus1)},
      {QStringLiteral("avtokass"), flag(form.ChBx_kassa)},
      {QStringLiteral("backup_plus"), flag(form.Chbx_bkp)},
      {QStringLiteral("velokass"), flag(form.ChBx_kassa2)},
      {QStringLiteral("view_ost"), flag(form.ChBx_ost_view)},
      {QStringLiteral("view_shkod"), flag(form.ChBx_shkod_view)},
      {QStringLiteral("checkfr"), flag(form.CheckFR)},
      {QStringLiteral("checkformat"), flag(form.Chckformat)},
      {QStringLiteral("commit_it"), flag(form.Chbx_commit)},
      {QStringLiteral("zot"), flag(form.Chbx_zot)},
      {QStringLiteral("dop"), flag(form.Chbx_dop)},
      {QStringLiteral("okrug_rub"), flag(form.chbx_okrug_rub)},
      {QStringLiteral("beznal"), flag(form.chbx_beznal)},
      {QStringLiteral("nds_sale"), flag(form.Chbx_nds_sale)},
      {QStringLiteral("avt_cena"), flag(form.CheckBox8)},
      {QStringLiteral("LastWork"), QString::number(form.LastWork)},
      {QStringLiteral("kyby"), flag(settings.kyby == 1)},
  };
  for (const char* name : kUserSaveOrder) {
    const auto overridden = fromForm.constFind(QString::fromLatin1(name));
    // The form's text goes out as given, while the other branch encodes the member held in memory.
    if (overridden != fromForm.constEnd())
      put("User", name, *overridden);
    else
      putSetting("User", name);
  }

  // [Print_fr_file]; the load reads num_sno from [User] only.
  putSetting("Print_fr_file", "obmen_folder");
  putSetting("Print_fr_file", "sect");
  put("Print_fr_file", "num_sno", encoded(settings, keyNamed("User", "num_sno")));

  // [Archive]
  putSetting("Archive", "id_mag");
  // One control feeds both this key and yafolder, so the two folders are equal after a save even
  // if the file had them apart.
  put("Archive", "changfolder", form.Edit12);
  put("Archive", "yafolder", form.Edit12);
  put("Archive", "ArchFolder", form.Edit32);
  put("Archive", "ArchFolderz", form.Edit35);
  put("Archive", "DataBaseNameL", form.e_folder_db);
  putSetting("Archive", "ya_db_change");
  putSetting("Archive", "yametode");

  // [Inet]
  for (const char* name : {"ftp_period", "ftp_url", "ftp_login", "ftp_res"}) putSetting("Inet", name);
  // Taken from memory and scrambled here, because putSetting() would write the plain text.
  put("Inet", "ftp_passwd", CryptString(settings.ftp_passwd));
  for (const char* name : {"ftp_filename", "ftp_command", "ftp_start", "ftp_man_start"}) putSetting("Inet", name);

  // [MainF]
  putSetting("MainF", "Top");
  putSetting("MainF", "Left");

  // The four members copied from the form keep their new values even when this write fails; error
  // then says why.
  result.ok = ini.save(path, &result.error);
  return result;
}

// Only computes: no window is touched and the date is passed in, so the result depends on the
// arguments alone.
MainWindowEffects mainWindowEffects(const Settings& settings, const QDate& today, bool secondCopy) {
  MainWindowEffects effects;
  effects.menuOptVisible = settings.optopt;
  effects.menuTaraVisible = settings.tara;
  // Inverted on purpose of its name: the items are hidden when checkfr is off.
  effects.hideFiscalReportItems = !settings.checkfr;
  effects.showServiceItems = settings.uslg;
  effects.dateLabel = settings.demo ? QStringLiteral("DEMO!!") : today.toString(QStringLiteral("dd.MM.yyyy"));
  // Added after either label, so a second copy in demo mode shows "DEMO!! **********".
  if (secondCopy) effects.dateLabel += QStringLiteral(" **********");
  effects.secondCopyColour = secondCopy;
  effects.top = settings.Top;
  effects.left = settings.Left;
  effects.applyLanguage = settings.localit;
  return effects;
}

DatabaseSettings databaseSettingsOf(const Settings& settings) {
  DatabaseSettings database;
  // The default names the file beside the program, for a server on this
  // machine too; a name typed by the operator goes as typed.
  const QString defaultName = defaultText(keyNamed("Archive", "DataBaseNameL"));
  // Only the exact default text is placed under the program folder. A full path typed by the
  // operator, or the same name in other letter case, is passed on unchanged.
  database.DataBaseNameL =
      settings.DataBaseNameL == defaultName ? programFolder() + defaultName : settings.DataBaseNameL;
  database.HostName = settings.HostName;
  // Mirrors the load's rule: the plain default passes as it is and any other password is scrambled
  // again, so the result has a form the INI file could hold.
  database.DBpasswd = settings.DBpasswd == kDefaultDbPassword ? settings.DBpasswd : CryptString(settings.DBpasswd);
  return database;
}

}  // namespace shell
