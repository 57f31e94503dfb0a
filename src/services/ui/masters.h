// Tf_masters, "Персонал": the staff list with its firms, adding, renaming, deleting and restoring masters.
#pragma once

#include "services/service_staff.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>
#include <optional>

namespace shell {
class ShellServices;
}

namespace services {

class RowsModel;

struct StaffDialogs {
  // An input box with the answer's default; none on Cancel.
  std::function<std::optional<QString>(const QString& caption, const QString& text)> askText;
};

class Tf_masters : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_masters(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_masters() override;

  shell::TDBGrid* DBGrid1 = nullptr;  // masters
  shell::TDBGrid* DBGrid2 = nullptr;  // firms
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;  // "Добавить"
  shell::TMenuItem* MenuItem2 = nullptr;  // "Удалить"
  shell::TMenuItem* MenuItem3 = nullptr;  // "Показать удаленные"
  shell::TMenuItem* MenuItem4 = nullptr;  // "Показать не удаленные"
  shell::TMenuItem* MenuItem5 = nullptr;  // "Отменить удаление"
  shell::TMenuItem* MenuItem6 = nullptr;  // "Изменить"

  StaffDialogs dialogs;
  // A master was added: the sale window's masters list moves to it.
  std::function<void(int key)> masterAdded;

  // The masters not deleted and the firms, on the default firm; shown at `topLeft`.
  void open(QPoint topLeft);

  void MenuItem1Click();
  void MenuItem2Click();
  void MenuItem3Click();
  void MenuItem4Click();
  void MenuItem5Click();
  void MenuItem6Click();
  void DBGrid1CellClick();

  RowsModel* masterModel() const { return masters_; }
  int currentMaster() const;
  int currentFirm() const;
  void selectFirm(int key);

 private:
  void showMasters(MasterView view);
  std::optional<QString> askName(const QString& text);
  template <typename Change>
  void change(Change&& work);

  shell::ShellServices& services_;
  RowsModel* masters_;
  RowsModel* firms_;
};

}  // namespace services
