// The sale entry line's hot keys: which commands a key press runs, as a table.
#pragma once

#include <QStringList>
#include <Qt>

namespace sale {

// What some rows of the table depend on besides the key.
struct EntryKeyState {
  bool hasLines = false;      // the grid holds a line
  bool otl = false;           // the setting: saving without posting
  bool tabloShowing = false;  // the change display is on screen
};

// One way to press a row's key: the key, the modifiers it needs and those it
// must not have. A row that names no modifier takes any held.
struct KeyChord {
  int key = 0;
  Qt::KeyboardModifiers needs;
  Qt::KeyboardModifiers refuses;
};

struct EntryHotKey {
  QString command;
  QList<KeyChord> chords;
  bool needsLines = false;
  bool needsOtl = false;
  bool needsTablo = false;
};

// A row's chord of `key` with no modifier asked, and with the modifiers `needs`.
inline KeyChord plainChord(int key) { return {key, Qt::NoModifier, Qt::NoModifier}; }
inline KeyChord chordWith(int key, Qt::KeyboardModifiers needs) { return {key, needs, Qt::NoModifier}; }

// Every command of `rows` that a key press runs, in table order: a key that
// matches several rows runs them all. Rows that need lines, the setting or
// the change display are passed over without them.
QStringList hotKeyCommands(const QList<EntryHotKey>& rows, int key, Qt::KeyboardModifiers modifiers,
                           const EntryKeyState& state);

// The rows in the order they are tested on each key press.
const QList<EntryHotKey>& entryHotKeys();

// Every command a key press runs, in table order: a key that matches several
// rows runs them all (Ctrl+Up also does what Up does).
QStringList entryKeyCommands(int key, Qt::KeyboardModifiers modifiers, const EntryKeyState& state);

}  // namespace sale
