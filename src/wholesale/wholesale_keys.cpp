/*
 * Turns a key press on the wholesale entry line into command names. The table pairs each command
 * with the chords that trigger it. The lookup passes that table, the key, its modifiers and the
 * current state of the grid and change display to the shared matcher in sale, which picks the
 * rows. Nothing is executed here; only the names come back.
 */
#include "wholesale/wholesale_keys.h"

namespace wholesale {

namespace {

using sale::KeyChord;

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

constexpr auto plain = &sale::plainChord;
constexpr auto with = &sale::chordWith;

}  // namespace

const QList<sale::EntryHotKey>& optEntryHotKeys() {
  // Row order decides the order of the returned names, so moving a row can change behaviour: for
  // Ctrl+Up, scrollTop comes before post because its row stands higher. The list is built on the
  // first call and kept, so the returned reference stays valid.
  static const QList<sale::EntryHotKey> rows = {
      {"closeTablo", {plain(Qt::Key_Return), plain(Qt::Key_Enter)}, false, false, true},
      {"buyerContact", {with(Qt::Key_Space, kCtrl)}},
      {"keysHelp", {plain(Qt::Key_F1)}},
      // The entry line is emptied whether or not there are lines.
      {"quantityDialog", {with(Qt::Key_Minus, kPad)}},
      {"nextKind", {with(Qt::Key_Left, kShift)}},
      {"previousKind", {with(Qt::Key_Right, kShift)}},
      {"clearBuffer", {plain(Qt::Key_Escape)}},
      {"kindList", {plain(Qt::Key_F6)}},
      {"scrollTop", {plain(Qt::Key_Up)}},
      {"scrollDown", {plain(Qt::Key_Down)}},
      {"picture", {plain(Qt::Key_F7)}, true},
      {"deleteLine", {with(Qt::Key_Delete, kCtrl)}},
      {"clearEntry", {plain(Qt::Key_Delete), plain(Qt::Key_Backspace)}},
      {"closeAsk", {plain(Qt::Key_F2), with(Qt::Key_Asterisk, kPad)}},
      {"moveAway", {with(Qt::Key_Z, kCtrl)}},
      {"post", {with(Qt::Key_Plus, kPad), plain(Qt::Key_F5), with(Qt::Key_Up, kCtrl), with(Qt::Key_V, kCtrl)}},
      {"restartScanner", {plain(Qt::Key_F3), with(Qt::Key_B, kCtrl)}},
      {"paymentFresh", {plain(Qt::Key_PageDown)}},
      {"payment", {plain(Qt::Key_F4), with(Qt::Key_Down, kCtrl), with(Qt::Key_C, kCtrl)}},
      {"picker", {plain(Qt::Key_F8), with(Qt::Key_Right, kCtrl)}},
      {"pickerFresh", {with(Qt::Key_M, kCtrl)}},
      {"m_jrn_rClick", {with(Qt::Key_J, kCtrl)}},
      {"quantityColumn", {plain(Qt::Key_Tab)}},
  };
  return rows;
}

QStringList optEntryKeyCommands(int key, Qt::KeyboardModifiers modifiers, bool hasLines, bool tabloShowing) {
  sale::EntryKeyState state;
  state.hasLines = hasLines;
  state.tabloShowing = tabloShowing;
  return sale::hotKeyCommands(optEntryHotKeys(), key, modifiers, state);
}

}  // namespace wholesale
