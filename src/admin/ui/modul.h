// Tf_modul, "External modules": the operator's list of external programs, started and edited here.
#pragma once

#include "admin/modules.h"
#include "shell/db.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QString>
#include <QTabWidget>
#include <functional>
#include <optional>

class QStandardItemModel;

namespace admin {

// The questions the window asks; tests answer them without a screen.
struct ModulDialogs {
  // The chosen program file; empty when the dialog was cancelled.
  std::function<QString(shell::TOpenDialog& dialog)> chooseProgram;
  // The typed text; nullopt when the box was cancelled.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& preset)> inputText;
  std::function<bool(const QString& caption, const QString& text)> confirm;
};

// External modules: a user-defined list of programs, each under a menu text.
class Tf_modul : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_modul(const shell::FormEnvironment& environment, shell::ShellServices& services, ModulDialogs dialogs = {},
           QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QListWidget* ListBox1;
  QWidget* TabSheet2;
  shell::TDBGrid* DBGrid1;
  shell::TMenuItem* MenuItem1;
  shell::TMenuItem* MenuItem2;
  shell::TOpenDialog* OpenDialog1;

  // m_opr_mClick's part: places the window 35 pixels below the main
  // window's top, fills the run list and shows the window.
  void showModules(const QPoint& mainWindowTopLeft);
  // Reopens SQL_modul and refills the run list and the grid.
  void refresh();
  const QList<Module>& modules() const { return modules_; }

  void ListBox1DblClick(int row);
  void MenuItem1Click();
  void MenuItem2Click();
  // The grid's type-ahead: one typed character, or Esc.
  void DBGrid1KeyPress(const QString& text, bool escape);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void saveEdit(int row, int column, const QString& value);

  shell::ShellServices& services_;
  ModulDialogs dialogs_;
  QStandardItemModel* SQL_modul;
  QList<Module> modules_;
  bool filling_ = false;
};

}  // namespace admin
