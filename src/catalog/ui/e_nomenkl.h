// Tf_e_nom, "Свойства элемента номенклатуры (карточка товара)": the goods card and the hooks it calls.
#pragma once

#include "catalog/goods_card_rules.h"
#include "catalog/goods_commands.h"
#include "catalog/goods_record.h"
#include "catalog/goods_saving.h"
#include "catalog/ui/extgroup.h"
#include "shell/currency.h"
#include "shell/ui/form_base.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <optional>

class QStandardItemModel;

namespace shell {
class Db;
class ShellServices;
}  // namespace shell
namespace reports {
struct PreparedReport;
}

namespace catalog {

class Tf_sklad;

// What the card asks its neighbours for. The main window wires them; an empty hook
// does nothing.
struct GoodsCardHooks {
  // Manufacturer window in choose mode, on the first name that begins with
  // `prefix`; `chosen` writes the choice into the card.
  std::function<void(QWidget* card, const QString& prefix, std::function<void(const QString& name)> chosen)>
      openManufacturerPicker;
  std::function<void(QWidget* card, const QString& code)> openExtraBarcodes;  // trimmed code
  std::function<void(QWidget* card, const QString& code)> openPictures;       // trimmed code
  // The size window: the code as shown (untrimmed) and the name.
  std::function<void(QWidget* card, const QString& code, const QString& name)> openSizes;
  // The price-tag window's "По коду товара"; true when its list gained the line.
  std::function<bool(const QString& code)> addToPriceTags;
  // F3: the scanner port read stopped and started again on `comport`.
  std::function<void(const QString& comport)> restartScanner;

  // The goods list and the goods pickers that are showing, reloaded so that
  // they show the item.
  struct ListsRefresh {
    QString listSql;       // the goods list's statement
    int listFid = 0;       // the goods list's row; 0 leaves it on the first row
    int pickerFid = 0;     // the row of the goods pickers
    bool closing = false;  // on closing the pickers also leave the package mode
  };
  std::function<void(const ListsRefresh& refresh)> refreshGoodsLists;

