// Tf_podbor2, "Подбор при продаже": the sale's goods picker beside the sale window.
#pragma once

#include "catalog/goods_list_model.h"
#include "catalog/ui/goods_picker_core.h"
#include "shell/ui/form_base.h"

#include <QRect>
#include <functional>
#include <optional>

namespace shell {
class ShellServices;
}

namespace sale {

// What the picker reaches outside itself; the start-up sets them once the
// sale window exists. An empty one does nothing.
struct PickerHooks {
  // The chosen goods into the sale with quantity 1: vibor for plain goods,
  // vibor_marka with an empty mark kind for goods marked "marka".
  std::function<void(int goodsKey, bool marked)> handOver;
  // The sale window's entry line Edit2 takes the focus (the picker hidden or moved aside).
  std::function<void()> focusEntryLine;
  // Ctrl+Z, after the picker moved off the screen: the sale window's entry
  // line and the second search text emptied, the sale window moved off the
  // screen (left := minus its width minus 200), the main window focused.
  std::function<void()> putDeskAside;
  // After closing: Itogo and the sale window shown with the focus in Edit2
  // when it is showing, else the main window shown.
  std::function<void()> afterClose;
  // The windows the picker places others by: the size help by the sale
  // window, the picture by the main window.
  std::function<QWidget*()> saleWindow;
  std::function<QWidget*()> mainWindow;
};

using PickerNeighbours = catalog::PickerNeighbours;

// "Подбор при продаже": goods by group, by the start of their code, name or
// price, or by their extra property, in the catalogue or with today's stock;
// Enter or a right click hands the row's goods into the open sale, and the
// picker stays for the next one. Hidden and shown again, never destroyed.
class Tf_podbor2 : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_podbor2(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_podbor2() override;

  shell::TDBGrid* DBGrid1 = nullptr;            // goods: Код, Цена, Ост., Наименование
  shell::TDBGrid* DBGrid2 = nullptr;            // groups: K, Группа товара
  shell::TEdit* Edit1 = nullptr;                // the extra-property filter's text
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Переход между таблицами (F9)"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Фильтр"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // closes the picker
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Закрыть подбор(F8)": hides it
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Показать/Скрыть  остатки "
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Справка" (sizes), with `siz` only
  shell::TMenuItem* MenuItem1 = nullptr;        // "Расширить колонки"
  shell::TMenuItem* MenuItem2 = nullptr;        // "Справка по размерам"
  shell::TDBEdit* DBEdit1 = nullptr;            // hidden, no role

  PickerHooks hooks;
  void setNeighbours(const PickerNeighbours& neighbours) { neighbours_ = neighbours; }

  // ---- the two openings -----------------------------------------------------
  // The sale window's picker button: every live goods item by name and the
  // live groups; placed against the right edge of the screen (of `workArea`
  // when the sale window lies beyond `screenWidth`) with the sale window's top
  // and height; the catalogue view, or the stock view at once with `farm`.
  void openFromButton(const QRect& saleWindow, int screenWidth, const QRect& workArea = {});
  // The entry line's "//" (no group) or "/N": the goods on sale, of group N,
  // in key order, the group list on N; against the right edge of the screen
  // at the sale window's top; the catalogue view.
  void openFromEntryLine(std::optional<int> group, const QRect& saleWindow, int screenWidth);

  // ---- the lists -------------------------------------------------------------
  bool stockView() const { return stockView_; }
  catalog::GoodsListModel& catalogue() { return *catalogue_; }  // SQL_n
  catalog::GoodsListModel& stock() { return *stock_; }          // SQL_n_ost
  catalog::GoodsListModel& shown() { return stockView_ ? *stock_ : *catalogue_; }
  catalog::GroupListModel& groups() { return *groups_; }
  // The field the code column shows: FKOD, FID after a group or a filter, FTOVAR in the stock view.
  QString codeField() const { return codeField_; }
  int currentGoodsRow() const;
  int currentGoodsKey() const;
  int currentGroupFid() const;
  void selectGoodsRow(int row);
  void selectGroupRow(int row);
  // Moves to the goods item among the rows held, or reopens the list at it.
  bool moveToGoods(int fid);

  // ---- handlers ----------------------------------------------------------------
  // Enter (with the search reset) or a right click: the current row's goods into the sale.
  void handOver(bool resetSearch);
  void DBGrid1KeyPress(const QString& typed);
  void clearGoodsSearch();
  void DBGrid1TitleClick(int column);
  void DBGrid1CellClick(int row);
  void DBGrid2KeyPress(const QString& typed);
  void DBGrid2CellClick(int row);   // the group's goods
  void DBGrid2RightClick(int row);  // the stock of the group's goods
  void groupsEscape();
  void showExtraProperty();  // F3
  void showPicture();        // F7
  void hidePicker();         // F8, SpeedButton4
  void moveAside();          // Ctrl+M
  void putAside();           // Ctrl+Z
  void SpeedButton1Click();
  void SpeedButton2Click();  // the extra-property filter
  void SpeedButton5Click();  // the stock view on or off
  void MenuItem1Click();
  void MenuItem2Click();  // size help

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  void connectHandlers();
  // Opens `list` on `query` with the code column on `codeField` and shows it
  // in the goods grid; the view follows the list. False when it failed (the
  // grid stays as it was); `quiet` leaves the failure unsaid.
  bool showList(catalog::GoodsListModel& list, const catalog::GoodsListQuery& query, const QString& codeField,
                int locateFid = 0, bool quiet = false);
  void bindGoodsGrid(catalog::GoodsListModel& list);
  void openGroupList(std::optional<int> onGroup);
  void fitColumns();
  void resetCaption();
  bool goodsGridKey(QKeyEvent* event);
  bool groupGridKey(QKeyEvent* event);
  bool asideKey(const QKeyEvent& event);
  void focusOtherGrid(QWidget* from);
  QString& searchText();

  shell::ShellServices& services_;
  catalog::GoodsListModel* catalogue_ = nullptr;
  catalog::GoodsListModel* stock_ = nullptr;
  catalog::GroupListModel* groups_ = nullptr;
  PickerNeighbours neighbours_;
  QString codeField_;
  bool stockView_ = false;
  std::optional<catalog::GoodsPickerCore> core_;
};

}  // namespace sale
