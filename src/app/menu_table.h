// The main menu as a table: the items in order, their rights rules, and the state computed from the events.
#pragma once

#include "shell/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace app {

// Which rights levels the log-in enables an item for. The working range is
// 2 to 10; level 12 (accountant) ranks outside it, not above 7.
enum class RightsRule {
  AsDesigned,         // the log-in leaves the item as it is
  Always,             // enabled for every level
  NotTwelve,          // L != 12
  Above1,             // L > 1
  Below11,            // L < 11
  From2To10,          // 2 <= L <= 10
  From4To10,          // 4 <= L <= 10
  From5To10,          // 5 <= L <= 10
  From6To10,          // 6 <= L <= 10
  Above3,             // L > 3
  Above3OrSpis,       // L > 3, or the setting `spis` is on
  Above4,             // L > 4
  OnlyEnabledAbove3,  // enabled when L > 3, otherwise left as designed
  OnlyEnabledAbove4,  // enabled when L > 4, otherwise left as designed
  DisabledByLogIn,    // a successful log-in disables it
};

// One row of the main menu, in menu order. A group is a row without `group`.
struct MenuEntry {
  QString name;          // component name: "m_login", "MenuItem9"
  QString caption;       // "Вход в программу"
  QString group;         // the group's component name; empty for a group
  QList<int> shortcuts;  // Qt key codes, the first is the main one
  bool designEnabled = true;
  bool designVisible = true;
  RightsRule rule = RightsRule::AsDesigned;
  QString handler;  // "m_loginClick"; empty: the item runs nothing
  // Its command stands on the item's own state, whatever its group's: the
  // backup, open to every level, and the cash desk, which asks "Операции"
  // itself. Every other command is closed while its group is.
  bool ownDoor = false;

  bool isGroup() const { return group.isEmpty(); }
};

// The main menu in its order: eight groups, each followed by its items.
const std::vector<MenuEntry>& menuTable();
// The row of that component; nullptr when the menu has none.
const MenuEntry* menuEntry(QStringView name);

// The menu row a command stands for, by its handler name, wherever the
// command comes from: the menu, a hot key, the start list, a tool button or
// another window by name. The command runs only while that row is enabled
// and shown for the user, and, unless the row is an `ownDoor`, its group is
// enabled too: no door opens what the menu keeps closed. nullptr for a
// command no row gates: the main window's own (timers, labels, refreshes)
// and those of items hidden by design, which other windows run by name (the
// register's X and Z reports).
// The commands of the settings window's tools that the start list reaches
// (the FTP downloads) and the received database stand for "Система".
const MenuEntry* doorOf(QStringView handler);

// The commands whose windows are not built yet. Their items exist and follow
// the rights table, but stay disabled while their handler is listed here; the
// start list's keys and the windows that name such a command run nothing.
const QStringList& notYetWiredHandlers();

// What the log-in window found of the users file at its creation.
enum class UsersFile {
  Usable,
  Missing,     // disables "Вход", enables "Управление пользователями"
  Unreadable,  // enables both
};

// Everything the menu's state depends on. Events that happened once keep
// their mark here; the note* helpers below record them in the order they
// happen, and computeMenuState() replays them in the order of the start-up.
struct MenuInputs {
  // The last settings load.
  bool optopt = false;
  bool tara = false;
  bool checkfr = false;
  bool servicesShown = false;  // some load had `uslg` on: nothing hides them again
  // The log-in window's creation.
  bool goodsHidden = false;  // `tovar` was off: goods accounting is out of the program
  UsersFile usersFile = UsersFile::Usable;
  // The successful log-in.
  bool loggedIn = false;
  int rights = 0;
  bool connectedAtLogIn = true;
  bool spis = false;  // as it was at the log-in
  // Later events.
  bool systemUnlocked = false;   // the version label's double click since the log-in
  bool manualWithdrawn = false;  // the brief help found no help file
  QStringList notWired = notYetWiredHandlers();
};

void noteSettingsLoad(MenuInputs& inputs, const shell::Settings& settings);
void noteLogInWindowCreated(MenuInputs& inputs, bool tovar, UsersFile usersFile);
void noteLogIn(MenuInputs& inputs, int rights, bool connected, bool spis);

struct MenuItemState {
  bool enabled = true;
  bool visible = true;
  QList<int> shortcuts;
};

// The state of every row of menuTable(), at the same index.
class MenuState {
 public:
  explicit MenuState(std::vector<MenuItemState> items) : items_(std::move(items)) {}

  const std::vector<MenuItemState>& items() const { return items_; }
  MenuItemState& item(std::size_t index) { return items_.at(index); }
  // The state of that component; an unknown name is a programming error.
  const MenuItemState& at(QStringView name) const;
  MenuItemState& at(QStringView name);
  // The item and its group are enabled and visible: the operator can choose it.
  bool reachable(QStringView name) const;

 private:
  std::vector<MenuItemState> items_;
};

// The design states of the menu, as the window is created.
MenuState designMenuState();
// Design states, then the settings load, the log-in window's creation, the
// log-in's rights table with its connection-closed overrides, the later
// events, and last the commands not wired yet.
MenuState computeMenuState(const MenuInputs& inputs);

}  // namespace app
