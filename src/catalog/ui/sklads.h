// Tf_sklad, "Склады": the warehouses reference book and the warehouse picker.
#pragma once

#include "catalog/warehouse_store.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>
#include <vector>

class QLabel;
class QModelIndex;

namespace shell {
class ShellServices;
}

namespace catalog {

class WarehouseListModel;

// "Склады": the reference book of warehouses and the warehouse picker of
// every window that stores a sklad_caller code. Opened as a picker, a click
// on a row hands the warehouse to the window that stored the code
// (SkladCallers); opened as the reference book, a click only selects.
class Tf_sklad : public shell::FormBase {
  Q_OBJECT

 public:
  // The deletion's question; true to go on. Tests answer without a box.
  using Question = std::function<bool(const QString& caption, const QString& text)>;

  Tf_sklad(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_sklad() override;

  shell::TDBGrid* DBGrid1 = nullptr;  // SQLQuery1: ID, Код, Наименование, Профиль склада
  shell::TLabel* Label1 = nullptr;
  shell::TEdit* Edit1 = nullptr;  // name for adding and renaming
  shell::TLabel* Label2 = nullptr;
  shell::TEdit* Edit2 = nullptr;                // profile; "reserv" for temporary storage
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Добавить"
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Изменить"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Удалить"
  shell::TSpeedButton* SpeedButton7 = nullptr;  // closes the window

  // m_sklClick: the change commands for 3 < rights < 11, the window at the
  // main window's left edge 35 pixels below its top, every warehouse listed.
  // Ends the picker mode; sklad_caller keeps its value for its other readers.
  void openFromMenu(int rights, QPoint mainWindowTopLeft);

  // A caller's opening, after its own guards: stores the code, places the
  // window at the caller's left edge 50 pixels below its top and lists the
  // warehouses as the code's rules say. A click on a row chooses from now on.
  void showForCaller(int code, QWidget* caller);
  bool pickerMode() const { return pickerMode_; }

  // SQLQuery1: its text persists between openings.
  QString listSql() const { return listSql_; }
  void setListSql(const QString& sql) { listSql_ = sql; }
  // Reads the list anew; a failure is shown and leaves the list empty.
  bool openList();
  void closeList();
  const std::vector<WarehouseRow>& rows() const;
  // The row under the grid's cursor; nullptr when the list is empty.
  const WarehouseRow* currentRow() const;

  void SpeedButton1Click();  // add
  void SpeedButton4Click();  // rename
  void SpeedButton2Click();  // delete with all the warehouse's data
  void DBGrid1CellClick(int row);
  void DBGrid1DblClick(int row);

  void setQuestion(Question question) { question_ = std::move(question); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void gateChanges(int rights);
  void typeAhead(const QString& text);

  shell::ShellServices& services_;
  WarehouseStore store_;
  SkladCallers& callers_;
  WarehouseListModel* model_ = nullptr;
  QLabel* progress_ = nullptr;  // the deletion's step
  QString listSql_;
  Question question_;
  // Set by a caller's opening, cleared by the menu's: a click in the
  // reference book selects a row to rename or delete, it must not write the
  // warehouse into the document that opened the picker last.
  bool pickerMode_ = false;
};

}  // namespace catalog
