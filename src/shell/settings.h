// The settings variables of the main INI file and the settings window's values the save takes.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace shell {

// The settings held in memory: one member per key of "Derado7RE.ini", named
// as the key. Text keys are QString, integer keys int, flags bool. A freshly
// constructed object is empty, zero and off; defaults() gives what a missing
// file gives. Paths are kept as typed ("forms\nomenkl.lrf", "c:\"); code that
// opens such a file goes through resolveProgramPath().
struct Settings {
  // [Archive]
  QString DataBaseNameL;
  QString changfolder;
  QString ArchFolder;
  QString ArchFolderz;
  QString yafolder;
  QString yalink;
  bool ya_db_change = false;
  int id_mag = 0;
  int yametode = 0;

  // [Inet]
  QString ftp_period;
  QString ftp_url;
  QString ftp_login;
  QString ftp_res;
  QString ftp_passwd;  // plain text in memory
  QString ftp_filename;
  QString ftp_command;
  bool ftp_start = false;
  bool ftp_man_start = false;

  // [DB]
  QString DataBaseType;
  QString HostName;
  QString DBpasswd;  // plain text in memory
  QString pokup;
  QString firm;
  QString firm2;
  QString firmnal;
  QString firm_u;

  // [Scaner]
  QString comport;
  bool com_port_enabled = false;

  // [User]: accounting modes and working rules
  bool tovar = false;
  bool uslg = false;
  bool abonement = false;
  bool tarif = false;
  QString oclientu;
  bool optopt = false;
  bool upak = false;
  bool usn = false;
  bool siz = false;
  bool tara = false;
  bool msklad = false;
  bool check_skl = false;
  bool dubl_sklad = false;
  QString sklad;
  QString sklad2;
  bool spis = false;
  bool cenap = false;
  bool auto_del_np = false;
  bool commit_it = false;
  bool otl = false;
  bool minus_ost = false;
  bool stop_ost = false;
  bool skidkaz = false;
  int ffirm = 0;
  bool acontr = false;
  int atime1 = 0;
  int atime2 = 0;
  int proc_nak = 0;
  int okrug = 0;
  bool okrug_rub = false;
  bool beznal = false;
  bool nds_sale = false;
  QString avt_cena;
  bool avtras = false;
  bool avtokass = false;
  bool velokass = false;
  bool backup_plus = false;
  bool zot = false;
  bool select_cash = false;
  QString osnprod;
  QString osnvozv;
  QString textprice;
  QString fas2;
  QString fasshtrich;
  int barcodetype = 0;
  int kyby = 0;

  // [User]: sale and purchase windows, display
  QChar mydelimitter;
  bool tree = false;
  bool farm = false;
  bool shownull = false;
  bool view_ost = false;
  bool view_shkod = false;
  bool avtsize = false;
  bool simpletable = false;
  bool nomess = false;
  bool nowar = false;
  bool no_zap = false;
  bool dop = false;
  bool black_m = false;
  bool fprod = false;
  bool y_pokup = false;
  int sefont1 = 0;
  int w_pokup = 0;
  int h_pokup = 0;
  QString freclama;
  bool demo = false;
  bool localit = false;
  int LastWork = 0;

  // [User]: fiscal register and receipt printing
  bool checkfr = false;
  bool checkformat = false;
  bool atol_10 = false;
  int fr_type = 0;
  QString passwd_fr;
  int nkas = 0;
  int num_sno = 0;
  int num_nalog = 0;
  bool vbs_on = false;
  bool vbs_save = false;
  int i_kkm = 0;
  bool checkprint = false;
  bool noprint = false;
  QString chlpt;
  QString printport;
  QString kodprint;
  int l_strfr = 0;
  QString k_promotka;
  QString fgar;

  // [User]: scales
  QString vesi_modul;
  bool vkl_v = false;
  QString model_v;
  QString comport_v;
  QString skor_v;
  bool chet_v = false;  // parity: "P" on, "N" off
  QString vesy_ip;
  QString cas_port;
  QString cas_type;
  bool checkvesi = false;

  // [User]: sounds
  bool s_err = false;
  QString fsound;
  bool s_warn = false;
  QString fsound1;
  QString fsound2;

