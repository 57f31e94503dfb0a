/*
 * Builds the default settings and turns settings in memory into the values the settings window
 * would show. The defaults come from the loader run on an empty INI, and the form is filled by
 * plain copies except where a control holds another form of the value: the separator, the VAT
 * item, the section number and the avt_cena tick. saveSettings() takes such a form back, so the
 * pairs of control and setting here have to match the ones it uses.
 */
#include "shell/settings.h"

#include "shell/settings_io.h"

namespace shell {

Settings Settings::defaults() {
  // Defaults are what an empty file reads as, so they live in one table.
  return loadSettings(IniFile()).settings;
}

const QStringList& SettingsFormValues::vatItems() {
  // An item's position is what num_nalog stores, not the digit its text starts with: index 4 is "6
  // - Не облагается". Reordering the items would change the meaning of saved files.
  static const QStringList items{QStringLiteral("0 - По отделу"),     QStringLiteral("2 - 10%"),
                                 QStringLiteral("4 - 10/110"),        QStringLiteral("5 - 0%"),
                                 QStringLiteral("6 - Не облагается"), QStringLiteral("7 - 20%(18%)"),
                                 QStringLiteral("8 - 10/120(18/118)")};
  return items;
}

SettingsFormValues SettingsFormValues::fromSettings(const Settings& settings) {
  SettingsFormValues form;
  form.Edit13 = settings.HostName;
  form.Edit24 = settings.DBpasswd;
  // A Settings object that was constructed but not loaded has a null separator, which is shown as
  // a point.
  form.e_delimiter = QString(settings.mydelimitter.isNull() ? QChar(u'.') : settings.mydelimitter);
  form.Edit9 = settings.osnprod;
  form.Edit45 = settings.osnvozv;
  form.ComboBox5 = settings.vesi_modul;
  form.Edit44 = settings.schet;
  form.Edit40 = settings.sfactura;
  form.Edit15 = settings.fprichodreport;
  form.Edit19 = settings.fraschodreport;
  form.Edit16 = settings.fcennik;
  form.Edit34 = settings.fcennik2;
  form.Edit17 = settings.forder_p;
  form.Edit18 = settings.forder_r;
  form.Edit20 = settings.fnomenkl;
  form.Edit25 = settings.finvent;
  form.Edit21 = settings.ftovcheck;
  form.Edit33 = settings.fShkod;
  form.Edit23 = settings.fShkod_vip;
  form.E_pass_adm = settings.passwd_fr;
  form.E_pass_kas = QStringLiteral("1");  // the design value, until a log-in
  // An index outside the list, such as -1 or 7, falls back on item 4 instead of leaving the text
  // empty.
  form.cb_nds = vatItems().value(settings.num_nalog, vatItems().value(4));
  form.SpinEdit8 = settings.nkas;
  form.Edit29 = settings.reestr;
  form.Edit28 = settings.ostatki;
  form.Edit30 = settings.price_list;
  form.SpinEdit1 = settings.okrug;
  form.Edit5 = settings.fas2;
  form.Edit12 = settings.changfolder;
  form.Edit32 = settings.ArchFolder;
  form.Edit35 = settings.ArchFolderz;
  form.e_folder_db = settings.DataBaseNameL;
  form.cb_sno = settings.num_sno;
  bool sectionIsNumber = false;
  // The section is kept as free text, so an empty or non-numeric one leaves se_otdel at its
  // initial 1.
  const int section = settings.sect.trimmed().toInt(&sectionIsNumber);
  if (sectionIsNumber) form.se_otdel = section;
  form.SpinEdit5 = settings.proc_nak;
  form.Edit2 = settings.ftp_url;
  form.Edit48 = settings.ftp_login;
  form.Edit49 = settings.ftp_passwd;
  form.DBEdit1 = settings.firm_name;

  form.CheckPrint1 = settings.checkprint;
  form.chbx_upak = settings.upak;
  form.Chbx_minus = settings.minus_ost;
  form.Chbx_minus1 = settings.stop_ost;
  form.ChBx_kassa = settings.avtokass;
  form.Chbx_bkp = settings.backup_plus;
  form.ChBx_kassa2 = settings.velokass;
  form.ChBx_ost_view = settings.view_ost;
  form.ChBx_shkod_view = settings.view_shkod;
  form.CheckFR = settings.checkfr;
  form.Chckformat = settings.checkformat;
  form.Chbx_commit = settings.commit_it;
  form.Chbx_zot = settings.zot;
  form.Chbx_dop = settings.dop;
  form.chbx_okrug_rub = settings.okrug_rub;
  form.chbx_beznal = settings.beznal;
  form.Chbx_nds_sale = settings.nds_sale;
  form.CheckBox8 = settings.avt_cena == u"1";

  // A save copies these three back into the settings object, so a form meant for saving has to
  // carry them, or firm, pokup and sklad would be emptied.
  form.SQL_firmFOBJECT = settings.firm;
  form.SQL_pokupFOBJECT = settings.pokup;
  form.SQL_skladFID = settings.sklad;
  form.LastWork = settings.LastWork;
  return form;
}

}  // namespace shell
