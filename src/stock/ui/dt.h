// Tf_dt, "Движение товара": the goods movement window: goods and group lists, one goods item's ledger rows.
#pragma once

#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"
#include "stock/goods_movement.h"

#include <QDate>
#include <QPoint>
#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QAbstractItemModel;

namespace catalog {
class GoodsListModel;
class GroupListModel;
class Tf_gal;
class Tf_sklad;
}  // namespace catalog
namespace receipt {
class Tf_prichod;
}
namespace sale {
class Tf_raschod;
}
namespace shell {
class ShellServices;
}

namespace stock {

// What the window reaches outside itself; an empty one does nothing.
struct DtNeighbours {
  std::function<QWidget*()> mainWindow;
  std::function<receipt::Tf_prichod*()> receiptWindow;
  std::function<sale::Tf_raschod*()> saleWindow;
  std::function<catalog::Tf_sklad*()> warehousePicker;
  std::function<catalog::Tf_gal*()> pictures;
};

class Tf_dt : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kWarehousePickerCode = 6;  // sklad_caller

  Tf_dt(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_dt() override;

  void setNeighbours(DtNeighbours neighbours) { neighbours_ = std::move(neighbours); }

  // ---- Components, in design order -------------------------------------
  shell::TDBGrid* DBGrid4 = nullptr;      // groups
  shell::TMenuItem* MenuItem9 = nullptr;  // "Вкл.Фильтр по группе"
  shell::TDBGrid* DBGrid1 = nullptr;      // goods
  shell::TDBGrid* DBGrid5 = nullptr;      // ledger rows
  shell::TLabel* Label1 = nullptr;        // "Тип операции"
  shell::TLabel* Label2 = nullptr;        // "c"
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TLabel* Label3 = nullptr;  // "по"
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TLabel* Label4 = nullptr;  // "склад"
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;  // "Фильтр по складу"
  shell::TEdit* Edit1 = nullptr;          // barcode search
  shell::TSpeedButton* SpeedButton5 = nullptr;

  // m_otch_dtClick for a rights level of 5 or more: the goods and group
  // lists opened again, the own firm and warehouse of the settings; the
  // dates, the check box, the group filter and the last listing stay.
  void openFromMenu(QPoint mainWindowTopLeft);
  void openWarehouse(int key);

  // The published handlers.
  void DBGrid1CellClick();  // lists by click
  void DBGrid1Enter();      // lists by Enter
  void MenuItem9Click();    // the group filter
  void Edit1KeyPress(const QString& text, bool enter);
  // The type-ahead keys of the group and ledger grids: (text, Esc).
  void DBGrid4KeyPress(const QString& text, bool escape) { groupTypeAhead(text, escape); }
  void DBGrid5KeyPress(const QString& text, bool escape) { movementTypeAhead(text, escape); }
  void DBGrid5DblClick();
  void DBEdit2Click();
  void showPicture();  // F7

  catalog::GoodsListModel* goods() const { return SQL_n_; }
  catalog::GroupListModel* groups() const { return SQL_g1_; }
  const std::vector<MovementRow>& movement() const;
  QAbstractItemModel* movementModel() const;
  bool groupFilter() const { return groupFilter_; }
  const QString& keyBuffer() const { return key_buffer_; }
  int currentGoodsRow() const;
  void selectGoodsRow(int row);
  void selectMovementRow(int row);

  // Questions (Yes/No) and messages; tests answer and read them without a box.
  std::function<bool(const QString& caption, const QString& text)> ask;
  std::function<void(const QString& text)> tell;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildComponents();
  void buildLayout();
  void list(const MovementRequest& request);
  void showOperation();
  void inform(const QString& text) { say(tell, text); }
  void goodsTypeAhead(const QString& text, bool clear);
  void groupTypeAhead(const QString& text, bool clear);
  void movementTypeAhead(const QString& text, bool clear);
  bool goodsMoveKey(int key);
  void goodsTitleClick(int column);

  shell::ShellServices& services_;
  DtNeighbours neighbours_;
  catalog::GoodsListModel* SQL_n_ = nullptr;
  catalog::GroupListModel* SQL_g1_ = nullptr;
  // The ledger rows listed, shown as they are read: a goods item sold every
  // day lists thousands of them.
  class MovementModel;
  MovementModel* SQL_ost_ = nullptr;
  QMenu* popupMenu2_ = nullptr;
  bool groupFilter_ = false;
  QString key_buffer_;
  QString firmCode_;
  std::optional<int> warehouseKey_;
};

}  // namespace stock
