// Tf_logfile, "Работа с  файлами аудита": the two logs viewed, filtered, saved and archived, lost documents rebuilt.
#pragma once

#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QListView>
#include <QStringListModel>
#include <atomic>
#include <functional>
#include <memory>

namespace receipt {
class Tf_prichod;
}
namespace sale {
class Tf_raschod;
}

namespace admin {

// What the window reaches of its neighbours, filled by the main window.
struct LogfileNeighbours {
  std::function<receipt::Tf_prichod*()> receiptWindow;
  // The main window's new-sale command (m_oper_rClick); the sale window it opened.
  std::function<sale::Tf_raschod*()> newSale;
  std::function<QWidget*()> mainWindow;
};

// The questions the window asks; tests answer them.
struct LogfileDialogs {
  std::function<bool(const QString& caption, const QString& text)> yesNo;
  std::function<QString(shell::TSaveDialog& dialog)> saveFile;
};

class Tf_logfile : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_logfile(const shell::FormEnvironment& environment, shell::ShellServices& services, LogfileDialogs dialogs = {},
             QWidget* parent = nullptr);
  ~Tf_logfile() override;

  void setNeighbours(LogfileNeighbours neighbours) { neighbours_ = std::move(neighbours); }

  shell::TSpeedButton* SpeedButton1;
  shell::TSpeedButton* SpeedButton2;
  QListView* ListBox1;
  shell::TMenuItem* MenuItem3;
  shell::TMenuItem* MenuItem4;
  shell::TEdit* Edit1;
  shell::TSpeedButton* SpeedButton5;
  shell::TLabel* Label1;
  QListView* ListBox2;
  shell::TMenuItem* MenuItem1;
  shell::TMenuItem* MenuItem2;
  shell::TMenuItem* MenuItem5;
  shell::TSpeedButton* SpeedButton6;
  shell::TSpeedButton* SpeedButton7;
  shell::TSaveDialog* SaveDialog1;
  shell::TSpeedButton* SpeedButton9;
  shell::TSpeedButton* SpeedButton10;
  shell::TCheckBox* CheckBox1;
  shell::TLabel* Label2;
  shell::TDateEdit* DateEdit2;
  shell::TGroupBox* GroupBox1;
  shell::TSpeedButton* SpeedButton3;
  shell::TSpeedButton* SpeedButton4;
  shell::TSpeedButton* SpeedButton11;
  shell::TSpeedButton* SpeedButton8;
  shell::TLabel* Label3;  // the progress of a log being read

  // MenuItem13Click: 50 pixels below the main window's top, shown.
  void showFromMenu(const QPoint& mainWindowTopLeft);

  void SpeedButton1Click();   // the event log
  void SpeedButton2Click();   // the operations log
  void SpeedButton5Click();   // text filter
  void SpeedButton6Click();   // block filter
  void MenuItem4Click();      // selected lines added to the filtered
  void MenuItem3Click();      // ListBox1's current line into Edit1
  void MenuItem2Click();      // ListBox2's current line into Edit1
  void MenuItem1Click();      // remove ListBox2's current line
  void MenuItem5Click();      // empty ListBox2
  void SpeedButton11Click();  // the instructions
  void SpeedButton7Click();   // "В файл"
  void SpeedButton3Click();   // archive the event log
  void SpeedButton4Click();   // archive the operations log
  void SpeedButton9Click();   // "В закупку"
  void SpeedButton10Click();  // "В продажу"
  void SpeedButton8Click();   // close

  QStringList loadedLines() const;
  QStringList filteredLines() const { return filtered_->stringList(); }
  void setFilteredLines(const QStringList& lines) { filtered_->setStringList(lines); }
  // True while a log is being read.
  bool isReading() const { return reading_ != nullptr; }
  // Tests: waits (processing events) until the reading has ended.
  bool waitForReading(int ms = 30000);

 private:
  void loadLog(const QString& path);
  void archive(bool operationsLog);
  QStringList selectedLines() const;

  shell::ShellServices& services_;
  LogfileDialogs dialogs_;
  LogfileNeighbours neighbours_;
  class LoadedLog;
  LoadedLog* loaded_;
  QStringListModel* filtered_;
  struct Reading;
  std::shared_ptr<Reading> reading_;
};

}  // namespace admin
