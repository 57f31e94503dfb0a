/*
 * Turns the rows of the menu table into item components of the main window and hangs them on one
 * menu bar. The constructor builds the items once; after that apply() alone changes what they
 * show, from a MenuState given directly or computed by refresh(). A click, or the opening of a
 * group that has a command, goes through run(), which tries the handlers set here and then the
 * dispatcher.
 */
#include "app/main_menu.h"

#include "app/main_window.h"

#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

namespace app {

MainMenu& MainMenu::install(TForm1& form) {
  if (auto* existing = form.findChild<MainMenu*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
  return *new MainMenu(form);
}

MainMenu::MainMenu(TForm1& form) : QObject(&form), state_(designMenuState()) {
  setObjectName(QStringLiteral("MainMenu"));
  bar_ = new QMenuBar(&form);
  bar_->setObjectName(QStringLiteral("MainMenu1"));
  // The menu belongs to the bar of the window, not to the desktop's menu.
  bar_->setNativeMenuBar(false);

  QMenu* groupMenu = nullptr;
  // A group row must come before its items, which go into the last group opened. The connections
  // keep references to the rows, so the table must outlive the menu.
  for (const MenuEntry& entry : menuTable()) {
    auto* action = form.declare<shell::TMenuItem>(entry.name, entry.caption);
    items_.insert(entry.name, action);
    if (entry.isGroup()) {
      groupMenu = new QMenu(bar_);
      groupMenu->setObjectName(entry.name + QStringLiteral("_menu"));
      action->setMenu(groupMenu);
      bar_->addAction(action);
      // A group with a command runs it as it opens, as the click on it did.
      if (!entry.handler.isEmpty()) connect(groupMenu, &QMenu::aboutToShow, this, [this, &entry] { run(entry); });
    } else {
      groupMenu->addAction(action);
      connect(action, &QAction::triggered, this, [this, &entry] { run(entry); });
    }
  }
  if (QLayout* layout = form.layout()) layout->setMenuBar(bar_);
  apply(state_);
}

shell::TMenuItem* MainMenu::item(QStringView name) const { return items_.value(name.toString()); }

void MainMenu::apply(const MenuState& state) {
  state_ = state;
  const std::vector<MenuEntry>& table = menuTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const MenuEntry& entry = table[i];
    // States are matched to rows by position: items() must follow the table's order and be no
    // shorter.
    const MenuItemState& shown = state.items()[i];
    shell::TMenuItem* action = items_.value(entry.name);
    // A row without a handler counts as wired, otherwise a plain group could never open.
    const bool wired = entry.handler.isEmpty() || isWired(entry.handler);
    // An item out of reach loses its shortcut too: the key then goes to the
    // window's own hot keys.
    const bool groupOpen = entry.isGroup() || state.at(entry.group).enabled;
    action->setEnabled(shown.enabled && wired && groupOpen);
    action->setVisible(shown.visible);
    QList<QKeySequence> keys;
    for (int key : shown.shortcuts) keys << QKeySequence(key);
    // An empty list also clears the shortcuts of the previous state.
    action->setShortcuts(keys);
  }
}

// Changes made through inputs() show only after this call, which replaces a state given to
// apply().
void MainMenu::refresh() { apply(computeMenuState(inputs_)); }

void MainMenu::setHandler(const QString& handler, std::function<void()> command) {
  handlers_.insert(handler, std::move(command));
}

void MainMenu::setDispatcher(std::function<void(const QString&)> dispatcher) { dispatcher_ = std::move(dispatcher); }

bool MainMenu::isWired(const QString& handler) { return !notYetWiredHandlers().contains(handler); }

void MainMenu::run(const MenuEntry& entry) {
  if (entry.handler.isEmpty() || !isWired(entry.handler)) return;
  if (!items_.value(entry.name)->isEnabled()) return;
  if (const auto found = handlers_.constFind(entry.handler); found != handlers_.constEnd()) {
    // A handler set here with an empty function does nothing and still keeps the dispatcher from
    // being asked.
    if (*found) (*found)();
    return;
  }
  if (dispatcher_) dispatcher_(entry.handler);
}

}  // namespace app
