// Tf_info (no title of its own), the short-texts window, and Tf_info1, "INFO", the brief help; the manual.
#pragma once

#include "shell/message_table.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QPlainTextEdit>
#include <QString>
#include <QUrl>
#include <functional>

namespace admin {

// The brief help file of a rights level: "hot_info.txt" below the manager
// level, "sys_info.txt" from 5 up.
QString briefHelpFileName(int rights);
// The about text: mainform/35, the version, mainform/36.
QString aboutText(const shell::MessageTable& messages, const QString& version);

// Opens a document with the desktop's viewer; false when none could be started.
using DocumentOpener = std::function<bool(const QUrl& url)>;
DocumentOpener desktopOpener();

// The manual "docs\derado7re.pdf" of the program folder.
QString manualPath();
// MenuItem4Click: opens the manual; a missing file or a viewer that does
// not start is told through `say` (a warning box when it is empty). True
// when the viewer was started.
bool openManual(const DocumentOpener& opener, const shell::MessageSink& say);

// A text file into a memo; false (and the memo unchanged) when it cannot be read.
bool loadMemo(QPlainTextEdit& memo, const QString& path);

// The short-texts window; by default a guide to a scanner working as a keyboard.
class Tf_info : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_info(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  QPlainTextEdit* Memo1;
  shell::TSpeedButton* SpeedButton8;

  // The service card's "Показать список кодов": "alcj.txt" of the program
  // folder when it exists, otherwise the text shown before; then shows the window.
  void showCodeList();

 signals:
  // FormClose: the main window is shown again.
  void formClosed();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

enum class BriefHelp { Shown, DisableManual };

// The brief help window of the menu "Инфо".
class Tf_info1 : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_info1(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  QPlainTextEdit* Memo1;
  shell::TSpeedButton* SpeedButton3;

  // MenuItem10Click's part: the about message, then the help file of the
  // rights level at the screen's right edge, 35 pixels below the main
  // window's top. Before a log-in attempt, or without the file, nothing is
  // shown and the caller disables "Инструкция" (MenuItem4).
  BriefHelp showBriefHelp(int mainWindowTop);

 private:
  shell::ShellServices& services_;
};

}  // namespace admin
