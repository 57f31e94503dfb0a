#pragma once

#include "shell/connection_setup.h"
#include "shell/db.h"

#include <QLabel>
#include <QMainWindow>
#include <functional>

namespace app {

// Where the main window's messages go: a message box in the program, a
// recorder in tests.
using MessageSink = std::function<void(const QString& text)>;

// The main window: a bar with the caption, the date and version labels and
// the state of the connection.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(shell::Db& db, MessageSink messages = {}, QWidget* parent = nullptr);

  // The creation steps: the program folder, the connection from the settings,
  // the labels. A connection failure is shown and start-up goes on.
  void FormCreate(const shell::DatabaseSettings& settings);

  shell::Db& db() { return db_; }
  const QString& prog_dir() const { return progDir_; }
  QString connectionStateText() const { return Label1->text(); }

 private:
  void showMessage(const QString& text);

  shell::Db& db_;
  MessageSink messages_;
  QString progDir_;
  QLabel* Label1 = nullptr;  // connection state
  QLabel* Label2 = nullptr;  // version
  QLabel* Label5 = nullptr;  // date
};

}  // namespace app
