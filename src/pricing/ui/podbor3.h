// Tf_podbor3, the goods picker of the repricing window and (as Tf_podbor4) of the profitability analysis.
#pragma once

#include "catalog/goods_list_model.h"
#include "catalog/ui/goods_picker_core.h"
#include "pricing/repricing_batch.h"
#include "shell/ui/form_base.h"

#include <QPointer>
#include <functional>
#include <vector>

class QMenu;
class QSpinBox;

namespace shell {
class ShellServices;
}
namespace catalog {
class Tf_e_nom;
class Tf_gal;
}  // namespace catalog

namespace stock {

class Tf_pereocenka;

// A goods picker that fills the repricing list: a double click or Enter
// hands one goods row to AddStroka, "Внести в таблицу" the checked entries
// of the batch list with a fixed price or a percentage. It writes nothing to
// the database; the goods card saves what its commands open.
// The profitability analysis has a second window of this class (the
// program's Tf_podbor4): its differences are data here, the batch and the
// card commands hidden, Enter and the popup handing goods to the report.
class Tf_podbor3 : public shell::FormBase {
  Q_OBJECT

 public:
  enum class Purpose { Repricing, Profitability };

  struct Hooks {
    std::function<Tf_pereocenka*()> repricing;
    std::function<catalog::Tf_e_nom*()> card;
    std::function<QWidget*()> mainWindow;
    QPointer<catalog::Tf_gal> pictures;
    // The profitability analysis: one goods row, the whole current list,
    // and the window shown again when the picker closes.
    std::function<void(int goods)> profitRow;
    std::function<void(const catalog::GoodsListQuery&)> profitGroup;
    std::function<QWidget*()> profitability;
  };

  Tf_podbor3(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr,
             Purpose purpose = Purpose::Repricing);
  ~Tf_podbor3() override;

  shell::TDBGrid* DBGrid1 = nullptr;  // goods
  shell::TDBGrid* DBGrid2 = nullptr;  // groups
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Отметить все"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Убрать отметки"
  shell::TSpeedButton* SpeedButton7 = nullptr;  // "Очистить список"
  shell::TRadioGroup* RadioGroup1 = nullptr;    // "Тип переоценки"
  shell::TGroupBox* GroupBox2 = nullptr;
  shell::TEdit* Edit1 = nullptr;                // new retail price
  shell::TEdit* Edit2 = nullptr;                // new purchase price
  QSpinBox* SpinEdit1 = nullptr;                // percent
  QSpinBox* SpinEdit2 = nullptr;                // decimals
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Внести в таблицу"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // close
  shell::TMenuItem* m_add = nullptr;            // "Добавить " F3
  shell::TMenuItem* m_edit = nullptr;           // "Изменить " F4
  shell::TMenuItem* MenuItem1 = nullptr;        // "Добавить по текущей"
  shell::TMenuItem* MenuItem3 = nullptr;        // "Внести группу в пакет для выбора"
  QAction* MenuItem2 = nullptr;                 // "Рассчитать для группы" (profitability)

  Purpose purpose() const { return purpose_; }

  Hooks hooks;

  // The repricing window's "Подбор " and F8: the batch list emptied, the
  // goods and groups loaded, beside the screen's right edge below `document`.
  void openFor(const QRect& document, int screenRight, int warehouse);
  // "Выбор товара" of the profitability window: goods neither deleted nor
  // blocked, the live groups, at the screen's right edge level with `report`.
  void openForProfitability(const QRect& report, const QRect& screen);
  // The menu's opening of the repricing window: list and price fields emptied.
  void clearBatch();
  // The goods card saved or closed: the live goods, on `fid`.
  void refreshFromCard(int fid);

  catalog::GoodsListModel& goods() { return *goods_; }
  catalog::GroupListModel& groups() { return *groups_; }
  const std::vector<BatchItem>& batch() const { return batch_; }
  int currentGoodsKey() const;
  void selectGoodsRow(int row, int column = -1);
  void selectGroupRow(int row);

  void DBGrid1DblClick();  // AddStroka with the manufacturer's price; Stroka in the profitability picker
  void MenuItem2Click();   // "Рассчитать для группы"
  void handOverEnter();    // AddStroka, the manufacturer's column empty
  void DBGrid1KeyPress(const QString& typed);
  void clearGoodsSearch();
  void DBGrid1TitleClick(int column);
  void DBGrid1CellClick(int row);
  void DBGrid2CellClick(int row);
  void DBGrid2KeyPress(const QString& typed);
  void groupsEscape();
  void MenuItem3Click();     // the group into the batch list
  void SpeedButton5Click();  // check all
  void SpeedButton6Click();  // uncheck all
  void SpeedButton7Click();  // empty the list
  void SpeedButton4Click();  // "Внести в таблицу"
  void showPicture();        // F7
  void m_addClick();
  void m_editClick();
  void MenuItem1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  void connectHandlers();
  bool showGoods(const catalog::GoodsListQuery& query, int locateFid = 0);
  void openGroups(const catalog::GroupListQuery& query);
  bool ownerIsRepricing() const;
  bool ownerIsProfitability() const;
  int currentGroupFid() const;
  void showBatch();
  void handOver(bool withMaker);
  bool goodsGridKey(QKeyEvent* event);
  bool groupGridKey(QKeyEvent* event);
  void openCard(int command);
  QString& searchText();

  shell::ShellServices& services_;
  catalog::GoodsListModel* goods_ = nullptr;   // SQLQuery1
  catalog::GroupListModel* groups_ = nullptr;  // SQLQuery2
  QMenu* popm_ = nullptr;
  QMenu* PopupMenu1_ = nullptr;
  std::vector<BatchItem> batch_;
  int warehouse_ = 0;
  Purpose purpose_ = Purpose::Repricing;
  std::optional<catalog::GoodsPickerCore> core_;
};

// "Подбор " of the profitability analysis: the same picker under a window name of
// its own, so the registry keeps it beside the repricing one.
class Tf_podbor4 : public Tf_podbor3 {
  Q_OBJECT

 public:
  Tf_podbor4(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr)
      : Tf_podbor3(environment, services, parent, Purpose::Profitability) {}
};

}  // namespace stock
