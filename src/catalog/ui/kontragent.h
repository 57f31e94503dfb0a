// Tf_firms, "Фирмы": the register of counterparties and own firms.
#pragma once

#include "catalog/firm_store.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>
#include <optional>

namespace shell {
class ShellServices;
}

namespace catalog {

class FirmListModel;

// The questions the window asks; tests answer them without a screen.
struct FirmsDialogs {
  std::function<bool(const QString& caption, const QString& text)> confirm;
  // The chosen file; empty when the dialog was cancelled.
  std::function<QString(shell::TOpenDialog& dialog)> chooseFile;
};

// "Фирмы": the register of counterparties and own firms.
class Tf_firms : public shell::FormBase {
  Q_OBJECT

 public:
  enum class Mode { Browse, Adding, Changing };

  Tf_firms(const shell::FormEnvironment& environment, shell::ShellServices& services, FirmsDialogs dialogs = {},
           QWidget* parent = nullptr);
  ~Tf_firms() override;

  shell::TDBGrid* DBGrid1;
  shell::TLabel* Label1;  // "Код контрагента"
  shell::TDBEdit* DBEdit15;
  shell::TLabel* Label2;  // names
  shell::TDBEdit* DBEdit1;
  shell::TDBEdit* DBEdit2;
  shell::TLabel* Label3;  // "Признак контрагента"
  shell::TComboBox* ComboBox1;
  shell::TDBEdit* DBEdit16;
  shell::TLabel* Label4;  // address
  shell::TLabel* Label5;
  shell::TDBEdit* DBEdit3;
  shell::TLabel* Label6;  // requisites: Label6..Label16 over DBEdit4..DBEdit14
  shell::TDBEdit* DBEdit4;
  shell::TLabel* Label7;
  shell::TDBEdit* DBEdit5;
  shell::TLabel* Label8;
  shell::TDBEdit* DBEdit6;
  shell::TLabel* Label9;
  shell::TDBEdit* DBEdit7;
  shell::TLabel* Label10;
  shell::TDBEdit* DBEdit8;
  shell::TLabel* Label11;
  shell::TDBEdit* DBEdit9;
  shell::TLabel* Label12;
  shell::TDBEdit* DBEdit10;
  shell::TLabel* Label13;
  shell::TDBEdit* DBEdit11;
  shell::TLabel* Label14;
  shell::TDBEdit* DBEdit12;
  shell::TLabel* Label15;
  shell::TDBEdit* DBEdit13;
  shell::TLabel* Label16;
  shell::TDBEdit* DBEdit14;
  shell::TLabel* Label17;  // "% скидки при покупке"
  shell::TDBEdit* DBEdit17;
  shell::TSpeedButton* SpeedButton4;  // store a new counterparty
  shell::TSpeedButton* SpeedButton6;  // store a change
  shell::TSpeedButton* SpeedButton5;  // close
  shell::TOpenDialog* OpenDialog1;
  // popm, the grid's pop-up menu, in this order
  shell::TMenuItem* MenuItem1;  // "Добавить"
  shell::TMenuItem* MenuItem3;  // "Изменить"
  shell::TMenuItem* MenuItem5;  // "Удалить запись"
  shell::TMenuItem* MenuItem2;  // "Показать удаленные"
  shell::TMenuItem* MenuItem4;  // "Загрузить из ВК1"
  shell::TMenuItem* MenuItem6;  // suppliers filter
  shell::TMenuItem* MenuItem7;  // buyers filter
  shell::TMenuItem* MenuItem8;  // own firms filter
  shell::TMenuItem* MenuItem9;  // "Отменить удаление"

  // m_firmsClick: the change gate, the placement 35 pixels below the main
  // window's top, the list of all but deleted counterparties, both store
  // buttons hidden, the kind box from the current row. False (after
  // mainform/14) when the list could not be loaded.
  bool openFromMenu(int rights, QPoint mainWindowTopLeft);
  // The log-in's part: below level 4 neither changes nor the deleted view.
  void applyRights(int rights);

  void MenuItem1Click();     // add
  void SpeedButton4Click();  // store the new counterparty
  void MenuItem3Click();     // change
  void SpeedButton6Click();  // store the change
  void MenuItem5Click();     // delete
  void MenuItem2Click();     // deleted view on and off
  void MenuItem9Click();     // restore
  void MenuItem6Click();     // suppliers on and off
  void MenuItem7Click();     // buyers on and off
  void MenuItem8Click();     // own firms on and off
  void MenuItem4Click();     // import from the sibling product's file
  // A click on a column title.
  void DBGrid1TitleClick(int column);
  // The grid's type-ahead: one typed character, or clearing (Esc, Backspace).
  void DBGrid1KeyPress(const QString& text, bool clear);
  // The operator's choice in the kind box.
  void ComboBox1Select(int index);

  Mode mode() const { return mode_; }
  const FirmListQuery& listQuery() const { return listQuery_; }
  int rowCount() const;
  std::optional<qint64> currentFid() const;  // nullopt: no current row
  bool locate(qint64 fid);

 signals:
  // A counterparty was stored or changed: the picker's list is refreshed.
  void counterpartiesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QList<shell::TDBEdit*> recordEdits() const;
  FirmTexts editTexts() const;
  void showTexts(const FirmTexts& texts);
  void setEditing(bool editing);
  void showCurrentRow();
  void currentRowChanged(int row);
  // Loads the list (throws shell::DbError) and puts it on `fid` or the first row.
  void loadList(std::optional<qint64> fid = std::nullopt);
  // The same for the commands: a failure is shown.
  void reload(std::optional<qint64> fid = std::nullopt);
  void switchList(FirmListFilter filter);
  void dropPending();
  QString firmsMessage(int number) const;

  shell::ShellServices& services_;
  FirmsDialogs dialogs_;
  FirmListModel* model_;
  FirmListQuery listQuery_;
  Mode mode_ = Mode::Browse;
  qint64 editedFid_ = 0;              // the new row's key while adding, the changed row's while changing
  bool moving_ = false;               // the window moves the list itself
  QString storedName_;                // the changed row's name as listed, put back when the change is given up
  bool detailsFailureShown_ = false;  // a failed read of the row's details was told
  bool deletedShown_ = false;
  bool suppliersOnly_ = false;
  bool buyersOnly_ = false;
  bool ownOnly_ = false;
  QString caption_;  // the caption after the language file
};

}  // namespace catalog
