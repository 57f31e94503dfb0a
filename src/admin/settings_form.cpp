/*
 * Carries the settings window's state between the stored settings and the controls, as plain maps
 * keyed by control name. fillSteps() turns the settings into an ordered list of assignments,
 * apply() puts each into a SettingsForm, and noteFilled() must follow once they are all applied.
 * On a save, copyBeforeSave() writes some fields straight into the settings and formValues()
 * gathers the others. The control names are the only link between these functions: a misspelt one
 * raises no error and simply reads as an empty text, false or a fallback number.
 */
#include "admin/settings_form.h"

#include "admin/settings_handlers.h"
#include "shell/connection_setup.h"

#include <QSet>

namespace admin {

using shell::Settings;

namespace {

Assignment checkedStep(const QString& control, bool on) { return {control, Assignment::Kind::Checked, {}, on ? 1 : 0}; }
Assignment textStep(const QString& control, const QString& text) { return {control, Assignment::Kind::Text, text, 0}; }
Assignment hintStep(const QString& control, const QString& text) { return {control, Assignment::Kind::Hint, text, 0}; }
Assignment valueStep(const QString& control, int value) { return {control, Assignment::Kind::Value, {}, value}; }
Assignment enabledStep(const QString& control, bool on) { return {control, Assignment::Kind::Enabled, {}, on ? 1 : 0}; }

QString s(const char* text) { return QString::fromLatin1(text); }

// The number after "COM" in a port name: 0 to 12, as the spin box shows.
bool comNumber(const QString& port, int* number) {
  // "COM3" and " com3 " both give 3. "COM", "COM15" and "/dev/ttyS0" give false and leave *number
  // untouched, so callers set it beforehand.
  const QString trimmed = port.trimmed();
  if (!trimmed.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) return false;
  bool ok = false;
  const int parsed = trimmed.mid(3).toInt(&ok);
  if (!ok || parsed < 0 || parsed > 12) return false;
  *number = parsed;
  return true;
}

// Checked in step 5, not with the other boxes of step 4.
const QSet<QString>& stepFiveBoxes() {
  // fillSteps() skips these names in its table loop and ticks them later, which keeps their
  // handlers after those of the other boxes.
  static const QSet<QString> boxes = {QStringLiteral("Chbx_local"), QStringLiteral("ChBx_ms"),
                                      QStringLiteral("ChBx_check_sklad")};
  return boxes;
}

}  // namespace

SettingsForm SettingsForm::design() {
  SettingsForm form;
  // Every box of both tables gets an entry, including those the filling skips, so their design
  // state lasts until something else sets them.
  for (const auto* table : {&modeCheckBoxes(), &otherCheckBoxes()})
    for (const CheckBoxSetting& box : *table) form.checked.insert(s(box.control), box.designChecked);
  form.value.insert(QStringLiteral("se_otdel"), 1);
  form.value.insert(QStringLiteral("SpinEdit9"), 5);
  form.value.insert(QStringLiteral("se_delgrp"), 1);
  // -1 means that no item is selected, which differs from item 0.
  form.value.insert(QStringLiteral("ComboBox2"), -1);
  form.value.insert(QStringLiteral("ComboBox3"), -1);
  form.value.insert(QStringLiteral("ComboBox6"), -1);
  form.text.insert(QStringLiteral("Edit5"), QStringLiteral("98"));
  form.text.insert(QStringLiteral("Edit7"), QStringLiteral("99"));
  form.text.insert(QStringLiteral("Edit37"), QStringLiteral("01"));
  form.text.insert(QStringLiteral("Edit46"), QStringLiteral("*"));
  form.text.insert(QStringLiteral("Edit50"), QStringLiteral("public_html"));
  // Both register passwords are only starting values here; the last steps of fillSteps() replace
  // them with those of the log-in.
  form.text.insert(QStringLiteral("E_pass_adm"), Settings::defaults().passwd_fr);
  form.text.insert(QStringLiteral("E_pass_kas"), QStringLiteral("1"));
  form.enabled.insert(QStringLiteral("Edit26"), false);
  form.enabled.insert(QStringLiteral("Edit27"), false);
  return form;
}

bool SettingsForm::apply(const Assignment& step) {
  // Shared by all five maps. A control without an entry counts as changed even when the new value
  // is empty, false or 0.
  auto change = [](auto& map, const QString& key, const auto& newValue) {
    const auto found = map.constFind(key);
    // Compared before the insert, because the insert overwrites the old value and may invalidate
    // the iterator.
    const bool changed = found == map.constEnd() || *found != newValue;
    map.insert(key, newValue);
    return changed;
  };
  switch (step.kind) {
    case Assignment::Kind::Checked:
      return change(checked, step.control, step.value != 0);
    case Assignment::Kind::Text:
      return change(text, step.control, step.text);
    case Assignment::Kind::Hint:
      return change(hint, step.control, step.text);
    case Assignment::Kind::Value:
      return change(value, step.control, step.value);
    case Assignment::Kind::Enabled:
      return change(enabled, step.control, step.value != 0);
  }
  // Reached only by a kind without a case above; it stores nothing and reports no change. A new
  // kind needs its own case and usually its own map.
  return false;
}

void SettingsForm::noteFilled(const Settings& settings) {
  int port = 0;
  // Empty means that the spin box shows the real port. "COM4" leaves it empty, while "/dev/ttyS0"
  // or "COM15" is remembered word for word.
  unshownScannerPort = comNumber(settings.comport, &port) ? QString() : settings.comport;
  // Read from the form and not from the settings, so the filling must have been applied by now.
  // copyBeforeSave() compares against this number to see whether the operator changed the port.
  scannerPortShown = value.value(QStringLiteral("SpinEdit3"), 0);
}

// Only builds the list and changes no form. The order is part of the result: a control's handler
// may change other controls, and a later step then has the last word.
std::vector<Assignment> fillSteps(const Settings& settings, const FillInputs& inputs) {
  std::vector<Assignment> steps;
  auto text = [&](const char* control, const QString& value) { steps.push_back(textStep(s(control), value)); };
  auto textAndHint = [&](const char* control, const QString& value) {
    text(control, value);
    steps.push_back(hintStep(s(control), value));
  };
  auto value = [&](const char* control, int number) { steps.push_back(valueStep(s(control), number)); };
  auto check = [&](const QString& control, bool on) { steps.push_back(checkedStep(control, on)); };

  // 1.
  text("Edit52", settings.fasshtrich);
  value("cb_sno", settings.num_sno);
  value("se_mag_id", settings.id_mag);
  text("e_obmen_folder", settings.obmen_folder);
  // An empty section leaves the spin box at its design value of 1. A text that is no number
  // becomes 0, as toInt() returns on failure.
  if (!settings.sect.isEmpty()) value("se_otdel", settings.sect.trimmed().toInt());
  value("RadioGroup2", settings.yametode);
  value("cb_nds", settings.num_nalog);
  check(QStringLiteral("chbx_db_change"), settings.ya_db_change);

  // 2.
  text("e_w_pokup", QString::number(settings.w_pokup));
  text("e_h_pokup", QString::number(settings.h_pokup));
  value("Sefont", settings.sefont1);
  // Anything but a comma is shown as a point, so the edit and the radio group below always agree.
  const QString delimiter = settings.mydelimitter == u',' ? QStringLiteral(",") : QStringLiteral(".");
  text("e_delimiter", delimiter);
  // The numbers follow the order of delimiterItems(): 0 is the point, 1 the comma.
  value("rg_delimiter", delimiter == u"." ? 0 : 1);

  // 3.
  value("ComboBox2", static_cast<int>(scalesSpeedItems().indexOf(settings.skor_v)));
  text("ComboBox2", settings.skor_v);
  text("ComboBox4", settings.model_v);
  // A port the list does not hold is shown as it is, so that the save,
  // which stores the box's text, keeps it.
  const int scalesPort = static_cast<int>(scalesPortItems().indexOf(settings.comport_v.trimmed()));
  // The stored port is trimmed before the lookup: " COM3 " selects item 2 and shows "COM3". "COM9"
  // is not listed, so the index is -1 and the text carries it.
  value("ComboBox6", scalesPort);
  if (scalesPort < 0)
    text("ComboBox6", settings.comport_v);
  else
    text("ComboBox6", scalesPortItems()[scalesPort]);
  value("se_sno", settings.num_sno);
  // The index is what counts on a save: copyBeforeSave() reads the item number and ignores the
  // text.
  value("ComboBox3", settings.chet_v ? 1 : 0);
  text("ComboBox3", settings.chet_v ? QStringLiteral("Y") : QStringLiteral("N"));
  value("SpinEdit4", settings.barcodetype);

  // 4.
  for (const auto* table : {&modeCheckBoxes(), &otherCheckBoxes()}) {
    for (const CheckBoxSetting& box : *table) {
      const QString control = s(box.control);
      // A box is set here only if its table row marks it as filled and names a settings member.
      // The pointer to member then reads that setting, so a box with such a row needs no line of
      // its own.
      if (box.filled && box.setting && !stepFiveBoxes().contains(control)) check(control, settings.*box.setting);
    }
  }
  int port = 0;
  // A port the spin box cannot show adds no step, so the box keeps its earlier value; noteFilled()
  // then remembers the port.
  if (comNumber(settings.comport, &port)) value("SpinEdit3", port);
  value("RadioGroup1", settings.gbak ? 0 : 1);
  value("SpinEdit8", settings.nkas);
  text("Edit43", settings.textprice);
  // Unticked first, so that the type's box unticks nothing of what follows.
  for (int type = 0; type < registerTypeBoxes().size(); ++type)
    if (type != settings.fr_type) check(registerTypeBoxes()[type], false);
  // A type outside the list ticks no box, and the loop above has already unticked them all.
  if (settings.fr_type >= 0 && settings.fr_type < registerTypeBoxes().size())
    check(registerTypeBoxes()[settings.fr_type], true);
  value("I_KKMv", settings.i_kkm);
  text("Edit5", settings.fas2);
  value("SpinEdit1", settings.okrug);
  value("SpinEdit5", settings.proc_nak);

  // 5.
  check(QStringLiteral("CheckBox8"), settings.avt_cena == u"1");
  check(QStringLiteral("ChBx_ffirm"), settings.ffirm == 1);
  check(QStringLiteral("Chbx_local"), settings.localit);
  check(QStringLiteral("ChBx_ms"), settings.msklad);
  check(QStringLiteral("ChBx_check_sklad"), settings.check_skl);
  // Set explicitly because the design starts both edits disabled, and a box that does not change
  // state would run no handler to enable them.
  steps.push_back(enabledStep(QStringLiteral("Edit26"), settings.dubl_sklad));
  steps.push_back(enabledStep(QStringLiteral("Edit27"), settings.dubl_sklad));

  // 7.
  textAndHint("e_folder_db", settings.DataBaseNameL);
  // A password equal to the default is shown as it is, any other as the placeholder. formValues()
  // recognises the placeholder and puts the stored password back, so both must use the same
  // constant.
  text("Edit24", settings.DBpasswd == shell::kDefaultDbPassword ? settings.DBpasswd : kHiddenPasswordText);
  textAndHint("ComboBox5", settings.vesi_modul);
  text("Edit11", settings.vesy_ip);
  text("Edit36", settings.cas_port);
  text("Edit38", settings.cas_type);
  // Comes from the open connection, not from the settings, so the field shows the host in use.
  text("Edit13", inputs.connectionHost);

  // 8.
  textAndHint("Edit47", settings.fuslcheck);
  textAndHint("Edit16", settings.fcennik);
  textAndHint("Edit34", settings.fcennik2);
  textAndHint("Edit17", settings.forder_p);
  textAndHint("Edit18", settings.forder_r);
  textAndHint("Edit44", settings.schet);
  textAndHint("Edit40", settings.sfactura);
  textAndHint("Edit15", settings.fprichodreport);
  textAndHint("Edit19", settings.fraschodreport);
  textAndHint("Edit28", settings.ostatki);
  textAndHint("Edit29", settings.reestr);
  textAndHint("Edit30", settings.price_list);
  textAndHint("Edit20", settings.fnomenkl);
  textAndHint("Edit33", settings.fShkod);
  textAndHint("Edit21", settings.ftovcheck);
  textAndHint("Edit23", settings.fShkod_vip);
  textAndHint("Edit25", settings.finvent);
  text("Edit4", QString::number(settings.l_strfr));
  textAndHint("Edit10", settings.fgar);
  text("Edit9", settings.osnprod);
  text("Edit45", settings.osnvozv);
  text("Edit22", settings.freclama);

  // 9.
  text("Edit32", settings.ArchFolder);
  text("Edit12", settings.changfolder);
  text("Edit35", settings.ArchFolderz);
  text("Edit2", settings.ftp_url);
  text("Edit48", settings.ftp_login);
  text("Edit49", settings.ftp_passwd);
  text("Edit51", settings.ftp_filename);
  text("Edit50", settings.ftp_res);

  // The register passwords are the log-in's, not the file's.
  text("E_pass_adm", inputs.adminPassword);
  text("E_pass_kas", inputs.cashierPassword);
  return steps;
}

// Reads the form without changing it. Where a control has no usable value, the field falls back to
// `stored` or to a fixed default, so `stored` must be the settings in force before the save.
shell::SettingsFormValues SettingsForm::formValues(const Settings& stored) const {
  shell::SettingsFormValues form;
  // Both lookups return an empty text or false for a name with no entry.
  auto t = [this](const char* control) { return text.value(s(control)); };
  auto c = [this](const char* control) { return checked.value(s(control)); };
  form.Edit13 = t("Edit13");
  // The placeholder is not a password: the stored one stays.
  form.Edit24 = t("Edit24") == kHiddenPasswordText ? stored.DBpasswd : t("Edit24");
  form.e_delimiter = t("e_delimiter");
  form.Edit9 = t("Edit9");
  form.Edit45 = t("Edit45");
  form.ComboBox5 = t("ComboBox5");
  form.Edit44 = t("Edit44");
  form.Edit40 = t("Edit40");
  form.Edit15 = t("Edit15");
  form.Edit19 = t("Edit19");
  form.Edit16 = t("Edit16");
  form.Edit34 = t("Edit34");
  form.Edit17 = t("Edit17");
  form.Edit18 = t("Edit18");
  form.Edit20 = t("Edit20");
  form.Edit25 = t("Edit25");
  form.Edit21 = t("Edit21");
  form.Edit33 = t("Edit33");
  form.Edit23 = t("Edit23");
  form.E_pass_adm = t("E_pass_adm");
  form.E_pass_kas = t("E_pass_kas");
  // The box holds an index and the save wants the item. An index outside the list, such as -1 for
  // no selection, gives a default value instead of failing.
  form.cb_nds = shell::SettingsFormValues::vatItems().value(value.value(QStringLiteral("cb_nds"), -1));
  // design() gives this spin box no value, nor SpinEdit1 and SpinEdit5. Until they are filled, the
  // stored numbers are kept instead of turning into 0.
  form.SpinEdit8 = value.value(QStringLiteral("SpinEdit8"), stored.nkas);
  form.chbx_otladka = c("chbx_otladka");
  form.Edit29 = t("Edit29");
  form.Edit28 = t("Edit28");
  form.Edit30 = t("Edit30");
  form.SpinEdit1 = value.value(QStringLiteral("SpinEdit1"), stored.okrug);
  form.Edit5 = t("Edit5");
  form.Edit12 = t("Edit12");
  form.Edit32 = t("Edit32");
  form.Edit35 = t("Edit35");
  form.e_folder_db = t("e_folder_db");
  form.cb_sno = value.value(QStringLiteral("cb_sno"), -1);
  // Falls back to 1, the same number design() gives the box, and not to the stored section.
  form.se_otdel = value.value(QStringLiteral("se_otdel"), 1);
  form.SpinEdit5 = value.value(QStringLiteral("SpinEdit5"), stored.proc_nak);
  form.Edit2 = t("Edit2");
  form.Edit48 = t("Edit48");
  form.Edit49 = t("Edit49");
  // fillSteps() has no step for DBEdit1 and DBEdit3, so both are empty unless the caller puts
  // their texts into the form.
  form.DBEdit1 = t("DBEdit1");
  form.DBEdit3 = t("DBEdit3");

  form.CheckPrint1 = c("CheckPrint1");
  form.chbx_upak = c("chbx_upak");
  form.Chbx_minus = c("Chbx_minus");
  form.Chbx_minus1 = c("Chbx_minus1");
  form.ChBx_kassa = c("ChBx_kassa");
  form.Chbx_bkp = c("Chbx_bkp");
  form.ChBx_kassa2 = c("ChBx_kassa2");
  form.ChBx_ost_view = c("ChBx_ost_view");
  form.ChBx_shkod_view = c("ChBx_shkod_view");
  form.CheckFR = c("CheckFR");
  form.Chckformat = c("Chckformat");
  form.Chbx_commit = c("Chbx_commit");
  form.Chbx_zot = c("Chbx_zot");
  form.Chbx_dop = c("Chbx_dop");
  form.chbx_okrug_rub = c("chbx_okrug_rub");
  form.chbx_beznal = c("chbx_beznal");
  form.Chbx_nds_sale = c("Chbx_nds_sale");
  form.CheckBox8 = c("CheckBox8");

  // A lookup without a row (no connection, a code the database lacks)
  // keeps the stored code rather than writing an empty one.
  form.SQL_firmFOBJECT = firmCode.isEmpty() ? stored.firm : firmCode;
  form.SQL_pokupFOBJECT = buyerCode.isEmpty() ? stored.pokup : buyerCode;
  form.SQL_skladFID = warehouseId.isEmpty() ? stored.sklad : warehouseId;
  // No control shows this value; it is passed through so that the save does not lose it.
  form.LastWork = stored.LastWork;
  return form;
}

// Changes the settings in place and checks nothing but the port and the speed. An emptied text
// field therefore empties its setting.
void copyBeforeSave(Settings& settings, const SettingsForm& form) {
  settings.ftp_url = form.textOf(QStringLiteral("Edit2")).trimmed();
  settings.ftp_login = form.textOf(QStringLiteral("Edit48")).trimmed();
  settings.ftp_res = form.textOf(QStringLiteral("Edit50")).trimmed();
  settings.ftp_passwd = form.textOf(QStringLiteral("Edit49")).trimmed();
  settings.ftp_filename = form.textOf(QStringLiteral("Edit51")).trimmed();
  settings.comport_v = form.textOf(QStringLiteral("ComboBox6")).trimmed();
  const int port = form.value.value(QStringLiteral("SpinEdit3"), 0);
  // With "/dev/ttyS0" remembered and 0 shown, an untouched box keeps the port, and a change to 4
  // stores "COM4". Going back to 0 before the save counts as untouched. With no remembered port
  // the number is always written.
  if (form.unshownScannerPort.isEmpty() || port != form.scannerPortShown)
    settings.comport = QStringLiteral("COM") + QString::number(port);
  const int speed = form.value.value(QStringLiteral("ComboBox2"), -1);
  // With no item selected the stored speed stays, which is how a speed outside the list survives a
  // save.
  if (speed >= 0 && speed < scalesSpeedItems().size()) settings.skor_v = scalesSpeedItems()[speed];
  settings.chet_v = form.value.value(QStringLiteral("ComboBox3"), 0) != 0;
  settings.model_v = form.textOf(QStringLiteral("ComboBox4"));
}

// The names are plain strings for the caller to match with its windows. There are 31 of them, and
// `uslg` adds six more.
QStringList windowsHiddenAfterSave(bool uslg) {
  QStringList windows = {
      "Tf_svodz",   "Tf_cennik",  "Tf_spr_nom", "Tf_pereocenka", "Tf_podbor3", "Tf_otch",   "Tf_post",    "Tf_sklad",
      "Tf_kassa_r", "Tf_prichod", "Tf_podbor",  "Tf_fasovka",    "Tf_jr",      "Tf_jp",     "Tf_raschod", "Tf_podbor2",
      "Tf_firms",   "Tf_ost",     "Tf_print",   "Tf_dt",         "Tf_inv_all", "Tf_invent", "Tf_obmen",   "Tf_shkod",
      "Tf_docs",    "Tf_kassa_o", "Tf_vzaim",   "Tf_dinamika",   "Tf_pirog",   "Tf_vip_cl", "Tf_proizv"};
  if (uslg)
    windows << "Tf_usluga"
            << "Tf_e_uslg"
            << "Tf_ushkod"
            << "Tf_operusl"
            << "Tf_jkasu"
            << "Tf_joperu";
  return windows;
}

const QStringList& taxSystemItems() {
  // The filling puts num_sno into the box as an index, not as the number in the caption. Those
  // numbers are powers of two: index 3 reads "8 - ...".
  static const QStringList items = {"1 - Общая",
                                    "2 - Упрощенная доход",
                                    "4 - Упрощенная доход минус расход",
                                    "8 - Единый налог на вмененный доход",
                                    "16 - Единый сельскохозяйственный налог",
                                    "32 - Патентная система налогообложения"};
  return items;
}
const QStringList& scalesSpeedItems() {
  // These captions are also the stored values: copyBeforeSave() writes the chosen one into skor_v,
  // so rewording an item changes what is saved.
  static const QStringList items = {"4800", "7200", "9600"};
  return items;
}
const QStringList& scalesParityItems() {
  // Only the position is saved: item 0 stores chet_v as false, item 1 as true. Reordering would
  // swap the meaning of saved settings.
  static const QStringList items = {"N", "P"};
  return items;
}
const QStringList& scalesPortItems() {
  // The lookup in fillSteps() is case-sensitive: a stored "com3" is not found and is shown as
  // typed text, which the save then keeps.
  static const QStringList items = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
  return items;
}
const QStringList& scalesDriverItems() {
  // ComboBox5 is filled and saved by its text, not its index, so the spelling matters and the
  // order does not.
  static const QStringList items = {"Scale45", "MercuryCom.M315Drv1C", "APScale"};
  return items;
}
const QStringList& operatingSystemItems() {
  // The first item stands for gbak on, the second for gbak off, as fillSteps() sets them.
  static const QStringList items = {"Windows", "Linux(Wine)"};
  return items;
}
const QStringList& exchangeRoleItems() {
  // yametode is used as the index directly, so 0 selects the first item and 1 the second.
  static const QStringList items = {"Дом", "Магазин"};
  return items;
}
const QStringList& delimiterItems() {
  // Must stay in this order, because fillSteps() selects 0 for the point and 1 for the comma.
  static const QStringList items = {"точка", "запятая"};
  return items;
}

}  // namespace admin
