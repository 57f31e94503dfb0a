// Tf_zp, "Заявка поставщику": builds a request to a supplier from the minimum stock of the goods it delivered.
#pragma once

#include "catalog/picker_callers.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"
#include "wholesale/zp_list.h"

#include <QPoint>
#include <array>
#include <functional>

class QListView;
class QStandardItemModel;

namespace wholesale {

class RequestRowsModel;

// What the builder reaches outside itself; the main window fills it.
struct ZpNeighbours {
  // The counterparty picker for caller code 16, placed at `place`.
  std::function<void(int caller, QPoint place)> showFirmPicker;
  // The warehouse picker for caller code 9.
  std::function<void(int caller, QWidget* window)> showWarehousePicker;
  // A request was written: the request list reads its period again.
  std::function<void()> requestWritten;
};

class Tf_zp : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kFirmPickerCode = 16;
  static constexpr int kWarehousePickerCode = 9;

  Tf_zp(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_zp() override;

  shell::TLabel* Label1 = nullptr;  // "Поставщики"
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TLabel* Label2 = nullptr;  // "Фирма"
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TLabel* Label3 = nullptr;  // "Склад"
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TRadioGroup* RadioGroup1 = nullptr;  // "код" / "алфавит"
  shell::TCheckBox* CheckBox1 = nullptr;      // "Общая заявка"
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  std::array<QListView*, 7> ListBox{};  // ListBox1 ... ListBox7
  shell::TLabel* Label4 = nullptr;      // "Ввод количесвтва"
  shell::TEdit* Edit1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Внести в список заявок"
  shell::TLabel* Label7 = nullptr;              // "Итого (руб.) :"
  shell::TLabel* Label8 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;  // "точно"
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;  // closes the window
  // A test's answer to the closing question over typed quantities; empty: the box.
  std::function<bool(const QString& caption, const QString& text)> askYesNo;

  void setNeighbours(ZpNeighbours neighbours) { neighbours_ = std::move(neighbours); }

  // The request list's "Создать заявку": empty lists, the firm and the
  // warehouse of the settings, placed at left 0 and 50 pixels below the
  // main window's top, shown, the suppliers read.
  void openNewRequest(QPoint mainWindowTopLeft);

  void openFirm(const QString& code);
  void openWarehouse(int warehouse);
  QString firmCode() const { return firm_.code; }
  int warehouse() const { return warehouse_; }
  // Reads the suppliers (SQL_post); false when the reading failed (shown).
  bool openSuppliers();
  void selectSupplier(const QString& code);

  void SpeedButton1Click();  // the selected supplier's assortment
  void SpeedButton3Click();  // the whole assortment
  void SpeedButton2Click();  // write the request
  void SpeedButton4Click();  // search
  void CheckBox1Change();
  void DBEdit1Click();
  void DBEdit2Click();
  void itogo_zp();
  // Enter in Edit1: the typed quantity into the current row's order cell.
  void Edit1Enter();

  RequestRowsModel* rows() const { return rows_; }
  int currentRow() const { return currentRow_; }
  // A click in any list: every list on that row, scrolled alike.
  void selectRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void loadAssortment(bool wholeAssortment);
  QString supplierCode() const;

  shell::ShellServices& services_;
  ZpNeighbours neighbours_;
  RequestRowsModel* rows_ = nullptr;
  QStandardItemModel* suppliers_ = nullptr;
  std::vector<FirmLine> supplierRows_;
  FirmLine firm_;
  int warehouse_ = 0;
  int currentRow_ = -1;
  bool syncing_ = false;
  catalog::PostCallers::Registration firmCaller_;
};

}  // namespace wholesale
