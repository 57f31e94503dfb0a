// Tf_Podbor_opt, "Подбор": the goods picker beside the wholesale window, for shipment lines or repricing rows.
#pragma once

#include "catalog/goods_list_model.h"
#include "catalog/ui/goods_picker_core.h"
#include "shell/ui/form_base.h"
#include "wholesale/opt_picker.h"

#include <QPoint>
#include <QSet>
#include <functional>
#include <optional>

class QIdentityProxyModel;

namespace shell {
class ShellServices;
}

namespace wholesale {

class PickedMarks;

// What the picker reaches outside itself; the start-up wires them to Tf_opt.
// An empty one does nothing.
struct OptPickerHooks {
  std::function<void(const QString& goodsKey)> ship;  // Tf_opt.vibor(1, id)
  std::function<void(qint64 goodsKey)> reprice;       // a StringGrid3 row unless listed
  std::function<void()> focusEntryLine;               // Tf_opt.Edit2
  std::function<void(const QString& goodsCode, QPoint place)> showPicture;
  std::function<QWidget*()> mainWindow;
};

// The goods of the catalogue, all or of one group, with or without today's
// stock; a double click, the right button or Enter hands the goods item to
// the wholesale window in the mode of rg_opt. Hidden and shown again, never
// destroyed; it writes nothing to the database.
class Tf_Podbor_opt : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_Podbor_opt(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_Podbor_opt() override;

  shell::TRadioGroup* rg_opt = nullptr;          // "Отгрузка", "Переоценка"
  shell::TDBGrid* DBGrid2 = nullptr;             // goods
  shell::TDBGrid* DBGrid3 = nullptr;             // groups
  shell::TSpeedButton* SpeedButton11 = nullptr;  // "Показать/Скрыть  остатки "
  shell::TSpeedButton* SpeedButton7 = nullptr;   // hide

  OptPickerHooks hooks;

  // The wholesale window's "Подбор": the mode set, the list view of all
  // goods (or of `group`), against the right edge of the screen level with
  // the document's top.
  void openFor(PickMode mode, std::optional<int> group, int documentTop, int screenRight);
  PickMode mode() const;

  bool stockView() const { return stockView_; }
  catalog::GoodsListModel& shown() { return stockView_ ? *stock_ : *catalogue_; }
  catalog::GroupListModel& groups() { return *groups_; }
  // The code column's text as the grid shows it, the "V" mark included.
  QString shownCode(int row) const;
  int currentGoodsRow() const;
  int currentGoodsKey() const;
  void selectGoodsRow(int row, int column = -1);
  void selectGroupRow(int row);

  // ---- handlers ----------------------------------------------------------------
  void DBGrid2DblClick();  // pick, with the "V" mark after a shipment pick
  void enterPick();        // Enter or "=": shipment mode only, no mark
  void DBGrid2KeyPress(const QString& typed);
  void clearSearch();              // Esc or Backspace in the goods grid
  void DBGrid2CellClick(int row);  // follows the group
  void DBGrid2TitleClick(int column);
  void DBGrid3Enter(int row);       // the group's goods by code
  void DBGrid3CellClick(int row);   // the group's goods by key
  void DBGrid3RightClick(int row);  // the group's stock
  void groupsEscape();              // all goods
  void SpeedButton11Click();        // list view / stock view
  void showPicture();               // F7
  void SpeedButton7Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layOut();
  void connectHandlers();
  bool showList(catalog::GoodsListModel& list, const catalog::GoodsListQuery& query, const QString& codeField,
                bool quiet = false);
  void bindGoodsGrid(catalog::GoodsListModel& list);
  void openGroups();
  void pick(bool mark);
  bool goodsKey(QKeyEvent* event);
  bool groupKey(QKeyEvent* event);
  QString& searchText();
  int currentGroupRow() const;

  shell::ShellServices& services_;
  catalog::GoodsListModel* catalogue_ = nullptr;  // SQL_n
  catalog::GoodsListModel* stock_ = nullptr;      // SQL_n_ost
  catalog::GroupListModel* groups_ = nullptr;     // SQL_grp
  PickedMarks* marks_ = nullptr;                  // DataSource1, with the "V" marks
  bool stockView_ = false;
  std::optional<catalog::GoodsPickerCore> core_;
};

}  // namespace wholesale
