// Tf_podbor, Tf_opodbor and Tf_spodbor: the goods pickers beside the receipt, posting and assembly windows, one design.
#pragma once

#include "catalog/goods_list_model.h"
#include "catalog/ui/goods_picker_core.h"
#include "receipt/podbor_lists.h"
#include "shell/ui/form_base.h"

#include <QRect>
#include <functional>

class QLabel;
class QMenu;

namespace shell {
class ShellServices;
}
namespace catalog {
class Tf_e_nom;
}  // namespace catalog

namespace receipt {

// What a picker reaches outside itself; the start-up wires them to its
// document. An empty one does nothing.
struct PickerHooks {
  // The document's vibor_n with quantity 1 and the goods key as text;
  // `fromPicker` is the document's from_picker for this hand-over.
  std::function<void(const QString& goodsKey, bool fromPicker)> handOver;
  std::function<QString()> supplierCode;   // the document's VLE row 8
  std::function<int()> documentWarehouse;  // the document's warehouse key (SQL_skl)
  std::function<QWidget*()> document;
  std::function<void()> focusEntryLine;  // the document's Edit2
  // After closing: the document's Itogo, shown with the focus in Edit2 when
  // it is the active window; else the main window shown.
  std::function<void()> afterClose;
  std::function<QWidget*()> mainWindow;
  std::function<catalog::Tf_e_nom*()> card;
  // The batch pick's input box (caption, prompt); tests answer without one.
  std::function<QString(const QString& caption, const QString& prompt)> askText;
};

using PickerNeighbours = catalog::PickerNeighbours;

// A goods picker: goods by group, supplier or extra property, in the
// catalogue or with today's stock; a double click, Enter or a batch hands
// goods to the document, which adds the lines. Hidden and shown again,
// never destroyed. The kind decides what differs between the documents.
class GoodsPicker : public shell::FormBase {
  Q_OBJECT

 public:
  GoodsPicker(PickerDocument document, const shell::FormEnvironment& environment, shell::ShellServices& services,
              QWidget* parent);
  ~GoodsPicker() override;

  shell::TDBGrid* DBGrid1 = nullptr;            // goods
  shell::TDBGrid* DBGrid2 = nullptr;            // groups
  shell::TSpeedButton* SpeedButton4 = nullptr;  // " F8": hide
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Остатки"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Вся номенклатура"
  shell::TCheckBox* CheckBox1 = nullptr;        // "Фильтр по поставщику"
  shell::TEdit* Edit1 = nullptr;                // barcode and extra-property text
  shell::TSpeedButton* SpeedButton7 = nullptr;  // "Фильтр (vin)"
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "F9"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // close
  shell::TMenuItem* m_add = nullptr;            // "Добавить " F3
  shell::TMenuItem* m_edit = nullptr;           // "Изменить " F4
  shell::TMenuItem* MenuItem1 = nullptr;        // "Добавить по текущей" F5
  shell::TMenuItem* MenuItem2 = nullptr;        // "Изменить штрих-код" F6
  shell::TMenuItem* MenuItem3 = nullptr;        // "Расширить колонки"
  shell::TMenuItem* MenuItem4 = nullptr;        // "Справка по размерам"
  shell::TMenuItem* MenuItem5 = nullptr;        // "Выбрать по доп.свойству"

  PickerHooks hooks;
  void setNeighbours(const PickerNeighbours& neighbours) { neighbours_ = neighbours; }
  const PickerKind& kind() const { return kind_; }

  // The document's picker command: every live goods item by name and the
  // live groups, the plain view, against the right edge of the screen with
  // the document's top and height; the group list on `group` when given.
  void openFor(const QRect& documentWindow, int screenRight, std::optional<int> group = std::nullopt);
  // The picker closes with `document`, the window it was last opened for.
  void followOpener(shell::FormBase* document);
  // The goods card saved or closed: the plain list of live goods, on `fid`.
  void refreshFromCard(int fid);

  bool stockView() const { return stockView_; }
  catalog::GoodsListModel& catalogue() { return *catalogue_; }  // SQL_n
  catalog::GoodsListModel& stock() { return *stock_; }          // SQL_n_ost
  catalog::GoodsListModel& shown() { return stockView_ ? *stock_ : *catalogue_; }
  catalog::GroupListModel& groups() { return *groups_; }
  QString statusText() const;
  int currentGoodsRow() const;
  int currentGoodsKey() const;
  int currentGroupFid() const;
  void selectGoodsRow(int row, int column = -1);
  void selectGroupRow(int row);
  bool moveToGoods(int fid);

  // ---- handlers ----------------------------------------------------------------
  void DBGrid1DblClick();  // hands over, the focus comes back
  void handOverEnter();    // Enter in the goods grid
  void MenuItem5Click();   // batch pick
  void DBGrid1KeyPress(const QString& typed);
  void clearGoodsSearch();
  void DBGrid1TitleClick(int column);
  void DBGrid1CellClick(int row);  // follows the group
  void DBGrid2KeyPress(const QString& typed);
  void DBGrid2CellClick(int row);   // the group's goods
  void DBGrid2RightClick(int row);  // the group's stock
  void groupsEscape();
  void Edit1Enter();                         // barcode search
  void typeIntoEdit1(const QString& typed);  // through the key filter
  void SpeedButton5Click();                  // "Остатки"
  void SpeedButton6Click();                  // "Вся номенклатура"
  void SpeedButton7Click();                  // "Фильтр (vin)"
  void SpeedButton1Click();
  void showPicture();  // F7
  void MenuItem3Click();
  void MenuItem4Click();
  void hidePicker();

  // ---- goods card commands -------------------------------------------------------
  void m_addClick();
  void m_editClick();
  void MenuItem1Click();
  void MenuItem2Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  void connectHandlers();
  bool showList(catalog::GoodsListModel& list, const catalog::GoodsListQuery& query, const QString& codeField,
                int locateFid = 0, bool quiet = false);
  void bindGoodsGrid(catalog::GoodsListModel& list);
  void openGroupList();
  void fitColumns(bool always);
  void resetCaption();
  void setStatus(const QString& text);
  bool goodsGridKey(QKeyEvent* event);
  bool groupGridKey(QKeyEvent* event);
  bool edit1Key(QKeyEvent* event);
  void handOver(int key, bool fromPicker);
  QString supplierCode() const;
  QString& searchText();
  bool hideKey(const QKeyEvent& event) const;
  int cardWarehouse() const;

  const PickerKind& kind_;
  shell::ShellServices& services_;
  catalog::GoodsListModel* catalogue_ = nullptr;
  catalog::GoodsListModel* stock_ = nullptr;
  catalog::GroupListModel* groups_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* popm_ = nullptr;
  PickerNeighbours neighbours_;
  bool stockView_ = false;
  std::optional<catalog::GoodsPickerCore> core_;
  QMetaObject::Connection openerWatch_;
};

// "Подбор при закупке", beside the receipt window.
class Tf_podbor : public GoodsPicker {
  Q_OBJECT

 public:
  Tf_podbor(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
};

// "Подбор при оприходовании", beside the posting and transfer window.
class Tf_opodbor : public GoodsPicker {
  Q_OBJECT

 public:
  Tf_opodbor(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
};

// "Подбор при сборке", beside the assembly window.
class Tf_spodbor : public GoodsPicker {
  Q_OBJECT

 public:
  Tf_spodbor(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
};

}  // namespace receipt
