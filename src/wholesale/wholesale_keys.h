// The wholesale entry line's hot keys: which commands a key press runs, as a table.
#pragma once

#include "sale/entry_keys.h"

#include <QList>
#include <QStringList>
#include <Qt>

namespace wholesale {

// The rows in the order they are tested on each key press. A row whose
// needsLines is set runs only when the grid has lines; needsTablo only while
// the change display shows.
const QList<sale::EntryHotKey>& optEntryHotKeys();

// Every command a key press runs, in table order: a key can match several
// rows (Ctrl+Up also does what Up does).
QStringList optEntryKeyCommands(int key, Qt::KeyboardModifiers modifiers, bool hasLines, bool tabloShowing);

}  // namespace wholesale
