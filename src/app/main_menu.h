// MainMenu: the main window's menu bar, built from the menu table and kept in step with its state.
#pragma once

#include "app/menu_table.h"
#include "shell/ui/components.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QMenuBar;

namespace app {

class TForm1;

// The main menu MainMenu1 of the main window. The items are components of
// the main window (its language file translates them); what they show is a
// MenuState computed elsewhere, and each wired item runs the command the main
// window gives for its handler name.
class MainMenu : public QObject {
  Q_OBJECT

 public:
  // The menu of that window, built on the first call. The bar goes into the
  // window's layout when it has one; otherwise place bar() yourself. Call it
  // before the window's created() so that the language file reaches the items.
  static MainMenu& install(TForm1& form);

  QMenuBar* bar() const { return bar_; }
  // The item or group of that component name; nullptr when there is none.
  // Its action is enabled only while the operator can choose it: the item,
  // its group and its command all enabled.
  shell::TMenuItem* item(QStringView name) const;

  // Shows a state. An item whose command is not wired yet stays disabled
  // whatever the state says.
  void apply(const MenuState& state);
  const MenuState& state() const { return state_; }
  // What the state is computed from; refresh() applies computeMenuState(inputs()).
  MenuInputs& inputs() { return inputs_; }
  void refresh();

  // The command of a handler name ("m_usersClick").
  void setHandler(const QString& handler, std::function<void()> command);
  // Runs the commands that have no handler of their own here, by name (the
  // main window's own table of commands).
  void setDispatcher(std::function<void(const QString& handler)> dispatcher);
  static bool isWired(const QString& handler);

 private:
  explicit MainMenu(TForm1& form);
  void run(const MenuEntry& entry);

  QMenuBar* bar_ = nullptr;
  QHash<QString, shell::TMenuItem*> items_;
  QHash<QString, std::function<void()>> handlers_;
  std::function<void(const QString&)> dispatcher_;
  MenuInputs inputs_;
  MenuState state_;
};

}  // namespace app
