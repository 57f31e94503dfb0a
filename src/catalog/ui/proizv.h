// Tf_proizv, "Производители товара": the manufacturers reference book, also the goods card's picker.
#pragma once

#include "catalog/manufacturer_store.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>

class QPlainTextEdit;
class QStandardItemModel;

namespace shell {
class ShellServices;
}

namespace catalog {

// "Производители товара": the manufacturers reference book.
class Tf_proizv : public shell::FormBase {
  Q_OBJECT

 public:
  using Question = std::function<bool(const QString& caption, const QString& text)>;
  // The goods card's hook for a chosen name (choose mode, proizv_caller 1).
  using ChooseHook = std::function<void(const QString& name)>;
  // A file name from a dialog; empty when the operator cancels.
  using ChooseFile = std::function<QString(bool saving)>;

  Tf_proizv(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TEdit* Edit1 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TEdit* Edit3 = nullptr;
  shell::TEdit* Edit4 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TDBEdit* DBEdit3 = nullptr;
  shell::TDBEdit* DBEdit4 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;
  shell::TMenuItem* m_del = nullptr;
  shell::TMenuItem* m_bdel = nullptr;
  shell::TMenuItem* m_sh_del = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;
  shell::TMenuItem* MenuItem2 = nullptr;  // Memo1's "Записать в файл"
  QPlainTextEdit* Memo1 = nullptr;

  // m_proizvClick: change gate for 3 < rights < 11, 35 pixels below the main
  // window's top, live rows listed; ends any choose mode.
  void openFromMenu(int rights, QPoint mainWindowTopLeft);
  // The goods card's choose mode (proizv_caller 1): `chosen` hears the name
  // double-clicked; the list is read afresh and stands on the first row whose
  // name begins with the card's trimmed `name` (the first row when none).
  void showForGoods(const QString& name, QPoint placement, ChooseHook chosen);
  // The log-in: below level 4 deleting and restoring go.
  void applyRights(int rights);

  void reloadList();
  const std::vector<ManufacturerRow>& rows() const { return rows_; }
  void selectRow(int row);

  void SpeedButton1Click();  // add
  void SpeedButton2Click();  // change the current row
  void deleteCurrent(bool restore);
  void toggleDeleted();
  void exportToList();
  void loadFile(const QString& path);
  void SpeedButton4Click();  // choose a list file and load it
  void MenuItem2Click();     // write Memo1 to a chosen file
  void DBGrid1TitleClick(int column);
  void DBGrid1KeyPress(const QString& text, bool escape);
  int currentRowIndex() const;
  void SpeedButton3Click();  // add the list's manufacturers
  void chooseRow(int row);   // double click

  void setQuestion(Question question) { question_ = std::move(question); }
  void setChooseHook(ChooseHook hook) { chooseHook_ = std::move(hook); }
  void setChooseFile(ChooseFile choose) { chooseFile_ = std::move(choose); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillEdits();

  shell::ShellServices& services_;
  ManufacturerStore store_;
  bool showDeleted_ = false;
  QString orderColumn_;  // one of the store's sort columns, empty for none
  QString listSource_;
  std::vector<ManufacturerRow> rows_;
  QStandardItemModel* model_ = nullptr;
  Question question_;
  ChooseHook chooseHook_;
  ChooseFile chooseFile_;
};

}  // namespace catalog
