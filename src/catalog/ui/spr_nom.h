// Tf_spr_nom, 'Справочник "Товары"': the goods list with its groups, filters, searches and commands.
#pragma once

#include "catalog/goods_commands.h"
#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "catalog/group_store.h"
#include "catalog/ui/e_nomenkl.h"
#include "shell/background_reader.h"
#include "shell/ui/form_base.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace shell {
class Db;
class ShellServices;
class Tf_search;
}  // namespace shell
namespace reports {
class Tf_print;
}

namespace catalog {

class Tf_e_gr;
class Tf_gfiltr;
class Tf_gal;
class Tf_sklad;
struct WarehouseChoice;
struct ReloadResult;

// The windows the goods list hands its commands to. They are created after
// it; the main window sets them once they exist.
struct GoodsListNeighbours {
  QPointer<Tf_e_nom> card;
  QPointer<Tf_e_gr> groupEditor;
  QPointer<Tf_gfiltr> tree;
  QPointer<Tf_sklad> warehousePicker;
  QPointer<shell::Tf_search> search;
  QPointer<Tf_gal> pictures;
  QPointer<reports::Tf_print> print;
};

// The windows of later parts of the program: each is reached through one call.
struct GoodsListHooks {
  std::function<void(int rights)> openPriceTags;  // m_cen
  std::function<void()> openCsvImport;            // m_load
  std::function<void()> startScanner;             // the opening's last step, when a port is set
};

// The operator's dialogs; tests answer them without a screen.
struct GoodsListDialogs {
  std::function<bool(const QString& caption, const QString& text)> ask;
  // nullopt when the operator cancels.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& proposed)> input;
  // A file for saving or opening; empty when the operator cancels.
  std::function<QString(bool saving, const QString& filter, const QString& folder, const QString& proposed)> chooseFile;
};

// "Справочник "Товары"": the goods catalogue with its groups, filters,
// searches and the commands on goods and groups.
class Tf_spr_nom : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_spr_nom(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_spr_nom() override;

  shell::TDBGrid* DBGrid2 = nullptr;  // groups
  shell::TDBGrid* DBGrid1 = nullptr;  // goods
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TLabel* Label1 = nullptr;
  shell::TEdit* Edit1 = nullptr;  // barcode search
  shell::TGroupBox* GroupBox2 = nullptr;
  shell::TComboBox* ComboBox2 = nullptr;  // unit
  shell::TCheckBox* CheckBox3 = nullptr;  // groups of the unit
  shell::TCheckBox* CheckBox2 = nullptr;  // goods of the unit
  shell::TCheckBox* CheckBox1 = nullptr;  // warehouse filter
  shell::TLabel* Label3 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;  // the warehouse; a click opens the picker
  shell::TLabel* Label4 = nullptr;
  shell::TLabel* L_max_id = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;  // close
  shell::TButton* Button1 = nullptr;            // never shown
  // popm, the goods grid's menu
  shell::TMenuItem* m_add = nullptr;
  shell::TMenuItem* m_edit = nullptr;
  shell::TMenuItem* m_del = nullptr;
  shell::TMenuItem* m_bdel = nullptr;
  shell::TMenuItem* m_sh_del = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;
  shell::TMenuItem* MenuItem14 = nullptr;
  shell::TMenuItem* MenuItem4 = nullptr;
  shell::TMenuItem* m_cen = nullptr;
  shell::TMenuItem* MenuItem8 = nullptr;
  shell::TMenuItem* m_print = nullptr;
  shell::TMenuItem* m_load = nullptr;
  shell::TMenuItem* MenuItem2 = nullptr;
  shell::TMenuItem* MenuItem20 = nullptr;
  shell::TMenuItem* MenuItem5 = nullptr;
  shell::TMenuItem* m_load_bin = nullptr;
  shell::TMenuItem* m_join_group = nullptr;
  shell::TMenuItem* m_skidka_group = nullptr;
  shell::TMenuItem* MenuItem13 = nullptr;
  shell::TMenuItem* m_del_nom = nullptr;
  shell::TMenuItem* Menu_search = nullptr;
  // PopupMenu2, the group grid's menu
  shell::TMenuItem* MenuItem9 = nullptr;
  shell::TMenuItem* MenuItem10 = nullptr;
  shell::TMenuItem* mg_edit = nullptr;
  shell::TMenuItem* mg_add = nullptr;
  shell::TMenuItem* mg_del = nullptr;
  shell::TMenuItem* mg_sh_del = nullptr;
  shell::TMenuItem* MenuItem12 = nullptr;
  shell::TMenuItem* MenuItem15 = nullptr;
  shell::TMenuItem* MenuItem17 = nullptr;
  shell::TMenuItem* MenuItem19 = nullptr;
  shell::TMenuItem* MenuItem6 = nullptr;
  shell::TMenuItem* MenuItem18 = nullptr;
  shell::TMenuItem* MenuItem7 = nullptr;

  GoodsListHooks hooks;
  GoodsListDialogs dialogs;
  // Also follows the search window's choice: a click on a result moves the
  // list whoever opened the search, Enter only when the list did.
  void setNeighbours(const GoodsListNeighbours& neighbours);

  // ---- opening and rights --------------------------------------------------
  // m_s_nomClick: the change gate, the lists loaded afresh, shown.
  void openFromMenu(int rights, QPoint mainWindowTopLeft);
  // The log-in's gates of the menu entries and the purchase-price column.
  void applyRights(int rights);

  // ---- the lists -------------------------------------------------------------
  GoodsListModel& goods() { return *goods_; }
  GroupListModel& groups() { return *groups_; }
  // SQLQ_tovar reopened on `query`; the list stays as it was when it fails.
  bool openGoods(const GoodsListQuery& query, int locateFid = 0);
  bool openGroups(const GroupListQuery& query);
  int currentGoodsRow() const;
  int currentFid() const;
  int currentGroupFid() const;
  void selectGoodsRow(int row);
  void selectGroupRow(int row);
  // Moves to the goods item: among the held rows, or by reopening the
  // window at it. False when the list lacks it (the list stays).
  bool moveToGoods(int fid, bool wholeRow = false);
  // Ctrl+Home and Ctrl+End: the first and last row of the whole list.
  void goToFirstGoods();
  void goToLastGoods();
  int skladFid() const { return skladFid_; }

  bool showDeletedGoods() const { return showDeletedGoods_; }
  bool groupFilterOn() const { return groupFilterOn_; }
  bool showDeletedGroups() const { return showDeletedGroups_; }
  bool propertyFilterOn() const { return propertyFilterOn_; }
  const QString& scanText() const { return scanText_; }
  const QString& groupTypeAheadText() const { return groupTypeAhead_; }

  // ---- filters, views and searches ------------------------------------------
  void m_sh_delClick();
  void mg_sh_delClick();
  void MenuItem14Click();
  void MenuItem9Click();
  void DBGrid2Click(int row);
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void DBGrid1TitleClick(int column);
  void DBGrid2TitleClick(int column);
  // A character typed in a grid; Esc and Backspace clear the search.
  void DBGrid1KeyPress(const QString& typed);
  void DBGrid1ClearSearch();
  void DBGrid2KeyPress(const QString& typed);
  // A key in the barcode field: Enter searches, "!" and "M" are left out.
  void Edit1KeyPress(const QString& typed);
  void Edit1Enter();
  // The scroll bar of the whole list beside the goods grid (the grid's own
  // bar only spans the rows held).
  QScrollBar* goodsPositionBar() const { return positionBar_; }

  // ---- hand-offs -------------------------------------------------------------
  void Menu_searchClick();
  void DBEdit2Click();
  void showPicture();  // F7
  void m_printClick();
  void m_cenClick();
  void m_loadClick();
  void MenuItem15Click();  // the group tree

  // ---- goods commands --------------------------------------------------------
  void m_addClick();
  void m_editClick();
  void quickChange();      // Ctrl+Enter
  void MenuItem1Click();   // copy
  void MenuItem13Click();  // container goods
  void m_delClick();
  void m_bdelClick();

  // ---- group commands --------------------------------------------------------
  void mg_addClick();
  void mg_editClick();
  void mg_delClick();
  void MenuItem12Click();  // restore the group
  void m_join_groupClick();
  void m_skidka_groupClick();
  void MenuItem17Click();
  void MenuItem19Click();

  // ---- export and maintenance ------------------------------------------------
  void MenuItem20Click();  // all groups to CSV
  void MenuItem2Click();   // the filtered group to CSV
  void MenuItem5Click();   // warehouse by group
  void m_load_binClick();
  void MenuItem7Click();
  void m_del_nomClick();
  void MenuItem6Click();  // a purchase's goods into the current group

  // ---- what other windows do to this one ----------------------------------
  // The card's save: the list reopened with the statement handed to the card.
  void refreshFromCard(const GoodsCardHooks::ListsRefresh& refresh);
  // The group editor's save: the group list refreshed, on the group.
  void groupSaved(int fid);
  // The group tree: a group's goods, or every live goods item (nullopt).
  void applyGroupTree(std::optional<int> group);
  // The warehouse picker (caller 13).
  void warehouseChosen(const WarehouseChoice& choice);
  // The search window (caller 1).
  void searchChosen(const QString& fid);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  void connectCommands();
  void loadWarehouse(int fid);
  void afterGoodsOpen();
  void followGoodsRow();
  void paintGoodsGrid(bool deletedView);
  bool goodsGridKey(QKeyEvent* event);
  bool groupGridKey(QKeyEvent* event);
  void showGoodsPlace();
  void positionBarMoved(int action);
  void goodsScrolled(int value);
  GoodsListState listState() const;
  void openCard(const GoodsCardPreparation& preparation, Tf_e_nom::Focus focus);
  void setGoodsDeleted(bool deleted);
  void setGroupDeleted(bool deleted);
  bool reloadSnapshot(int question, const QString& filter, ReloadResult (*reload)(shell::Db& db, const QString& path));
  bool ask(const QString& caption, const QString& text);
  std::optional<QString> input(const QString& caption, const QString& prompt, const QString& proposed = {});
  void errorSound();
  void reportFailure(const QString& text);
  int rights() const;

  shell::ShellServices& services_;
  GoodsListModel* goods_ = nullptr;
  GroupListModel* groups_ = nullptr;
  GoodsListNeighbours neighbours_;
  std::optional<GoodsListQuery> handed_;  // the statement the card was opened with
  QPoint mainWindowTopLeft_;
  int skladFid_ = 0;
  QString skladName_;
  bool showDeletedGoods_ = false;
  bool groupFilterOn_ = false;
  bool showDeletedGroups_ = false;
  bool propertyFilterOn_ = false;
  QString groupTypeAhead_;
  QString scanText_;
  QString savedCsvName_;  // SaveDialog1 keeps the last name
  QScrollBar* positionBar_ = nullptr;
  bool placing_ = false;  // the bar is being set, not moved by the operator
  QMetaObject::Connection searchChoice_;
  std::unique_ptr<shell::BackgroundReader> counts_;  // the list's place, counted off the window's path
};

}  // namespace catalog