  // The label's preview; empty: the report engine's preview window.
  std::function<void(const reports::PreparedReport& report)> previewLabel;
  // A Yes/No box with an empty caption unless given; tests answer without one.
  std::function<bool(const QString& caption, const QString& text)> ask;
};

// "Свойства элемента номенклатуры (карточка товара)": one goods item entered
// or changed in plain fields and saved through DB_change.
class Tf_e_nom : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_e_nom(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_e_nom() override;

  GoodsCardHooks hooks;
  void setWarehousePicker(Tf_sklad* picker);
  void setExtGroup(Tf_ext_group* window) { extGroup_ = window; }

  // Handed over by the goods list (goods_list_sql, goods_cur_fid, goods_edit_fid).
  QString goodsListSql;
  int goodsCurFid = 0;
  int goodsEditFid = 0;

  // The openers. A new item takes the next goods key; the fields the opener
  // does not set keep what the previous card left (unit, country, extra
  // properties). False with the error shown when the database fails.
  bool openNew(int group, int sklad);
  bool openExisting(int fid);

  // The goods list's commands: the card shown with what the command
  // prepared. Where the focus goes after showing.
  enum class Focus { Name, NameField, Barcode };
  bool showPrepared(const GoodsCardPreparation& preparation, Focus focus, QPoint topLeft);

  // editing(true): record fields from the plain fields; false: the other way.
  void editing(bool toRecord);
  void coloredit(int mode);
  void DB_change(bool isNew);

  // The record as the card holds it, with the typed fields applied when they read.
  GoodsRecord currentRecord() const;
  GoodsCardFields cardFields() const;
  int currentGroupFid() const;
  int skladFid() const { return skladFid_; }
  GroupTypeAhead& groupTypeAhead() { return typeAhead_; }
  bool barcodeEdited() const { return barcodeEdited_; }

  // Left column
  shell::TLabel* Label1 = nullptr;
  shell::TEdit* Edit2 = nullptr;  // name
  shell::TLabel* Label2 = nullptr;
  shell::TDBEdit* DBEdit3 = nullptr;  // FKOD, read-only
  shell::TLabel* Label3 = nullptr;
  shell::TEdit* Edit3 = nullptr;  // purchase price
  shell::TLabel* Label4 = nullptr;
  shell::TEdit* Edit1 = nullptr;  // mark-up, %
  shell::TLabel* Label5 = nullptr;
  shell::TEdit* Edit4 = nullptr;  // retail price
  shell::TCheckBox* Ch_okrug = nullptr;
  shell::TLabel* Label6 = nullptr;
  shell::TComboBox* ComboBox1 = nullptr;  // unit
  shell::TLabel* Label7 = nullptr;
  shell::TEdit* Edit5 = nullptr;  // discount limit
  shell::TLabel* Label8 = nullptr;
  shell::TEdit* Edit6 = nullptr;  // pack quantity
  shell::TLabel* Label9 = nullptr;
  shell::TEdit* Edit7 = nullptr;  // minimum stock
  shell::TLabel* Label10 = nullptr;
  shell::TEdit* Edit8 = nullptr;                // barcode
  shell::TSpeedButton* SpeedButton1 = nullptr;  // new EAN-13
  shell::TSpeedButton* SpeedButton2 = nullptr;  // extra barcodes
  // Right side
  shell::TLabel* Label11 = nullptr;
  shell::TDBEdit* DBEdit14 = nullptr;  // manufacturer
  shell::TLabel* Label12 = nullptr;
  shell::TComboBox* ComboBox2 = nullptr;  // country
  shell::TLabel* Label13 = nullptr;
  shell::TDBEdit* DBEdit10 = nullptr;  // warehouse name
  shell::TLabel* Label14 = nullptr;
  shell::TDBEdit* DBEdit13 = nullptr;  // date
  shell::TLabel* Label15 = nullptr;
  shell::TDBEdit* DBEdit19 = nullptr;  // article
  shell::TLabel* Label16 = nullptr;
  shell::TEdit* e_fsrok = nullptr;  // extra properties
  shell::TLabel* Label17 = nullptr;
  shell::TDBEdit* DBEdit18 = nullptr;  // note
  shell::TLabel* Label18 = nullptr;
  QPlainTextEdit* Memo_descr = nullptr;  // description
  shell::TLabel* Label19 = nullptr;
  shell::TDBEdit* DBEdit21 = nullptr;  // shop key
  shell::TLabel* Label20 = nullptr;
  shell::TDBEdit* DBEdit22 = nullptr;     // shop status
  shell::TGroupBox* GroupBox2 = nullptr;  // "Цена производителя"
  shell::TEdit* e_cenap = nullptr;
  shell::TLabel* Label21 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;      // groups
  shell::TCheckBox* CheckBox1 = nullptr;  // "блок-ка", never shown
  shell::TCheckBox* chbx_nt = nullptr;
  shell::TBitBtn* BitBtn1 = nullptr;            // save a new item
  shell::TSpeedButton* SpeedButton6 = nullptr;  // save a change
  shell::TSpeedButton* SpeedButton3 = nullptr;  // picture
  shell::TSpeedButton* btn_cennik1 = nullptr;   // label
  shell::TSpeedButton* btn_cennik = nullptr;    // price-tag list
  shell::TSpeedButton* SpeedButton5 = nullptr;  // close
  shell::TMenuItem* MenuItem1 = nullptr;        // expanded group list
  shell::TMenuItem* MenuItem2 = nullptr;        // sizes
  // The record's fields that are not shown.
  shell::TDBEdit* DBEdit2 = nullptr;   // FID
  shell::TDBEdit* DBEdit4 = nullptr;   // FDESCR
  shell::TDBEdit* DBEdit5 = nullptr;   // FCENAZ
  shell::TDBEdit* DBEdit6 = nullptr;   // FCENAR
  shell::TDBEdit* DBEdit8 = nullptr;   // FKOLUP
  shell::TDBEdit* DBEdit9 = nullptr;   // FSHKOD
  shell::TDBEdit* DBEdit12 = nullptr;  // FSROK
  shell::TDBEdit* DBEdit15 = nullptr;  // FSKIDKA
  shell::TDBEdit* DBEdit16 = nullptr;  // FMINOST
  shell::TDBEdit* DBEdit17 = nullptr;  // FEMK
  shell::TDBEdit* DBEdit20 = nullptr;  // FWEBDESCR

  // Commands
  void Edit1KeyEnter();    // retail from the mark-up
  void DBEdit6KeyEnter();  // mark-up from the retail price
  void Edit8KeyEnter();    // a scanned or typed barcode
  void Edit8Exit();        // the barcode warning
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void btn_cennik1Click();
  void btn_cennikClick();
  void MenuItem1Click();
  void MenuItem2Click();
  void DBEdit10Click();
  void DBEdit14DblClick();
  void SpeedButton5Click();
  void FormShow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void layOut();
  void loadUnits();
  void loadGroups();
  void moveToGroup(int fid);
  void showRecord(const GoodsRecord& record);
  // The record, the group list and the warehouse's name; false with the
  // database's text shown.
  bool loadRecord(const GoodsRecord& record, int sklad);
  void setChangeMode(bool existing);
  void closing();
  bool ask(const QString& caption, const QString& text);
  bool numberFieldKey(QWidget* field, QKeyEvent* event);
  bool barcodeFieldKey(QKeyEvent* event);

  shell::ShellServices& services_;
  GoodsRecord record_;
  int skladFid_ = 0;
  QStandardItemModel* groups_ = nullptr;
  GroupTypeAhead typeAhead_;
  QPointer<Tf_sklad> warehousePicker_;
  QPointer<Tf_ext_group> extGroup_;
  bool barcodeEdited_ = false;
  bool fieldTrimmed_ = false;
  bool countriesRefused_ = false;  // the bad country file is reported once
};

}  // namespace catalog
