// The main menu's commands that open a window of their own, for the tests that walk every such window.
#pragma once

#include "app/menu_table.h"

#include <QStringList>
#include <ostream>
#include <vector>

namespace app {
// A failing case names its menu item, not the bytes of its entry.
inline void PrintTo(const MenuEntry& entry, std::ostream* out) { *out << entry.name.toStdString(); }
}  // namespace app

namespace testsupport {

// The commands the table leaves out: they open no window of their own (the log-in, the exit, the backup, the
// manual, the outside modules) or are hidden by design.
inline bool opensAWindow(const app::MenuEntry& entry) {
  static const QStringList others = {QStringLiteral("m_loginClick"), QStringLiteral("MenuItem12Click"),
                                     QStringLiteral("m_backupClick"), QStringLiteral("MenuItem4Click"),
                                     QStringLiteral("m_opr_mClick")};
  return !entry.isGroup() && !entry.handler.isEmpty() && entry.designVisible && !others.contains(entry.handler) &&
         !app::notYetWiredHandlers().contains(entry.handler);
}

inline std::vector<app::MenuEntry> menuWindows() {
  std::vector<app::MenuEntry> entries;
  for (const app::MenuEntry& entry : app::menuTable())
    if (opensAWindow(entry)) entries.push_back(entry);
  return entries;
}

}  // namespace testsupport