  // [User]: report templates
  QString schet;
  QString sfactura;
  QString fprichodreport;
  QString fraschodreport;
  QString fcennik;
  QString fcennik2;
  QString fuslcheck;
  QString forder_p;
  QString forder_r;
  QString fcashbook;
  QString ftovcheck;
  QString fnomenkl;
  QString finvent;
  QString ostatki;
  QString price_list;
  QString reestr;
  QString fShkod;
  QString fShkod_vip;

  // [User]: other
  bool gbak = false;

  // [Print_fr_file]
  QString obmen_folder;
  QString sect;

  // [MainF]: the main window's position
  int Top = 0;
  int Left = 0;

  // The own firm, filled from the database by whoever connects; the file
  // does not hold them.
  QString firm_name;
  QString firm_inn;

  // Every key at its default; path defaults stay relative ("forms\\schet.lrf").
  static Settings defaults();
};

// What the save takes from the settings window rather than from memory: one
// field per control, named as the control. The settings window fills it from
// its controls; fromSettings() gives the values the window would show for
// the settings in memory.
struct SettingsFormValues {
  // texts
  QString Edit13;             // HostName, host
  QString Edit24;             // DBpasswd, plain
  QString e_delimiter;        // mydelimitter
  QString Edit9;              // osnprod
  QString Edit45;             // osnvozv
  QString ComboBox5;          // vesi_modul
  QString Edit44;             // schet
  QString Edit40;             // sfactura
  QString Edit15;             // fprichodreport
  QString Edit19;             // fraschodreport
  QString Edit16;             // fcennik
  QString Edit34;             // fcennik2
  QString Edit17;             // forder_p
  QString Edit18;             // forder_r
  QString Edit20;             // fnomenkl
  QString Edit25;             // finvent
  QString Edit21;             // ftovcheck
  QString Edit33;             // fShkod
  QString Edit23;             // fShkod_vip
  QString E_pass_adm;         // passwd_fr; the log-in sets it to the register's factory password
  QString E_pass_kas;         // not saved: the log-in sets the user's register password
  QString cb_nds;             // the VAT item's text; its index is num_nalog
  int SpinEdit8 = 1;          // nkas, shown and not written back
  bool chbx_otladka = false;  // not saved: show each step of the newer register driver
  QString Edit29;             // reestr
  QString Edit28;             // ostatki
  QString Edit30;             // price_list
  int SpinEdit1 = 0;          // okrug
  QString Edit5;              // fas2, first two characters kept
  QString Edit12;             // changfolder, yafolder
  QString Edit32;             // ArchFolder
  QString Edit35;             // ArchFolderz
  QString e_folder_db;        // DataBaseNameL
  int cb_sno = 0;             // the tax-system item, num_sno
  int se_otdel = 1;           // the register section
  int SpinEdit5 = 0;          // the purchase markup percent, proc_nak
  QString Edit2;              // ftp_url
  QString Edit48;             // ftp_login
  QString Edit49;             // ftp_passwd
  QString DBEdit1;            // the own firm's short name
  QString DBEdit3;            // the main buyer's short name

  // check boxes, ticked or not
  bool CheckPrint1 = false;      // checkprint
  bool chbx_upak = false;        // upak
  bool Chbx_minus = false;       // minus_ost
  bool Chbx_minus1 = false;      // stop_ost
  bool ChBx_kassa = false;       // avtokass
  bool Chbx_bkp = false;         // backup_plus
  bool ChBx_kassa2 = false;      // velokass
  bool ChBx_ost_view = false;    // view_ost
  bool ChBx_shkod_view = false;  // view_shkod
  bool CheckFR = false;          // checkfr
  bool Chckformat = false;       // checkformat
  bool Chbx_commit = false;      // commit_it
  bool Chbx_zot = false;         // zot
  bool Chbx_dop = false;         // dop
  bool chbx_okrug_rub = false;   // okrug_rub
  bool chbx_beznal = false;      // beznal
  bool Chbx_nds_sale = false;    // nds_sale
  bool CheckBox8 = false;        // avt_cena

  // the current rows of the settings window's queries
  QString SQL_firmFOBJECT;   // firm
  QString SQL_pokupFOBJECT;  // pokup
  QString SQL_skladFID;      // sklad

  // the position in the log-in window's user list
  int LastWork = 0;

  static SettingsFormValues fromSettings(const Settings& settings);
  // The VAT items of cb_nds, in their order.
  static const QStringList& vatItems();
};

}  // namespace shell
